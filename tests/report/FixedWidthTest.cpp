/*
 * Checks the cutting and padding of Shift_JIS text to a width counted in bytes, where a two-byte
 * character must not be torn apart. CutSplitsChar is tested on its own as the question of whether
 * a cut is clean. PrintFixedWidth is tested through a real file that is written, closed and read
 * back as lines, and the two pad functions on plain ASCII.
 */
#include "report/FixedWidth.h"

#include "ReportTestUtil.h"
#include "TestEnv.h"

namespace dorvan::report {
namespace {

using test::sj;

TEST(CutSplitsChar, DecodesFromTheStart)
{
    // "\x82\xa0" is a two-byte character; "\x82\x82" is one whose trail byte
    // is itself a lead value, so only decoding from the start finds bounds.
    struct Case
    {
        const char *name;
        std::string text;
        // Bytes count from 1 and the cut falls after byte n. In "ab\x82\xa0" a cut at 3 separates
        // 82 from a0 and splits; a cut at 4 falls behind the whole character.
        size_t n;
        bool splits;
    } cases[] = {
        {"narrower than n", "ab\x82\xa0", 5, false},
        {"exactly n wide", "ab\x82\xa0", 4, false},
        {"cut after a whole character", "ab\x82\xa0x", 4, false},
        {"byte n is a lead byte", "ab\x82\xa0", 3, true},
        {"byte n is a trail byte", "a\x82\xa0z", 3, false},
        {"trail byte with a lead value", "\x82\x82\x82\x82z", 2, false},
        {"trail byte with a lead value, lead at n", "\x82\x82\x82\x82z", 3, true},
        {"half-width katakana is one byte", "\xb1\xb2\x82\xa0", 3, true},
        {"empty text", "", 1, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CutSplitsChar(c.text, c.n), c.splits) << c.name;
}

class PrintFixedWidthTest : public dorvan::test::TempDirTest
{
protected:
    std::string print(std::string_view text, size_t n)
    {
        const std::string file = path("out.txt");
        charset::OutFile out;
        EXPECT_TRUE(out.create(file));
        PrintFixedWidth(out, text, n);
        // Closed before the read, so that the comparison sees the finished file.
        EXPECT_TRUE(out.close());
        return dorvan::test::readFile(file);
    }
};

// A character that would straddle the edge moves to the next line and a space fills its place.
// With n = 5, "ab" and two full-width characters give 2 + 2 bytes, one space, then the second
// character padded with three spaces.
TEST_F(PrintFixedWidthTest, WritesLinesOfExactlyNBytes)
{
    const std::string a = sj("あ"), i = sj("い"), u = sj("う");
    struct Case
    {
        const char *name;
        std::string text;
        size_t n;
        std::vector<std::string> lines;
    } cases[] = {
        {"empty text is one line of spaces", "", 4, {"    "}},
        {"short text is padded", "ab", 4, {"ab  "}},
        {"exactly n bytes, no padding", "abcd", 4, {"abcd"}},
        {"n + 1 bytes wraps the last byte", "abcde", 4, {"abcd", "e   "}},
        {"n + 1 bytes ending in a character", "abc" + a, 4, {"abc ", a + "  "}},
        {"character at byte n moves whole", "ab" + a + i, 5, {"ab" + a + " ", i + "   "}},
        {"full-width only, odd n", a + i + u + a, 5, {a + i + " ", u + a + " "}},
        {"full-width only, even n", a + i + u, 4, {a + i, u + "  "}},
        {"many lines", "abcdefghij", 3, {"abc", "def", "ghi", "j  "}},
        {"wider than the space buffer", "x", 300, {"x" + std::string(299, ' ')}},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(test::sameLines(c.lines, test::splitCrLf(print(c.text, c.n)))) << c.name;
}

TEST(Pad, RightCutsOrPadsLeftKeepsLeftmost)
{
    EXPECT_EQ(padRight("ab", 4), "ab  ");
    EXPECT_EQ(padRight("abcdef", 4), "abcd");
    EXPECT_EQ(padLeft("12", 4), "  12");
    // Text that is too long loses its right end here too, so a number loses its low digits:
    // "12345" in 4 bytes is "1234".
    EXPECT_EQ(padLeft("12345", 4), "1234");
    EXPECT_EQ(padLeft("", 2), "  ");
}

} // namespace
} // namespace dorvan::report
