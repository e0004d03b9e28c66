// The report body fed by the matcher: line layout, wrapping, numbering,
// blocks with their context and omission line, and the side files.
#include "compare/ReportBody.h"
#include "TestEnv.h"
#include "VectorSource.h"
#include "charset/Sjis.h"
#include "compare/Matcher.h"
#include "compare/SideFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace dorvan::compare {
namespace {

using test::Lines;
using test::VectorSource;

// The label columns are each six bytes wide in Shift_JIS: a space, two double-byte characters and
// a space here, plain ASCII below. The side-by-side widths rest on this, for example 10 + 6 + 10 =
// 26 bytes for a line at width 10.
const std::string kChanged = charset::toSjis(" 変更 ");
const std::string kAdded = charset::toSjis(" 追加 ");
const std::string kDeleted = charset::toSjis(" 削除 ");
const std::string kCont = "  --  ";
const std::string kEqual = "      ";

// Accepts nothing but CR LF as a line end, so a lone LF stays inside its line and shows up as a
// difference. A file that ends in CR LF gives no extra empty entry, two CR LF in a row give an
// empty string, and an empty file gives an empty vector.
std::vector<std::string> splitLines(const std::string &bytes)
{
    std::vector<std::string> out;
    size_t from = 0;
    while (from < bytes.size()) {
        size_t end = bytes.find("\r\n", from);
        if (end == std::string::npos) {
            // A tail without its terminator is marked, so that a missing last CR LF fails the
            // comparison instead of passing unnoticed.
            out.push_back(bytes.substr(from) + "<no CR LF>");
            break;
        }
        out.push_back(bytes.substr(from, end - from));
        from = end + 2;
    }
    return out;
}

// Converts back from Shift_JIS so that failure messages are readable. The numbers count from 1,
// while the tests index the report from 0.
std::string describe(const std::vector<std::string> &lines)
{
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i)
        out += std::to_string(i + 1) + ": [" + charset::fromSjis(lines[i]) + "]\n";
    return out;
}

// Both arguments are evaluated again when the comparison fails, so pass variables or members, not
// calls with side effects. The macro ends in an open stream expression, which lets a caller append
// more text with <<.
#define EXPECT_LINES(got, expected)                                                                \
    EXPECT_EQ(got, expected) << "expected:\n" << describe(expected) << "got:\n" << describe(got)

// Counts bytes, not characters, and also cuts text longer than n. The cut comes first so that n -
// out.size() cannot wrap below zero.
std::string pad(const std::string &s, size_t n)
{
    std::string out = s.substr(0, std::min(s.size(), n));
    out.append(n - out.size(), ' ');
    return out;
}

// Both ends are included: numbered("F", 1, 3) gives F1, F2, F3. The result is empty when to is
// less than from.
Lines numbered(const char *prefix, int from, int to)
{
    Lines out;
    for (int i = from; i <= to; ++i)
        out.push_back(prefix + std::to_string(i));
    return out;
}

