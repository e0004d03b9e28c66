// dorvan --difftool LOCAL REMOTE, as git's difftool runs it: the report on
// standard output, nothing left behind, exit 0 whether or not the pair
// differs and 2 on trouble.

#include "TestEnv.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace dorvan::app {
namespace {

using test::readFile;
using test::runDorvan;
using test::runProgram;
using test::writeFile;

namespace fs = std::filesystem;

std::vector<std::string> namesIn(const std::string &dir)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::recursive_directory_iterator(dir))
        names.push_back(fs::relative(entry.path(), dir).string());
    std::sort(names.begin(), names.end());
    return names;
}

class DifftoolTest : public test::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        fs::create_directories(path("tmp"));
        fs::create_directories(path("git"));
        ::setenv("TMPDIR", path("tmp").c_str(), 1);
        // The report is shown on standard output unless --gui finds a display.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            ::unsetenv(name);
    }
    void TearDown() override
    {
        ::unsetenv("TMPDIR");
        TempDirTest::TearDown();
    }
};

TEST_F(DifftoolTest, ShowsTheReportLeavesNothingAndExitsZeroUnlessInTrouble)
{
    writeFile(path("git/a.c"), "int a;\r\nint b;\r\n");
    writeFile(path("git/b.c"), "int a;\r\nint c;\r\n");
    writeFile(path("git/same.c"), "int a;\r\nint b;\r\n");
    fs::create_directories(path("git/d"));
    test::setMtime(path("git/a.c"), 1700000000);
    test::setMtime(path("git/b.c"), 1700000100);
    struct Case
    {
        const char *name;
        std::vector<std::string> args;
        int status;
        const char *shown; // in standard output, or "" for nothing
    } cases[] = {
        {"changed", {"--difftool", "git/a.c", "git/b.c"}, 0, "int c;"},
        {"the same", {"git/a.c", "git/same.c", "--difftool"}, 0, "same.c"},
        {"added file", {"--difftool", "/dev/null", "git/b.c"}, 0, "int c;"},
        {"deleted file", {"--difftool", "git/a.c", "/dev/null"}, 0, "int b;"},
        {"no display for --gui", {"--difftool", "--gui", "git/a.c", "git/b.c"}, 0, "int c;"},
        {"missing input", {"--difftool", "git/a.c", "git/gone.c"}, 2, ""},
        {"one file", {"--difftool", "git/a.c"}, 2, ""},
        {"file and directory", {"--difftool", "git/a.c", "git/d"}, 2, ""},
    };
    const std::vector<std::string> inputs = namesIn(path("git"));
    for (const Case &c : cases) {
        auto r = runDorvan(c.args, dir(), dir());
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        if (*c.shown) {
            EXPECT_NE(r.out.find(c.shown), std::string::npos) << c.name << ": " << r.out;
            EXPECT_EQ(r.out.find('\r'), std::string::npos) << c.name;
        } else {
            EXPECT_EQ(r.out, "") << c.name;
            EXPECT_NE(r.err.find("dorvan: "), std::string::npos) << c.name;
        }
        EXPECT_EQ(namesIn(path("tmp")), std::vector<std::string>{}) << c.name;
        EXPECT_EQ(namesIn(path("git")), inputs) << c.name;
    }
}

// A pager that quits early ends the showing run with SIGPIPE: not trouble,
// and the report is removed all the same.
TEST_F(DifftoolTest, APagerThatQuitsEarlyIsNoTrouble)
{
    std::string oldText, newText;
    for (int i = 0; i < 20000; ++i) {
        oldText += "old line " + std::to_string(i) + "\r\n";
        newText += "new line " + std::to_string(i) + "\r\n";
    }
    writeFile(path("git/a.c"), oldText);
    writeFile(path("git/b.c"), newText);
    auto r = runProgram(
        "/bin/bash",
        {"-c", "set -o pipefail; \"$0\" --difftool git/a.c git/b.c | head -c 10", DORVAN_BINARY},
        dir(), dir());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.size(), 10u);
    EXPECT_EQ(namesIn(path("tmp")), std::vector<std::string>{});
}

// git difftool with the two lines the README gives: the pair's report on
// the terminal, the work tree as it was, and git going on (exit 0).
TEST_F(DifftoolTest, GitDifftoolRunsTheCompareAndLeavesTheWorkTreeAlone)
{
    if (std::system("git --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "git is not installed";
    fs::create_directories(path("repo"));
    writeFile(path("repo/a.c"), "int a;\r\nint b;\r\n");
    const std::string git = "git -c user.name=t -c user.email=t@t ";
    const std::string script =
        "export HOME=\"$2\" GIT_CONFIG_NOSYSTEM=1; cd \"$1\" && " + git + "init -q && " + git +
        "add a.c && " + git + "commit -qm one && " + "printf 'int a;\\r\\nint c;\\r\\n' > a.c && " +
        git +
        "-c diff.tool=dorvan -c difftool.dorvan.cmd=\"$0 --difftool \\\"\\$LOCAL\\\" "
        "\\\"\\$REMOTE\\\"\" difftool -y --trust-exit-code && git status --porcelain";
    auto r =
        runProgram("/bin/sh", {"-c", script, DORVAN_BINARY, path("repo"), dir()}, dir(), dir());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("int c;"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" M a.c\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("COMP.TXT"), std::string::npos) << r.out; // no result line
    EXPECT_EQ(namesIn(path("tmp")), std::vector<std::string>{});
}

} // namespace
} // namespace dorvan::app
