/*
 * Checks the conversion of lines from many charsets to Shift_JIS bytes. A table gives written-out
 * results, and two larger tests compare with a second conversion of the same input: toSjis for
 * every BMP character, test::plainCp932 for all byte pairs and random UTF-8. The other tests cover
 * the state a LineConverter keeps between lines, the choice of byte order from a mark, and the
 * accepted charset names. Where the state test reuses one converter, the order of its calls is
 * part of what it checks.
 */
#include "charset/LineConverter.h"

#include "charset/Sjis.h"

#include "PlainUtf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

namespace dorvan::charset {
namespace {

using namespace std::string_literals;

struct LineCase
{
    const char *name;
    const char *charset;
    // std::string with the s suffix keeps NUL bytes, which the UTF-16 rows need; a plain literal
    // would end at the first one.
    std::string bytes;
    std::string sjis;
};

TEST(ConvertLine, CharsetsReplacementsAndExtensions)
{
    const LineCase cases[] = {
        {"utf8 kanji", "UTF-8", "日本", "\x93\xFA\x96\x7B"s},
        {"utf8 ascii and controls", "UTF-8", "a\t\x1A\x7F~\\", "a\t\x1A\x7F~\\"s},
        {"utf8 half-width katakana", "UTF-8", "ｱｲ", "\xB1\xB2"s},
        {"utf8 nec special and ibm extension", "UTF-8", "①ⅰ", "\x87\x40\xFA\x40"s},
        {"utf8 wave dash and minus", "UTF-8", "〜−", "\x81\x60\x81\x7C"s},
        {"utf8 no cp932 form", "UTF-8", "a€b", "a?b"},
        {"utf8 outside the bmp is one ?", "UTF-8", "a😀b", "a?b"},
        {"utf8 byte-order mark inside a line", "UTF-8", "a\xEF\xBB\xBF", "a?"},
        {"utf8 invalid byte", "UTF-8", "a\xFF\x62", "a?b"},
        {"utf8 cut sequence: one ? per byte", "UTF-8", "\xE3\x81", "??"},
        {"utf8 cut sequence before ascii", "UTF-8", "\xE3\x81\x41\xE3\x81\x82", "??A\x82\xA0"s},
        {"utf8 overlong form", "UTF-8", "\xC0\x80\x61", "??a"},
        {"utf8 surrogate", "UTF-8", "\xED\xA0\x80", "???"},
        {"euc kanji and half-width", "EUC-JP", "\xC6\xFC\x8E\xB1"s, "\x93\xFA\xB1"s},
        {"euc cut pair", "EUC-JP", "a\xC6"s, "a?"},
        {"iso-2022-jp line", "ISO-2022-JP", "\x1B\x24\x42\x46\x7C\x1B\x28\x42\x61"s,
         "\x93\xFA\x61"s},
        {"iso-2022-jp without return to ascii", "ISO-2022-JP", "\x1B\x24\x42\x46\x7C"s,
         "\x93\xFA"s},
        // ESC ( I: half-width katakana of JIS X 0201, 21-5F for U+FF61-U+FF9F.
        {"iso-2022-jp half-width katakana", "ISO-2022-JP", "a\x1B(I\x31\x32\x5F\x21\x1B(Bb"s,
         "a\xB1\xB2\xDF\xA1\x62"s},
        {"iso-2022-jp katakana between kanji", "ISO-2022-JP",
         "\x1B$B\x46\x7C\x1B(I\x36\x5E\x1B$B\x4B\x5C\x1B(B"s, "\x93\xFA\xB6\xDE\x96\x7B"s},
        {"iso-2022-jp katakana to the end of the line", "ISO-2022-JP", "\x1B(I\x31 \x32\x7E"s,
         "\xB1 \xB2?"s},
        // SO ... SI: the same half-width katakana.
        {"iso-2022-jp shift out and in", "ISO-2022-JP", "a\x0E\x31\x32\x5F\x0F\x31"s,
         "a\xB1\xB2\xDF\x31"s},
        {"iso-2022-jp nec row 13 (①, ㍉)", "ISO-2022-JP", "\x1B$B\x2D\x21\x2D\x40\x1B(B"s,
         "\x87\x40\x87\x5F"s},
        {"iso-2022-jp odd and even rows, trail 60, row 94 unassigned", "ISO-2022-JP",
         "\x1B$B\x30\x21\x31\x60\x7E\x7E\x1B(B"s, "\x88\x9F\x89\x80?"s},
        {"iso-2022-jp ibm extension rows", "ISO-2022-JP", "\x1B$B\x79\x21\x1B(B"s, "\xED\x40"s},
        {"iso-2022-jp ESC $ @ and JIS-Roman", "ISO-2022-JP", "\x1B$@\x46\x7C\x1B(Jab"s,
         "\x93\xFA"
         "ab"s},
        {"iso-2022-jp unassigned row", "ISO-2022-JP", "\x1B$B\x29\x21\x1B(B"s, "?"},
        {"iso-2022-jp jis x 0212 has no cp932 form", "ISO-2022-JP", "\x1B$(D\x30\x21\x1B(Ba"s,
         "?a"},
        {"iso-2022-jp lone first byte, 8-bit byte", "ISO-2022-JP", "\x1B$B\x46\x1B(B\xB1"s, "??"},
        {"iso-2022-jp unknown escape", "ISO-2022-JP", "\x1B%Ga"s, "?%Ga"},
        {"unicode is utf-16le", "UNICODE", "\xE5\x65\x41\x00"s, "\x93\xFA\x41"s},
        {"utf-16le odd length", "UTF-16LE", "\x41\x00\x42"s, "A?"},
        {"utf-16le lone surrogate is one ?", "UTF-16LE", "\x00\xD8\x41\x00"s, "?A"},
        {"utf-16be", "UTF-16BE", "\x65\xE5\x00\x41"s, "\x93\xFA\x41"s},
        {"utf-7 section", "UTF-7", "a+ZeU-b"s, "a\x93\xFA\x62"s},
        {"shift_jis is cp932", "Shift_JIS", "\x87\x40\xFA\x40\x5C"s, "\x87\x40\xFA\x40\x5C"s},
        {"shift_jis lead without trail", "Shift_JIS", "\x82 a"s, "? a"},
        {"latin-1", "ISO-8859-1", "caf\xE9", "caf?"},
        {"autodetect judges the bytes", "_autodetect", "\xC6\xFC\xCB\xDC\xB8\xEC"s,
         "\x93\xFA\x96\x7B\x8C\xEA"s},
        {"unknown charset gives nothing", "NO-SUCH-CHARSET", "abc", ""},
    };
    for (const LineCase &c : cases) {
        // A new converter for each row: some ISO-2022-JP rows end in the two-byte set or in
        // katakana, and that state would change how the next such row is read.
        LineConverter converter;
        EXPECT_EQ(ConvertLine(converter, c.charset, c.bytes), c.sjis) << c.name;
    }
}

TEST(ConvertLine, EveryCharacterAsIconvWritesIt)
{
    // Every BMP character and a few beyond it, against iconv's own stream
    // conversion of the same text.
    std::string utf8;
    // Puts the length marker over the top bits and six bits in each byte after it: U+65E5 gives E6
    // 97 A5. It does not check for surrogates, so the caller has to leave them out.
    auto append = [&utf8](char32_t cp) {
        if (cp < 0x80) {
            utf8 += static_cast<char>(cp);
        } else if (cp < 0x800) {
            utf8 += static_cast<char>(0xC0 | (cp >> 6));
            utf8 += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (cp >> 12));
            utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | (cp >> 18));
            utf8 += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (cp & 0x3F));
        }
    };
    for (char32_t cp = 0; cp < 0x10000; ++cp)
        if (cp < 0xD800 || cp > 0xDFFF)
            append(cp);
    // The first and last code points beyond the BMP and two between them, for the four-byte form.
    for (char32_t cp : {0x10000, 0x1F600, 0x20B9F, 0x10FFFF})
        append(cp);
    LineConverter converter;
    std::string got = ConvertLine(converter, "UTF-8", utf8);
    std::string expected = toSjis(utf8);
    // The sizes must match before the loop, which indexes expected by the length of got. Comparing
    // byte by byte then names the first offset that differs.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], expected[i]) << "at byte " << i;
}

