#include "view/CharDiff.h"

#include <gtest/gtest.h>

#include <string>

namespace dorvan {
namespace {

using namespace std::string_literals;
using view::ByteSpan;
using Spans = std::vector<ByteSpan>;

std::string show(const Spans &spans)
{
    std::string s;
    for (const ByteSpan &b : spans)
        s += "[" + std::to_string(b.begin) + "," + std::to_string(b.end) + ")";
    return s;
}

TEST(CharDiffTest, DifferingCharactersOfTwoHalves)
{
    const struct
    {
        const char *name;
        std::string a, b;
        Spans inA, inB;
    } cases[] = {
        {"same", "abc", "abc", {}, {}},
        {"one letter", "abc", "abd", {{2, 3}}, {{2, 3}}},
        {"inserted", "ac", "abc", {}, {{1, 2}}},
        {"padding takes no part", "abc       ", "abc  ", {}, {}},
        // 日本 against 日米: the second double-byte character whole.
        {"double-byte whole", "\x93\xFA\x96\x7B"s, "\x93\xFA\x95\xC4"s, {{2, 4}}, {{2, 4}}},
        // A trail byte that equals an ASCII byte is no match of it: 本 (96 7B)
        // against "{" (7B).
        {"trail byte is no character", "\x96\x7B"s, "{", {{0, 2}}, {{0, 1}}},
        {"empty side", "", "xy", {}, {{0, 2}}},
    };
    for (const auto &c : cases) {
        Spans a, b;
        view::diffChars(c.a, c.b, view::TextCode::ShiftJis, a, b);
        EXPECT_EQ(show(a), show(c.inA)) << c.name;
        EXPECT_EQ(show(b), show(c.inB)) << c.name;
    }
}

TEST(CharDiffTest, HalvesOfASideBySideLine)
{
    // Sides of 8 bytes; with line numbers the first 5 bytes of each are
    // the number.
    const std::string plain = "abcdefgh <--> abXdefgh";
    EXPECT_EQ(show(view::changedSpans(plain, 8, false, view::TextCode::ShiftJis)),
              show({{2, 3}, {16, 17}}));
    const std::string numbered = "0007 abc <--> 0008 abd";
    EXPECT_EQ(show(view::changedSpans(numbered, 8, true, view::TextCode::ShiftJis)),
              show({{7, 8}, {21, 22}}));
    EXPECT_TRUE(view::changedSpans("short", 8, false, view::TextCode::ShiftJis).empty());

    Spans inOld, inNew;
    view::verticalChangedSpans(" UPD> 0003 abc", "  --  0003 abd", true, view::TextCode::ShiftJis,
                               inOld, inNew);
    EXPECT_EQ(show(inOld), show({{13, 14}}));
    EXPECT_EQ(show(inNew), show({{13, 14}}));
}

} // namespace
} // namespace dorvan
