/*
 * Checks that a file in one of several character codes can be read as Shift_JIS lines without a
 * converted copy on disk. ReadInCharset judges the code or takes the one named in the options,
 * changes the path to the name such a copy would have, and leaves the lines to be fetched from a
 * ConvertedInput. The fixture's read() drives this to the end of the input and checks that the
 * directory stays as it was. FakeServices takes the caller's place: it records status texts and
 * yields, and it can request a stop.
 */
#include "charset/CharsetReader.h"
#include "charset/FileBytes.h"
#include "charset/JudgeCode.h"

#include "FakeServices.h"
#include "TestEnv.h"
#include "charset/Sjis.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace dorvan::charset {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;
using test::FakeServices;
using test::readFile;
using test::writeFile;

// The CharsetCode value that has the code judged from the bytes of the file.
const std::string kAuto(kFullAuto);

// One Japanese text in every code. Line 2 is empty.
const Lines kSjisLines = {
    "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67"s,
    ""s,
    "\x8A\xBF\x8E\x9A\x82\xC6\x82\xA9\x82\xC8\x81\x41\x83\x4A\x83\x5E\x83\x4A\x83\x69\x81\x42"s,
    "ASCII 123 + abc"s,
    "\x91\x53\x8A\x70\x81\x46\x82\x60\x82\x61\x82\x62"s,
};
// Entry by entry the same text as kSjisLines, as in the other tables. A test can therefore expect
// one result for all codes, and a lost or joined line shows at once.
const Lines kUtf8Lines = {"日本語のテキスト", "", "漢字とかな、カタカナ。", "ASCII 123 + abc",
                          "全角：ＡＢＣ"};
const Lines kEucLines = {
    "\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xA5\xC6\xA5\xAD\xA5\xB9\xA5\xC8"s,
    ""s,
    "\xB4\xC1\xBB\xFA\xA4\xC8\xA4\xAB\xA4\xCA\xA1\xA2\xA5\xAB\xA5\xBF\xA5\xAB\xA5\xCA\xA1\xA3"s,
    "ASCII 123 + abc"s,
    "\xC1\xB4\xB3\xD1\xA1\xA7\xA3\xC1\xA3\xC2\xA3\xC3"s,
};
const Lines kJisLines = {
    "\x1B\x24\x42\x46\x7C\x4B\x5C\x38\x6C\x24\x4E\x25\x46\x25\x2D\x25\x39\x25\x48\x1B\x28\x42"s,
    ""s,
    "\x1B\x24\x42\x34\x41\x3B\x7A\x24\x48\x24\x2B\x24\x4A\x21\x22\x25\x2B\x25\x3F\x25\x2B\x25\x4A"
    "\x21\x23\x1B\x28\x42"s,
    "ASCII 123 + abc"s,
    "\x1B\x24\x42\x41\x34\x33\x51\x21\x27\x23\x41\x23\x42\x23\x43\x1B\x28\x42"s,
};
const Lines kUtf7Lines = {
    "\x2B\x5A\x65\x56\x6E\x4C\x49\x71\x65\x4D\x47\x34\x77\x78\x6A\x43\x74\x4D\x4C\x6B\x77\x79\x41"
    "\x2D"s,
    ""s,
    "\x2B\x62\x79\x4A\x62\x56\x7A\x42\x6F\x4D\x45\x73\x77\x61\x6A\x41\x42\x4D\x4B\x73\x77\x76\x7A"
    "\x43\x72\x4D\x4D\x6F\x77\x41\x67\x2D"s,
    "\x41\x53\x43\x49\x49\x20\x31\x32\x33\x20\x2B\x2D\x20\x61\x62\x63"s,
    "\x2B\x55\x57\x69\x4A\x30\x76\x38\x61\x2F\x79\x48\x2F\x49\x76\x38\x6A\x2D"s,
};

// Puts end after each line, and after the last one only if endLast is set: "a" and "b" with "\n"
// and false give "a\nb". The result for no lines is empty.
std::string join(const Lines &lines, std::string_view end, bool endLast = true)
{
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        out += lines[i];
        if (endLast || i + 1 < lines.size())
            out += end;
    }
    return out;
}