// The left operand is taken by value, so a shared prefix such as common stays unchanged and can be
// used to build both the old and the new input.
Lines operator+(Lines a, const Lines &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What one run leaves behind. diff and merge stay empty when their file was not asked for, so an
// empty vector there does not prove that a file was written empty.
struct BodyRun
{
    std::vector<std::string> report, diff, merge;
    report::BodyState state;
    report::PairCounts counts;
};

// Tests set the options and flags first and then call run, which reads them anew each time.
// Settings persist between runs within one test, so a second run needs to set just what differs.
class ReportBodyTest : public dorvan::test::TempDirTest
{
protected:
    settings::CompareOptions options;
    bool withDiff = false;
    bool withMerge = false;
    bool prefixes = false;

    void SetUp() override
    {
        TempDirTest::SetUp();
        // A narrow width keeps the expected lines short. Tests of the wide layout raise it to 90
        // before they call run.
        options.PrintCompLen = 10;
    }

    // Feeds both inputs through one matcher into the report body and the side writer, then reads
    // the files back as lines. Nothing closes a block after the last step, so a difference at the
    // very end of the input leaves its block open and without an end line.
    BodyRun run(const Lines &oldLines, const Lines &newLines)
    {
        report::PairLayout layout = report::PairLayout::build(options);
        charset::OutFile out, diff, merge;
        EXPECT_TRUE(out.create(path("body")));
        if (withDiff) {
            EXPECT_TRUE(diff.create(path("diff")));
        }
        if (withMerge) {
            EXPECT_TRUE(merge.create(path("merge")));
        }
        BodyRun r;
        {
            // The inner scope ends the writers and the matcher before the files they write to are
            // closed.
            ReportBody body(options, layout, out, withDiff ? &diff : nullptr);
            SideWriter side;
            side.begin(withDiff ? &diff : nullptr, withMerge ? &merge : nullptr,
                       options.MergeOld == 1, SetMergePrefixes(prefixes, options.MergeOld == 1));
            FanOutSink sinks;
            sinks.add(body);
            sinks.add(side);
            Matcher matcher(options, sinks);
            // The sources keep references to the vectors, so the inputs must outlive the matcher.
            // They do, being parameters of run.
            VectorSource o(oldLines), n(newLines);
            matcher.begin(o, n);
            // The windows are filled once before the first step, then the matcher steps until both
            // inputs are used up.
            matcher.PrimeWindows();
            while (!matcher.bothAtEnd())
                matcher.MatchStep();
            // State and counts are copied here because body and matcher end with this scope.
            r.state = body.state();
            r.counts = {matcher.oldLines(), matcher.newLines(), body.counts().Rep,
                        body.counts().Add, body.counts().Del};
        }
        // Closed before reading back, so that buffered output has reached the files.
        out.close();
        diff.close();
        merge.close();
        r.report = splitLines(dorvan::test::readFile(path("body")));
        if (withDiff)
            r.diff = splitLines(dorvan::test::readFile(path("diff")));
        if (withMerge)
            r.merge = splitLines(dorvan::test::readFile(path("merge")));
        return r;
    }

    // Side-by-side lines of P = 10 without line numbers.
    std::string eq(const std::string &a, const std::string &b)
    {
        return pad(a, 10) + kEqual + pad(b, 10);
    }
    std::string ch(const std::string &a, const std::string &b)
    {
        return pad(a, 10) + kChanged + pad(b, 10);
    }
    std::string add(const std::string &b) { return std::string(10, ' ') + kAdded + pad(b, 10); }
    std::string del(const std::string &a) { return pad(a, 10) + kDeleted + std::string(10, ' '); }
    // Ruler, block mark and ruler fill the same 26 bytes as a text line at width 10. The fixed
    // "00" gives a three-digit number for n from 1 to 9 only.
    std::string start(int n) { return "----+----1(S00" + std::to_string(n) + ")----+----1"; }
    std::string end(int n) { return "----+----1(E00" + std::to_string(n) + ")----+----1"; }
    std::string omission()
    {
        // The text takes 14 bytes in Shift_JIS, so six spaces on each side centre it in the 26
        // bytes of a line at width 10.
        return std::string(6, ' ') + charset::toSjis("◇◇ 中略 ◇◇") + std::string(6, ' ');
    }
};

TEST_F(ReportBodyTest, ContextAroundBlocks)
{
    // 25 equal lines, a change, 3 equal lines, a change, 12 equal lines.
    Lines common = numbered("E", 1, 25);
    // OptLstout keeps its default here, and the expected lines show a context of 10. Of the 25
    // leading lines E16 to E25 are written and the rest become the omission line. F1 to F3 follow
    // the first block closely enough to be written directly, so no second omission line appears.
    Lines oldLines = common + Lines{"X"} + numbered("F", 1, 3) + Lines{"X2"} + numbered("G", 1, 12);
    Lines newLines = common + Lines{"Y"} + numbered("F", 1, 3) + Lines{"Y2"} + numbered("G", 1, 12);
    BodyRun r = run(oldLines, newLines);
    std::vector<std::string> expected = {omission()};
    for (int i = 16; i <= 25; ++i)
        expected.push_back(eq("E" + std::to_string(i), "E" + std::to_string(i)));
    expected.push_back(start(1));
    expected.push_back(ch("X", "Y"));
    expected.push_back(end(1));
    for (int i = 1; i <= 3; ++i)
        expected.push_back(eq("F" + std::to_string(i), "F" + std::to_string(i)));
    expected.push_back(start(2));
    expected.push_back(ch("X2", "Y2"));
    expected.push_back(end(2));
    for (int i = 1; i <= 10; ++i)
        expected.push_back(eq("G" + std::to_string(i), "G" + std::to_string(i)));
    EXPECT_LINES(r.report, expected);
    EXPECT_EQ(r.state.BlockState, ' ');
    EXPECT_EQ(r.state.BlockNo, 2);
    // Ten of the twelve G lines are written as context after the block; G11 and G12 stay held in
    // case another block follows.
    EXPECT_EQ(r.state.HeldCount, 2);
    EXPECT_EQ(r.counts.Rep, 2);
}

// Equal lines before the first block: up to OptLstout of them are all
// written without an omission line; one more and the first is omitted.
TEST_F(ReportBodyTest, OmissionLineOnlyBeyondOptLstout)
{
    options.OptLstout = 4;
    struct Case
    {
        int equalLines;
        bool omission;
    } cases[] = {{3, false}, {4, false}, {5, true}};
    for (const Case &c : cases) {
        const Lines common = numbered("E", 1, c.equalLines);
        BodyRun r = run(common + Lines{"X"}, common + Lines{"Y"});
        std::vector<std::string> expected;
        if (c.omission)
            expected.push_back(omission());
        // With 5 equal lines the loop starts at 5 - 3 = 2 and expects E2 to E5; with 3 or 4 it
        // starts at E1. No end line is expected, since the input stops inside the block.
        for (int i = c.equalLines > 4 ? c.equalLines - 3 : 1; i <= c.equalLines; ++i)
            expected.push_back(eq("E" + std::to_string(i), "E" + std::to_string(i)));
        expected.push_back(start(1));
        expected.push_back(ch("X", "Y"));
        EXPECT_LINES(r.report, expected) << c.equalLines << " equal lines";
    }
}

TEST_F(ReportBodyTest, BlockOpenAtTheEndAndFewHeldLines)
{
    // X pairs with Y, and Z joins the same block as an addition. The end line is written when an
    // equal line follows, and none does, so the state stays 'S'. Opening the block wrote out A and
    // B, which leaves the held count at 0.
    BodyRun r = run({"A", "B", "X"}, {"A", "B", "Y", "Z"});
    std::vector<std::string> expected = {eq("A", "A"), eq("B", "B"), start(1), ch("X", "Y"),
                                         add("Z")};
    EXPECT_LINES(r.report, expected);
    EXPECT_EQ(r.state.BlockState, 'S');
    EXPECT_EQ(r.state.HeldCount, 0);
    EXPECT_EQ(r.counts.Add, 1);
}

TEST_F(ReportBodyTest, HeldStoreKeepsItsCountAfterOverflow)
{
    // 250 equal lines: the store drops its oldest 100 at line 201 and holds
    // 150 when the change comes; the last OptLstout are written.
    options.OptLstout = 3;
    Lines common = numbered("E", 1, 250);
    // Identical inputs never open a block, so the equal lines are held and the report stays empty:
    // 250 - 100 = 150.
    BodyRun held = run(common, common);
    EXPECT_EQ(held.state.HeldCount, 150);
    EXPECT_TRUE(held.report.empty());
    BodyRun r = run(common + Lines{"X"}, common + Lines{"Y"});
    std::vector<std::string> expected = {omission(),         eq("E248", "E248"), eq("E249", "E249"),
                                         eq("E250", "E250"), start(1),           ch("X", "Y")};
    EXPECT_LINES(r.report, expected);
}

TEST_F(ReportBodyTest, AllLinesWritten)
{
    // With this option equal lines are written at once instead of held. OptLstout is set to 1 to
    // show that it no longer limits them: A appears without an omission line, and D and E still
    // follow the block.
    options.OptOutLineCnt = 1;
    options.OptLstout = 1;
    BodyRun r = run({"A", "B", "X", "C", "D", "E"}, {"A", "B", "Y", "C", "D", "E"});
    std::vector<std::string> expected = {eq("A", "A"), eq("B", "B"), start(1),     ch("X", "Y"),
                                         end(1),       eq("C", "C"), eq("D", "D"), eq("E", "E")};
    EXPECT_LINES(r.report, expected);
    EXPECT_EQ(r.state.HeldCount, 0);
}

TEST_F(ReportBodyTest, SideBySideWidthsAtDefaultWidth)
{
    options.PrintCompLen = 90;
    BodyRun r = run({"old"}, {"new"});
    ASSERT_EQ(r.report.size(), 2u);
    EXPECT_EQ(r.report[1], pad("old", 90) + kChanged + pad("new", 90));
    EXPECT_EQ(r.report[1].size(), 186u);

    // The number and its space take five bytes out of the 90 of each side, which leaves 85 for
    // text. The 100-byte line therefore splits into 85 and 15.
    options.LineNoAdd = 1;
    Lines common = numbered("L", 1, 11);
    r = run(common, common + Lines{std::string(100, 'x')});
    // omission line, L2 to L11, block start, the added line in two pieces
    ASSERT_EQ(r.report.size(), 14u);
    const std::string ruler = "LINE " + report::ruler(85);
    EXPECT_EQ(r.report[10], "0011 " + pad("L11", 85) + kEqual + "0011 " + pad("L11", 85));
    EXPECT_EQ(r.report[11], ruler + "(S001)" + ruler);
    EXPECT_EQ(r.report[12], std::string(90, ' ') + kAdded + "0012 " + std::string(85, 'x'));
    // A continuation piece repeats the line number, while the side without a line stays fully
    // blank, number column included.
    EXPECT_EQ(r.report[13], std::string(90, ' ') + kCont + "0012 " + pad(std::string(15, 'x'), 85));
}

TEST_F(ReportBodyTest, Wrapping)
{
    options.PrintCompLen = 90;
    const std::string longOld(200, 'o');
    const std::string shortNew(20, 'n');
    // 200 bytes at width 90 give pieces of 90, 90 and 20. The short new line is used up by the
    // first piece, so its side is blank on the two continuation lines.
    BodyRun r = run({longOld}, {shortNew});
    const std::string blockStart = report::blockLine(report::PairLayout::build(options), 'S', 1);
    std::vector<std::string> expected = {
        blockStart, std::string(90, 'o') + kChanged + pad(shortNew, 90),
        std::string(90, 'o') + kCont + std::string(90, ' '),
        pad(std::string(20, 'o'), 90) + kCont + std::string(90, ' ')};
    EXPECT_LINES(r.report, expected);

    options.NTypeNextLine = 0;
    r = run({longOld}, {shortNew});
    // The initializer list copies expected[0] before the vector is overwritten, so the block start
    // line carries over.
    expected = {expected[0], std::string(90, 'o') + kChanged + pad(shortNew, 90)};
    EXPECT_LINES(r.report, expected);
}

TEST_F(ReportBodyTest, WrapKeepsDoubleByteCharactersWhole)
{
    // A full-width character in bytes 90 and 91 of an added line.
    options.PrintCompLen = 90;
    const std::string a = "\x82\xa0";
    const std::string line = std::string(89, 'x') + a + "yz";
    const std::string blank(90, ' ');
    BodyRun r = run({}, {line});
    const std::string blockStart = report::blockLine(report::PairLayout::build(options), 'S', 1);
    // Byte 90 would hold just the first half of the character, so a space fills it and the whole
    // character opens the next piece.
    std::vector<std::string> expected = {blockStart, blank + kAdded + std::string(89, 'x') + " ",
                                         blank + kCont + pad(a + "yz", 90)};
    EXPECT_LINES(r.report, expected);

    options.NTypeNextLine = 0;
    r = run({}, {line});
    // Without wrapping the cut is made by bytes, so the first half of the character remains alone
    // at byte 90.
    expected = {expected[0], blank + kAdded + std::string(89, 'x') + "\x82"};
    EXPECT_LINES(r.report, expected);
}

TEST_F(ReportBodyTest, AtMostTenPieces)
{
    std::string line;
    // Builds 120 bytes, which is 12 pieces at width 10. Ten are written, 'a' to 'j', and the 'k'
    // and 'l' pieces are dropped. With the block start that makes 11 lines.
    for (int i = 0; i < 12; ++i)
        line += std::string(10, static_cast<char>('a' + i));
    BodyRun r = run({line}, {});
    ASSERT_EQ(r.report.size(), 11u);
    EXPECT_EQ(r.report[1], std::string(10, 'a') + kDeleted + std::string(10, ' '));
    EXPECT_EQ(r.report[10], std::string(10, 'j') + kCont + std::string(10, ' '));
    // Counts go by source line, not by the pieces it is written in.
    EXPECT_EQ(r.counts.Del, 1);
}

TEST_F(ReportBodyTest, VerticalWithLineNumbers)
{
    options.OptOutLineVar = 1;
    options.LineNoAdd = 1;
    Lines common = numbered("L", 1, 6);
    // In this layout an equal line appears once, and a changed pair takes two lines: the old text
    // under the change label, then the new text under the continuation label. The old line is
    // longer than PrintCompLen, yet it is neither wrapped nor padded.
    BodyRun r = run(common + Lines{"old seventh line that is long"}, common + Lines{"new7", "n8"});
    ASSERT_EQ(r.report.size(), 10u);
    EXPECT_EQ(r.report[5], kEqual + "0006 L6");
    EXPECT_EQ(r.report[6], "(S001)LINE ----+----1----+");
    EXPECT_EQ(r.report[7], kChanged + "0007 old seventh line that is long");
    EXPECT_EQ(r.report[8], kCont + "0007 new7");
    EXPECT_EQ(r.report[9], kAdded + "0008 n8");
}

TEST_F(ReportBodyTest, LineNumberKeepsItsLastFourDigits)
{
    options.LineNoAdd = 1;
    options.OptLstout = 1;
    options.OptBuff = 4;
    Lines common = numbered("L", 1, 9999);
    BodyRun r = run(common + Lines{"a"}, common + Lines{"b"});
    ASSERT_EQ(r.report.size(), 4u);
    EXPECT_EQ(r.report[1].substr(0, 5), "9999 ");
    EXPECT_EQ(r.report[3], "0000 a    " + kChanged + "0000 b    ");
}

TEST_F(ReportBodyTest, DifferenceFile)
{
    withDiff = true;
    options.OptMatch = 1;
    // For a changed pair this file takes the new text, equal lines are left out, and the deleted D
    // leaves an empty line in its block.
    BodyRun r = run({"A", "X", "B", "D"}, {"A", "Y", "N", "B"});
    // X changed into Y, N added, B equal, D deleted: the last block stays
    // open (the summary closes it).
    std::vector<std::string> expected = {"----+----1(S001)", "Y", "N", "----+----1(E001)",
                                         "----+----1(S002)", ""};
    EXPECT_LINES(r.diff, expected);
    // The total adds changes, additions and deletions, 1 + 1 + 1, and not the four lines read from
    // each side.
    EXPECT_EQ(r.counts.total(), 3);
}

TEST_F(ReportBodyTest, DifferenceFileHoldsWrappedLinesWhole)
{
    withDiff = true;
    const std::string line(35, 'w');
    // At width 10 the report needs pieces of 10, 10, 10 and 5 after the block start, five lines in
    // all, while the difference file gets the 35 bytes unbroken.
    BodyRun r = run({}, {line});
    EXPECT_EQ(r.report.size(), 5u);
    std::vector<std::string> expected = {"----+----1(S001)", line};
    EXPECT_LINES(r.diff, expected);
}

TEST_F(ReportBodyTest, MergedSource)
{
    withMerge = true;
    options.OptMatch = 1;
    // MergeOld picks the side for equal and changed lines. Added and deleted lines exist on one
    // side only and are kept either way, so C and D appear in all four results. In a prefix the
    // first character gives the kind of line and the letter gives the side its text came from,
    // hence "<o:D" even when the new side is chosen.
    const Lines oldLines = {"A", "X", "B", "D"}, newLines = {"A", "Y", "C", "B"};
    struct Case
    {
        int mergeOld;
        bool prefixes;
        std::vector<std::string> expected;
    } cases[] = {
        {0, false, {"A", "Y", "C", "B", "D"}},
        {1, false, {"A", "X", "C", "B", "D"}},
        {0, true, {"=n:A", "/n:Y", ">n:C", "=n:B", "<o:D"}},
        {1, true, {"=o:A", "/o:X", ">n:C", "=o:B", "<o:D"}},
    };
    for (const Case &c : cases) {
        options.MergeOld = c.mergeOld;
        prefixes = c.prefixes;
        BodyRun r = run(oldLines, newLines);
        EXPECT_LINES(r.merge, c.expected);
    }
}

TEST(SplitAtWidth, Cases)
{
    // Some literals are split before "d" because a hex escape would otherwise take that letter as
    // another digit. The last case matters because a Shift_JIS trail byte can have the value of a
    // lead byte: at width 3 the split must fall after the first two-byte character, found by
    // decoding from the start, with one space of padding.
    struct Case
    {
        const char *name;
        std::string text;
        size_t w;
        bool nextLine;
        std::string head; // with its padding
        std::string rest;
    } cases[] = {
        {"short text is padded", "ab", 4, true, "ab  ", ""},
        {"exact width", "abcd", 4, true, "abcd", ""},
        {"long text wraps", "abcdef", 4, true, "abcd", "ef"},
        {"long text is cut", "abcdef", 4, false, "abcd", ""},
        {"double-byte at the wrap point moves on",
         "abc\x82\xa0"
         "d",
         4, true, "abc ",
         "\x82\xa0"
         "d"},
        {"double-byte ending at the wrap point stays",
         "ab\x82\xa0"
         "d",
         4, true, "ab\x82\xa0", "d"},
        {"cut may split a double-byte character", "abc\x82\xa0", 4, false, "abc\x82", ""},
        {"boundaries decoded from the start", "\x82\xa0\x82\xa0\x82\xa0", 3, true, "\x82\xa0 ",
         "\x82\xa0\x82\xa0"},
    };
    for (const Case &c : cases) {
        SplitText s = SplitAtWidth(c.text, c.w, c.nextLine);
        // The padding is returned as a count, not as part of head, so it is added here before
        // comparing with the full width.
        EXPECT_EQ(std::string(s.head) + std::string(s.pad, ' '), c.head) << c.name;
        EXPECT_EQ(s.rest, c.rest) << c.name;
    }
}

} // namespace
} // namespace dorvan::compare
