/*
 * Checks the byte compare of file pairs, first one pair at a time and then as a pool run over a
 * long list. Each test builds files of the same or different names under old/ and new/ and expects
 * a verdict for each pair. The single compare works on names relative to two open directories,
 * while the pool takes the two root paths and reports problems beside the verdicts.
 */
#include "dircompare/ContentCompare.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvan::dircompare {
namespace {

using dorvan::test::writeFile;

class ContentCompareTest : public dorvan::test::TempDirTest
{
protected:
    // Compares one pair below old/ and new/, which must exist by then. Both roots are opened for
    // each call and closed again, and the two buffers start empty, so no verdict depends on an
    // earlier one.
    ContentVerdict judge(const std::string &oldFile, const std::string &newFile)
    {
        int oldRoot = ::open(path("old").c_str(), O_RDONLY | O_DIRECTORY);
        int newRoot = ::open(path("new").c_str(), O_RDONLY | O_DIRECTORY);
        std::vector<char> a, b;
        ContentVerdict v =
            compareFileContents(oldRoot, oldFile.c_str(), newRoot, newFile.c_str(), a, b, nullptr);
        ::close(oldRoot);
        ::close(newRoot);
        return v;
    }
};

// Block-sized reads: a difference anywhere, at a block's edge or past it,
// is found, and equal files of any length are the same.
TEST_F(ContentCompareTest, BytesDecideAcrossBlockBoundaries)
{
    // The table places its differences around multiples of this size: offset 262143 is the last
    // byte of the first block, 262144 the first byte of the second.
    const size_t block = 256 * 1024;
    struct Case
    {
        const char *name;
        size_t size;
        long flipAt; // -1: equal bytes
        ContentVerdict verdict;
    };
    const Case cases[] = {
        {"empty", 0, -1, ContentVerdict::Same},
        {"one byte differs", 1, 0, ContentVerdict::Differ},
        {"exactly one block", block, -1, ContentVerdict::Same},
        {"last byte of one block", block, static_cast<long>(block - 1), ContentVerdict::Differ},
        {"first byte of the second block", block + 1, static_cast<long>(block),
         ContentVerdict::Differ},
        {"three blocks equal", 3 * block - 7, -1, ContentVerdict::Same},
        {"last byte of three blocks", 3 * block - 7, static_cast<long>(3 * block - 8),
         ContentVerdict::Differ},
    };
    for (const Case &c : cases) {
        std::string bytes(c.size, '\0');
        // The i / 251 term keeps blocks from looking alike. i * 7 alone repeats every 256 bytes,
        // so each block would hold the same bytes and a compare of the wrong blocks would go
        // unnoticed.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 7 + i / 251);
        writeFile(path("old/f"), bytes);
        // Flipping the lowest bit changes one byte and leaves the size alone, so only reading that
        // byte can tell the files apart.
        if (c.flipAt >= 0)
            bytes[static_cast<size_t>(c.flipAt)] ^= 1;
        writeFile(path("new/f"), bytes);
        EXPECT_EQ(judge("f", "f"), c.verdict) << c.name;
    }
    writeFile(path("new/f"), "longer than old");
    writeFile(path("old/f"), "short");
    EXPECT_EQ(judge("f", "f"), ContentVerdict::Differ) << "sizes differ by now";
}

// What is no regular file is never read: a named pipe would block the
// compare for good, a directory has no bytes; links compare their targets.
TEST_F(ContentCompareTest, OnlyTwoRegularFilesAreRead)
{
    writeFile(path("old/file"), "x");
    writeFile(path("new/file"), "x");
    ASSERT_EQ(::mkfifo(path("old/pipe").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(path("new/pipe").c_str(), 0600), 0);
    // The text of a dangling link is all there is to compare: "nowhere" equals "nowhere" but not
    // "elsewhere".
    std::filesystem::create_symlink("nowhere", path("old/dangling"));
    std::filesystem::create_symlink("nowhere", path("new/dangling"));
    std::filesystem::create_symlink("elsewhere", path("new/dangling2"));
    std::filesystem::create_directories(path("old/dir"));
    std::filesystem::create_directories(path("new/dir"));
    std::filesystem::create_symlink("dir", path("old/dirlink"));
    std::filesystem::create_symlink("dir", path("new/dirlink"));
    std::filesystem::create_symlink("file", path("new/link"));
    struct Case
    {
        const char *oldFile;
        const char *newFile;
        ContentVerdict verdict;
    };
    const Case cases[] = {
        {"pipe", "pipe", ContentVerdict::NotRegular},
        {"file", "pipe", ContentVerdict::NotRegular},
        {"dir", "file", ContentVerdict::NotRegular},
        {"dir", "dir", ContentVerdict::NotRegular},
        // Links to no regular file: their targets decide.
        {"dangling", "dangling", ContentVerdict::Same},
        {"dangling", "dangling2", ContentVerdict::Differ},
        {"dirlink", "dirlink", ContentVerdict::Same},
        {"dirlink", "file", ContentVerdict::NotRegular},
        {"file", "link", ContentVerdict::Same}, // a link to a file reads the file
        {"missing", "file", ContentVerdict::Unreadable},
    };
    for (const Case &c : cases)
        EXPECT_EQ(judge(c.oldFile, c.newFile), c.verdict) << c.oldFile << " " << c.newFile;
}

TEST_F(ContentCompareTest, ThePoolJudgesEveryPairInItsPlace)
{
    std::vector<std::string> names; // each with the NUL a std::string keeps after it
    for (int i = 0; i < 500; ++i) {
        const std::string &name = names.emplace_back("f" + std::to_string(i));
        writeFile(path("old/" + name), name);
        // Every third pair differs in its first byte only, such as "f3" against "g3". The sizes
        // stay equal, and a verdict stored in a neighbour's place breaks the pattern.
        writeFile(path("new/" + name), i % 3 == 0 ? "g" + std::to_string(i) : name);
    }
    std::vector<ContentPair> pairs;
    for (const std::string &n : names)
        pairs.push_back({n, n});
    // One pair that cannot be opened, put last: it must not disturb the 500 before it, and it is
    // counted and named as the first problem with its errno.
    pairs.push_back({"missing", "missing"});
    ContentRun run = compareContents(
        path("old/"), path("new/"), pairs, [] { return true; }, 4);
    ASSERT_TRUE(run.finished);
    for (int i = 0; i < 500; ++i)
        EXPECT_EQ(run.verdicts[i], i % 3 == 0 ? ContentVerdict::Differ : ContentVerdict::Same) << i;
    EXPECT_EQ(run.verdicts.back(), ContentVerdict::Unreadable);
    EXPECT_EQ(run.unreadable, 1u);
    EXPECT_EQ(run.firstProblem.path, "missing");
    EXPECT_EQ(run.firstProblem.error, ENOENT);
}

} // namespace
} // namespace dorvan::dircompare
