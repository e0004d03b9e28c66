// The line supply made ahead on a thread of its own against the one made
// on the matcher's thread: the same entries in the same order at every
// batch shape, from lines or from a file's bytes read in pieces of any
// size (no batch lost, repeated or out of order, no line reused while the
// window shows it), the same decisions of the matcher, and a stop at any
// point.
#include "compare/LineSupply.h"
#include "VectorSource.h"
#include "charset/LineSplit.h"
#include "compare/Matcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace dorvan::compare {
namespace {

using test::Lines;
using test::VectorSource;

struct Options
{
    const char *name;
    void (*tweak)(settings::CompareOptions &);
};

const Options kOptions[] = {
    {"default", [](settings::CompareOptions &) {}},
    {"tabs, trailing spaces kept",
     [](settings::CompareOptions &o) {
         o.OptTABtoSPACE = 1;
         o.OptSpData = 0;
     }},
    {"range, no spaces, folded",
     [](settings::CompareOptions &o) {
         o.OptSTCol = 3;
         o.OptEDCol = 40;
         o.OptSpData = 2;
         o.OptUpperCase = 0;
     }},
};

// Lines and bytes of a batch, batches ahead, and the threads that make the
// batches of a side read as bytes.
const LinesAhead::Shape kShapes[] = {
    {1, 1 << 20, 1, 1},
    {2, 1 << 20, 1, 1},
    {3, 7, 2, 1},
    {7, 1 << 20, 3, 1},
    {64, 300, 2, 1},
    {2048, 256 << 10, 8, 1},
    {1, 1 << 20, 1, 2},
    {3, 7, 2, 3},
    {64, 300, 2, 2},
    {7, 1 << 20, 3, 4},
    {2048, 256 << 10, 8, 2},
};

// Lines of 0 to 120 bytes from a small alphabet (so that keys repeat), with
// TABs, spaces, a full-width space, double-byte characters, NUL and 0x1A;
// now and then one longer than a small batch's bytes.
Lines randomLines(std::mt19937 &rng, int count)
{
    const std::string pieces[] = {"a",        "B",   " ",  "\t",   "\x81\x40",
                                  "\x93\xfa", "xyz", "  ", "\x1a", std::string(1, '\0')};
    Lines out;
    for (int i = 0; i < count; ++i) {
        std::string line;
        const int length = static_cast<int>(rng() % 25) + (rng() % 50 == 0 ? 400 : 0);
        for (int k = 0; k < length; ++k)
            line += pieces[rng() % std::size(pieces)];
        out.push_back(line);
    }
    return out;
}

// The lines as a file's bytes, each ended by CR LF, LF or a lone CR, the
// last one now and then by none: the line reader's rules split them into
// the same lines.
std::string fileBytes(std::mt19937 &rng, const Lines &lines)
{
    const char *const ends[] = {"\r\n", "\n", "\r"};
    std::string bytes;
    size_t end = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        bytes += lines[i];
        if (i + 1 == lines.size() && !lines[i].empty() && rng() % 2 == 0)
            break;
        const bool afterLoneCr = end == 2;
        end = rng() % std::size(ends);
        // A lone CR, an empty line and its LF would be one CR LF.
        if (afterLoneCr && lines[i].empty() && end == 1)
            end = 0;
        bytes += ends[end];
    }
    return bytes;
}

// A file's bytes, read in pieces of at most piece bytes.
class ByteFeed : public LineSource, private ByteSource
{
public:
    ByteFeed(std::string_view bytes, size_t piece) : m_bytes(bytes), m_piece(piece) {}
    bool next(std::string_view &) override
    {
        ADD_FAILURE() << "lines asked of a source read as bytes";
        return false;
    }
    ByteSource *bytes() override { return this; }

private:
    size_t read(char *to, size_t room) override
    {
        const size_t n = std::min({room, m_piece, m_bytes.size()});
        std::copy_n(m_bytes.data(), n, to);
        m_bytes.remove_prefix(n);
        return n;
    }
    std::string_view m_bytes;
    size_t m_piece;
};

