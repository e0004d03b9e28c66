// The directory walk: the order of a parallel walk, trees deeper than a path
// can be long, and links that would multiply or loop the walk.

#include "DirTestUtil.h"

#include "dircompare/DirComp.h"
#include "dircompare/DirEdit.h"
#include "dircompare/DirWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvan::dircompare {
namespace {

using dorvan::test::FakeServices;
using dorvan::test::readFile;
using dorvan::test::writeFile;

// Every call of the visitor, as one line each.
class Recorder : public WalkVisitor
{
public:
    bool enterDirectory(const std::string &dir) override
    {
        calls.push_back("enter " + dir);
        return true;
    }
    void file(const std::string &dir, const WalkFile &f) override
    {
        calls.push_back("file " + dir + std::string(f.name) + " " + std::to_string(f.size) + " " +
                        std::to_string(f.mtime));
    }
    void leaveDirectory(const std::string &dir) override { calls.push_back("leave " + dir); }

    std::vector<std::string> calls;
};

std::vector<std::string> walkCalls(const std::string &root, const WalkOptions &options)
{
    Recorder r;
    WalkError e = walkTree(root, r, options);
    EXPECT_FALSE(e) << e.path << " " << e.error;
    return r.calls;
}

// The walk as a plain recursion over the listing order of each directory.
void referenceWalk(const std::filesystem::path &dir, const std::string &rel,
                   std::vector<std::string> &calls)
{
    calls.push_back("enter " + rel);
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        std::string name = entry.path().filename();
        if (entry.symlink_status().type() == std::filesystem::file_type::directory) {
            referenceWalk(entry.path(), rel + name + "/", calls);
            continue;
        }
        struct stat st;
        ::stat(entry.path().c_str(), &st);
        calls.push_back("file " + rel + name + " " + std::to_string(st.st_size) + " " +
                        std::to_string(st.st_mtim.tv_sec));
    }
    calls.push_back("leave " + rel);
}

class DirWalkTest : public dorvan::test::TempDirTest
{
protected:
    // A random tree: directories of 0-6 subdirectories and 0-12 files,
    // empty ones among them, up to the given depth.
    void makeTree(const std::string &dir, std::mt19937 &rng, int depth, int &budget)
    {
        std::filesystem::create_directories(dir);
        int files = static_cast<int>(rng() % 13);
        for (int i = 0; i < files; ++i)
            test::put(dir + "/f" + std::to_string(rng() % 100000) + ".txt",
                      std::string(rng() % 50, 'x'), 1700000000 + static_cast<long>(rng() % 9999));
        if (depth == 0)
            return;
        int dirs = static_cast<int>(rng() % 7);
        for (int i = 0; i < dirs && budget > 0; ++i, --budget)
            makeTree(dir + "/d" + std::to_string(rng() % 100000), rng, depth - 1, budget);
    }
};

TEST_F(DirWalkTest, ParallelWalkHandsOnTheEntriesInTheOrderOfTheOneThreadWalk)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 rng(seed);
        int budget = 400;
        const std::string root = path("t" + std::to_string(seed));
        makeTree(root, rng, 7, budget);
        std::vector<std::string> expected;
        referenceWalk(root, "/", expected);
        const WalkOptions cases[] = {{1, 1 << 18}, {2, 1 << 18}, {8, 1 << 18}, {8, 1}, {4, 40}};
        for (const WalkOptions &o : cases) {
            std::vector<std::string> got = walkCalls(root + "/", o);
            ASSERT_EQ(got.size(), expected.size())
                << "seed " << seed << " threads " << o.threads << " ahead " << o.maxAhead;
            for (size_t i = 0; i < got.size(); ++i)
                ASSERT_EQ(got[i], expected[i]) << "seed " << seed << " threads " << o.threads
                                               << " ahead " << o.maxAhead << " call " << i;
        }
    }
}

TEST_F(DirWalkTest, StopMidWalkEndsCleanlyWithManyThreads)
{
    std::mt19937 rng(7);
    int budget = 300;
    makeTree(path("t"), rng, 6, budget);
    // A visitor that skips every directory after the tenth, as a stop does.
    class Stopper : public Recorder
    {
    public:
        bool enterDirectory(const std::string &dir) override
        {
            return ++entered <= 10 && Recorder::enterDirectory(dir);
        }
        int entered = 0;
    };
    Stopper one;
    Stopper many;
    EXPECT_FALSE(walkTree(path("t/"), one, {1, 1 << 18}));
    EXPECT_FALSE(walkTree(path("t/"), many, {8, 1 << 18}));
    EXPECT_EQ(many.calls, one.calls);
}

