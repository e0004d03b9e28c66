#include "jobs/CompTree.h"
#include "jobs/RunJob.h"

#include "JobsTestUtil.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvan::jobs {
namespace {

using test::fileExists;
using test::readFile;
using test::setMtime;
using test::writeFile;

constexpr long kOldTime = 1700000000;
constexpr long kNewTime = 1700000100;

class CompTreeTest : public test::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        oldRoot = path("old") + "/";
        newRoot = path("new") + "/";
        std::filesystem::create_directories(oldRoot);
        std::filesystem::create_directories(newRoot);
    }

    void writeSide(const std::string &root, const std::string &relative, const std::string &text,
                   long time)
    {
        std::filesystem::create_directories(std::filesystem::path(root + relative).parent_path());
        writeFile(root + relative, text);
        setMtime(root + relative, time);
    }
    void writePair(const std::string &relative, const std::string &oldText,
                   const std::string &newText)
    {
        writeSide(oldRoot, relative, oldText, kOldTime);
        writeSide(newRoot, relative, newText, kNewTime);
    }

    // The listing as "side relative" lines: "= " both, "< " Old only, "> " New only.
    std::vector<std::string> listing(const std::string &filter = "*.*")
    {
        std::vector<std::string> lines;
        for (const TreeFile &f : listTrees(oldRoot, newRoot, filter).files)
            lines.push_back((f.side == TreeSide::Both      ? "= "
                             : f.side == TreeSide::OldOnly ? "< "
                                                           : "> ") +
                            f.relative);
        return lines;
    }

    CompRunSummary run()
    {
        job.Kind = core::JobKind::Comp;
        job.StartMsg = false;
        job.CompRecursive = true;
        job.OldPath = oldRoot;
        job.NewPath = newRoot;
        CompJobEnv env{options, job, flags, services};
        return compareTrees(env, "*.*");
    }

    std::string oldRoot, newRoot;
    settings::CompareOptions options;
    core::CompareJob job;
    core::StartupFlags flags;
    test::FakeServices services;
};

// Relative paths in the panes' order, component by component; directories
// and files of one directory merged by name; links to directories, FIFOs
// and hidden names left out; a name that is a file on one side and a
// directory on the other is a file of one side and a tree of the other.
TEST_F(CompTreeTest, ListsBothTreesInPathOrder)
{
    writePair("a.h", "1", "1");
    writePair("B/x.h", "1", "1");
    writePair("B/deep/y.h", "1", "1");
    writePair("c.h", "1", "1");
    writeSide(oldRoot, "gone/o.h", "1", kOldTime);
    writeSide(newRoot, "Fresh/n.h", "1", kNewTime);
    writeSide(oldRoot, "z.h", "1", kOldTime);
    writeSide(newRoot, "two", "file", kNewTime);
    writeSide(oldRoot, "two/inside.h", "1", kOldTime);
    writePair(".hidden/h.h", "1", "1");
    writePair("b.txt", "1", "1");
    writeSide(path("elsewhere"), "/e.h", "1", kOldTime);
    std::filesystem::create_directory_symlink(path("elsewhere"), oldRoot + "link");
    std::filesystem::create_directory_symlink(oldRoot, oldRoot + "B/loop");
    std::filesystem::create_symlink(oldRoot + "c.h", oldRoot + "B/c-link.h");
    ASSERT_EQ(::mkfifo((oldRoot + "fifo.h").c_str(), 0600), 0);

    EXPECT_EQ(listing(), (std::vector<std::string>{
                             "= a.h", "< B/c-link.h", "= B/deep/y.h", "= B/x.h", "= b.txt", "= c.h",
                             "> Fresh/n.h", "< gone/o.h", "> two", "< two/inside.h", "< z.h"}))
        << "a link to a file is the file (here on the Old side only)";
}

TEST_F(CompTreeTest, FilterAppliesBelowTheTopToo)
{
    writePair("a.h", "1", "1");
    writePair("a.c", "1", "1");
    writePair("sub/b.h", "1", "1");
    writePair("sub/b.c", "1", "1");
    EXPECT_EQ(listing("*.h"), (std::vector<std::string>{"= a.h", "= sub/b.h"}));
}

