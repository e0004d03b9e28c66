/*
 * Runs DirEdit over small trees in a temporary directory and checks the listing byte for byte,
 * along with what reaches the fake services. A listing is a root line followed by one record per
 * file, each ended by CR LF. The tests also fix what happens to the output path when a run is
 * refused, stopped or fails: existing content stays after a refusal or a stop, while a read error
 * leaves no file. Results and message boxes gather in one fake for the whole test, so a test that
 * runs DirEdit repeatedly clears them before checking a later run.
 */
#include "DirTestUtil.h"

#include "dircompare/DirEdit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace dorvan::dircompare {
namespace {

using dorvan::test::FakeServices;
using dorvan::test::readFile;
using test::put;
using test::splitCrLf;
using test::tokyo;

class DirEditTest : public dorvan::test::TempDirTest
{
protected:
    // The listing goes beside the tree, never into it, so it can't appear among its own records.
    DirEditResult edit(const std::string &dir)
    {
        core::CompareJob job;
        job.Kind = core::JobKind::DirEdit;
        job.OldPath = dir;
        job.OutputPath = path("out.ddf");
        return DirEdit(job, services);
    }

    FakeServices services = test::windowedServices();
};

TEST_F(DirEditTest, WritesRootLineAndOneRecordPerFileInPreOrder)
{
    put(path("t/a,b.txt"), "12345", tokyo(2024, 1, 2, 3, 4, 5));
    put(path("t/sub/deep/x.txt"), "1", tokyo(2024, 1, 2, 0, 0, 0));
    put(path("t/sub/y.txt"), "", tokyo(1999, 12, 31, 23, 59, 59));
    put(path("t/.hidden"), "hh", tokyo(2024, 1, 2, 3, 4, 5));
    put(path("t/\xE6\x97\xA5/\xEF\xBD\xB6.txt"), "k", tokyo(2024, 1, 2, 3, 4, 5)); // 日/ｶ.txt
    // Directories without files add no record: five files and the root line make six lines.
    std::filesystem::create_directories(path("t/empty/inner"));

    DirEditResult r = edit(path("t/"));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.fileCount, 5);
    std::string bytes = readFile(path("out.ddf"));
    std::vector<std::string> lines = splitCrLf(bytes);
    ASSERT_EQ(lines.size(), 6u);
    // The root is passed as "t/" but written without its trailing slash.
    EXPECT_EQ(lines[0], path("t"));
    std::vector<std::string> records(lines.begin() + 1, lines.end());
    // Each directory's records are contiguous (its subtree comes whole).
    auto firstOf = [&](const std::string &prefix) {
        return std::find_if(records.begin(), records.end(),
                            [&](const std::string &l) { return l.rfind(prefix, 0) == 0; });
    };
    auto deep = firstOf("/sub/deep/");
    ASSERT_NE(deep, records.end());
    auto sub = firstOf("/sub/,");
    // Listing order decides whether /sub/ or /sub/deep/ comes first, so either sign is accepted.
    // Each has one record, so a distance of 1 means nothing stands between them.
    EXPECT_EQ(std::abs(deep - sub), 1);
    std::sort(records.begin(), records.end());
    // The comma in "a,b.txt" is written unquoted, a time of exactly midnight is left out, and
    // names are Shift_JIS bytes.
    const std::vector<std::string> expected = {
        "/,.hidden,2024/01/02 03:04:05,2",           "/,a,b.txt,2024/01/02 03:04:05,5",
        "/sub/,y.txt,1999/12/31 23:59:59,0",         "/sub/deep/,x.txt,2024/01/02,1",
        "/\x93\xFA/,\xB6.txt,2024/01/02 03:04:05,1",
    };
    EXPECT_EQ(records, expected);
    ASSERT_EQ(services.results.size(), 1u);
    EXPECT_EQ(services.results[0].path, path("out.ddf"));
    EXPECT_EQ(services.results[0].info, "FileCount:5");
    EXPECT_EQ(services.statusLine(), "FileCount:5");
}

