// The matcher alone: small cases with one letter (or word) per line and the
// expected sequence of decisions. Tokens: "=A" equal, "~X/Y" X changed into
// Y, "+X" X added, "-X" X deleted.
#include "compare/Matcher.h"
#include "VectorSource.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace dorvan::compare {
namespace {

using test::Lines;
using test::VectorSource;

class Recorder : public MatchSink
{
public:
    bool numbers = false;
    std::vector<std::string> tokens;

    void EmitEqual(CurrentLine o, CurrentLine n) override
    {
        add("=" + text(o) + at(o) + (numbers ? "/" + std::to_string(n.number) : ""));
    }
    void EmitChanged(CurrentLine o, CurrentLine n) override
    {
        add("~" + text(o) + at(o) + "/" + text(n) + at(n));
    }
    void EmitAdded(CurrentLine n) override { add("+" + text(n) + at(n)); }
    void EmitDeleted(CurrentLine o) override { add("-" + text(o) + at(o)); }

private:
    static std::string text(CurrentLine l) { return std::string(l.entry.display); }
    std::string at(CurrentLine l) const { return numbers ? "@" + std::to_string(l.number) : ""; }
    void add(std::string t) { tokens.push_back(std::move(t)); }
};

Lines split(const std::string &text)
{
    Lines out;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

std::string join(const std::vector<std::string> &tokens)
{
    std::string out;
    for (const std::string &t : tokens)
        out += (out.empty() ? "" : " ") + t;
    return out;
}

struct RunResult
{
    std::string emissions;
    std::int64_t oldLines = 0, newLines = 0;
    int steps = 0;
    std::int64_t windowFullAt = 0;
};

RunResult runMatch(const Lines &oldLines, const Lines &newLines, int match, int buff,
                   bool numbers = false, SearchMethod method = SearchMethod::Indexed)
{
    settings::CompareOptions options;
    options.OptMatch = match;
    options.OptBuff = buff;
    Recorder rec;
    rec.numbers = numbers;
    VectorSource o(oldLines), n(newLines);
    Matcher m(options, rec, method);
    RunResult r;
    m.begin(o, n);
    m.PrimeWindows();
    while (!m.bothAtEnd()) {
        m.MatchStep();
        if (++r.steps > 100000)
            break;
    }
    r.oldLines = m.oldLines();
    r.newLines = m.newLines();
    r.windowFullAt = m.windowFullAt();
    r.emissions = join(rec.tokens);
    return r;
}

std::string match(const std::string &oldText, const std::string &newText, int m = 5,
                  int buff = 1000)
{
    return runMatch(split(oldText), split(newText), m, buff).emissions;
}

struct Case
{
    const char *name;
    const char *oldText;
    const char *newText;
    int match;
    int buff;
    const char *expected;
};

TEST(Matcher, Rules)
{
    const Case cases[] = {
        {"insertion", "A B C D E F G", "A B X C D E F G", 5, 1000, "=A =B +X =C =D =E =F =G"},
        {"deletion", "A B X C D E F G", "A B C D E F G", 5, 1000, "=A =B -X =C =D =E =F =G"},
        {"change found by the run counter", "A X B C D E F G", "A Y B C D E F G", 5, 1000,
         "=A ~X/Y =B =C =D =E =F =G"},
        {"one changed pair per search", "A X1 X2 B C D E F G", "A Y1 Y2 B C D E F G", 5, 1000,
         "=A ~X1/Y1 ~X2/Y2 =B =C =D =E =F =G"},
        {"no hypothesis before the end, then a deletion", "A X1 X2 B C D E F G", "A Y1 B C D E F G",
         5, 1000, "=A ~X1/Y1 -X2 =B =C =D =E =F =G"},
        {"no match run fits near the end", "A B C", "A X B C", 5, 1000, "=A ~B/X ~C/B +C"},
        {"a short match run fits near the end", "A B C", "A X B C", 2, 1000, "=A +X =B =C"},
        {"New goes on after Old ends", "A B C", "A B C D E", 5, 1000, "=A =B =C +D +E"},
        {"Old goes on after New ends", "A B C D", "A B", 5, 1000, "=A =B -C -D"},
        {"empty Old", "", "A B", 5, 1000, "+A +B"},
        {"empty New", "A B", "", 5, 1000, "-A -B"},
        {"both empty", "", "", 5, 1000, ""},
        {"OptMatch 1: a single agreeing line", "A X B", "A Y B", 1, 1000, "=A ~X/Y =B"},
        {"OptMatch 1: change, insertion", "A X B", "A Y C B", 1, 1000, "=A ~X/Y +C =B"},
        {"OptMatch 1: change, deletion", "A X C B", "A Y B", 1, 1000, "=A ~X/Y -C =B"},
        // At distance 1 both an insertion of B and a deletion of A would hold.
        {"insertion before deletion", "A B", "B A", 1, 1000, "+B =A -B"},
        // At distance 1 the insertion's first line (A) matches but its run
        // fails; the deletion that would hold there is not tried.
        {"no deletion after a failed insertion run", "A B A", "B A Z", 2, 1000, "~A/B ~B/A ~A/Z"},
        // The run counter restarts at a disagreeing distance, so the
        // insertion at distance 4 is found before a changed pair.
        {"the run counter restarts", "X P Q1 R S", "Y P Q2 R X P", 2, 1000,
         "+Y +P +Q2 +R =X =P -Q1 -R -S"},
        // Z alone and Z P Q R are both insertions that hold; the nearer wins.
        {"the nearest agreement wins", "P Q R", "Z P Q R P Q R", 2, 1000, "+Z =P =Q =R +P +Q +R"},
        {"a deletion further away", "A P Q B C", "B C", 2, 1000, "-A -P -Q =B =C"},
        // No run longer than the window fits in it, however long.
        {"OptMatch beyond any window", "A X B C", "A Y B C", 2147483647, 4, "=A ~X/Y =B =C"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(match(c.oldText, c.newText, c.match, c.buff), c.expected) << c.name;
}

// n lines named prefix1 .. prefixN.
std::string run(const char *prefix, int n)
{
    std::string out;
    for (int i = 1; i <= n; ++i)
        out += std::string(" ") + prefix + std::to_string(i);
    return out;
}

TEST(Matcher, LargestRecognisedBlockIsWindowLessMatch)
{
    // OptBuff 20, OptMatch 5: 15 inserted or deleted lines are found, 16 not.
    const std::string common = run("P", 10);
    struct Limit
    {
        int lines;
        bool found;
    };
    for (Limit l : {Limit{15, true}, Limit{16, false}}) {
        const std::string block = run("I", l.lines);
        std::string inserted = match("A" + common, "A" + block + common, 5, 20);
        std::string deleted = match("A" + block + common, "A" + common, 5, 20);
        const std::string name = std::to_string(l.lines) + " lines";
        if (l.found) {
            EXPECT_EQ(inserted.substr(0, 8), "=A +I1 +") << name;
            EXPECT_NE(inserted.find("+I15 =P1"), std::string::npos) << name << ": " << inserted;
            EXPECT_NE(deleted.find("-I15 =P1"), std::string::npos) << name << ": " << deleted;
        } else {
            EXPECT_EQ(inserted.substr(0, 9), "=A ~P1/I1") << name << ": " << inserted;
            EXPECT_EQ(deleted.substr(0, 9), "=A ~I1/P1") << name << ": " << deleted;
            EXPECT_EQ(inserted.find('='), inserted.rfind('=')) << name << ": only A is equal";
        }
    }
}

// Lines marked on each side: Old changed and deleted, New changed and added.
std::pair<int, int> marked(const std::string &emissions)
{
    std::pair<int, int> count;
    for (const std::string &token : split(emissions)) {
        count.first += token[0] == '~' || token[0] == '-';
        count.second += token[0] == '~' || token[0] == '+';
    }
    return count;
}

// A window longer than 4000 lines asks more of an agreement the farther it
// lies: a repeated header far ahead no longer passes for the end of a
// changed block, while a far deletion followed by agreeing lines, or by
// lines that agree up to the files' ends, is still found.
TEST(Matcher, LongWindowAsksMoreOfAFarAgreement)
{
    struct Far
    {
        const char *name;
        std::string oldText, newText;
        int buff;
        std::pair<int, int> marked;
    };
    const std::string header = run("H", 5), body = run("C", 30) + run("G", 70);
    const std::string replaced = "A X1 X2 X3" + body + header + run("K", 20);
    const std::string withHeader = "A" + header + body + header + run("K", 20);
    const Far cases[] = {
        // The nearest agreement is the header 103 Old lines ahead.
        {"a repeated header, window 4000", replaced, withHeader, 4000, {103, 105}},
        {"a repeated header, window 5000", replaced, withHeader, 5000, {3, 5}},
        {"a far deletion, then agreement",
         "A" + run("D", 300) + run("C", 60),
         "A" + run("C", 60),
         5000,
         {300, 0}},
        {"a far deletion, then agreement to the ends",
         "A" + run("D", 300) + run("C", 8),
         "A" + run("C", 8),
         5000,
         {300, 0}},
    };
    for (const Far &c : cases) {
        for (SearchMethod method : {SearchMethod::Indexed, SearchMethod::Plain}) {
            const RunResult r =
                runMatch(split(c.oldText), split(c.newText), 5, c.buff, false, method);
            EXPECT_EQ(marked(r.emissions), c.marked)
                << c.name << (method == SearchMethod::Plain ? " (plain)" : "") << ": "
                << r.emissions;
        }
    }
}

TEST(Matcher, GivesUpWhenBothWindowsAreFull)
{
    // Nothing agrees within 4 lines: each search ends at distance OptBuff
    // with a changed pair, and the tail goes out as deletions.
    EXPECT_EQ(match("A B C D E F", "U V W X", 5, 4), "~A/U ~B/V ~C/W ~D/X -E -F");
}

// The Old line of the first search that a full window ended with windows
// out of step: not a search that both files' ends ended, nor a changed pair
// that parallel lines decided, nor a block that fits, nor windows that
// share a run at other distances.
TEST(Matcher, NotesTheFirstSearchAFullWindowEnded)
{
    struct GiveUp
    {
        const char *name;
        std::string oldText, newText;
        int buff;
        std::int64_t at;
    };
    const std::string common = run("P", 10);
    const GiveUp cases[] = {
        {"both windows full", "A B C D E F", "U V W X", 4, 1},
        {"only the ends of both files", "A X1 X2 B C D E F G", "A Y1 B C D E F G", 1000, 0},
        {"parallel changes", "A X B C D E F G", "A Y B C D E F G", 1000, 0},
        {"a deletion that fits", "A" + run("I", 15) + common, "A" + common, 20, 0},
        {"a deletion beyond the window", "A" + run("I", 16) + common, "A" + common, 20, 2},
        {"an insertion beyond the window", "A B" + common, "A B" + run("I", 30) + common, 20, 3},
        {"the New window full, Old at its end", "A X", "A" + run("I", 30), 20, 2},
        // No hypothesis holds at X/Y, yet the windows share P1 to P5: a
        // larger window would not help.
        {"a change beside a deletion", "A D X" + run("P", 30), "A Y" + run("P", 30), 8, 0},
        // A long window shares the header at distances 100 lines apart,
        // too few lines for that shift.
        {"a far repeated header in a long window",
         "A" + run("O", 200) + run("H", 5) + run("Q", 3900),
         "A" + run("N", 100) + run("H", 5) + run("R", 3900), 4001, 2},
    };
    for (const GiveUp &c : cases) {
        for (SearchMethod method : {SearchMethod::Indexed, SearchMethod::Plain}) {
            const RunResult r =
                runMatch(split(c.oldText), split(c.newText), 5, c.buff, false, method);
            EXPECT_EQ(r.windowFullAt, c.at)
                << c.name << (method == SearchMethod::Plain ? " (plain)" : "") << ": "
                << r.emissions;
        }
    }
}

TEST(Matcher, LineNumbersKeepCountingAcrossTheRing)
{
    Lines oldLines = split(run("L", 9) + " X" + run("M", 3));
    Lines newLines = split(run("L", 9) + " N1 N2" + run("M", 3));
    RunResult r = runMatch(oldLines, newLines, 1, 3, true);
    EXPECT_EQ(r.emissions,
              "=L1@1/1 =L2@2/2 =L3@3/3 =L4@4/4 =L5@5/5 =L6@6/6 =L7@7/7 =L8@8/8 =L9@9/9 "
              "~X@10/N1@10 +N2@11 =M1@11/12 =M2@12/13 =M3@13/14");
    EXPECT_EQ(r.oldLines, 13);
    EXPECT_EQ(r.newLines, 14);
}

TEST(Matcher, LinesAreReadOnlyAsFarAsTheWindowReaches)
{
    settings::CompareOptions options;
    options.OptBuff = 10;
    Recorder rec;
    Lines a = split(run("L", 100)), b = split(run("K", 100));
    VectorSource o(a), n(b);
    Matcher m(options, rec);
    m.begin(o, n);
    m.PrimeWindows();
    m.MatchStep(); // one full search over unequal lines
    EXPECT_EQ(rec.tokens.size(), 1u);
    EXPECT_LE(o.delivered(), 10u);
    EXPECT_LE(n.delivered(), 10u);
}

// The same rules over whole files held in memory: a window reaches d lines
// ahead of the current line for d < OptBuff, and at distance OptBuff both
// windows are full. Written without the ring, to cross-check its indices.
std::string wholeFileModel(const Lines &a, const Lines &b, int m, int buff)
{
    const size_t B = static_cast<size_t>(std::max(buff, 2));
    const size_t na = a.size(), nb = b.size();
    std::vector<std::string> out;
    auto num = [](size_t i) { return "@" + std::to_string(i + 1); };
    auto holds = [&](size_t i, size_t j, size_t o, size_t n) {
        for (int k = 1; k < m; ++k) {
            size_t oo = o + static_cast<size_t>(k), nn = n + static_cast<size_t>(k);
            if (oo - i >= B || oo >= na || nn - j >= B || nn >= nb)
                return false;
            if (a[oo] != b[nn])
                return false;
        }
        return true;
    };
    size_t i = 0, j = 0;
    while (i < na || j < nb) {
        if (i >= na) {
            out.push_back("+" + b[j] + num(j));
            ++j;
            continue;
        }
        if (j >= nb) {
            out.push_back("-" + a[i] + num(i));
            ++i;
            continue;
        }
        if (a[i] == b[j]) {
            out.push_back("=" + a[i] + num(i) + "/" + std::to_string(j + 1));
            ++i, ++j;
            continue;
        }
        int run = 0;
        for (size_t d = 1;; ++d) {
            bool oEnd = d >= B || i + d >= na, nEnd = d >= B || j + d >= nb;
            if (run >= m || (oEnd && nEnd)) {
                out.push_back("~" + a[i] + num(i) + "/" + b[j] + num(j));
                ++i, ++j;
                break;
            }
            if (!nEnd && b[j + d] == a[i]) {
                if (holds(i, j, i, j + d)) {
                    for (size_t k = 0; k < d; ++k)
                        out.push_back("+" + b[j + k] + num(j + k));
                    j += d;
                    break;
                }
            } else if (!oEnd && a[i + d] == b[j] && holds(i, j, i + d, j)) {
                for (size_t k = 0; k < d; ++k)
                    out.push_back("-" + a[i + k] + num(i + k));
                i += d;
                break;
            }
            run = !oEnd && !nEnd && a[i + d] == b[j + d] ? run + 1 : 0;
        }
    }
    return join(out);
}

TEST(Matcher, RingAgreesWithWholeFileModel)
{
    std::mt19937 rng(12345);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const char *letters[] = {"A", "B", "C", "D", "E"};
    for (int round = 0; round < 4000; ++round) {
        const int alphabet = pick(2, 5);
        auto randomLines = [&](int n) {
            Lines out;
            for (int k = 0; k < n; ++k)
                out.push_back(letters[pick(0, alphabet - 1)]);
            return out;
        };
        Lines a = randomLines(pick(0, 30));
        Lines b = a;
        // Some edits of a, so that the files agree in stretches.
        for (int e = pick(0, 6); e > 0 && !b.empty(); --e) {
            size_t at = static_cast<size_t>(pick(0, static_cast<int>(b.size()) - 1));
            switch (pick(0, 2)) {
            case 0:
                b[at] = letters[pick(0, alphabet - 1)];
                break;
            case 1:
                b.erase(b.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            case 2: {
                Lines block = randomLines(pick(1, 8));
                b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), block.begin(), block.end());
                break;
            }
            }
        }
        if (pick(0, 1))
            std::swap(a, b);
        const int m = pick(1, 5), buff = pick(1, 9);
        const std::string expected = wholeFileModel(a, b, m, buff);
        RunResult got = runMatch(a, b, m, buff, true);
        ASSERT_EQ(got.emissions, expected) << "OptMatch " << m << " OptBuff " << buff << "\nOld "
                                           << join(a) << "\nNew " << join(b);
        ASSERT_EQ(got.oldLines, static_cast<std::int64_t>(a.size()));
        ASSERT_EQ(got.newLines, static_cast<std::int64_t>(b.size()));
    }
}

// The indexed search against the plain one, on pairs built from stretches
// of the kinds that make searches differ: equal runs, edits near and beyond
// the window's reach, long unrelated stretches, few distinct lines (so that
// many distances agree), empty lines and lines that differ only past the
// first bytes. Stretches of equal, unrelated and repeated lines are at most
// span lines long; with headers, a few lines recur on either side or both
// (an agreement far ahead that a long window must weigh).
void expectIndexedDecidesAsPlain(std::uint32_t seed, const std::vector<int> &windows, int rounds,
                                 int span, bool headers)
{
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int serial = 0;
    auto unique = [&](const char *tag) { return std::string(tag) + std::to_string(serial++); };
    const Lines few = {"", "", "}", "{", "return 0;", "x", "x ", "int i;"};
    auto repeated = [&](int n) {
        Lines out;
        for (int k = 0; k < n; ++k)
            out.push_back(few[static_cast<size_t>(pick(0, static_cast<int>(few.size()) - 1))]);
        return out;
    };
    auto uniques = [&](int n, const char *tag) {
        Lines out;
        for (int k = 0; k < n; ++k)
            out.push_back(unique(tag));
        return out;
    };
    auto append = [](Lines &to, const Lines &from) {
        to.insert(to.end(), from.begin(), from.end());
    };
    for (int round = 0; round < rounds; ++round) {
        const int buff = windows[static_cast<size_t>(round) % windows.size()];
        const int match = pick(0, 3) == 0 ? pick(6, 12) : pick(1, 5);
        const int reach = std::max(buff, 2);
        const int stretch = std::min(reach, span);
        const Lines header = headers ? uniques(pick(3, 12), "h") : Lines{};
        Lines a, b;
        // Every thirteenth round of the widest window matches on one line, so
        // that an insertion found at the window's first reach comes up there.
        const int roundMatch = buff == 1000 && round % 2 == 0 ? 1 : match;
        for (int piece = pick(1, 12); piece > 0; --piece) {
            switch (pick(0, headers ? 8 : 7)) {
            case 0: { // equal lines, mixed with repeated ones
                Lines common =
                    pick(0, 1) ? uniques(pick(1, 3 * stretch), "c") : repeated(pick(1, 40));
                append(a, common);
                append(b, common);
                break;
            }
            case 1: // unrelated stretches, often longer than the window
                append(a, uniques(pick(1, 3 * stretch), "o"));
                append(b, uniques(pick(1, 3 * stretch), "n"));
                break;
            case 2: // a block on one side only, around the window's size
                append(pick(0, 1) ? a : b, uniques(pick(1, reach + match + 2), "i"));
                break;
            case 3: // repeated lines on both sides, independently
                append(a, repeated(pick(0, 30)));
                append(b, repeated(pick(0, 30)));
                break;
            case 4: // a copy shifted by a block of repeated lines
            {
                Lines common = uniques(pick(1, 20), "s");
                append(a, common);
                append(b, repeated(pick(1, stretch)));
                append(b, common);
                break;
            }
            case 5: // changed lines in parallel
                for (int k = pick(1, 8); k > 0; --k) {
                    a.push_back(unique("x"));
                    b.push_back(unique("y"));
                }
                break;
            case 6: // a stretch repeated, so that a later copy could also match
            {
                Lines common = uniques(pick(1, 8), "r");
                for (int k = pick(1, 3); k > 0; --k) {
                    append(a, common);
                    append(b, common);
                    b.push_back(unique("z"));
                }
                break;
            }
            case 7: // an insertion whose end the search meets just at its reach
            {
                const int length = std::max(1, reach - roundMatch + pick(-1, 1) - pick(0, 1));
                append(pick(0, 1) ? a : b, uniques(length, "e"));
                Lines common = uniques(roundMatch + pick(0, 3), "f");
                append(a, common);
                append(b, common);
                break;
            }
            case 8: // the round's header on one side or on both
            {
                const int sides = pick(0, 2);
                if (sides != 1)
                    append(a, header);
                if (sides != 0)
                    append(b, header);
                break;
            }
            }
        }
        if (pick(0, 1))
            std::swap(a, b);
        const RunResult plain = runMatch(a, b, roundMatch, buff, true, SearchMethod::Plain);
        const RunResult indexed = runMatch(a, b, roundMatch, buff, true, SearchMethod::Indexed);
        ASSERT_EQ(indexed.emissions, plain.emissions)
            << "round " << round << ", OptMatch " << roundMatch << ", OptBuff " << buff << "\nOld "
            << join(a) << "\nNew " << join(b);
        ASSERT_EQ(indexed.oldLines, plain.oldLines) << "round " << round;
        ASSERT_EQ(indexed.newLines, plain.newLines) << "round " << round;
        ASSERT_EQ(indexed.steps, plain.steps) << "round " << round;
        ASSERT_EQ(indexed.windowFullAt, plain.windowFullAt)
            << "round " << round << ", OptMatch " << match << ", OptBuff " << buff << "\nOld "
            << join(a) << "\nNew " << join(b);
    }
}

TEST(Matcher, IndexedSearchDecidesAsThePlainOne)
{
    expectIndexedDecidesAsPlain(20240917, {1, 2, 3, 4, 5, 7, 10, 16, 33, 64, 100, 257, 1000}, 600,
                                1 << 30, false);
}

// Windows longer than 4000 lines, where a far agreement needs a longer run:
// blocks around the window's size, stretches short enough for the plain
// search, headers that recur far ahead.
TEST(Matcher, IndexedSearchDecidesAsThePlainOneInLongWindows)
{
    expectIndexedDecidesAsPlain(20261219, {4001, 4500, 6000}, 40, 200, true);
}

// A real line may be exactly the byte 0xFF: it is a line like any other,
// never taken for the end of its file.
TEST(Matcher, LineOfByteFFIsNotTheEndOfFile)
{
    EXPECT_EQ(match("\xFF C", "B", 1), "~\xFF/B -C");
    EXPECT_EQ(match("B", "\xFF C", 1), "~B/\xFF +C");
    EXPECT_EQ(match("A \xFF", "A \xFF", 5), "=A =\xFF");
    EXPECT_EQ(match("\xFF \xFF A", "\xFF A", 1), "=\xFF -\xFF =A");
}

// With fewer than 2 slots the window could not hold the next line beside
// the current one; such a window works as 2 slots.
TEST(Matcher, WindowOfFewerThanTwoSlotsWorksAsTwo)
{
    const Case cases[] = {
        {"equal", "A B C", "A B C", 1, 0, "=A =B =C"},
        {"deletion of one", "A X B", "A B", 1, 0, "=A -X =B"},
        {"insertion of one", "A B", "A X B", 1, 0, "=A +X =B"},
        {"two inserted lines are too many", "A B C", "A X Y B C", 1, 0, "=A ~B/X ~C/Y +B +C"},
    };
    for (int buff : {-1, 0, 1, 2})
        for (const Case &c : cases)
            EXPECT_EQ(match(c.oldText, c.newText, c.match, buff), c.expected)
                << c.name << " with OptBuff " << buff;
}

} // namespace
} // namespace dorvan::compare
