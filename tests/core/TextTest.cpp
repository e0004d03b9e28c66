/*
 * Checks the text helpers at their edges: trimming leaves tabs alone, case folding stops at ASCII,
 * and times are written in the local zone.
 */
#include "core/Text.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace dorvan::core {
namespace {

TEST(Text, TrimAndBlankTakeSpacesOnly)
{
    EXPECT_EQ(trimSpaces("  a b  "), "a b");
    EXPECT_EQ(trimSpaces("   "), "");
    EXPECT_EQ(trimSpaces("\ta\t"), "\ta\t");
    EXPECT_TRUE(isBlank(""));
    EXPECT_TRUE(isBlank("  "));
    EXPECT_FALSE(isBlank(" \t"));
}

TEST(Text, AsciiCaseOnly)
{
    EXPECT_TRUE(equalsIgnoreAsciiCase("/Dm", "/dM"));
    EXPECT_FALSE(equalsIgnoreAsciiCase("/Dm", "/Dm "));
    // "@" and "`" sit just before "A" and "a": no folding across them.
    EXPECT_FALSE(equalsIgnoreAsciiCase("@[", "`{"));
    // Full-width letters differ in case too, but lie outside ASCII and are not folded.
    EXPECT_FALSE(equalsIgnoreAsciiCase("Ａ", "ａ"));
}

TEST(Text, LocalTimeAndOutputMessage)
{
    ::setenv("TZ", "Asia/Tokyo", 1);
    ::tzset();
    // 20:06:07 UTC on 3 March is nine hours later in Tokyo, hence the next day.
    EXPECT_EQ(localTimeText(1614801967), "2021/03/04 05:06:07");
    EXPECT_EQ(localTimeText(1614801967, "%H:%M"), "05:06");
    EXPECT_EQ(outputIsInputMessage("OLD", "/a/x.txt"),
              "OUTPUT:出力先がOLDファイルと同じため作成しません\r\n/a/x.txt");
}

} // namespace
} // namespace dorvan::core