// UTF-16 little-endian bytes of a UTF-16 literal.
std::string utf16le(std::u16string_view text)
{
    std::string out;
    for (char16_t u : text) {
        // The low byte goes first: u"A" gives 41 00. Characters outside the 16-bit range are
        // already surrogate pairs in the literal and need no care here.
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    }
    return out;
}

// The same with the high byte first, so u"A" gives 00 41.
std::string utf16be(std::u16string_view text)
{
    std::string out;
    for (char16_t u : text) {
        out.push_back(static_cast<char>(u >> 8));
        out.push_back(static_cast<char>(u & 0xFF));
    }
    return out;
}

// The text of kUtf8Lines with CR LF between the lines and none after the last. Cases that need the
// last end append it in their own byte order.
const std::u16string kUtf16Text =
    u"日本語のテキスト\r\n\r\n漢字とかな、カタカナ。\r\nASCII 123 + abc\r\n全角：ＡＢＣ";

// Shift_JIS lines, decoded for a readable failure message.
std::string shown(const std::string &sjis)
{
    std::string out;
    size_t start = 0;
    // The index runs one past the last byte so that a final piece without LF is shown too: "a\nb"
    // gives two rows. A text that ends in LF gets one empty row at its end.
    for (size_t i = 0; i <= sjis.size(); ++i) {
        if (i == sjis.size() || sjis[i] == '\n') {
            out += "  |" + fromSjis(sjis.substr(start, i - start)) + "\n";
            start = i + 1;
        }
    }
    return out;
}

// Compares the raw bytes but prints both sides decoded when they differ. On failure the arguments
// are evaluated again for the message, so they should have no side effects.
#define EXPECT_SJIS_EQ(got, expected)                                                              \
    EXPECT_EQ(got, expected) << "expected:\n" << shown(expected) << "got:\n" << shown(got)

// Every name under dir, recursively, with its mode.
std::vector<std::string> listing(const std::string &dir)
{
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::recursive_directory_iterator(dir)) {
        // lstat describes a symbolic link itself and not its target, so a file replaced by a link
        // shows in the mode.
        struct stat st;
        ::lstat(e.path().c_str(), &st);
        names.push_back(e.path().string() + " " + std::to_string(st.st_mode));
    }
    // The directory iterator gives no fixed order, and without sorting two listings of an
    // unchanged directory could differ.
    std::sort(names.begin(), names.end());
    return names;
}

// Fixture whose read() carries out one complete read and returns what came of it.
class CharsetReaderTest : public test::TempDirTest
{
protected:
    struct Read
    {
        ReadResult result;
        // The path as ReadInCharset left it: the input's own after a read without conversion, or
        // with a suffix such as _UTF-8 after a conversion.
        std::string path;
        bool converted = false;
        // The lines read, each ended by CR LF: the text a Shift_JIS copy
        // of the input would hold; the input's own bytes when it is read
        // unconverted.
        std::string text;
    };

    // Reads file to its end. Nothing may be created or changed anywhere
    // in the test's directory, which is the temporary directory too.
    Read read(const std::string &file, const std::string &charsetCode, FakeServices &services)
    {
        settings::CompareOptions options;
        options.CharsetCode = charsetCode;
        ::setenv("TMPDIR", dir().c_str(), 1);
        // TMPDIR points into the listed directory, so a temporary file left behind would show up
        // as a new name.
        const std::vector<std::string> before = listing(dir());
        Read r;
        r.path = file;
        ConvertedInput input;
        // The path is passed in and changed in place, which is why the path of the Read is handed
        // over and file stays free for the checks.
        r.result = ReadInCharset(r.path, options, services, input);
        r.converted = input.active();
        if (r.converted) {
            for (std::string_view line; input.next(line);)
                r.text += std::string(line) + "\r\n";
            // The end of the loop does not tell the end of the input from a failure on the way, so
            // the error text is checked once the lines are through.
            EXPECT_EQ(input.error(), "") << file;
        } else if (r.result.ok && std::filesystem::is_regular_file(file)) {
            r.text = readFile(file);
        }
        // Compared only after the last line has been fetched, so the check covers the conversion
        // as well as the opening.
        EXPECT_EQ(listing(dir()), before) << file;
        ::unsetenv("TMPDIR");
        return r;
    }
    // For tests that look neither at the status texts nor at the yields.
    Read read(const std::string &file, const std::string &charsetCode)
    {
        FakeServices services;
        return read(file, charsetCode, services);
    }
};