// A directory that cannot be read (here: its path is longer than the system
// takes) is a failure named on its own; the rest of the trees is compared.
TEST_F(CompTreeTest, AnUnreadableDirectoryFailsTheJobAndTheRestIsCompared)
{
    writePair("a.txt", "x\r\n", "y\r\n");
    const std::string component(200, 'd');
    std::vector<int> fds = {::open(oldRoot.c_str(), O_RDONLY | O_DIRECTORY)};
    for (int depth = 0; depth < 25; ++depth) {
        ASSERT_EQ(::mkdirat(fds.back(), component.c_str(), 0700), 0);
        fds.push_back(::openat(fds.back(), component.c_str(), O_RDONLY | O_DIRECTORY));
        ASSERT_GE(fds.back(), 0);
    }
    const CompRunSummary s = run();
    // Short names again, so that the test's directory can be removed.
    for (size_t i = fds.size() - 1; i > 0; --i) {
        ::renameat(fds[i - 1], component.c_str(), fds[i - 1], "d");
        ::close(fds[i]);
    }
    ::close(fds[0]);
    EXPECT_EQ(s.unreadable, 1);
    ASSERT_EQ(services.boxes.size(), 1u);
    EXPECT_EQ(services.boxes[0].title, "dorvan");
    EXPECT_NE(services.boxes[0].text.find(std::strerror(ENAMETOOLONG)), std::string::npos)
        << services.boxes[0].text;
    ASSERT_EQ(s.results.size(), 1u);
    EXPECT_EQ(s.results[0], compare::PairResult::Differences);
    EXPECT_EQ(core::exitStatus(compOutcome(s), {true, false}), 2);
}

// A large first pair finishes long after the small ones behind it; the
// entries still come in path order.
TEST_F(CompTreeTest, EntriesComeInPathOrderWhateverFinishedFirst)
{
    std::string big, bigNew;
    for (int i = 0; i < 50000; ++i) {
        big += "line " + std::to_string(i) + "\r\n";
        bigNew += (i % 7 == 0 ? "LINE " : "line ") + std::to_string(i) + "\r\n";
    }
    writePair("a/big.txt", big, bigNew);
    std::vector<std::string> expected = {oldRoot + "a/big_txt_COMP.TXT"};
    for (int i = 0; i < 12; ++i) {
        const std::string name = "f" + std::to_string(10 + i) + ".txt";
        writePair(name, "x\r\n", "y\r\n");
        expected.push_back(oldRoot + name.substr(0, 3) + "_txt_COMP.TXT");
    }
    const CompRunSummary s = run();
    std::vector<std::string> paths;
    for (const core::ResultEntry &e : services.results)
        paths.push_back(e.path);
    EXPECT_EQ(paths, expected);
    EXPECT_EQ(s.results.size(), 13u);
    EXPECT_FALSE(s.stopped);
}

// The threads of a run are kept for the next one in the process: the runs
// after it give what the first gave.
TEST_F(CompTreeTest, RunsOneAfterAnotherGiveTheSameEntries)
{
    for (int i = 0; i < 40; ++i)
        writePair("d" + std::to_string(i % 4) + "/f" + std::to_string(i) + ".txt", "x\r\n",
                  i % 3 == 0 ? "x\r\n" : "y\r\n");
    const CompRunSummary first = run();
    const std::vector<core::ResultEntry> entries = services.results;
    ASSERT_EQ(entries.size(), 40u);
    for (int again = 0; again < 2; ++again) {
        services.results.clear();
        const CompRunSummary next = run();
        EXPECT_EQ(next.results, first.results);
        ASSERT_EQ(services.results.size(), entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(services.results[i].path, entries[i].path);
            EXPECT_EQ(services.results[i].info, entries[i].info);
        }
    }
}

// A stop while a large pair runs ends it (its entry says 中止), keeps the
// CSV list of an earlier run and ends the job stopped.
TEST_F(CompTreeTest, StopEndsTheRunningPairsAndKeepsThePreviousCsvList)
{
    std::string big, bigNew;
    for (int i = 0; i < 300000; ++i) {
        big += std::to_string(i) + "\r\n";
        bigNew += std::to_string(i % 3 == 0 ? -i : i) + "\r\n";
    }
    writePair("a.txt", big, bigNew);
    writePair("b.txt", "x\r\n", "y\r\n");
    const std::string previous =
        "No.,OldFileName,OldStep,NewFileName,NewStep,Rep,Add,Del,Total\r\n";
    writeFile(oldRoot + "Dorvan.CSV", previous);
    job.OptCsvList = true;
    services.stopAtYield = 3;
    const CompRunSummary s = run();
    EXPECT_TRUE(s.stopped);
    EXPECT_EQ(readFile(oldRoot + "Dorvan.CSV"), previous);
    ASSERT_FALSE(services.results.empty());
    EXPECT_EQ(services.results[0].path, oldRoot + "a_txt_COMP.TXT");
    EXPECT_EQ(services.results[0].info, "中止");
    EXPECT_EQ(core::exitStatus(compOutcome(s), {true, false}), 2);
}

} // namespace
} // namespace dorvan::jobs