// mkdir and open one level at a time: the paths grow past what one system
// call takes.
int makeDeepTree(int dirFd, int depth)
{
    int fd = ::dup(dirFd);
    for (int i = 0; i < depth && fd >= 0; ++i) {
        if (::mkdirat(fd, "deep", 0755) != 0)
            return -1;
        int next = ::openat(fd, "deep", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    return fd;
}

void removeDeepTree(int dirFd, int depth)
{
    std::vector<int> fds = {::dup(dirFd)};
    for (int i = 0; i < depth; ++i)
        fds.push_back(::openat(fds.back(), "deep", O_RDONLY | O_DIRECTORY));
    ::unlinkat(fds.back(), "bottom.txt", 0);
    for (int i = depth; i > 0; --i) {
        ::close(fds[static_cast<size_t>(i)]);
        ::unlinkat(fds[static_cast<size_t>(i) - 1], "deep", AT_REMOVEDIR);
    }
    ::close(fds[0]);
}

TEST_F(DirWalkTest, TreeDeeperThanAPathCanBeLongIsWalked)
{
    const int depth = 2500; // 12,500 bytes of path
    std::filesystem::create_directories(path("tree"));
    int top = ::open(path("tree").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(top, 0);
    int bottom = makeDeepTree(top, depth);
    ASSERT_GE(bottom, 0);
    int f = ::openat(bottom, "bottom.txt", O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(::write(f, "abc", 3), 3);
    ::close(f);
    ::close(bottom);

    FakeServices services = test::windowedServices();
    core::CompareJob job;
    job.OldPath = path("tree/");
    job.OutputPath = path("deep.ddf");
    DirEditResult e = DirEdit(job, services);
    EXPECT_TRUE(e.ok) << (services.boxes.empty() ? "" : services.boxes[0].text);
    EXPECT_EQ(e.fileCount, 1);
    std::string relative = "/";
    for (int i = 0; i < depth; ++i)
        relative += "deep/";
    std::string ddf = readFile(path("deep.ddf"));
    EXPECT_NE(ddf.find("\r\n" + relative + ",bottom.txt,"), std::string::npos);

    // The live tree compares equal to its information file.
    job.NewPath = path("deep.ddf");
    job.OutputPath = path("r.lst");
    settings::CompareOptions options;
    DirCompResult r = DirComp(job, options, services);
    EXPECT_EQ(r.status, JobStatus::Done);
    EXPECT_EQ(r.counts.Same, 1);
    EXPECT_EQ(r.counts.unmatched(), 0);

    removeDeepTree(top, depth);
    ::close(top);
}

TEST_F(DirWalkTest, EveryDirectoryIsWalkedOnceAndLinksIntoTheTreeAreListedAsLinks)
{
    // Outside the tree, c0 ... c16, each holding a file and two links to
    // the next: followed every time, the walk would be 2^17 directories.
    const int n = 16;
    for (int i = 0; i <= n; ++i) {
        std::string c = path("outside/c" + std::to_string(i));
        test::put(c + "/f", "1", 1700000000);
        if (i == n)
            break;
        for (const char *link : {"/a", "/b"})
            ASSERT_EQ(::symlink(("../c" + std::to_string(i + 1)).c_str(), (c + link).c_str()), 0);
    }
    test::put(path("tree/sub/x.txt"), "1", 1700000000);
    ASSERT_EQ(::symlink(path("outside/c0").c_str(), path("tree/start").c_str()), 0);
    ASSERT_EQ(::symlink("sub", path("tree/again").c_str()), 0); // a directory of the tree
    ASSERT_EQ(::symlink("..", path("tree/sub/up").c_str()), 0); // a cycle
    ASSERT_EQ(::symlink("/", path("tree/top").c_str()), 0);     // holds the tree

    for (int threads : {1, 8}) {
        std::vector<std::string> calls = walkCalls(path("tree/"), {threads, 1 << 18});
        size_t files = 0;
        std::vector<std::string> links;
        for (const std::string &c : calls) {
            if (c.rfind("file ", 0) != 0)
                continue;
            ++files;
            std::string name = c.substr(5, c.find(' ', 5) - 5);
            if (name.back() != 'f' && name.find(".txt") == std::string::npos)
                links.push_back(name);
        }
        // 17 files f, x.txt, and as links: one of a and b at every level,
        // again, up and top.
        EXPECT_EQ(files, static_cast<size_t>(n + 1 + 1 + n + 3)) << threads;
        EXPECT_NE(std::find(links.begin(), links.end(), "/again"), links.end()) << threads;
        EXPECT_NE(std::find(links.begin(), links.end(), "/top"), links.end()) << threads;
        EXPECT_NE(std::find(links.begin(), links.end(), "/sub/up"), links.end()) << threads;
    }
}

// Names that only begin with dots are files like any other; "." and ".."
// alone are the only names skipped.
TEST_F(DirWalkTest, NamesBeginningWithDotsAreWalked)
{
    for (const char *name : {"..cfg", "...", ".a"})
        test::put(path("tree/") + name, "12", 1700000000);
    test::put(path("tree/..d/x"), "1", 1700000001);
    std::vector<std::string> calls = walkCalls(path("tree/"), {1, 1 << 18});
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls,
              (std::vector<std::string>{"enter /", "enter /..d/", "file /... 2 1700000000",
                                        "file /..cfg 2 1700000000", "file /..d/x 1 1700000001",
                                        "file /.a 2 1700000000", "leave /", "leave /..d/"}));
}

// A link to a file is listed with its target's size and time, as reading
// the file through its name gives them; a link that leads nowhere with its
// own.
TEST_F(DirWalkTest, LinkToAFileHasItsTargetsSizeAndTime)
{
    test::put(path("target.txt"), "12345", 1700000000);
    std::filesystem::create_directories(path("tree"));
    ASSERT_EQ(::symlink(path("target.txt").c_str(), path("tree/link").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", path("tree/dangling").c_str()), 0);
    const struct timespec own[2] = {{1600000000, 0}, {1600000000, 0}};
    for (const char *name : {"tree/link", "tree/dangling"})
        ASSERT_EQ(::utimensat(AT_FDCWD, path(name).c_str(), own, AT_SYMLINK_NOFOLLOW), 0);
    std::vector<std::string> calls = walkCalls(path("tree/"), {1, 1 << 18});
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"enter /", "file /dangling 7 1600000000",
                                               "file /link 5 1700000000", "leave /"}));
}

} // namespace
} // namespace dorvan::dircompare