TEST_F(DirEditTest, OutputInsideTheTreeListsTheEarlierFileNotTheOneBeingWritten)
{
    put(path("t/a.txt"), "1", tokyo(2024, 1, 2, 3, 4, 5));
    core::CompareJob job;
    job.Kind = core::JobKind::DirEdit;
    job.OldPath = path("t/");
    job.OutputPath = path("t/snap.ddf");
    ASSERT_TRUE(DirEdit(job, services).ok);
    const std::string first = readFile(path("t/snap.ddf"));
    EXPECT_EQ(first, path("t") + "\r\n/,a.txt,2024/01/02 03:04:05,1\r\n");
    // The second run finds the first run's listing in the tree and replaces it.
    ASSERT_TRUE(DirEdit(job, services).ok);
    std::vector<std::string> lines = splitCrLf(readFile(path("t/snap.ddf")));
    ASSERT_EQ(lines.size(), 3u);
    std::sort(lines.begin() + 1, lines.end());
    EXPECT_EQ(lines[1], "/,a.txt,2024/01/02 03:04:05,1");
    EXPECT_EQ(lines[2].rfind("/,snap.ddf,", 0), 0u) << lines[2];
    // The recorded size is that of the finished first listing: the root path plus 33 bytes, 29 for
    // the a.txt record and 4 for two CR LF pairs.
    EXPECT_EQ(lines[2].substr(lines[2].rfind(',') + 1), std::to_string(first.size()));
}

TEST_F(DirEditTest, OutputThatIsAFileOfTheTreeIsRefused)
{
    put(path("t/b.c"), "int main;", tokyo(2024, 1, 2, 3, 4, 5));
    put(path("t/sub/other.ddf"), "/elsewhere\r\n", tokyo(2024, 1, 2, 3, 4, 5));
    ASSERT_EQ(::symlink(path("t/b.c").c_str(), path("outside.ddf").c_str()), 0);
    // The last two reach b.c through a link outside the tree and through "..", so comparing path
    // spellings would miss them. other.ddf names a different root, unlike the snap.ddf accepted
    // above.
    for (const std::string out : {"t/b.c", "t/sub/other.ddf", "outside.ddf", "t/sub/../b.c"}) {
        services.boxes.clear();
        const std::string before = readFile(path(out));
        core::CompareJob job;
        job.Kind = core::JobKind::DirEdit;
        job.OldPath = path("t/");
        job.OutputPath = path(out);
        EXPECT_FALSE(DirEdit(job, services).ok) << out;
        ASSERT_EQ(services.boxes.size(), 1u) << out;
        EXPECT_EQ(services.boxes[0].title, "List Open Error") << out;
        EXPECT_NE(services.boxes[0].text.find("OLD"), std::string::npos) << out;
        EXPECT_EQ(readFile(path(out)), before) << out;
    }
}

TEST_F(DirEditTest, EmptyTreeGivesAShortFileAndAStopKeepsThePreviousOne)
{
    std::filesystem::create_directories(path("e/sub"));
    DirEditResult r = edit(path("e/"));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(readFile(path("out.ddf")), path("e") + "\r\n");
    EXPECT_EQ(services.results.back().info, "FileCount:0");

    put(path("s/a.txt"), "1", tokyo(2024, 1, 2, 3, 4, 5));
    put(path("s/sub/b.txt"), "1", tokyo(2024, 1, 2, 3, 4, 5));
    services.yields = 0;
    services.stopAtYield = 2; // the stop comes at the start of s/sub/
    // Drops the first run's entry, so the final check speaks for the stopped run alone.
    services.results.clear();
    r = edit(path("s/"));
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.stopped);
    // A file of part of the tree would read as files deleted later.
    EXPECT_EQ(readFile(path("out.ddf")), path("e") + "\r\n");
    EXPECT_TRUE(services.results.empty());
}

TEST_F(DirEditTest, UnreadableDirectoryFailsAndRemovesTheFile)
{
    // Permission bits don't hold root back, so the read error could not be provoked.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every directory";
    put(path("u/a.txt"), "1", tokyo(2024, 1, 2, 3, 4, 5));
    std::filesystem::create_directories(path("u/locked"));
    std::filesystem::permissions(path("u/locked"), std::filesystem::perms::none);
    DirEditResult r = edit(path("u/"));
    // Restored before any assertion can end the test, so that the temporary tree can be removed.
    std::filesystem::permissions(path("u/locked"), std::filesystem::perms::owner_all);
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(services.boxes.size(), 1u);
    EXPECT_EQ(services.boxes[0].title, "Directory Read Error");
    EXPECT_FALSE(dorvan::test::fileExists(path("out.ddf")));
    EXPECT_TRUE(services.results.empty());
}

} // namespace
} // namespace dorvan::dircompare