std::string hex(std::string_view bytes)
{
    std::string out;
    // Two digits, a space and the closing NUL fill this exactly.
    char b[4];
    // unsigned char keeps bytes from 80 up from being sign-extended, which would print E3 as
    // FFFFFFE3 where char is signed.
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%02X ", c);
        out += b;
    }
    return out;
}

TEST(ConvertLine, Utf8FastPathAgreesWithThePlainOneOnRandomAndEdgeInput)
{
    LineConverter converter;
    // One converter serves all inputs below, so anything a cut sequence left behind would show as
    // a mismatch in a later input.
    ASSERT_TRUE(converter.open("UTF-8"));
    size_t failures = 0;
    auto check = [&](const std::string &bytes) {
        // Appended to a text already there, as the reader does.
        std::string got = "x";
        converter.convert(bytes, got);
        const std::string expected = "x" + test::plainCp932(bytes);
        // failures goes up on every mismatch, since && reaches it only then, but only the first
        // five are printed. The check at the end sees the full count.
        if (got != expected && ++failures <= 5)
            ADD_FAILURE() << "input " << hex(bytes) << "\n got " << hex(got) << "\n want "
                          << hex(expected);
    };
    // Every pair of bytes at each place in the eight bytes a step reads,
    // and in the short tail of a line, cut there or followed by more.
    for (const std::string after : {"", "b\xE3\x81\x82\xEF\xBD\xB1"
                                        "cdefgh"}) {
        // Offset 7 makes the pair straddle two steps of eight, and offset 8 puts it at the start
        // of the second.
        for (size_t offset = 0; offset < 9; ++offset) {
            for (unsigned pair = 0; pair < 0x10000; ++pair) {
                std::string bytes(offset, 'a');
                // High byte first: 0xC3A9 appends C3 A9, a whole character, and 0xE381 appends a
                // three-byte character cut before its last byte.
                bytes += static_cast<char>(pair >> 8);
                bytes += static_cast<char>(pair & 0xFF);
                check(bytes + after);
            }
        }
    }
    // The fixed seed gives the same inputs on each run, so a failure can be repeated. A round may
    // draw zero pieces, which checks the empty input.
    std::mt19937 rng(53);
    for (int round = 0; round < 20000; ++round)
        check(test::randomUtf8(rng, rng() % 24));
    check(test::randomUtf8(rng, 50000));
    EXPECT_EQ(failures, 0u);
}