// Reads of a file's bytes: none (its lines are handed over), and pieces
// from a byte to more than a batch, so that line ends fall on every edge.
const size_t kPieces[] = {0, 1, 5, 1 << 20};

struct Expected
{
    std::string display, key;
    std::uint64_t hash;
    std::int64_t weight;
};

std::vector<Expected> entriesOf(const settings::CompareOptions &options, const Lines &lines)
{
    LineKeyMaker keys(options);
    std::vector<Expected> expected;
    for (const std::string &line : lines) {
        LineEntry e;
        const std::int64_t weight = keys.MakeLineEntry(line, e);
        expected.push_back({std::string(e.display), std::string(e.key()), e.hash, weight});
    }
    return expected;
}

// Takes every entry of ahead into a window of the given slots, as the
// matcher keeps them: the line leaving a slot must still show its bytes.
void expectEntries(LinesAhead &ahead, const std::vector<Expected> &expected, size_t window)
{
    std::vector<LineEntry> slots(window);
    size_t taken = 0;
    for (LineEntry *slot = &slots[0];; slot = &slots[taken % window]) {
        if (taken >= window) {
            const Expected &leaving = expected[taken - window];
            ASSERT_EQ(slot->display, leaving.display) << "line " << taken - window + 1;
            ASSERT_EQ(slot->key(), leaving.key) << "line " << taken - window + 1;
        }
        std::int64_t weight = 0;
        if (!ahead.next(*slot, weight))
            break;
        ASSERT_LT(taken, expected.size());
        const Expected &e = expected[taken];
        ASSERT_EQ(slot->display, e.display) << "line " << taken + 1;
        ASSERT_EQ(slot->key(), e.key) << "line " << taken + 1;
        ASSERT_EQ(slot->hash, e.hash) << "line " << taken + 1;
        ASSERT_EQ(weight, e.weight) << "line " << taken + 1;
        ASSERT_FALSE(slot->end);
        ++taken;
    }
    EXPECT_EQ(taken, expected.size());
    std::int64_t weight = 0;
    LineEntry after;
    EXPECT_FALSE(ahead.next(after, weight)) << "the end stays the end";
}

TEST(LinesAhead, DeliversTheEntriesMadeOnTheMatchersThread)
{
    std::mt19937 rng(20261219);
    for (const Options &o : kOptions) {
        settings::CompareOptions options;
        o.tweak(options);
        const Lines lines = randomLines(rng, 1200);
        const std::string bytes = fileBytes(rng, lines);
        const std::vector<Expected> expected = entriesOf(options, lines);
        for (const LinesAhead::Shape &shape : kShapes) {
            for (size_t window : {2, 5, 1000}) {
                for (size_t piece : kPieces) {
                    // The window's release of batches is the same for both,
                    // and lines have one maker.
                    if ((piece != 0 && window != 5) || (piece == 0 && shape.makers > 1))
                        continue;
                    SCOPED_TRACE(testing::Message()
                                 << o.name << ", batches of " << shape.batchLines << " lines / "
                                 << shape.batchBytes << " bytes, " << shape.ahead << " ahead, "
                                 << shape.makers << " makers, window " << window
                                 << ", read in pieces of " << piece << " bytes (0: lines)");
                    VectorSource source(lines);
                    ByteFeed feed(bytes, piece);
                    LinesAhead ahead(options, window, shape);
                    ahead.start(piece == 0 ? static_cast<LineSource &>(source) : feed);
                    expectEntries(ahead, expected, window);
                }
            }
        }
    }
}

