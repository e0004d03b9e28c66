/*
 * Runs LineSplitter over bytes held in memory and checks the lines it cuts in its three modes: at
 * CR, LF or CR LF as single bytes, or as 16-bit units in either byte order. The split helper
 * drains a splitter into a list that the table compares with the expected lines. A separate test
 * reads the offsets that go with the line last returned.
 */
#include "charset/LineSplit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dorvan::charset {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

Lines split(const std::string &bytes, LineSplit mode)
{
    Lines out;
    LineSplitter s(bytes, mode);
    std::string_view line;
    // Each view is copied into a string of its own, so the list does not depend on line, which the
    // next call overwrites.
    while (s.next(line))
        out.emplace_back(line);
    return out;
}

struct SplitCase
{
    const char *name;
    LineSplit mode;
    std::string bytes;
    Lines lines;
};

TEST(LineSplit, Modes)
{
    const LineSplit B = LineSplit::Bytes, W = LineSplit::TwoByte, BE = LineSplit::TwoByteBigEndian;
    // The two-byte modes find a line end at odd offsets too: 41 0D 00 42 is cut at byte 1 into 41
    // and 42.
    const SplitCase cases[] = {
        {"bytes: nothing", B, "", {}},
        {"bytes: last line without end", B, "a\nb", {"a", "b"}},
        {"bytes: end at the end starts no line", B, "a\r\n", {"a"}},
        {"bytes: cr cr lf", B, "a\r\r\nb", {"a", "", "b"}},
        {"bytes: lf cr", B, "a\n\rb", {"a", "", "b"}},
        {"bytes: lone line ends", B, "\r\n\n\r", {"", "", ""}},
        {"bytes: single character without end", B, "x", {"x"}},
        {"bytes: sjis trail byte is not a line end", B, "\x82\x0D\x61"s, {"\x82", "a"}},
        {"two-byte: crlf pair counts once", W, "a\0\r\0\n\0b\0"s, {"a\0"s, "b\0"s}},
        {"two-byte: lf then cr are two ends", W, "a\0\n\0\r\0b\0"s, {"a\0"s, ""s, "b\0"s}},
        {"two-byte: end at the end starts no line", W, "a\0\r\0\n\0"s, {"a\0"s}},
        {"two-byte: pair at an odd offset", W, "\x41\x0D\x00\x42"s, {"\x41"s, "\x42"s}},
        {"two-byte: crlf at an odd offset", W, "x\r\0\n\0y"s, {"x", "y"}},
        {"two-byte: cr 00 then a non-lf unit", W, "a\0\r\0\r\0"s, {"a\0"s, ""s}},
        {"two-byte: cr without 00 is text", W, "\r\x30\n\x30"s, {"\r\x30\n\x30"s}},
        {"two-byte: cr in the last byte", W, "a\0\r"s, {"a\0\r"s}},
        {"two-byte: lone 00 0A at the start", W, "\n\0"s, {""s}},
        {"two-byte: byte lf is no end", W, "a\nb\0"s, {"a\nb\0"s}},
        {"big-endian: crlf counts once", BE, "\0a\0\r\0\n\0b"s, {"\0a"s, "\0b"s}},
        {"big-endian: little-endian pair is text", BE, "\0a\r\0"s, {"\0a\r\0"s}},
    };
    for (const SplitCase &c : cases)
        EXPECT_EQ(split(c.bytes, c.mode), c.lines) << c.name;
}

TEST(LineSplit, OffsetsOfTheLastLine)
{
    const std::string bytes = "ab\r\ncd";
    LineSplitter s(bytes, LineSplit::Bytes);
    std::string_view line;
    ASSERT_TRUE(s.next(line));
    EXPECT_EQ(s.lineBegin(), 0u);
    // The end is exclusive and leaves out the line end: CR LF at 2 and 3 belongs to neither line,
    // so the next one begins at 4.
    EXPECT_EQ(s.lineEnd(), 2u);
    ASSERT_TRUE(s.next(line));
    EXPECT_EQ(s.lineBegin(), 4u);
    EXPECT_EQ(s.lineEnd(), 6u);
    EXPECT_FALSE(s.next(line));
}

} // namespace
} // namespace dorvan::charset
