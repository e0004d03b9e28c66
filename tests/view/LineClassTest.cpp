/*
 * Table-driven checks of how one report line is classified from its bytes: the marker text gives a
 * class, and block marks, rulers and omission lines are recognised by their shape. The tests call
 * the view functions on literal strings, so no report file is opened. Japanese markers are spelled
 * as code page 932 bytes, in the form the functions receive them. The continuation test alone
 * carries state from line to line; the last two tests cover how a class becomes a terminal colour
 * and when colour is used.
 */
#include "view/LineClass.h"
#include "view/Cat.h"

#include <gtest/gtest.h>

#include <string>

namespace dorvan {
namespace {

using namespace std::string_literals;
using view::LineClass;

TEST(LineClassTest, MarkersOfEveryForm)
{
    const struct
    {
        // Each marker is six bytes wide, blanks included, whether Japanese or ASCII.
        std::string marker;
        LineClass expected;
        // Set for "  --  ", which has no class of its own: markerClass returns Plain and leaves it
        // to the caller to keep the previous line's class.
        bool continued;
    } cases[] = {
        {" \x95\xCF\x8D\x58 "s, LineClass::Changed, false}, // 変更
        {" \x92\xC7\x89\xC1 "s, LineClass::Added, false},   // 追加
        {" \x8D\xED\x8F\x9C "s, LineClass::Deleted, false}, // 削除
        {" <--> ", LineClass::Changed, false},
        {" ---> ", LineClass::Added, false},
        {" <--- ", LineClass::Deleted, false},
        {" UPD> ", LineClass::Changed, false},
        {" ADD> ", LineClass::Added, false},
        {" DEL< ", LineClass::Deleted, false},
        {"  --  ", LineClass::Plain, true},
        {"      ", LineClass::Plain, false},
    };
    for (const auto &c : cases) {
        // Reset for each case, so a flag set by one marker cannot carry over into the next.
        bool continued = false;
        EXPECT_EQ(view::markerClass(c.marker, continued), c.expected) << "[" << c.marker << "]";
        EXPECT_EQ(continued, c.continued) << "[" << c.marker << "]";
    }
}

TEST(LineClassTest, BlockMarksRulersAndOmissionLines)
{
    const struct
    {
        const char *name;
        std::string line;
        // Byte offset of the "(", or npos for no mark: "----+----1" fills bytes 0 to 9, so its
        // mark is at 10.
        size_t markAt;
        char letter;
        unsigned number;
    } marks[] = {
        {"side by side start", "----+----1(S001)----+----1", 10, 'S', 1},
        {"line numbers end", "LINE ----+(E123)LINE ----+", 10, 'E', 123},
        {"vertical start", "(S004)----+----1", 0, 'S', 4},
        {"four digits", "----+----1(S1000)----+----1", 10, 'S', 1000},
        {"two digits are no mark", "----+----1(S01)----+----1", std::string::npos, 0, 0},
        {"text line with a mark", "foo (S001) bar", std::string::npos, 0, 0},
    };
    for (const auto &m : marks) {
        const view::BlockMark got = view::findBlockMark(m.line);
        EXPECT_EQ(got.at, m.markAt) << m.name;
        // Without a mark the letter and number are not compared; the zeros in those rows are
        // fillers.
        if (got.at != std::string::npos) {
            EXPECT_EQ(got.letter, m.letter) << m.name;
            EXPECT_EQ(got.number, m.number) << m.name;
        }
    }
    EXPECT_TRUE(view::isRulerLine("      ----+----1----+----2"));
    EXPECT_TRUE(view::isRulerLine("LINE ----+----1      LINE ----+----1"));
    EXPECT_FALSE(view::isRulerLine("----- not a ruler"));
    EXPECT_TRUE(view::isOmissionLine("   \x81\x9E\x81\x9E \x92\x86\x97\xAA \x81\x9E\x81\x9E   "s));
    EXPECT_TRUE(view::isOmissionLine("      ==========      "));
    EXPECT_FALSE(view::isOmissionLine("a == b"));
    EXPECT_FALSE(view::isOmissionLine(" \x92\x86\x97\xAA "s)); // 中略 without ◇ is text
}

TEST(LineClassTest, AContinuationKeepsTheClassOfItsLine)
{
    // Marker column 3: an added line wrapped twice, then an equal line.
    const std::string lines[] = {"    \x92\xC7\x89\xC1 abc"s, "     --  def", "     --  ghi",
                                 "          jkl"};
    const LineClass expected[] = {LineClass::Added, LineClass::Added, LineClass::Added,
                                  LineClass::Plain};
    view::ClassState state;
    for (size_t i = 0; i < std::size(lines); ++i)
        EXPECT_EQ(view::classifyLine(lines[i], view::ReportKind::TextReport, 3, state), expected[i])
            << "line " << i;
}

TEST(LineClassTest, SgrOfEachClass)
{
    // The strings are bare SGR parameters, without the escape sequence around them; Plain has
    // none.
    EXPECT_EQ(view::sgrFor(LineClass::Plain), "");
    EXPECT_EQ(view::sgrFor(LineClass::Ruler), "2");
    EXPECT_EQ(view::sgrFor(LineClass::Omission), "2");
    EXPECT_EQ(view::sgrFor(LineClass::Changed), "33");
    EXPECT_EQ(view::sgrFor(LineClass::Added), "32");
    EXPECT_EQ(view::sgrFor(LineClass::Deleted), "31");
}

TEST(LineClassTest, ColourWhenAsGnuDiffHasIt)
{
    const struct
    {
        const char *word;
        bool terminal;
        // The value of NO_COLOR, nullptr when unset. An empty value counts as unset, and "always"
        // wins over "1".
        const char *noColor;
        bool expected;
    } cases[] = {
        {"always", false, nullptr, true}, {"always", true, "1", true},
        {"never", true, nullptr, false},  {"auto", true, nullptr, true},
        {"auto", false, nullptr, false},  {"auto", true, "1", false},
        {"auto", true, "", true},         {"yes", false, nullptr, true},
        {"none", true, nullptr, false},   {"if-tty", true, nullptr, true},
    };
    for (const auto &c : cases) {
        view::ColorWhen when{};
        // Fatal, because after a failed parse the useColor result below would say nothing about
        // the word.
        ASSERT_TRUE(view::parseColorWhen(c.word, when)) << c.word;
        EXPECT_EQ(view::useColor(when, c.terminal, c.noColor), c.expected)
            << c.word << " terminal " << c.terminal << " NO_COLOR "
            << (c.noColor ? c.noColor : "unset");
    }
    view::ColorWhen when{};
    EXPECT_FALSE(view::parseColorWhen("sometimes", when));
}

} // namespace
} // namespace dorvan