// Files whose lines end oddly, read as bytes: the lines that the line
// reader gives, at every batch shape and read size.
TEST(LinesAhead, SplitsBytesAsTheLineReaderDoes)
{
    const std::string cases[] = {
        "",
        "\r",
        "\n",
        "\r\n\r\n",
        "\n\r",
        "a",
        "a\r",
        "a\r\nb",
        "a\rb\nc\r\n",
        "a\r\r\nb",
        "a\n\rb",
        std::string("x\0y\x1a\r\n\x1a", 7),
        "x\r\n\x82\xa0\r\n\xff\r\n",
        std::string(1000, 'L') + "\r\nshort\r" + std::string(300, 'M'),
        // A CR LF across the 64 bytes that are looked at at once.
        std::string(63, 'a') + "\r\nb\r\r\n" + std::string(61, 'c') + "\n\r\n",
    };
    settings::CompareOptions options;
    for (const std::string &bytes : cases) {
        Lines lines;
        charset::LineSplitter splitter(bytes, charset::LineSplit::Bytes);
        for (std::string_view line; splitter.next(line);)
            lines.emplace_back(line);
        const std::vector<Expected> expected = entriesOf(options, lines);
        for (const LinesAhead::Shape &shape : kShapes) {
            for (size_t piece : kPieces) {
                if (piece == 0)
                    continue;
                SCOPED_TRACE(testing::Message()
                             << testing::PrintToString(bytes) << ", batches of " << shape.batchLines
                             << " lines / " << shape.batchBytes << " bytes, " << shape.makers
                             << " makers, pieces of " << piece);
                ByteFeed feed(bytes, piece);
                LinesAhead ahead(options, 2, shape);
                ahead.start(feed);
                expectEntries(ahead, expected, 2);
            }
        }
    }
}

// The decisions in order, with the line numbers and the texts shown, and
// the progress reported.
class Recorder : public MatchSink, public ProgressHook
{
public:
    std::string log;
    std::string progress;
    void linesRead(std::int64_t consumed) override { progress += std::to_string(consumed) + " "; }
    void EmitEqual(CurrentLine o, CurrentLine n) override { add('=', o, &n); }
    void EmitChanged(CurrentLine o, CurrentLine n) override { add('~', o, &n); }
    void EmitAdded(CurrentLine n) override { add('+', n, nullptr); }
    void EmitDeleted(CurrentLine o) override { add('-', o, nullptr); }

private:
    void add(char kind, CurrentLine a, const CurrentLine *b)
    {
        log += kind + std::to_string(a.number) + ":" + std::string(a.entry.display);
        if (b)
            log += "/" + std::to_string(b->number) + ":" + std::string(b->entry.display);
        log += '\n';
    }
};

std::string decisions(const settings::CompareOptions &options, const Lines &a, const Lines &b,
                      const LinesAhead::Shape *shape)
{
    Recorder recorder;
    Matcher matcher(options, recorder);
    VectorSource oldLines(a), newLines(b);
    const size_t window = static_cast<size_t>(matcher.windowSize());
    LinesAhead oldAhead(options, window, shape ? *shape : LinesAhead::Shape{});
    LinesAhead newAhead(options, window, shape ? *shape : LinesAhead::Shape{});
    if (shape) {
        oldAhead.start(oldLines);
        newAhead.start(newLines);
        matcher.begin(oldAhead, newAhead, &recorder);
    } else {
        matcher.begin(oldLines, newLines, &recorder);
    }
    matcher.PrimeWindows();
    while (!matcher.bothAtEnd())
        matcher.MatchStep();
    return recorder.log + std::to_string(matcher.oldLines()) + "/" +
           std::to_string(matcher.newLines()) + " " + std::to_string(matcher.windowFullAt()) +
           "\nprogress " + recorder.progress;
}