TEST(ConvertLine, Iso2022JpStateCarriesOverALineEndOthersStartAfresh)
{
    // A line left in the two-byte set goes on in it: 日 / 本 / 語, then ASCII.
    LineConverter converter;
    EXPECT_EQ(ConvertLine(converter, "ISO-2022-JP", "\x1B\x24\x42\x46\x7C"s), "\x93\xFA"s);
    // 4B 5C would be K and a backslash in ASCII; it is 本 only because the call before ended in the
    // two-byte set.
    EXPECT_EQ(ConvertLine(converter, "ISO-2022-JP", "\x4B\x5C"s), "\x96\x7B"s);
    EXPECT_EQ(ConvertLine(converter, "ISO-2022-JP", "\x38\x6C\x1B(Ba"s), "\x8C\xEA\x61"s);
    // 46 61 stays Fa because the line before went back to ASCII with ESC ( B.
    EXPECT_EQ(ConvertLine(converter, "ISO-2022-JP", "Fa"s), "Fa");
    // So does SO: half-width katakana until SI.
    EXPECT_EQ(ConvertLine(converter, "ISO-2022-JP", "x\x0E\x31"s), "x\xB1"s);
    // The same byte 32 is katakana before SI and the digit 2 after it.
    EXPECT_EQ(ConvertLine(converter, "ISO-2022-JP", "\x32\x0F\x32"s), "\xB2\x32"s);
    // A converter opened again starts in ASCII.
    LineConverter fresh;
    EXPECT_EQ(ConvertLine(fresh, "ISO-2022-JP", "\x1B$B\x46\x7C"s), "\x93\xFA"s);
    // Without this reset the next line would still be read in the two-byte set, taking Fa as one
    // character.
    fresh.close();
    EXPECT_EQ(ConvertLine(fresh, "ISO-2022-JP", "Fa"s), "Fa");
    // A cut sequence at the end of a line is not completed by the next one.
    EXPECT_EQ(ConvertLine(converter, "EUC-JP", "\xC6"s), "?");
    // C6 FC together would be 日, but C6 has already given its ?, so FC gets one of its own.
    EXPECT_EQ(ConvertLine(converter, "EUC-JP", "\xFC\x61"s), "?a");
}

TEST(ConvertLine, ByteOrderMarks)
{
    struct Case
    {
        const char *charset;
        std::string fileStart;
        // The name once the byte order is settled: UTF-16 follows its mark and is big-endian
        // without one.
        std::string source;
        // Bytes the mark takes up, 0 when there is none for this charset. FF FE 00 00 also begins
        // with the UTF-16LE mark, but under UTF-32 all four bytes count.
        size_t mark;
    } cases[] = {
        {"UTF-8", "\xEF\xBB\xBF\x61"s, "UTF-8", 3},
        {"UNICODE", "\xFF\xFE\x61\0"s, "UTF-16LE", 2},
        {"UTF-16", "\xFF\xFE\x61\0"s, "UTF-16LE", 2},
        {"UTF-16", "\xFE\xFF\0a"s, "UTF-16BE", 2},
        {"utf-16", "\0a"s, "UTF-16BE", 0},
        {"UTF-32", "\xFF\xFE\0\0"s, "UTF-32LE", 4},
        {"EUC-JP", "\xEF\xBB\xBF"s, "EUC-JP", 0},
    };
    for (const Case &c : cases) {
        LineConverter converter;
        ASSERT_TRUE(converter.open(c.charset, c.fileStart)) << c.charset;
        EXPECT_EQ(converter.sourceName(), c.source) << c.charset;
        EXPECT_EQ(converter.markLength(c.fileStart), c.mark) << c.charset;
    }
}

TEST(CharsetAvailable, NamesTheConverterAccepts)
{
    for (const char *name : {"UTF-8", "Shift_JIS", "EUC-JP", "ISO-2022-JP", "UNICODE", "UTF-7",
                             "_autodetect", "UTF-16BE", "utf-8"})
        EXPECT_TRUE(CharsetAvailable(name)) << name;
    // The last name begins with an accepted one, so matching only the start of a name would fail
    // here.
    for (const char *name : {"NO-SUCH-CHARSET", "", "UTF-8/../x"})
        EXPECT_FALSE(CharsetAvailable(name)) << name;
}

} // namespace
} // namespace dorvan::charset
