// End-to-end runs of build/dorvan --diredit and --dircomp.

#include "dircompare/DirTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace dorvan::dircompare {
namespace {

using dorvan::test::fileExists;
using dorvan::test::readFile;
using dorvan::test::writeFile;
using test::put;
using test::tokyo;

using dorvan::test::RunResult;

class DirCommandsTest : public dorvan::test::TempDirTest
{
protected:
    // Runs the binary inside the temporary directory, so tests can pass names such as tree as they
    // stand. The method does not hide the namespace of the same name: before :: only namespaces,
    // types and templates are looked up.
    RunResult dorvan(const std::vector<std::string> &args)
    {
        return dorvan::test::runDorvan(args, dir(), dir());
    }

    // Four files share one timestamp, so a comparison depends only on what a test changes. Their
    // names bring in a comma, Japanese, a leading dot and an é, which Shift-JIS lacks; the empty
    // directory adds nothing to the file count of 4.
    void makeTree()
    {
        const long t = tokyo(2024, 1, 2, 3, 4, 5);
        put(path("tree/a.txt"), "1", t);
        put(path("tree/c,d/\xE6\x97\xA5.txt"), "22", t);
        put(path("tree/.dot"), "", t);
        put(path("tree/caf\xC3\xA9"), "x", t);
        std::filesystem::create_directories(path("tree/empty"));
    }
};

// A round trip: what --diredit writes and --dircomp reads back must match the tree it came from,
// awkward names included.
TEST_F(DirCommandsTest, InformationFileOfATreeComparesEqualToTheTree)
{
    makeTree();
    RunResult e = dorvan({"--diredit", "tree", "--out", "tree.ddf"});
    ASSERT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(e.out, "tree.ddf\tFileCount:4\n");
    EXPECT_EQ(readFile(path("tree.ddf")).substr(0, 6), "tree\r\n");

    // With nothing differing, the range must not change the totals.
    for (const char *range : {"full", "current", "none"}) {
        RunResult c = dorvan({"--dircomp", "tree", "tree.ddf", "--out", "r.lst", "--range", range,
                              "--set", "DCompKana=0"});
        EXPECT_EQ(c.status, 0) << c.err;
        EXPECT_EQ(c.out, "r.lst\tUnMatch=    0 OLD=    4 NEW=    4 Rep=    0 Add=    0 Del=    0\n")
            << range;
        EXPECT_EQ(c.err, "");
    }
    // A plain file on a side stands for its directory; --set reaches the report.
    put(path("tree2/a.txt"), "changed", tokyo(2024, 1, 2, 3, 4, 5));
    // a.txt has the same time on both sides but 1 byte against 7, so it gives Rep=1. The other
    // three files exist only under tree and give Del=3, hence UnMatch = 1 + 0 + 3 = 4.
    RunResult c = dorvan({"--dircomp", "tree/a.txt", "tree2", "--out", "r.lst", "--set",
                          "PrintDCompLen=70", "--set", "DCompOut1=0"});
    EXPECT_EQ(c.status, 0) << c.err;
    EXPECT_EQ(c.out, "r.lst\tUnMatch=    4 OLD=    4 NEW=    1 Rep=    1 Add=    0 Del=    3\n");
    std::vector<std::string> lines = test::splitCrLf(readFile(path("r.lst")));
    // The width is counted in Shift-JIS bytes, not in characters.
    for (const std::string &l : lines)
        EXPECT_EQ(l.size(), 70u) << charset::fromSjis(l);
    // Kanji take two bytes and half-width kana one: 2 + 7 + 2 for the label, 3 for the spaced
    // equals sign and 5 for tree/ make 19, leaving 51 spaces.
    EXPECT_EQ(lines[1], charset::toSjis("旧ﾃﾞｨﾚｸﾄﾘ名 = tree/") + std::string(70 - 19, ' '));
    // Header 4 lines, the updated pair, separator, the summary on two lines.
    EXPECT_EQ(lines.size(), 4u + 2u + 1u + 2u);
}

TEST_F(DirCommandsTest, HalfFilledFileTypeRowIsNotInTheOldPaneList)
{
    // Row 0 has a title but no pattern, so "Sub (*.txt)" is entry 3.
    const long t = tokyo(2024, 1, 2, 3, 4, 5);
    put(path("tree/a.txt"), "1", t);
    put(path("tree/b.dat"), "1", t);
    std::filesystem::create_directories(path("empty"));
    // This must be in place before the run, which takes its settings from it. The bracket test
    // below finds its first complete row at 3 too, so a half-filled row that took a place would
    // push Sub to 4.
    writeFile(path("config/Tenmarsh/Dorvan.conf"),
              "[Option]\nFPatternTtl0=Half\nFPattern0=\nFPatternTtl1=Sub\nFPattern1=*.txt\n"
              "FPatternTtl2=\nFPattern2=\nComboIdx0=3\n");
    RunResult c =
        dorvan({"--dircomp", "tree", "empty", "--out", "r.lst", "--set", "DCompSelect=1"});
    EXPECT_EQ(c.status, 0) << c.err;
    EXPECT_EQ(c.out, "r.lst\tUnMatch=    1 OLD=    1 NEW=    0 Rep=    0 Add=    0 Del=    1\n");
}

TEST_F(DirCommandsTest, FileTypeTitleHoldingABracketFiltersByItsOwnPattern)
{
    // The title "C(ｿｰｽ)" once gave the filter "ｿｰｽ) (*.c" read out of the caption.
    const long t = tokyo(2024, 1, 2, 3, 4, 5);
    // One file matches *.c and one does not, so OLD=1 below means that the row's pattern was
    // applied.
    put(path("tree/a.c"), "1", t);
    put(path("tree/b.dat"), "1", t);
    std::filesystem::create_directories(path("empty"));
    writeFile(path("config/Tenmarsh/Dorvan.conf"),
              "[Option]\nFPatternTtl0=C(ｿｰｽ)\nFPattern0=*.c\nComboIdx0=3\n");
    RunResult c =
        dorvan({"--dircomp", "tree", "empty", "--out", "r.lst", "--set", "DCompSelect=1"});
    EXPECT_EQ(c.status, 0) << c.err;
    EXPECT_EQ(c.out, "r.lst\tUnMatch=    1 OLD=    1 NEW=    0 Rep=    0 Add=    0 Del=    1\n");
}

TEST_F(DirCommandsTest, ContentSwitchJudgesByBytesAndNamesAnInformationFileSideOnce)
{
    // Equal bytes with different times, so the way of judging alone decides the result.
    put(path("old/a.txt"), "same", tokyo(2024, 1, 2, 3, 4, 5));
    put(path("new/a.txt"), "same", tokyo(2024, 6, 7, 8, 9, 10));
    // The last case reads old.ddf, so the test stops here if it could not be made.
    ASSERT_EQ(dorvan({"--diredit", "old", "--out", "old.ddf"}).status, 0);
    struct Case
    {
        std::vector<std::string> args;
        int status;
        int notices; // lines "dorvan: 内容で比較: ..." on standard error
    };
    // Judged by time the pair differs, giving 1; judged by bytes it is equal, giving 0 by either
    // spelling of the switch. An information file holds no contents to compare, so the last case
    // still gives 1, with one notice.
    const Case cases[] = {
        {{"old", "new"}, 1, 0},
        {{"old", "new", "--content"}, 0, 0},
        {{"old", "new", "--set", "DCompContent=1"}, 0, 0},
        {{"old.ddf", "new", "--content"}, 1, 1},
    };
    for (const Case &c : cases) {
        // Without --exit-status a difference leaves the status at 0, as in the tests above.
        std::vector<std::string> args = {"--exit-status", "--dircomp", "--out", "r.lst"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = dorvan(args);
        EXPECT_EQ(r.status, c.status) << c.args.back() << r.err;
        int notices = 0;
        // The ++at steps past the start of a hit; without it find would return the same one for
        // ever.
        for (size_t at = 0; (at = r.err.find("dorvan: 内容で比較: ", at)) != std::string::npos;
             ++at)
            ++notices;
        EXPECT_EQ(notices, c.notices) << c.args.back() << r.err;
    }
}

TEST_F(DirCommandsTest, ProblemsGoToStandardErrorWithTheirExitStatus)
{
    makeTree();
    writeFile(path("bad.ddf"), "/x\r\n/,a.txt,2024/01/02 03:04:05,1\r\nnot a record\r\n");
    struct Case
    {
        std::vector<std::string> args;
        int status;
        const char *errPart;
    };
    const Case cases[] = {
        {{"--diredit", "tree"}, 2, "--out"},
        {{"--diredit", "--out", "x.ddf"}, 2, "--out"},
        {{"--dircomp", "tree", "--out", "r.lst"}, 2, "OLD and NEW"},
        {{"--dircomp", "tree", "tree", "--out", "r.lst", "--range", "wide"}, 2, "--range"},
        {{"--dircomp", "tree", "tree", "--out", "r.lst", "--bogus"}, 2, "--bogus"},
        {{"--diredit", "nodir", "--out", "x.ddf"}, 2, "nodir"},
        {{"--diredit", "tree/a.txt", "--out", "x.ddf"}, 2, "not a directory"},
        {{"--dircomp", "nodir", "tree", "--out", "r.lst"}, 2, "nodir"},
        {{"--dircomp", "missing.ddf", "tree", "--out", "r.lst"}, 2, "Old File Open Error: "},
        {{"--dircomp", "tree", "bad.ddf", "--out", "r.lst"}, 2, "New File Read Error: "},
        {{"--dircomp", "tree", "tree", "--out", "no/dir/r.lst"}, 2, "List Open Error: "},
        {{"--diredit", "tree", "--out", "no/dir/x.ddf"}, 2, "List Open Error: "},
    };
    // Nothing is removed between cases, so an output file left by one would also fail those after
    // it.
    for (const Case &c : cases) {
        std::string what;
        for (const std::string &a : c.args)
            what += a + " ";
        RunResult r = dorvan(c.args);
        EXPECT_EQ(r.status, c.status) << what << r.err;
        EXPECT_NE(r.err.find(c.errPart), std::string::npos) << what << r.err;
        EXPECT_EQ(r.out, "") << what;
        EXPECT_FALSE(fileExists(path("r.lst"))) << what;
        EXPECT_FALSE(fileExists(path("x.ddf"))) << what;
    }
    RunResult r = dorvan({"--dircomp", "tree", "bad.ddf", "--out", "r.lst"});
    EXPECT_NE(r.err.find("3 行目"), std::string::npos) << r.err;
}

} // namespace
} // namespace dorvan::dircompare
