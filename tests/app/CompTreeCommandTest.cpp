// dorvan --comp -r: two whole trees, run as a program.

#include "jobs/JobsTestUtil.h"

#include <filesystem>

namespace dorvan::test {
namespace {

constexpr long kOldTime = 1700000000;
constexpr long kNewTime = 1700000100;

// Old and New trees:
//   a.txt        1 2 / 1 3: one line changed
//   B/x.txt      identical, other time stamps: no change
//   B/deep/y.txt one line changed
//   c.exe        an excluded file type, and so is B/deep/tool.exe
//   gone/o.txt   Old only;  Fresh/n.txt New only;  z.txt Old only
class CompTreeCommandTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        makeTrees("");
    }

    // The two trees below base (a directory of the test).
    void makeTrees(const std::string &base)
    {
        o = path(base + "old") + "/";
        n = path(base + "new") + "/";
        writePair("a.txt", "1\r\n2\r\n", "1\r\n3\r\n");
        writePair("B/x.txt", "same\r\n", "same\r\n");
        writePair("B/deep/y.txt", "y\r\n", "Y\r\n");
        writePair("c.exe", "MZ\r\n", "MZ\r\n");
        writePair("B/deep/tool.exe", "MZ\r\n", "MZ\r\n");
        writeSide(o + "gone/o.txt", "o\r\n", kOldTime);
        writeSide(n + "Fresh/n.txt", "n\r\n", kNewTime);
        writeSide(o + "z.txt", "z\r\n", kOldTime);
    }

    static void writeSide(const std::string &file, const std::string &text, long time)
    {
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        writeFile(file, text);
        setMtime(file, time);
    }
    void writePair(const std::string &relative, const std::string &oldText,
                   const std::string &newText)
    {
        writeSide(o + relative, oldText, kOldTime);
        writeSide(n + relative, newText, kNewTime);
    }

    RunResult comp(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--comp", o, n});
        return runDorvan(args, dir(), dir());
    }

    // The standard output of a run whose reports go below out.
    std::string expectedOut(const std::string &out) const
    {
        const std::string one = "UnMatch=    1 OLD=    1 NEW=    1 Rep=    1 Add=    0 Del=    0";
        return out +
               "a_txt_COMP.TXT\tUnMatch=    1 OLD=    2 NEW=    2 Rep=    1 Add=    0 "
               "Del=    0\n" +
               out + "B/deep/tool_exe_COMP.TXT\t対象外ﾌｧｲﾙﾀｲﾌﾟ  B/deep/tool.exe\n" + out +
               "B/deep/y_txt_COMP.TXT\t" + one + "\n" + out +
               "B/x_txt_COMP.TXT\t変更なし   Old(New)=    1\n" + out +
               "c_exe_COMP.TXT\t対象外ﾌｧｲﾙﾀｲﾌﾟ  c.exe\n" + n + "Fresh/n.txt\tNEWのみ\n" + o +
               "gone/o.txt\tOLDのみ\n" + o + "z.txt\tOLDのみ\n" + out +
               "Dorvan.CSV\t Total File Count=    8\n";
    }

    std::string o, n;
};

// Reports keep the relative paths: beside each Old file for the Old
// directory location, in the same subdirectory of an output directory
// (made when missing). A second run compares none of the first run's
// outputs and says the same.
TEST_F(CompTreeCommandTest, ReportsKeepTheRelativePaths)
{
    const std::string out = path("out") + "/";
    const std::string fixed = path("fixed") + "/";
    std::filesystem::create_directories(out);
    std::filesystem::create_directories(fixed);
    struct Case
    {
        std::vector<std::string> extra;
        std::string reports;
    } cases[] = {
        {{"-r"}, path("case1/old") + "/"},
        {{"--recursive", "--outdir", out}, out},
        {{"--set", "CompRecursive=1", "--set", "ContOutDir=1", "--set", "ContOutDirPath=" + fixed},
         fixed},
    };
    int number = 0;
    for (const Case &c : cases) {
        makeTrees("case" + std::to_string(++number) + "/");
        std::vector<std::string> args = {"--csv", "--sbn"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        SCOPED_TRACE(testing::PrintToString(args));
        for (int run = 1; run <= 2; ++run) {
            RunResult r = comp(args);
            EXPECT_EQ(r.out, expectedOut(c.reports)) << "run " << run;
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.status, 0);
        }
        EXPECT_TRUE(fileExists(c.reports + "B/deep/y_txt_SBN.TXT"));
    }
}

TEST_F(CompTreeCommandTest, OneSideFilesAreRowsOfTheCsvListAndDifferences)
{
    const std::string out = path("out") + "/";
    std::filesystem::create_directories(out);
    RunResult r = comp({"-r", "--csv", "--outdir", out, "--exit-status"});
    EXPECT_EQ(r.status, 1) << r.err;
    expectSjisFile(out + "Dorvan.CSV",
                   {"No.,OldFileName,OldStep,NewFileName,NewStep,Rep,Add,Del,Total",
                    "1," + o + "a.txt,2," + n + "a.txt,2,1,0,0,1",
                    "2," + o + "B/deep/tool.exe,-," + n + "B/deep/tool.exe,対象外ﾌｧｲﾙﾀｲﾌﾟ",
                    "3," + o + "B/deep/y.txt,1," + n + "B/deep/y.txt,1,1,0,0,1",
                    "4," + o + "B/x.txt,-," + n + "B/x.txt,変更なし   Old(New)=    1",
                    "5," + o + "c.exe,-," + n + "c.exe,対象外ﾌｧｲﾙﾀｲﾌﾟ",
                    "6,,-," + n + "Fresh/n.txt,NEWのみ,-,-,-,-",
                    "7," + o + "gone/o.txt,-,,OLDのみ,-,-,-,-",
                    "8," + o + "z.txt,-,,OLDのみ,-,-,-,-"});
}

TEST_F(CompTreeCommandTest, ExitStatusCountsFilesOnOneSideAsDifferences)
{
    struct Case
    {
        std::vector<std::string> removed; // below the Old tree
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{}, {"--exit-status"}, 1},
        {{}, {}, 0},
        {{"a.txt", "B/deep/y.txt"}, {"--exit-status"}, 1},
        {{"a.txt", "B", "gone", "z.txt"}, {"--exit-status"}, 1},
    };
    for (const Case &c : cases) {
        for (const std::string &gone : c.removed)
            std::filesystem::remove_all(o + gone);
        std::vector<std::string> args = {"-r"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(testing::PrintToString(c.removed) + testing::PrintToString(args));
        RunResult r = comp(args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, "");
    }
    // Equal trees: no difference.
    std::filesystem::remove_all(n);
    std::filesystem::create_directories(n);
    std::filesystem::copy(o, n, std::filesystem::copy_options::recursive);
    std::filesystem::remove(o + "c.exe");
    std::filesystem::remove(n + "c.exe");
    RunResult r = comp({"-r", "--exit-status", "--set", "OptNoCngNoOut=0"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// -r takes no NAME; NAMEs keep a job of the stored option at one level.
TEST_F(CompTreeCommandTest, NamesAreRefusedWithATreeRun)
{
    RunResult r = comp({"-r", "a.txt"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("dorvan: --comp -r compares whole trees: it takes no NAME", 0), 0u)
        << r.err;
    EXPECT_EQ(r.out, "");
    r = comp({"a.txt", "--set", "CompRecursive=1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, o + "a_txt_COMP.TXT\tUnMatch=    1 OLD=    2 NEW=    2 Rep=    1 Add=    0 "
                         "Del=    0\n");
}

} // namespace
} // namespace dorvan::test