TEST_F(CharsetReaderTest, SameTextInEveryCodeGivesTheSameShiftJisLines)
{
    // The expected text ends with CR LF even where an input lacks its last line end, because
    // read() ends each line the same way.
    const std::string expected = join(kSjisLines, "\r\n");
    const struct
    {
        const char *name;
        std::string bytes;
        const char *suffix; // of the copy; empty: no copy
    } cases[] = {
        {"shift_jis", join(kSjisLines, "\r\n"), ""},
        {"euc-jp", join(kEucLines, "\r\n"), "_EUC-JP"},
        {"iso-2022-jp with lone cr", join(kJisLines, "\r"), "_ISO-2022-JP"},
        {"utf-8 with lf", join(kUtf8Lines, "\n"), "_UTF-8"},
        {"utf-8 with mark", "\xEF\xBB\xBF" + join(kUtf8Lines, "\r\n"), "_UTF-8"},
        {"utf-16le with mark", "\xFF\xFE"s + utf16le(kUtf16Text) + utf16le(u"\r\n"), "_UNICODE"},
        {"utf-16le without mark or last end", utf16le(kUtf16Text), "_UNICODE"},
        {"utf-16be with mark", "\xFE\xFF"s + utf16be(kUtf16Text) + utf16be(u"\r\n"), "_UTF-16BE"},
        {"utf-7 without last end", join(kUtf7Lines, "\r\n", false), "_UTF-7"},
    };
    for (const auto &c : cases) {
        const std::string file = path("a.txt");
        writeFile(file, c.bytes);
        Read r = read(file, kAuto);
        ASSERT_TRUE(r.result.ok) << c.name << ": " << r.result.error;
        EXPECT_EQ(r.path, file + c.suffix) << c.name;
        EXPECT_EQ(r.converted, c.suffix[0] != 0) << c.name;
        // Without a suffix the input is passed through, so its own bytes are expected and not the
        // common text.
        EXPECT_SJIS_EQ(r.text, c.suffix[0] ? expected : c.bytes) << c.name;
    }
}

TEST_F(CharsetReaderTest, StatusTexts)
{
    const std::string utf8 = path("u.txt"), sjis = path("s.txt");
    writeFile(utf8, "日本\n");
    writeFile(sjis, "\x93\xFA\x96\x7B\x8C\xEA\r\n"s);
    const struct
    {
        const char *name;
        std::string file;
        std::string charsetCode;
        // The complete sequence, in order. 前 is the text on the status line before the call: it is
        // put back after judging, and a conversion then shows its own texts and leaves the line
        // empty. With the standard mode nothing is judged, so nothing is shown.
        Lines statuses;
    } cases[] = {
        {"standard mode shows nothing", utf8, "", {}},
        {"shift_jis needs no conversion", sjis, kAuto, {"文字コード判定中", "前"}},
        {"direct Shift_JIS needs none either", utf8, "Shift_JIS", {"文字コード判定中", "前"}},
        {"utf-8 is converted",
         utf8,
         kAuto,
         {"文字コード判定中", "前", "UTF-8 変換中", "UTF-8 変換中 ･･･ 100%", ""}},
        {"direct charset",
         sjis,
         "EUC-JP",
         {"文字コード判定中", "前", "EUC-JP 変換中", "EUC-JP 変換中 ･･･ 100%", ""}},
    };
    for (const auto &c : cases) {
        FakeServices services("前");
        Read r = read(c.file, c.charsetCode, services);
        EXPECT_TRUE(r.result.ok) << c.name;
        EXPECT_EQ(services.statuses, c.statuses) << c.name;
        EXPECT_TRUE(services.boxes.empty()) << c.name;
    }
}

