#include "charset/TextIO.h"
#include "charset/Sjis.h"
#include "charset/Utf8.h"

#include "TestEnv.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A reader read by bytes after some lines gives the bytes after those
// lines' ends: a CR LF whose halves the buffer parted is not split.
TEST_F(LineReaderTest, BytesAfterTheLinesTaken)
{
    const std::string cases[] = {
        "", "a", "a\r\nb", "a\r", "a\r\n", "ab\r\ncd\ref", "\r\n\r\n", "a\n\rb", "abc\r\nd",
    };
    for (const std::string &data : cases) {
        for (size_t size : {2, 3, 4, 64}) {
            for (size_t taken : {0, 1, 2}) {
                test::writeFile(path("in.txt"), data);
                LineReader reader(size);
                ASSERT_TRUE(reader.open(path("in.txt")));
                std::vector<std::string> lines;
                std::string_view line;
                while (lines.size() < taken && reader.next(line))
                    lines.emplace_back(line);
                std::string rest;
                char piece[3];
                while (size_t n = reader.readBytes(piece, sizeof piece))
                    rest.append(piece, n);
                for (const std::string &l : modelLines(rest))
                    lines.push_back(l);
                EXPECT_EQ(lines, modelLines(data))
                    << "buffer " << size << ", " << taken << " taken, data "
                    << testing::PrintToString(data);
                EXPECT_EQ(reader.readBytes(piece, sizeof piece), 0u);
            }
        }
    }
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

class OutFileTest : public test::TempDirTest
{
protected:
    // The names in the test's directory other than the given ones.
    std::vector<std::string> othersThan(std::initializer_list<std::string> known) const
    {
        std::vector<std::string> others;
        for (const auto &e : std::filesystem::directory_iterator(dir())) {
            std::string name = e.path().filename().string();
            if (std::find(known.begin(), known.end(), name) == known.end())
                others.push_back(name);
        }
        return others;
    }
};

TEST_F(OutFileTest, ReplacesThePreviousFileOnlyOnCommit)
{
    test::writeFile(path("out.txt"), "previous");
    ::chmod(path("out.txt").c_str(), 0640);
    ::symlink("out.txt", path("link.txt").c_str());
    OutFile out;
    ASSERT_TRUE(out.create(path("link.txt")));
    out.writeLine(std::string(100000, 'x')); // beyond the buffer: bytes reach the disk
    EXPECT_EQ(test::readFile(path("out.txt")), "previous") << "unchanged while written";
    EXPECT_EQ(othersThan({"out.txt", "link.txt"}).size(), 1u) << "one temporary file";
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(test::readFile(path("out.txt")), std::string(100000, 'x') + "\r\n");
    EXPECT_TRUE(std::filesystem::is_symlink(path("link.txt"))) << "the link stays a link";
    EXPECT_EQ(std::filesystem::status(path("out.txt")).permissions(), std::filesystem::perms(0640));
    EXPECT_EQ(othersThan({"out.txt", "link.txt"}), std::vector<std::string>{});
}

// A replaced file keeps its permission bits whether it is named itself or
// through a link; a new file gets those of the umask.
TEST_F(OutFileTest, ReplacedFilesKeepTheirPermissionBits)
{
    const mode_t umask = ::umask(022);
    ::umask(umask);
    struct Case
    {
        const char *name;
        bool exists, throughLink;
        unsigned mode; // of the file before, and expected after
    } cases[] = {
        {"file 0640", true, false, 0640},
        {"file 0604", true, false, 0604},
        {"link to a file 0600", true, true, 0600},
        {"new file", false, false, 0666 & ~umask},
    };
    for (const Case &c : cases) {
        std::filesystem::remove(path("t.txt"));
        std::filesystem::remove(path("l.txt"));
        if (c.exists) {
            test::writeFile(path("t.txt"), "previous");
            ::chmod(path("t.txt").c_str(), c.mode);
        }
        if (c.throughLink)
            ::symlink("t.txt", path("l.txt").c_str());
        OutFile out;
        ASSERT_TRUE(out.create(path(c.throughLink ? "l.txt" : "t.txt"))) << c.name;
        out.write("new");
        ASSERT_TRUE(out.commit()) << c.name;
        EXPECT_EQ(test::readFile(path("t.txt")), "new") << c.name;
        EXPECT_EQ(std::filesystem::status(path("t.txt")).permissions(),
                  std::filesystem::perms(c.mode))
            << c.name;
        EXPECT_EQ(std::filesystem::is_symlink(path("l.txt")), c.throughLink) << c.name;
    }
}

// Whatever ends a file before its commit, the previous file stays byte for
// byte and no temporary file is left; also when the file has grown past the
// buffer and is being written by a thread of its own.
TEST_F(OutFileTest, DiscardDestructionAndFailedWritesKeepThePreviousFile)
{
    const char *const ends[] = {"discard", "destructor", "write fails", "rename fails"};
    for (size_t written : {size_t{0}, size_t{5} << 20})
        for (const char *end : ends) {
            const std::string how = std::string(end) + " after " + std::to_string(written);
            test::writeFile(path("out.txt"), "previous");
            {
                OutFile out;
                ASSERT_TRUE(out.create(path("out.txt"))) << how;
                out.writeLine("new");
                for (size_t n = 0; n < written; n += 1000)
                    out.write(std::string(1000, 'z'));
                if (how.starts_with("discard")) {
                    out.discard();
                } else if (how.starts_with("write fails")) {
                    // A file size limit makes every write past it fail (EFBIG),
                    // as a full disk does.
                    struct rlimit saved;
                    ::getrlimit(RLIMIT_FSIZE, &saved);
                    std::signal(SIGXFSZ, SIG_IGN);
                    struct rlimit small = {written + 4096, saved.rlim_max};
                    ::setrlimit(RLIMIT_FSIZE, &small);
                    out.write(std::string(1 << 17, 'y'));
                    bool committed = out.commit();
                    ::setrlimit(RLIMIT_FSIZE, &saved);
                    EXPECT_FALSE(committed) << how;
                    EXPECT_FALSE(out.error().empty()) << how;
                } else if (how.starts_with("rename fails")) {
                    std::filesystem::remove(path("out.txt"));
                    std::filesystem::create_directory(path("out.txt"));
                    test::writeFile(path("out.txt/keep"), "x"); // a full directory: no rename
                    EXPECT_FALSE(out.commit()) << how;
                    std::filesystem::remove_all(path("out.txt"));
                    test::writeFile(path("out.txt"), "previous");
                }
            }
            EXPECT_EQ(test::readFile(path("out.txt")), "previous") << how;
            EXPECT_EQ(othersThan({"out.txt"}), std::vector<std::string>{}) << how;
        }
}

// A file that did not exist appears at its name only when it is committed,
// whole, and nothing is left of one that ends before; a file made at its
// name meanwhile is replaced as a previous file is.
TEST_F(OutFileTest, ANewFileAppearsWholeAtItsCommit)
{
    const int probe = ::open(dir().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    const bool unnamed = probe >= 0;
    if (probe >= 0)
        ::close(probe);
    const std::string big(3 << 20, 'z'); // written by the thread of its own too
    const char *const ends[] = {"commit", "discard", "made meanwhile", "a directory meanwhile"};
    for (const std::string how : ends) {
        SCOPED_TRACE(how);
        std::filesystem::remove_all(path("new.txt"));
        {
            OutFile out;
            ASSERT_TRUE(out.create(path("new.txt")));
            out.writeLine("new");
            out.write(big);
            EXPECT_FALSE(std::filesystem::exists(path("new.txt")));
            if (unnamed) {
                EXPECT_EQ(othersThan({}), std::vector<std::string>{}) << "no name while written";
            }
            if (how == "discard") {
                out.discard();
            } else if (how == "made meanwhile") {
                test::writeFile(path("new.txt"), "meanwhile");
                EXPECT_TRUE(out.commit());
            } else if (how == "a directory meanwhile") {
                std::filesystem::create_directory(path("new.txt"));
                test::writeFile(path("new.txt/keep"), "x");
                EXPECT_FALSE(out.commit());
                EXPECT_FALSE(out.error().empty());
            } else {
                EXPECT_TRUE(out.commit());
            }
        }
        if (how == "discard") {
            EXPECT_FALSE(std::filesystem::exists(path("new.txt")));
        } else if (how != "a directory meanwhile") {
            EXPECT_EQ(test::readFile(path("new.txt")), "new\r\n" + big);
        }
        EXPECT_EQ(othersThan({"new.txt"}), std::vector<std::string>{}) << "nothing left";
    }
}

TEST_F(OutFileTest, AReadOnlyFileIsNotReplaced)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes every file";
    test::writeFile(path("kept.txt"), "kept");
    ::chmod(path("kept.txt").c_str(), 0444);
    OutFile out;
    EXPECT_FALSE(out.create(path("kept.txt")));
    EXPECT_EQ(out.errorNumber(), EACCES);
    EXPECT_EQ(test::readFile(path("kept.txt")), "kept");
}

TEST_F(OutFileTest, NewFilesAreNeverPutOverOthersAndGoWhenDiscarded)
{
    test::writeFile(path("taken"), "kept");
    OutFile out;
    EXPECT_FALSE(out.createNew(path("taken")));
    EXPECT_EQ(out.errorNumber(), EEXIST);
    EXPECT_EQ(test::readFile(path("taken")), "kept");
    ASSERT_TRUE(out.createNew(path("fresh")));
    out.writeLine("partial");
    out.discard();
    EXPECT_FALSE(test::fileExists(path("fresh")));
    ASSERT_TRUE(out.createNew(path("fresh")));
    out.writeLine("whole");
    EXPECT_TRUE(out.commit());
    EXPECT_EQ(test::readFile(path("fresh")), "whole\r\n");
}

TEST_F(OutFileTest, AppendsStayAppends)
{
    test::writeFile(path("log"), "one\r\n");
    OutFile log;
    ASSERT_TRUE(log.openAppend(path("log")));
    log.writeLine("two");
    log.discard();
    ASSERT_TRUE(log.openAppend(path("log")));
    log.writeLine("three");
    EXPECT_TRUE(log.commit());
    EXPECT_EQ(test::readFile(path("log")), "one\r\ntwo\r\nthree\r\n");
}

// Inputs that are not regular files are refused at once: a FIFO with no
// writer would block an ordinary open forever.
TEST_F(OutFileTest, OnlyRegularFilesOpenAsInput)
{
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    struct Case
    {
        std::string path;
        const char *error;
    } cases[] = {
        {path("fifo"), "Not a regular file"},
        {"/dev/zero", "Not a regular file"},
        {dir(), "Is a directory"},
        {path("missing"), "No such file or directory"},
    };
    for (const Case &c : cases) {
        LineReader reader;
        EXPECT_FALSE(reader.open(c.path)) << c.path;
        EXPECT_EQ(reader.error(), c.error) << c.path;
    }
    test::writeFile(path("plain"), "a\nb");
    std::string error;
    int fd = openRegularFile(path("plain"), error);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "reads block as usual";
    ::close(fd);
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

// The fold as the words say it: the text to Unicode, every code point to
// its upper case, the text back to code page 932.
std::string upperByUnicode(const std::string &sjis)
{
    const std::string utf8 = fromSjis(sjis);
    std::string upper;
    for (size_t i = 0; i < utf8.size();) {
        const char32_t cp = decodeUtf8(utf8, i, 0);
        appendUtf8(upper, static_cast<char32_t>(u_toupper(static_cast<UChar32>(cp))));
    }
    return toSjis(upper);
}

// Every one- and two-byte text (valid characters, lead bytes without a
// trail, bytes of no character) and random mixtures fold as by Unicode.
TEST(SjisTest, UpperCaseEqualsTheRoundTripThroughUnicode)
{
    auto check = [](const std::string &text) {
        std::string folded = text;
        upperSjisInPlace(folded);
        ASSERT_EQ(folded, upperByUnicode(text)) << testing::PrintToString(text);
    };
    for (int a = 0; a < 256; ++a) {
        check(std::string(1, static_cast<char>(a)));
        for (int b = 0; b < 256; ++b)
            check({static_cast<char>(a), static_cast<char>(b)});
    }
    // Every ASCII byte in every place of runs that are folded eight bytes
    // at a time, before and after a double-byte character.
    for (int b = 0; b < 0x80; ++b)
        for (size_t at = 0; at < 19; ++at) {
            std::string text = "azAZ`{@[az\x82\x81mnopqrs";
            text[at] = static_cast<char>(b);
            check(text);
        }
    std::mt19937 rng(12);
    const std::string pieces[] = {"a",    "Z",    "\x82\x81", "\x83\xbf", "\x84\x70", "\xb1",
                                  "\x81", "\x80", "\xfd",     "\xee\xef", "\x81\x40", "\x93\xfa"};
    for (int n = 0; n < 2000; ++n) {
        std::string text;
        for (int k = static_cast<int>(rng() % 9); k > 0; --k)
            text += rng() % 4 == 0 ? std::string(1, static_cast<char>(rng()))
                                   : pieces[rng() % std::size(pieces)];
        check(text);
    }
}

} // namespace
} // namespace dorvan::charset
