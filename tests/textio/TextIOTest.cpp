#include "charset/TextIO.h"
#include "charset/Sjis.h"

#include "TestEnv.h"

#include <random>

namespace dorvan::charset {
namespace {

// The lines a person sees: CR LF, lone CR and lone LF each end a line; a
// line end at the very end of the file starts no further line.
std::vector<std::string> modelLines(const std::string &data)
{
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < data.size()) {
        size_t j = data.find_first_of("\r\n", i);
        if (j == std::string::npos) {
            lines.push_back(data.substr(i));
            break;
        }
        lines.push_back(data.substr(i, j - i));
        i = j + 1;
        if (data[j] == '\r' && i < data.size() && data[i] == '\n')
            ++i;
    }
    return lines;
}

class LineReaderTest : public test::TempDirTest
{
protected:
    std::vector<std::string> readAll(const std::string &data, size_t bufferSize)
    {
        test::writeFile(path("in.txt"), data);
        LineReader reader(bufferSize);
        EXPECT_TRUE(reader.open(path("in.txt")));
        std::vector<std::string> lines;
        std::string_view line;
        while (reader.next(line))
            lines.emplace_back(line);
        return lines;
    }
};

TEST_F(LineReaderTest, LineEndsAtEveryBufferSize)
{
    const std::string cases[] = {
        "",
        "a",
        "a\r\n",
        "a\r\nb",
        "a\rb\nc\r\n",
        "\r\n\r\n",
        "\n\r",
        "a\r\r\nb",
        "a\n\rb",
        "\r",
        "long line without end",
        "x\r\n\x82\xa0\r\n\xff\r\n",
    };
    for (const std::string &data : cases)
        for (size_t size : {2, 3, 4, 5, 7, 64, 1 << 20})
            EXPECT_EQ(readAll(data, size), modelLines(data))
                << "buffer " << size << " data " << testing::PrintToString(data);
}

TEST_F(LineReaderTest, RandomTextsMatchTheModel)
{
    std::mt19937 rng(7);
    const char alphabet[] = {'a', 'b', '\r', '\n', '\x82', '\xa0'};
    for (int round = 0; round < 300; ++round) {
        std::string data;
        int length = static_cast<int>(rng() % 40);
        for (int i = 0; i < length; ++i)
            data.push_back(alphabet[rng() % sizeof alphabet]);
        size_t size = 2 + rng() % 9;
        EXPECT_EQ(readAll(data, size), modelLines(data))
            << "buffer " << size << " data " << testing::PrintToString(data);
    }
}

TEST_F(LineReaderTest, MissingFileReportsTheError)
{
    LineReader reader;
    EXPECT_FALSE(reader.open(path("missing.txt")));
    EXPECT_FALSE(reader.error().empty());
}

TEST_F(LineReaderTest, OutFileWritesCrLfAndReportsFailure)
{
    OutFile out;
    ASSERT_TRUE(out.create(path("out.txt")));
    out.writeLine("one");
    out.write("two");
    out.writeLine("");
    EXPECT_TRUE(out.close());
    EXPECT_EQ(test::readFile(path("out.txt")), "one\r\ntwo\r\n");

    OutFile full;
    ASSERT_TRUE(full.create("/dev/full"));
    full.writeLine("x");
    EXPECT_FALSE(full.close());
    EXPECT_FALSE(full.error().empty());
    EXPECT_FALSE(OutFile().create(path("no/such/dir/out.txt")));
}

TEST(SjisTest, ConversionAndUpperCase)
{
    EXPECT_EQ(toSjis("abc"), "abc");
    EXPECT_EQ(toSjis("日本"), "\x93\xfa\x96\x7b");
    EXPECT_EQ(toSjis("caf\xc3\xa9"), "caf?") << "no code page 932 form";
    EXPECT_EQ(toSjis("\x1a\x1c\x7f"), "\x1a\x1c\x7f") << "control codes map to themselves";
    EXPECT_EQ(fromSjis("\x93\xfa\x96\x7b"), "日本");
    EXPECT_EQ(sjisWidth("ｱ漢a"), 4u);
    std::string key = toSjis("abcａｂｃ");
    upperSjisInPlace(key);
    EXPECT_EQ(key, toSjis("ABCＡＢＣ"));
}

} // namespace
} // namespace dorvan::charset