TEST_F(CharsetReaderTest, ProgressEveryTenThousandLines)
{
    std::string bytes;
    for (int i = 0; i < 25000; ++i)
        bytes += "日本\n"; // 7 bytes a line, 175,000 bytes
    const std::string file = path("big.txt");
    writeFile(file, bytes);
    FakeServices services;
    Read r = read(file, kAuto, services);
    ASSERT_TRUE(r.result.ok);
    // Line 10,000 ends with byte 69,998 of 174,999: 39.999 % shows as 40.
    const Lines expected = {
        "文字コード判定中",      "", "UTF-8 変換中", "UTF-8 変換中 ･･･ 40%", "UTF-8 変換中 ･･･ 80%",
        "UTF-8 変換中 ･･･ 100%", ""};
    // The 25,000 lines pass 10,000 and 20,000, which gives two steps before the closing 100%. The
    // last 5,000 lines add no step of their own.
    EXPECT_EQ(services.statuses, expected);
    // A converted line has four bytes of text and CR LF, six in all, so the total is 150,000.
    EXPECT_EQ(r.text.size(), 25000u * 6);
    EXPECT_EQ(r.text.substr(0, 12), "\x93\xFA\x96\x7B\r\n\x93\xFA\x96\x7B\r\n"s);
}

TEST_F(CharsetReaderTest, StopRequestLeavesThePathUnconverted)
{
    std::string bytes;
    for (int i = 0; i < 15000; ++i)
        bytes += "日本\n";
    const std::string file = path("a.txt");
    writeFile(file, bytes);
    const struct
    {
        const char *name;
        // The first row stops at the first yield. In the second, -1 leaves the yields alone, and
        // the stop comes when the status text announces the conversion.
        int stopAtYield;
        const char *stopOnStatus;
    } cases[] = {
        {"after reading", 1, ""},
        {"before converting", -1, " 変換中"},
    };
    for (const auto &c : cases) {
        FakeServices services;
        services.stopAtYield = c.stopAtYield;
        services.stopOnStatus = c.stopOnStatus;
        Read r = read(file, kAuto, services);
        // A stop is not a failure: the result stays ok and the path is still that of the input.
        // The result alone therefore does not say whether the lines were converted.
        EXPECT_TRUE(r.result.ok) << c.name;
        EXPECT_EQ(r.path, file) << c.name;
        EXPECT_FALSE(r.converted) << c.name;
    }
}

// A long plain ASCII head is searched block by block, yielding on the way,
// and a stop request during the search ends it there.
// The bytes a judgement sees: the head, or the kJudgeBytes from the first
// telling byte when the first kJudgeRange are plain ASCII, wherever the
// file and its reads end.
TEST_F(CharsetReaderTest, JudgedBytesStartAtTheFirstTellingByte)
{
    // The size of one read in the search. The table puts the telling byte on the last byte of a
    // block, on the first byte after it, and just before the edge, so that the judged bytes reach
    // across two reads.
    constexpr size_t kBlock = 65536;
    const size_t none = std::string::npos;
    const struct
    {
        size_t size;
        size_t telling; // the offset of the one non-ASCII byte, or none
    } cases[] = {
        {0, none},
        {100, 5},
        {kJudgeBytes, none},
        {kJudgeBytes + 3, kJudgeRange - 1},
        {kJudgeBytes + 3, kJudgeRange},
        {kJudgeBytes + 50, kJudgeBytes + 7},
        {kJudgeBytes + kBlock, none},
        {kJudgeBytes + kBlock, kJudgeBytes + kBlock - 1},
        {kJudgeBytes + kBlock + 1, kJudgeBytes + kBlock},
        {kJudgeBytes + kBlock + 20000, kJudgeBytes + kBlock - 5},
        {300000, 200000},
        {300000, none},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes, telling at " + std::to_string(c.telling));
        std::string text(c.size, 'a');
        for (size_t i = 0; i < text.size(); i += 61)
            text[i] = '\n';
        // Set after the line ends, so that a telling byte at a multiple of 61 is not overwritten
        // by one.
        if (c.telling != none)
            text[c.telling] = '\xC6';
        writeFile(path("j.txt"), text);
        std::string judged, error;
        ASSERT_TRUE(readJudgedBytes(path("j.txt"), judged, error)) << error;
        // An offset of kJudgeRange - 1 still belongs to the head, and kJudgeRange is the first one
        // that moves the start.
        const bool late = c.telling != none && c.telling >= kJudgeRange;
        // substr cuts at the end of the text, so a telling byte near the end expects just what is
        // left from there. With no telling byte the head is expected, even though the whole file
        // was searched.
        EXPECT_EQ(judged, text.substr(late ? c.telling : 0, kJudgeBytes));
    }
}

