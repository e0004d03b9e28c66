// A converted input is converted while it is read in blocks. These tests
// hold it to what the whole file in memory gives: the same lines at every
// block size (line ends, characters and UTF-16 units split across blocks,
// lines longer than a block), and the same Shift_JIS text byte for byte.

#include "charset/BlockLineSplitter.h"
#include "charset/CharsetReader.h"
#include "charset/JudgeCode.h"
#include "charset/LineConverter.h"
#include "charset/LineSplit.h"

#include "FakeServices.h"
#include "PlainUtf8.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

namespace dorvan::charset {
namespace {

using namespace std::string_literals;

const size_t kBlockSizes[] = {1, 2, 3, 5, 8, 64, 4096};

struct Line
{
    std::string bytes;
    std::uint64_t begin;
    std::uint64_t end;
    bool operator==(const Line &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Line &l)
{
    os << l.begin << "-" << l.end << ":";
    for (unsigned char c : l.bytes)
        os << ' ' << std::hex << static_cast<unsigned>(c) << std::dec;
    return os;
}

std::vector<Line> wholeLines(const std::string &bytes, LineSplit mode)
{
    std::vector<Line> out;
    LineSplitter s(bytes, mode);
    std::string_view line;
    while (s.next(line))
        out.push_back({std::string(line), s.lineBegin(), s.lineEnd()});
    return out;
}

class StreamingCopyTest : public test::TempDirTest
{
protected:
    std::vector<Line> blockLines(const std::string &file, LineSplit mode, size_t block,
                                 size_t *bufferSize = nullptr)
    {
        int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        BlockLineSplitter s(mode, block);
        s.start(fd);
        std::vector<Line> out;
        std::string_view line;
        while (s.next(line))
            out.push_back({std::string(line), s.lineBegin(), s.lineEnd()});
        EXPECT_FALSE(s.failed());
        if (bufferSize)
            *bufferSize = s.bufferSize();
        ::close(fd);
        return out;
    }
};

TEST_F(StreamingCopyTest, BlockLinesAreTheWholeFileLinesAtEveryBlockSize)
{
    // Bytes rich in line-end bytes and NULs, so that CR LF, 0D 00 0A 00 and
    // pairs at odd offsets fall on every block edge; some lines run longer
    // than the larger blocks.
    std::mt19937 rng(13);
    const std::string alphabet = "\r\n\0\0a\x82\r\n"s;
    const LineSplit modes[] = {LineSplit::Bytes, LineSplit::TwoByte, LineSplit::TwoByteBigEndian};
    for (int round = 0; round < 60; ++round) {
        std::string bytes;
        size_t size = rng() % (round % 10 == 0 ? 9000 : 300);
        for (size_t i = 0; i < size; ++i)
            bytes += (rng() % 50 == 0) ? alphabet[rng() % alphabet.size()] : 'x';
        if (round % 3 == 0)
            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = alphabet[rng() % alphabet.size()];
        test::writeFile(path("in"), bytes);
        for (LineSplit mode : modes) {
            const std::vector<Line> expected = wholeLines(bytes, mode);
            for (size_t block : kBlockSizes)
                ASSERT_EQ(blockLines(path("in"), mode, block), expected)
                    << "round " << round << " mode " << static_cast<int>(mode) << " block "
                    << block;
        }
    }
}

TEST_F(StreamingCopyTest, BufferStaysOneBlockUnlessALineIsLonger)
{
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "line " + std::to_string(i) + (i % 3 ? "\r\n" : "\n");
    test::writeFile(path("short"), text);
    size_t buffer = 0;
    EXPECT_EQ(blockLines(path("short"), LineSplit::Bytes, 64, &buffer).size(), 5000u);
    EXPECT_EQ(buffer, 64u);

    // A line longer than the block is held whole, and only it grows the
    // buffer, by blocks: never to twice the line.
    const std::string longLine(1000, 'y');
    test::writeFile(path("long"), "a\n" + longLine + "\r\nb");
    std::vector<Line> lines = blockLines(path("long"), LineSplit::Bytes, 64, &buffer);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].bytes, longLine);
    EXPECT_EQ(lines[2].bytes, "b");
    EXPECT_GE(buffer, 1002u);
    EXPECT_LE(buffer, 1002u + 2 * 64);
}

TEST_F(StreamingCopyTest, BufferShrinksBackAfterALongLine)
{
    const std::string longLine(1000, 'y');
    test::writeFile(path("long"), longLine + "\nnext\r\nlast");
    int fd = ::open(path("long").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    BlockLineSplitter s(LineSplit::Bytes, 64);
    s.start(fd);
    std::string_view line;
    ASSERT_TRUE(s.next(line));
    EXPECT_EQ(line, longLine);
    EXPECT_GT(s.bufferSize(), 1000u);
    s.shrink();
    EXPECT_EQ(s.bufferSize(), 64u);
    std::vector<std::string> rest;
    while (s.next(line))
        rest.emplace_back(line);
    EXPECT_EQ(rest, (std::vector<std::string>{"next", "last"}));
    EXPECT_EQ(s.lineBegin(), 1007u);
    ::close(fd);
}

// UTF-8 pieces of text: every kind of character the codes hold (and some
// that have no code page 932 form), each a token encoded on its own.
const char *const kPieces[] = {
    "a",        "Z",    "0",      " ", "\t", "+",  "-", "+-", "日本語", "漢字", "ひらがな",
    "カタカナ", "ｱｲｳﾞ", "ＡＢＣ", "①", "ⅰ",  "〜", "−", "€",  "😀",      "、。", "~\\"};

// The bytes of a UTF-8 text in the code, or "" when iconv cannot write it
// (ISO-2022-JP has no half-width katakana, for one).
std::string encode(const std::string &utf8, const char *code)
{
    iconv_t cd = iconv_open(code, "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << code;
    std::string out(utf8.size() * 8 + 16, '\0');
    char *src = const_cast<char *>(utf8.data());
    char *dst = out.data();
    size_t left = utf8.size(), room = out.size();
    bool ok = iconv(cd, &src, &left, &dst, &room) != static_cast<size_t>(-1) &&
              iconv(cd, nullptr, nullptr, &dst, &room) != static_cast<size_t>(-1);
    iconv_close(cd);
    out.resize(ok ? out.size() - room : 0);
    return out;
}

struct Code
{
    const char *charsetCode; // as the user sets it
    const char *target;      // the iconv code the text is written in
    std::string mark;        // a byte-order mark the file may begin with
};

// A random text in the code: lines of tokens, the three line ends, now
// and then a raw byte that decodes to nothing, and long lines.
std::string randomText(std::mt19937 &rng, const Code &code, bool longLines)
{
    std::vector<std::string> tokens;
    for (const char *piece : kPieces) {
        std::string t = encode(piece, code.target);
        if (!t.empty())
            tokens.push_back(t);
    }
    if (std::string_view(code.target) == "ISO-2022-JP")
        tokens.push_back("\x1B(I\x31\x32\x5E\x1B(B"s);
    const std::string ends[] = {encode("\r\n", code.target), encode("\r", code.target),
                                encode("\n", code.target)};
    const std::string raw = "\x00\x0D\x0A\x80\xFF\x1B\xE3\x82\xA4"s;
    std::string text = rng() % 2 ? code.mark : "";
    const int lines = static_cast<int>(rng() % 40);
    for (int l = 0; l < lines; ++l) {
        size_t count = rng() % (longLines && l % 7 == 3 ? 1500 : 12);
        for (size_t t = 0; t < count; ++t) {
            if (rng() % 40 == 0)
                text += raw[rng() % raw.size()];
            else
                text += tokens[rng() % tokens.size()];
        }
        if (l + 1 < lines || rng() % 2)
            text += ends[rng() % 3];
    }
    return text;
}

// The copy as the whole file in memory gives it: split the bytes held
// whole, convert each line, write it with CR LF.
std::string wholeFileCopy(const std::string &bytes, const std::string &charsetCode)
{
    std::string_view code = JudgeCode(bytes);
    std::string name =
        charsetCode == kFullAuto ? std::string(charsetNameForCode(code)) : charsetCode;
    LineSplit split =
        code == kCodeUNICODE || name.starts_with("UTF16") || name.starts_with("UTF-16")
            ? LineSplit::TwoByte
            : LineSplit::Bytes;
    LineConverter converter;
    EXPECT_TRUE(converter.open(name, bytes)) << name;
    if (converter.unitSize() == 2)
        split = LineSplit::TwoByte;
    if (split == LineSplit::TwoByte && converter.bigEndian16())
        split = LineSplit::TwoByteBigEndian;
    LineSplitter lines(bytes, split);
    std::string copy, text;
    std::string_view line;
    while (lines.next(line)) {
        if (lines.lineBegin() == 0)
            line.remove_prefix(converter.markLength(line));
        text.clear();
        if (!line.empty())
            converter.convert(line, text);
        copy += text + "\r\n";
    }
    return copy;
}

TEST_F(StreamingCopyTest, CopyIsTheWholeFileCopyInEveryCodeAndBlockSize)
{
    const Code codes[] = {
        {"UTF-8", "UTF-8", "\xEF\xBB\xBF"},
        {"EUC-JP", "EUC-JP", ""},
        {"ISO-2022-JP", "ISO-2022-JP", ""},
        {"UTF-7", "UTF-7", ""},
        {"UNICODE", "UTF-16LE", "\xFF\xFE"},
        {"UTF-16", "UTF-16BE", "\xFE\xFF"},
        {"UTF-16BE", "UTF-16BE", ""},
        {"UTF-32LE", "UTF-32LE", "\xFF\xFE\x00\x00"s},
        {"CP932", "CP932", ""},
        {"FULLAUTO(遅め)", "UTF-8", ""},
        {"FULLAUTO(遅め)", "EUC-JP", ""},
        {"FULLAUTO(遅め)", "UTF-16LE", "\xFF\xFE"},
    };
    std::mt19937 rng(29);
    settings::CompareOptions options;
    for (const Code &code : codes) {
        options.CharsetCode = code.charsetCode;
        for (int round = 0; round < 4; ++round) {
            const std::string bytes = randomText(rng, code, round == 3);
            const std::string input = path("in.txt");
            test::writeFile(input, bytes);
            const std::string expected = wholeFileCopy(bytes, code.charsetCode);
            for (size_t block : kBlockSizes) {
                test::FakeServices services;
                std::string copyPath = input;
                ConvertedInput converted;
                ReadResult r = ReadInCharset(copyPath, options, services, converted, block);
                const std::string where = std::string(code.charsetCode) + " in " + code.target +
                                          ", round " + std::to_string(round) + ", block " +
                                          std::to_string(block);
                ASSERT_TRUE(r.ok) << where << ": " << r.error;
                if (!converted.active()) {
                    // Judged Shift_JIS: no conversion, as the whole-file path decides too.
                    EXPECT_EQ(copyPath, input) << where;
                    EXPECT_EQ(JudgeCode(bytes), kCodeSJIS) << where;
                    continue;
                }
                std::string text;
                for (std::string_view line; converted.next(line);)
                    text += std::string(line) + "\r\n";
                EXPECT_EQ(text, expected) << where;
            }
        }
    }
}

// The reader's UTF-8 lines, converted by several workers in segments cut at
// line starts, against the plain conversion of each line of the whole file.
TEST_F(StreamingCopyTest, ConvertedUtf8LinesAreThePlainConversionOfEachLine)
{
    std::mt19937 rng(41);
    settings::CompareOptions options;
    options.CharsetCode = "UTF-8";
    for (int round = 0; round < 3; ++round) {
        const std::string bytes = test::randomUtf8(rng, 4000);
        const std::string input = path("in.txt");
        test::writeFile(input, bytes);
        std::string expected;
        LineSplitter lines(bytes, LineSplit::Bytes);
        for (std::string_view line; lines.next(line);) {
            if (lines.lineBegin() == 0 && line.starts_with("\xEF\xBB\xBF"))
                line.remove_prefix(3);
            expected += test::plainCp932(line) + "\r\n";
        }
        for (size_t block : {size_t{16}, size_t{100}, size_t{1000}, size_t{4096}}) {
            test::FakeServices services;
            std::string copyPath = input;
            ConvertedInput converted;
            ASSERT_TRUE(ReadInCharset(copyPath, options, services, converted, block).ok);
            ASSERT_TRUE(converted.active());
            std::string text;
            for (std::string_view line; converted.next(line);)
                text += std::string(line) + "\r\n";
            EXPECT_EQ(text, expected) << "round " << round << ", block " << block;
        }
    }
}

} // namespace
} // namespace dorvan::charset
