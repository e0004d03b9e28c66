/*
 * Checks the strings a PairLayout prepares once for a whole report: markers, rulers, the omission
 * line and the column width. Each test builds a layout from the print width P and three switches,
 * then compares its fields or the block lines made from it. The rule behind the numbers is that a
 * report line is 2 * P + 6 bytes: two columns of P, or one of 2 * P in the vertical form, plus a
 * six-byte marker.
 */
#include "report/Layout.h"

#include "ReportTestUtil.h"

namespace dorvan::report {
namespace {

using test::sj;
using test::spaces;

settings::CompareOptions optionsFor(int P, bool simple, bool vertical, bool lineNumbers)
{
    settings::CompareOptions o;
    o.PrintCompLen = P;
    o.OptSimple = simple;
    o.OptOutLineVar = vertical;
    o.LineNoAdd = lineNumbers;
    return o;
}

std::string times(const std::string &s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Each column ending a ten shows the tens digit and each fifth one between them a plus. ruler(23)
// has pluses at columns 5 and 15, digits at 10 and 20, and stops three dashes later.
TEST(Ruler, TensCarryTheirLastDigit)
{
    EXPECT_EQ(ruler(23), "----+----1----+----2---");
    EXPECT_EQ(ruler(7), "----+--");
    EXPECT_EQ(ruler(4), "----");
    EXPECT_EQ(ruler(0), "");
    const std::string r = ruler(105);
    ASSERT_EQ(r.size(), 105u);
    EXPECT_EQ(r.substr(90, 15), "----+----0----+"); // the tenth ten shows 0
}

TEST(PairLayout, MarkersOfEachForm)
{
    struct Case
    {
        const char *name;
        bool simple, vertical;
        std::array<std::string, 7> markers;
    } cases[] = {
        {"full",
         false,
         false,
         {sj(" 変更 "), "  --  ", sj(" 追加 "), "  --  ", sj(" 削除 "), "  --  ", "      "}},
        {"full vertical",
         false,
         true,
         {sj(" 変更 "), "  --  ", sj(" 追加 "), "  --  ", sj(" 削除 "), "  --  ", "      "}},
        {"simple",
         true,
         false,
         {" <--> ", "  --  ", " ---> ", "  --  ", " <--- ", "  --  ", "      "}},
        {"simple vertical",
         true,
         true,
         {" UPD> ", "  --  ", " ADD> ", "  --  ", " DEL< ", "  --  ", "      "}},
    };
    for (const Case &c : cases) {
        const PairLayout l = PairLayout::build(optionsFor(90, c.simple, c.vertical, false));
        EXPECT_EQ(l.markers, c.markers) << c.name;
        // Ties the enumerator to its place in the array: reordering one without the other would
        // print the wrong marker.
        EXPECT_EQ(l.marker(Marker::Added), c.markers[2]) << c.name;
        for (const std::string &m : l.markers)
            EXPECT_EQ(m.size(), size_t(kMarkerWidth)) << c.name;
    }
}

// Side by side, the omission line has P / 4 two-byte signs on each side of a six-byte middle, and
// margins take the rest. For P 71 that is 17 signs or 34 bytes and a margin of 37, so 37 + 34 + 6
// + 34 + 37 = 148 = 2 * 71 + 6. Line numbers take 5 bytes from the column, so w is 67 for P 72.
// The vertical form has a single ruler, "LINE " plus 2 * 70 - 5 = 135 for P 70.
TEST(PairLayout, OmissionLineRulersAndWidth)
{
    const std::string dia = sj("◇"), mid = sj(" 中略 ");
    struct Case
    {
        const char *name;
        int P;
        bool simple, vertical, lineNumbers;
        std::string omission, oldRuler, newRuler;
        int w;
    } cases[] = {
        {"full side by side, P 90", 90, false, false, false,
         spaces(46) + times(dia, 22) + mid + times(dia, 22) + spaces(46), ruler(90), ruler(90), 90},
        {"full side by side, P 71 keeps the remainder in the margins", 71, false, false, false,
         spaces(37) + times(dia, 17) + mid + times(dia, 17) + spaces(37), ruler(71), ruler(71), 71},
        {"full vertical with line numbers", 70, false, true, true,
         times(dia, 17) + mid + times(dia, 17), "", "LINE " + ruler(135), 65},
        {"simple side by side with line numbers", 72, true, false, true,
         spaces(36) + times("==", 18) + "======" + times("==", 18) + spaces(36),
         "LINE " + ruler(67), "LINE " + ruler(67), 67},
        {"simple vertical", 73, true, true, false, times("==", 18) + "======" + times("==", 18), "",
         ruler(146), 73},
    };
    for (const Case &c : cases) {
        const PairLayout l =
            PairLayout::build(optionsFor(c.P, c.simple, c.vertical, c.lineNumbers));
        EXPECT_EQ(l.omission, c.omission) << c.name;
        EXPECT_EQ(l.oldRuler, c.oldRuler) << c.name;
        EXPECT_EQ(l.newRuler, c.newRuler) << c.name;
        EXPECT_EQ(l.w, c.w) << c.name;
        EXPECT_EQ(l.pad, spaces(c.P)) << c.name;
        EXPECT_EQ(l.reportWidth(), 2 * c.P + 6) << c.name;
        // The vertical omission line has no margins and is narrower than the report, so the width
        // check covers only the side-by-side forms.
        if (!c.vertical) {
            EXPECT_EQ(l.omission.size(), size_t(2 * c.P + 6)) << c.name;
            EXPECT_EQ(blockLine(l, 'S', 1).size(), size_t(2 * c.P + 6)) << c.name;
        }
    }
}

TEST(PairLayout, BlockLinesAndLineNumbers)
{
    const PairLayout side = PairLayout::build(optionsFor(70, false, false, false));
    EXPECT_EQ(blockLine(side, 'S', 1), ruler(70) + "(S001)" + ruler(70));
    EXPECT_EQ(blockLine(side, 'E', 42), ruler(70) + "(E042)" + ruler(70));
    // The difference file's line leaves out the New ruler, so a four-digit block number simply
    // makes it longer.
    EXPECT_EQ(diffBlockLine(side, 'E', 1234), ruler(70) + "(E1234)");
    const PairLayout vertical = PairLayout::build(optionsFor(70, false, true, true));
    EXPECT_EQ(blockLine(vertical, 'S', 7), "(S007)LINE " + ruler(135));
    EXPECT_EQ(diffBlockLine(vertical, 'S', 7), "LINE " + ruler(135) + "(S007)");

    // A wider block number takes its bytes from the New ruler: the line
    // keeps the report's width.
    EXPECT_EQ(blockLine(side, 'S', 999), ruler(70) + "(S999)" + ruler(70));
    EXPECT_EQ(blockLine(side, 'S', 1000), ruler(70) + "(S1000)" + ruler(69));
    EXPECT_EQ(blockLine(side, 'E', 12345), ruler(70) + "(E12345)" + ruler(68));
    // Two digits more than the usual three take two bytes from the ruler: 8 + 5 + 133 is still
    // 146.
    EXPECT_EQ(blockLine(vertical, 'E', 10000), "(E10000)LINE " + ruler(133));

    // A line number keeps its last four digits and a space, five bytes like the "LINE " above it,
    // so 12345 becomes "2345 " and columns stay aligned. A minus sign uses one of the four places.
    // The leading "x" in the loop shows that the text is appended and does not replace what is
    // there.
    struct Case
    {
        std::int64_t line;
        const char *text;
    } cases[] = {{1, "0001 "}, {9999, "9999 "},          {10000, "0000 "}, {12345, "2345 "},
                 {0, "0000 "}, {1234567890123, "0123 "}, {-7, "-007 "}};
    for (const Case &c : cases) {
        std::string out = "x";
        appendLineNumber(out, c.line);
        EXPECT_EQ(out, std::string("x") + c.text) << c.line;
    }
}

} // namespace
} // namespace dorvan::report