TEST_F(CharsetReaderTest, SearchPastALongAsciiHeadYieldsAndStops)
{
    const std::string file = path("a.txt");
    writeFile(file, std::string(2000000, 'a') + "\n\xC6\xFC\xCB\xDC\n"s);
    FakeServices services;
    Read r = read(file, kAuto, services);
    ASSERT_TRUE(r.result.ok) << r.result.error;
    EXPECT_TRUE(r.converted) << "judged EUC-JP past the head";
    // The integer division gives 30, a lower bound that leaves room for yields outside the search.
    EXPECT_GE(services.yields, 2000000 / 65536) << "a yield for every block read";

    FakeServices stopping;
    stopping.stopAtYield = 3;
    r = read(file, kAuto, stopping);
    EXPECT_TRUE(r.result.ok);
    EXPECT_FALSE(r.converted);
    EXPECT_EQ(r.path, file);
    // A search to the end would yield at least 30 times. The limit of 5 allows for a few more
    // yields after the third one, which makes the request.
    EXPECT_LE(stopping.yields, 5) << "the search ended at the stop";
}

TEST_F(CharsetReaderTest, DirectModeLineSplitting)
{
    std::string licence, licenceCopy;
    // 800 lines of 13 bytes put 10,400 bytes of plain ASCII before the first telling byte. The
    // expected copy differs only in its CR LF ends.
    for (int i = 0; i < 800; ++i) {
        licence += "// Licensed.\n";
        licenceCopy += "// Licensed.\r\n";
    }
    const struct
    {
        const char *name;
        const char *charsetCode;
        // Splitting and decoding are chosen separately. In the first row the bytes are cut at the
        // two-byte line end 0D 00 0A 00, and the pieces "a\0" and "b\0" are then decoded as
        // EUC-JP, which keeps their zero bytes.
        std::string bytes;
        std::string copy;
    } cases[] = {
        // Judged UNICODE: split in two-byte mode, decoded as EUC-JP.
        {"euc-jp on a file judged unicode", "EUC-JP", "a\0\r\0\n\0b\0"s, "a\0\r\nb\0\r\n"s},
        {"euc-jp in byte mode", "EUC-JP", "\xC6\xFC\r\r\n\xCB\xDC"s,
         "\x93\xFA\r\n\r\n\x96\x7B\r\n"s},
        // Not judged UNICODE (high byte 34), two-byte mode by the name.
        {"UTF-16LE by its name", "UTF-16LE", "\x42\x30\x00\x34\x0A\x00\x42\x30"s,
         "\x82\xA0?\r\n\x82\xA0\r\n"s},
        {"UNICODE by its name", "UNICODE", "\x00\x34\x0A\x00\x42\x30"s, "?\r\n\x82\xA0\r\n"s},
        {"UTF-16 with a little-endian mark", "UTF-16", "\xFF\xFE\x42\x30\x0A\x00\x41\x00"s,
         "\x82\xA0\r\nA\r\n"s},
        {"UTF-16BE splits at 00 0D 00 0A", "UTF-16BE", "\x65\xE5\x00\x0D\x00\x0A\x00\x41"s,
         "\x93\xFA\r\nA\r\n"s},
        {"_autodetect decodes the judged code", "_autodetect", "\xC6\xFC\xCB\xDC\n"s,
         "\x93\xFA\x96\x7B\r\n"s},
        {"undecodable bytes keep the line", "UTF-8", "aA\xFF\nb\xE3\x81\nc"s,
         "aA?\r\nb??\r\nc\r\n"s},
        {"last line of one character", "UTF-8", "aBc\nx"s, "aBc\r\nx\r\n"s},
        // Plain ASCII is no UTF-16: split in byte mode.
        {"euc-jp on plain ascii", "EUC-JP", "hello world\nsecond line\n"s,
         "hello world\r\nsecond line\r\n"s},
        {"_autodetect judges past a plain ascii head", "_autodetect", licence + "日本\n",
         licenceCopy + "\x93\xFA\x96\x7B\r\n"s},
    };
    for (const auto &c : cases) {
        const std::string file = path("d.txt");
        writeFile(file, c.bytes);
        Read r = read(file, c.charsetCode);
        ASSERT_TRUE(r.result.ok) << c.name << ": " << r.result.error;
        // The suffix repeats the setting and not the code that was found, so _autodetect leads to
        // a name with two underscores.
        EXPECT_EQ(r.path, file + "_" + c.charsetCode) << c.name;
        EXPECT_SJIS_EQ(r.text, c.copy) << c.name;
    }
}

