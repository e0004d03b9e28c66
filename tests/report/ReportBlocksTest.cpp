/*
 * Checks the parts around a report's body, the header and the summary, byte for byte against
 * golden files, along with path, date and number formatting. The block tests turn a Form into
 * options, build a PairLayout from them and pass a writing lambda to run, which opens real files
 * and reads their lines back. readGolden supplies the expected lines, converted to Shift_JIS. The
 * golden tests write twice, with and without the difference file, because the report must not
 * depend on it. The box test needs no golden file: it compares the byte offsets of the box edges.
 */
#include "report/ReportBlocks.h"

#include "ReportTestUtil.h"
#include "TestEnv.h"

#include <algorithm>
#include <fstream>

namespace dorvan::report {
namespace {

using test::sameLines;
using test::sj;
using test::splitCrLf;

// Run at 2024/03/05 14:07:42, Old stamp 2023/12/31 23:59:30, New stamp
// 2024/01/01 00:00:00, all Asia/Tokyo.
constexpr std::time_t kNow = 1709615262;
// Only 30 seconds before kNewStamp, yet in Tokyo time every part of the date and time differs, so
// swapped stamps cannot pass for each other. In another time zone the printed text would not match
// the golden files.
constexpr std::time_t kOldStamp = 1704034770;
constexpr std::time_t kNewStamp = 1704034800;

// The paths are UTF-8 here, but their lengths count as Shift_JIS, where a kanji or katakana takes
// two bytes. kLongOld is 29 + 14 + 8 + 22 + 4 = 77 bytes.
const std::string kShortOld = "/data/old/売上.txt";
const std::string kShortNew = "/data/new/売上.txt";
// 77 bytes; byte 66 starts a double-byte character.
const std::string kLongOld = "/home/tanaka/projects/keiri1/月次売上集計表/source/"
                             "売上計算処理モジュール.cbl";
// 29 + 14 + 8 + 5 = 56 bytes in Shift_JIS, past the one-line limit of the full header at width 71,
// where a path of 71 - 21 = 50 bytes is already too long.
const std::string kLongNew = "/home/tanaka/projects/keiri2/月次売上集計表/source/x.cbl";
// 129 bytes: cut inside a character at byte 70, and again at byte 53 of the
// rest, whose tail is lost.
const std::string kLongerOld = "/home/tanaka/projects/keiri/x月次売上集計表/source/"
                               "売上計算処理モジュール第二版の改訂履歴付き最終確定版の"
                               "バックアップファイル.cbl";
// 5 + 58 + 6 = 69 bytes, and the next one 5 + 61 + 6 = 72. Both sit exactly on a limit for width
// 90, so a change of one byte in either would test something else.
const std::string kEdge69 = "/srv/" + std::string(58, 'a') + "/b.txt";
const std::string kEdge72 = "/srv/" + std::string(61, 'a') + "/b.txt";

// A golden file holds "== report" and "== diff" sections of UTF-8 lines,
// each ended by "|" so that trailing spaces stay visible.
struct Golden
{
    std::vector<std::string> report, diff;
};

// Reads the file line by line, a heading choosing the section that the following lines go to. A
// line before the first heading, an empty line or one without its closing bar is reported as a
// failure, so a damaged golden file does not quietly shrink. A file that cannot be opened fails
// the check and gives two empty sections.
Golden readGolden(const std::string &name)
{
    Golden g;
    std::ifstream in(std::string(DORVAN_TEST_DATA) + "/report/" + name);
    EXPECT_TRUE(in.good()) << name;
    std::vector<std::string> *section = nullptr;
    for (std::string line; std::getline(in, line);) {
        if (line == "== report")
            section = &g.report;
        else if (line == "== diff")
            section = &g.diff;
        else if (section != nullptr && !line.empty() && line.back() == '|')
            section->push_back(sj(line.substr(0, line.size() - 1)));
        else
            ADD_FAILURE() << name << ": stray line " << line;
    }
    return g;
}

// The cases fill this by position, so the order of the fields matters: {70, true} is the simple
// form at width 70, with the remaining fields at their defaults.
struct Form
{
    int P = 90;
    bool simple = false, vertical = false, lineNumbers = false;
};

// Sets only the options that shape the layout; HeaderGoldens adds the ones that the header prints
// as values.
settings::CompareOptions optionsOf(const Form &f)
{
    settings::CompareOptions o;
    o.PrintCompLen = f.P;
    o.OptSimple = f.simple;
    o.OptOutLineVar = f.vertical;
    o.LineNoAdd = f.lineNumbers;
    return o;
}

class ReportBlocksTest : public dorvan::test::TempDirTest
{
protected:
    // Runs write with the report and (when withDiff) the difference file
    // open, and returns both files' lines.
    template <typename Write> Golden run(Write write, bool withDiff = true)
    {
        charset::OutFile report, diff;
        EXPECT_TRUE(report.create(path("report.txt")));
        if (withDiff) {
            EXPECT_TRUE(diff.create(path("diff.txt")));
        }
        // A null pointer is how the writers are told that there is no difference file. Both files
        // are closed before they are read back, and without the second one got.diff stays empty.
        write(report, withDiff ? &diff : nullptr);
        EXPECT_TRUE(report.close());
        Golden got;
        got.report = splitCrLf(dorvan::test::readFile(path("report.txt")));
        if (withDiff) {
            EXPECT_TRUE(diff.close());
            got.diff = splitCrLf(dorvan::test::readFile(path("diff.txt")));
        }
        return got;
    }
};

struct HeaderCase
{
    const char *golden;
    Form form;
    int STCol, EDCol, Match, Buff, SpData, TAB;
    std::string oldPath, newPath;
};

// Each case sets the widths and option values that push a header to a limit: short and two-line
// paths, paths right at the one-line limit, one-digit and four-digit columns. The golden file
// carries the exact text, so a deliberate change of the header means changing those files as well.
TEST_F(ReportBlocksTest, HeaderGoldens)
{
    const HeaderCase cases[] = {
        {"header_full_70.txt", {70}, 1, 9999, 5, 1000, 1, 0, kShortOld, kShortNew},
        // Odd width, widest option values, both paths on two lines.
        {"header_full_71_long.txt", {71}, 9999, 9999, 99, 4000, 2, 1, kLongOld, kLongNew},
        // A 69-byte path (E - 21) is just too long for one line; no option text.
        {"header_full_90_edge.txt",
         {90, false, false, true},
         1,
         80,
         3,
         200,
         0,
         0,
         kEdge69,
         kShortNew},
        {"header_simple_70.txt", {70, true}, 1, 9999, 5, 1000, 1, 1, kShortOld, kShortNew},
        {"header_simple_71_long.txt",
         {71, true},
         9999,
         9999,
         99,
         4000,
         0,
         0,
         kLongerOld,
         kShortNew},
        // A 72-byte path (E - 18) still fits one line.
        {"header_simple_90_vertical.txt",
         {90, true, true, true},
         7,
         72,
         2,
         50,
         2,
         1,
         kShortOld,
         kEdge72},
    };
    for (const HeaderCase &c : cases) {
        settings::CompareOptions o = optionsOf(c.form);
        o.OptSTCol = c.STCol;
        o.OptEDCol = c.EDCol;
        o.OptMatch = c.Match;
        o.OptBuff = c.Buff;
        o.OptSpData = c.SpData;
        o.OptTABtoSPACE = c.TAB;
        const PairLayout layout = PairLayout::build(o);
        // The current time is passed in as a fixed value; with the real clock the header would
        // differ from the golden file on every run.
        const HeaderInputs in{c.oldPath, c.newPath, kOldStamp, kNewStamp, kNow};
        auto write = [&](charset::OutFile &report, charset::OutFile *diff) {
            if (c.form.simple)
                WriteHeaderSimple(report, diff, o, layout, in);
            else
                WriteHeader(report, diff, o, layout, in);
        };
        const Golden expected = readGolden(c.golden);
        const Golden got = run(write);
        EXPECT_TRUE(sameLines(expected.report, got.report)) << c.golden;
        EXPECT_TRUE(sameLines(expected.diff, got.diff)) << c.golden;
        // Checked apart from the golden comparison, so a golden file with a line of the wrong
        // width is noticed too.
        for (const std::string &line : got.report)
            EXPECT_EQ(line.size(), size_t(layout.reportWidth())) << c.golden;
        // Without the difference file the report is the same.
        EXPECT_TRUE(sameLines(expected.report, run(write, false).report)) << c.golden;
    }
}

// A lookahead of five or six digits takes its room from the gap: the header
// keeps its lines and their width, only the conditions line shifts.
TEST_F(ReportBlocksTest, WideLookaheadKeepsTheHeaderWidth)
{
    // Builds the same header with only the lookahead and the form varying, so any line that
    // differs between two results differs because of the lookahead.
    auto header = [&](int buff, bool simple) {
        settings::CompareOptions o = optionsOf({70, simple});
        o.OptBuff = buff;
        const PairLayout layout = PairLayout::build(o);
        const HeaderInputs in{kShortOld, kShortNew, kOldStamp, kNewStamp, kNow};
        return run(
                   [&](charset::OutFile &report, charset::OutFile *) {
                       if (simple)
                           WriteHeaderSimple(report, nullptr, o, layout, in);
                       else
                           WriteHeader(report, nullptr, o, layout, in);
                   },
                   false)
            .report;
    };
    for (bool simple : {false, true}) {
        const std::vector<std::string> narrow = header(1000, simple);
        for (int buff : {30000, 100000}) {
            const std::vector<std::string> wide = header(buff, simple);
            // Has to stop the test on a mismatch, since the loop below uses one index for both
            // vectors.
            ASSERT_EQ(wide.size(), narrow.size()) << buff << (simple ? " simple" : "");
            for (size_t i = 0; i < wide.size(); ++i) {
                EXPECT_EQ(wide[i].size(), narrow[i].size()) << buff << " line " << i;
                // A line may differ from the four-digit header only if it shows the new number
                // itself. With 30000, for example, a changed line without "30000" in it means that
                // the extra digit disturbed something else.
                if (wide[i] != narrow[i]) {
                    EXPECT_NE(wide[i].find(std::to_string(buff)), std::string::npos) << buff;
                }
            }
        }
    }
}

// body describes where the report's body stopped, which decides what the summary must close first:
// {'S', 7, 0} is block 7 still open, {'E', 12, 35} is block 12 ended with 35 lines held back, and
// a blank with zero held lines leaves nothing to close.
struct SummaryCase
{
    const char *golden;
    Form form;
    PairCounts counts;
    BodyState body;
};

// The signed difference is New minus Old: 1200 lines against 1234 is a New file shorter by 34, and
// equal counts show "+0". The wide counts check that a number is never cut to fit its field: the
// field grows, and past the width of the report the line wraps.
TEST_F(ReportBlocksTest, SummaryGoldens)
{
    const SummaryCase cases[] = {
        // Open block: block end line (full form only); New shorter.
        {"summary_full_70_open_block.txt", {70}, {1234, 1200, 12, 3, 46}, {'S', 7, 0}},
        {"summary_simple_70_open_block.txt", {70, true}, {1234, 1200, 12, 3, 46}, {'S', 7, 0}},
        // Held lines: omission line; counts too wide for their fields widen them.
        {"summary_full_71_held.txt", {71}, {1000, 2234567, 1234, 567890, 0}, {'E', 12, 35}},
        {"summary_simple_71_held.txt", {71, true}, {1000, 2234567, 1234, 567890, 0}, {'E', 12, 35}},
        {"summary_full_90_vertical_held.txt",
         {90, false, true, true},
         {1500000, 10, 1, 0, 1499990},
         {'E', 1, 3}},
        // Counts too wide for the report line: the line wraps, no digit is lost.
        {"summary_full_70_wrapped.txt",
         {70},
         {9000000000000, 5, 4000000000000, 5000000000000, 5},
         {' ', 3, 0}},
        // Identical files: nothing to close, "+0".
        {"summary_full_90_none.txt", {90}, {5, 5, 0, 0, 0}, {' ', 0, 0}},
        {"summary_simple_90_none.txt", {90, true}, {5, 5, 0, 0, 0}, {' ', 0, 0}},
    };
    for (const SummaryCase &c : cases) {
        const PairLayout layout = PairLayout::build(optionsOf(c.form));
        auto write = [&](charset::OutFile &report, charset::OutFile *diff) {
            if (c.form.simple)
                WriteSummarySimple(report, diff, layout, c.counts, c.body);
            else
                WriteSummary(report, diff, layout, c.counts, c.body);
        };
        const Golden expected = readGolden(c.golden);
        const Golden got = run(write);
        EXPECT_TRUE(sameLines(expected.report, got.report)) << c.golden;
        EXPECT_TRUE(sameLines(expected.diff, got.diff)) << c.golden;
        EXPECT_TRUE(sameLines(expected.report, run(write, false).report)) << c.golden;
    }
}

// Byte offsets of the box characters of a Shift_JIS line that stand on a
// cell edge (corners, junctions and bars).
std::vector<size_t> edgeOffsets(const std::string &line)
{
    // The horizontal box characters are left out, since they mark no cell edge and their number
    // changes with the width of a field.
    static const std::vector<std::string> edges = {sj("┏"), sj("┯"), sj("┳"), sj("┓"), sj("┃"),
                                                   sj("│"), sj("┗"), sj("┷"), sj("┻"), sj("┛")};
    std::vector<size_t> out;
    // Two bytes must remain for a box character, so a single last byte is not looked at.
    for (size_t i = 0; i + 1 < line.size();) {
        const std::string two = line.substr(i, 2);
        if (std::find(edges.begin(), edges.end(), two) != edges.end())
            out.push_back(i);
        // Steps over whole characters, so that a trail byte is never read as the start of one. In
        // a line of "a", "┃" and "┏" the steps are 1, 2 and 2, and the offsets found are 1 and 3.
        i += charset::isSjisLead(static_cast<unsigned char>(line[i])) ? 2 : 1;
    }
    return out;
}

// Box characters are two bytes wide, so a field that grows by an odd number of bytes cannot be
// matched by whole horizontal characters alone. The cases therefore cover odd and even growth,
// several wide fields at once and a minus sign.
TEST_F(ReportBlocksTest, SummaryBoxStaysClosedForWideCounts)
{
    struct Case
    {
        const char *name;
        int P;
        PairCounts counts; // OldLines, NewLines, Rep, Add, Del
    } cases[] = {
        {"all fit", 70, {99999, 99999, 99999, 0, 0}},
        {"changed 100,000 (odd widening)", 70, {100000, 100000, 100000, 0, 0}},
        {"added 1,000,000 (even widening)", 71, {5, 1000005, 0, 1000000, 0}},
        {"deleted and total wide", 90, {2500000, 1, 0, 0, 2499999}},
        {"line counts 10,000,000", 90, {12345678, 10000000, 0, 0, 2345678}},
        {"negative difference -1,000,000", 70, {1000000, 0, 0, 0, 1000000}},
    };
    for (const Case &c : cases) {
        const PairLayout layout = PairLayout::build(optionsOf(Form{c.P}));
        const Golden got = run([&](charset::OutFile &report, charset::OutFile *diff) {
            WriteSummary(report, diff, layout, c.counts, BodyState{' ', 0, 0});
        });
        ASSERT_EQ(got.report.size(), size_t(4)) << c.name;
        // The bottom border has an edge under every bar of the count line;
        // the top one has all of them but the two beside "LINE", which sit
        // under the OLD and NEW labels.
        const std::vector<size_t> top = edgeOffsets(got.report[1]);
        const std::vector<size_t> bars = edgeOffsets(got.report[2]);
        EXPECT_EQ(bars, edgeOffsets(got.report[3])) << c.name << "\n"
                                                    << charset::fromSjis(got.report[2]) << "\n"
                                                    << charset::fromSjis(got.report[3]);
        // std::includes needs both ranges sorted, which edgeOffsets ensures by scanning from left
        // to right. Together with the next check it means that the top border lacks exactly two of
        // the bars and has no edge elsewhere.
        EXPECT_TRUE(std::includes(bars.begin(), bars.end(), top.begin(), top.end())) << c.name;
        EXPECT_EQ(top.size() + 2, bars.size()) << c.name << "\n"
                                               << charset::fromSjis(got.report[1]);
        for (const std::string &line : got.report)
            EXPECT_EQ(line.size(), size_t(layout.reportWidth())) << c.name;
    }
}

// The first line takes up to n bytes of the path. The second ends in the 16-byte stamp with a
// space before it, which leaves n - 17 bytes for the rest of the path. With n = 20, a path of 30
// bytes puts 20 on the first line and 3 on the second, and the last 7 are lost. Where either cut
// would split a character, the character is left out and a space fills the gap.
TEST(LayoutNameAndDate, PathAndStampInAColumn)
{
    const std::string stamp = "2024/01/02 03:04";
    const std::string ka = sj("か"), ki = sj("き");
    struct Case
    {
        const char *name;
        std::string path;
        int n;
        std::string line1, line2;
    } cases[] = {
        {"narrower", "abc", 20, "abc" + std::string(17, ' '), "    " + stamp},
        {"exactly n", std::string(20, 'x'), 20, std::string(20, 'x'), "    " + stamp},
        {"wider, rest padded", std::string(22, 'x'), 20, std::string(20, 'x'), "xx  " + stamp},
        {"cut inside a character", std::string(19, 'x') + ka + "y", 20, std::string(19, 'x') + " ",
         ka + "y " + stamp},
        {"rest cut, tail lost", std::string(30, 'x'), 20, std::string(20, 'x'), "xxx " + stamp},
        {"rest cut inside a character", std::string(22, 'x') + ki + "zz", 20, std::string(20, 'x'),
         "xx  " + stamp},
    };
    for (const Case &c : cases) {
        const NameLines got = LayoutNameAndDate(c.path, c.n, stamp);
        // Compared as decoded text so that a failure is readable; the widths below are taken from
        // the Shift_JIS bytes, which is what has to line up.
        EXPECT_EQ(charset::fromSjis(got.line1), charset::fromSjis(c.line1)) << c.name;
        EXPECT_EQ(charset::fromSjis(got.line2), charset::fromSjis(c.line2)) << c.name;
        EXPECT_EQ(got.line1.size(), size_t(c.n)) << c.name;
        EXPECT_EQ(got.line2.size(), size_t(c.n)) << c.name;
    }
}

// The sign does not count as a digit when grouping: -999999 has six digits and becomes "-999,999",
// with no comma after the minus.
TEST(FormatThousands, GroupsOfThree)
{
    struct Case
    {
        std::int64_t v;
        const char *text;
    } cases[] = {{0, "0"},
                 {999, "999"},
                 {1000, "1,000"},
                 {-12, "-12"},
                 {-1234, "-1,234"},
                 {1234567, "1,234,567"},
                 {-999999, "-999,999"},
                 {2147483647, "2,147,483,647"}};
    for (const Case &c : cases)
        EXPECT_EQ(formatThousands(c.v), c.text) << c.v;
}

} // namespace
} // namespace dorvan::report