// Random pairs that agree in stretches, with edits, insertions and
// deletions near and beyond small windows; long equal stretches run across
// batches.
TEST(LinesAhead, MatcherDecidesAsWithLinesMadeOnItsThread)
{
    std::mt19937 rng(7);
    const char *words[] = {"A", "B", "C", "D", "E", "F", "  A", "B\t"};
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 16; ++round) {
        Lines a;
        for (int i = pick(0, round < 12 ? 1000 : 3000); i > 0; --i)
            a.push_back(words[pick(0, 7)] + std::to_string(pick(0, 40)));
        Lines b = a;
        for (int e = pick(0, 30); e > 0 && !b.empty(); --e) {
            const auto at = static_cast<std::ptrdiff_t>(pick(0, static_cast<int>(b.size()) - 1));
            if (pick(0, 2) == 0)
                b[static_cast<size_t>(at)] += "x";
            else if (pick(0, 1))
                b.erase(b.begin() + at,
                        b.begin() + std::min<std::ptrdiff_t>(at + pick(1, 40), std::ssize(b)));
            else
                b.insert(b.begin() + at, static_cast<size_t>(pick(1, 40)), "new");
        }
        settings::CompareOptions options;
        options.OptBuff = pick(2, 60);
        options.OptMatch = pick(1, 5);
        options.OptTABtoSPACE = pick(0, 1);
        const std::string expected = decisions(options, a, b, nullptr);
        for (const LinesAhead::Shape &shape : kShapes) {
            if (shape.makers > 1)
                continue; // lines have one maker
            ASSERT_EQ(decisions(options, a, b, &shape), expected)
                << "round " << round << ", batches of " << shape.batchLines << " lines / "
                << shape.batchBytes << " bytes, " << shape.ahead << " ahead, OptBuff "
                << options.OptBuff << ", OptMatch " << options.OptMatch;
        }
    }
}

// A source without an end: the threads fill their batches and wait for
// room. Read as lines, or as bytes ("line" and CR LF over and over).
class EndlessSource : public LineSource, private ByteSource
{
public:
    explicit EndlessSource(bool asBytes = false) : m_asBytes(asBytes) {}
    std::atomic<long> reads = 0; // lines, or reads of bytes
    bool next(std::string_view &line) override
    {
        ++reads;
        line = "line";
        return true;
    }
    ByteSource *bytes() override { return m_asBytes ? this : nullptr; }

private:
    size_t read(char *to, size_t room) override
    {
        ++reads;
        static constexpr std::string_view kLine = "line\r\n";
        for (size_t i = 0; i < room; ++i)
            to[i] = kLine[(m_at + i) % kLine.size()];
        m_at = (m_at + room) % kLine.size();
        return room;
    }
    const bool m_asBytes;
    size_t m_at = 0;
};

TEST(LinesAhead, StopsAtAnyPoint)
{
    settings::CompareOptions options;
    for (size_t makers : {0, 1, 2}) {
        // 0: read as lines.
        LinesAhead::Shape shape{16, 1 << 20, 2, std::max<size_t>(makers, 1)};
        for (int takenBefore : {0, 1, 15, 16, 17, 500}) {
            SCOPED_TRACE(testing::Message() << takenBefore << " taken, " << makers << " makers");
            EndlessSource source(makers > 0);
            std::vector<LineEntry> slots(10);
            {
                LinesAhead ahead(options, slots.size(), shape);
                ahead.start(source);
                std::int64_t weight = 0;
                for (int i = 0; i < takenBefore; ++i)
                    ASSERT_TRUE(ahead.next(slots[static_cast<size_t>(i) % slots.size()], weight));
                ahead.stop();
                // The threads have ended: the source is read no more.
                const long read = source.reads;
                if (makers == 0) {
                    EXPECT_LE(read, takenBefore + 16 * 3 + 16);
                }
                LineEntry entry;
                EXPECT_FALSE(ahead.next(entry, weight));
                EXPECT_EQ(source.reads, read);
                // The entries taken still show their lines.
                for (int i = std::max(0, takenBefore - 10); i < takenBefore; ++i)
                    EXPECT_EQ(slots[static_cast<size_t>(i) % slots.size()].display, "line");
            }
            // Destroyed without a stop of its own, while waiting for room.
            LinesAhead ahead(options, slots.size(), shape);
            ahead.start(source);
        }
    }
}

} // namespace
} // namespace dorvan::compare