TEST_F(CharsetReaderTest, UtfEightAfterAPlainAsciiHeadIsConverted)
{
    std::string licence;
    for (int i = 0; i < 800; ++i)
        licence += "# Licensed.\r\n";
    const std::string file = path("late.c");
    writeFile(file, licence + "# 日本\r\n");
    Read r = read(file, kAuto);
    ASSERT_TRUE(r.result.ok) << r.result.error;
    // The ASCII head alone gives no reason to convert. The suffix shows that the bytes behind it
    // decided the judgement.
    EXPECT_EQ(r.path, file + "_UTF-8");
    EXPECT_SJIS_EQ(r.text, licence + "# \x93\xFA\x96\x7B\r\n"s);
}

TEST_F(CharsetReaderTest, EmptyInputIsShiftJisWithoutLines)
{
    const std::string file = path("empty.txt");
    writeFile(file, "");
    // Nothing in an empty file points to another code, so the input is passed through under its
    // own name.
    Read automatic = read(file, kAuto);
    EXPECT_TRUE(automatic.result.ok);
    EXPECT_EQ(automatic.path, file);
    EXPECT_FALSE(automatic.converted);

    Read direct = read(file, "UTF-8");
    EXPECT_TRUE(direct.result.ok) << direct.result.error;
    EXPECT_EQ(direct.path, file + "_UTF-8");
    // A named code turns the conversion on even when there is nothing to convert, so empty text is
    // no sign of an unconverted input.
    EXPECT_TRUE(direct.converted);
    EXPECT_EQ(direct.text, "");
}

TEST_F(CharsetReaderTest, Failures)
{
    const std::string file = path("a.txt");
    writeFile(file, "abc\n");
    const struct
    {
        const char *name;
        std::string file;
        const char *charsetCode;
        // The system's own error text, with neither the path nor the charset name in it.
        const char *error;
    } cases[] = {
        {"missing input", path("missing.txt"), "UTF-8", "No such file or directory"},
        {"directory as input", dir(), kFullAuto.data(), "Is a directory"},
        {"unknown charset", file, "NO-SUCH-CHARSET", "Invalid argument"},
    };
    for (const auto &c : cases) {
        FakeServices services;
        Read r = read(c.file, c.charsetCode, services);
        EXPECT_FALSE(r.result.ok) << c.name;
        EXPECT_EQ(r.result.error, c.error) << c.name;
        // After a failure the path is still that of the input, so that a caller can name the file
        // in its message.
        EXPECT_EQ(r.path, c.file) << c.name;
        EXPECT_FALSE(r.converted) << c.name;
        // The text shown while judging must not stay on the status line after a failure.
        EXPECT_EQ(services.statusLine(), "") << c.name;
    }
}

TEST_F(CharsetReaderTest, SlashInTheCharsetNameStaysInTheFileName)
{
    const std::string file = path("a.txt");
    // The last character is é in ISO-8859-1. It has no Shift_JIS form and comes out as "?".
    writeFile(file, "caf\xE9\n"s);
    Read r = read(file, "ISO-8859-1//TRANSLIT");
    ASSERT_TRUE(r.result.ok) << r.result.error;
    // Each slash of the charset name turns into an underscore; left in, it would make the rest of
    // the name look like a file in a directory.
    EXPECT_EQ(r.path, file + "_ISO-8859-1__TRANSLIT");
    EXPECT_EQ(r.text, "caf?\r\n");
}

// The name a copy would have had is only a name: a file there is neither
// read nor touched, and an input in a directory that takes no new file, or
// whose name leaves no room for the suffix, converts all the same.
TEST_F(CharsetReaderTest, NoFileIsMadeWhateverTheNameOrTheDirectory)
{
    const std::string ro = path("ro");
    // With the six bytes of _UTF-8 the name would have 256 bytes, one more than the usual limit of
    // 255 on Linux.
    const std::string longName(250, 'n');
    const struct
    {
        const char *name;
        std::string file;
    } cases[] = {
        {"a file at the copy's name", path("a.txt")},
        {"a read-only directory", ro + "/a.txt"},
        {"a name of 250 bytes", path(longName)},
    };
    writeFile(path("a.txt_UTF-8"), "mine");
    std::filesystem::create_directories(ro);
    for (const auto &c : cases) {
        writeFile(c.file, "日本\n");
        ::chmod(c.file.c_str(), 0600);
        ::chmod(ro.c_str(), 0555);
        // Only the read runs while ro is closed. The directory is opened again before the asserts,
        // so a failed one does not leave it closed for the cleanup, and the next round finds it
        // writable.
        Read r = read(c.file, kAuto);
        ::chmod(ro.c_str(), 0755);
        ASSERT_TRUE(r.result.ok) << c.name << ": " << r.result.error;
        EXPECT_EQ(r.path, c.file + "_UTF-8") << c.name;
        EXPECT_EQ(r.text, "\x93\xFA\x96\x7B\r\n"s) << c.name;
    }
    // The file that already had the copy's name keeps its contents through all the rows.
    EXPECT_EQ(readFile(path("a.txt_UTF-8")), "mine");
}

// A converted line that decodes to a CR or an LF splits there, as the
// lines of a copy read back would: UTF-7 "+AA0-" is CR, "+AAo-" is LF.
TEST_F(CharsetReaderTest, LineEndsInsideAConvertedLineSplitIt)
{
    const struct
    {
        const char *name;
        std::string bytes;
        // A decoded CR LF counts as one line end. In "a+AA0-\nb" the decoded CR ends the line "a",
        // and the LF of the file then ends an empty line before "b". A lone CR likewise leaves an
        // empty line on both sides.
        std::string lines;
    } cases[] = {
        {"lf inside", "a+AAo-b\nc\n", "a\r\nb\r\nc\r\n"},
        {"cr lf inside", "a+AA0ACg-b\n", "a\r\nb\r\n"},
        {"cr at the end", "a+AA0-\nb", "a\r\n\r\nb\r\n"},
        {"lone cr", "+AA0-", "\r\n\r\n"},
    };
    for (const auto &c : cases) {
        const std::string file = path("s.txt");
        writeFile(file, c.bytes);
        // The code is named outright, so the result does not depend on how such short inputs would
        // be judged.
        Read r = read(file, "UTF-7");
        ASSERT_TRUE(r.result.ok) << c.name << ": " << r.result.error;
        EXPECT_EQ(r.text, c.lines) << c.name;
    }
}

} // namespace
} // namespace dorvan::charset
