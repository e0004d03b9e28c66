/*
 * Checks the batch compare at two levels: ParseCommandLine is called directly on lists of tokens,
 * then the dorvan program is run in a temporary directory. Those tests write small input files,
 * start one or more runs and look at the exit status, both output streams, the log and the files
 * left behind. A report is named after the old file (a.txt gives a_txt_COMP.TXT) unless an option
 * says otherwise. Two files of one size and time are skipped as unchanged, so tests that need a
 * real compare give their files different sizes or set the times apart.
 */
#include "app/BatchCompare.h"
#include "charset/Sjis.h"

#include "TestEnv.h"

#include <filesystem>
#include <regex>

namespace dorvan::app {
namespace {

using test::fileExists;
using test::readFile;
using test::runDorvan;
using test::writeFile;

// Pins how the walk treats odd input. A repeated switch keeps its last value, a switch at the end
// without a value leaves its path empty, and a stray word is passed over. The walk moves on by one
// token even after taking a value: in "/old /new x" the old path becomes "/new", and that same
// token then acts as a switch and makes x the new path. Upper and lower case are alike, and so are
// / and --.
TEST(ParseCommandLineTest, TokenWalk)
{
    struct Case
    {
        std::vector<std::string> tokens;
        const char *old, *nw, *out;
        bool dm, dg;
    } cases[] = {
        {{}, "", "", "", false, false},
        {{"/old", "/src/My Files/a.txt", "/NEW", "/src/My Files/b.txt"},
         "/src/My Files/a.txt",
         "/src/My Files/b.txt",
         "",
         false,
         false},
        {{"/old", "a", "/old", "b", "/new", "c"}, "b", "c", "", false, false},
        {{"/old", "a", "/new", "b", "/out"}, "a", "b", "", false, false},
        {{"/old", "/new", "x"}, "/new", "x", "", false, false},
        {{"--old", "a", "--new", "b", "--out", "r", "/dm", "/DG"}, "a", "b", "r", true, true},
        {{"stray", "/Old", "a"}, "a", "", "", false, false},
    };
    for (const Case &c : cases) {
        BatchSwitches sw = ParseCommandLine(c.tokens);
        // The first token labels a failure; the empty list has none, so front() must not be called
        // on it.
        std::string name = c.tokens.empty() ? "(none)" : c.tokens.front();
        EXPECT_EQ(sw.OldPath, c.old) << name;
        EXPECT_EQ(sw.NewPath, c.nw) << name;
        EXPECT_EQ(sw.OutPath, c.out) << name;
        EXPECT_EQ(sw.MergeOriginPrefixes, c.dm) << name;
        EXPECT_EQ(sw.DebugLog, c.dg) << name;
    }
}

class BatchRunTest : public test::TempDirTest
{
protected:
    std::string log() const { return readFile(dir() + "/home/dorvanc.log"); }
    // Relative names in args are resolved from cwd; an empty cwd stands for the test directory.
    test::RunResult run(const std::vector<std::string> &args, const std::string &cwd = "")
    {
        return runDorvan(args, cwd.empty() ? dir() : cwd, dir());
    }
    // The temporary files left in the directory (none after any run).
    std::vector<std::string> temporaries() const
    {
        std::vector<std::string> found;
        // The iterator does not go into subdirectories, so a temporary file is seen only at the
        // top level, where these tests put their reports.
        for (const auto &e : std::filesystem::directory_iterator(dir()))
            if (e.path().filename().string().ends_with(".tmp"))
                found.push_back(e.path().filename().string());
        return found;
    }
};

TEST_F(BatchRunTest, MissingInputsAreLoggedOldFirstAndLeaveNoResult)
{
    auto r = run({"/old", path("gone_old.txt"), "/new", path("gone_new.txt")});
    // A missing input does not change the status unless --exit-status is given.
    EXPECT_EQ(r.status, 0);
    std::string text = charset::fromSjis(log());
    // regex_match has to cover the whole log, so it holds exactly these two lines, the old file's
    // first. A dot does not match a line end, which keeps each .* inside its own line. The log is
    // turned into UTF-8 first because the pattern is UTF-8 too.
    std::regex line(
        R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d  OLD NOTHING         : .*gone_old\.txt\r\n)"
        R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d  NEW NOTHING\(削除扱\) : .*gone_new\.txt\r\n)");
    EXPECT_TRUE(std::regex_match(text, line)) << text;
    // The terminal is told too, not only the log.
    EXPECT_EQ(r.err, "dorvan: OLD NOTHING: " + path("gone_old.txt") +
                         ": No such file or directory\n"
                         "dorvan: NEW NOTHING(削除扱): " +
                         path("gone_new.txt") + ": No such file or directory\n");
    // This is the name the report would get by default from gone_old.txt.
    EXPECT_FALSE(fileExists(path("gone_old_txt_COMP.TXT")));
}

TEST_F(BatchRunTest, OneFileAsOldAndNewWritesTheReportItNames)
{
    writeFile(path("x.c"), "int x;\r\nint y;\r\n");
    writeFile(path("r.txt"), "an older report\r\n");
    // "./x.c" is another spelling of x.c, so both sides are one file.
    auto r = run({"--old", "x.c", "--new", "./x.c", "--out", "r.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    // One file necessarily has one size and one time, yet it is compared and reported and not
    // skipped like the pair in UnchangedPairRemovesTheReportAndLeavesNoTemporaryFile. The 2 is the
    // number of lines in x.c.
    EXPECT_EQ(r.out, "r.txt\t変更なし   Old(New)=    2\n");
    const std::string report = readFile(path("r.txt"));
    EXPECT_NE(report.find("\r\n"), std::string::npos);
    // The new report replaces the older one as a whole and is not added to it.
    EXPECT_EQ(report.find("an older report"), std::string::npos);
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

TEST_F(BatchRunTest, FailedInputChecksKeepThePreviousReport)
{
    writeFile(path("a.txt"), "one\r\n");
    writeFile(path("r.txt"), "the previous report\r\n");
    // The new file is missing in the first run, the old one in the second. Both runs name the same
    // report, so the second starts from what the first left.
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"--old", "a.txt", "--new", "missing.c", "--out", "r.txt"},
          std::vector<std::string>{"--old", "missing.c", "--new", "a.txt", "--out", "r.txt"}}) {
        auto r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("NOTHING"), std::string::npos) << r.err;
        // args[1] is the old file's name, which tells the two runs apart in a failure.
        EXPECT_EQ(readFile(path("r.txt")), "the previous report\r\n") << args[1];
        EXPECT_EQ(temporaries(), std::vector<std::string>{}) << args[1];
    }
}

// The report the input checks began is the pair's: a pair skipped as
// unchanged removes the older report and leaves no temporary file either.
TEST_F(BatchRunTest, UnchangedPairRemovesTheReportAndLeavesNoTemporaryFile)
{
    writeFile(path("a.txt"), "same\r\n");
    writeFile(path("b.txt"), "same\r\n");
    // The skip needs the same time as well as the same size. Files written one after the other may
    // differ in time, so the time is copied across.
    std::filesystem::last_write_time(path("b.txt"),
                                     std::filesystem::last_write_time(path("a.txt")));
    writeFile(path("r.txt"), "an older report\r\n");
    auto r = run({"--old", "a.txt", "--new", "b.txt", "--out", "r.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The skipped pair still gets its result line on standard output, although the report it names
    // is gone.
    EXPECT_EQ(r.out, "r.txt\tﾌｧｲﾙ日時ｻｲｽﾞ変更なし(SKIP)\n");
    EXPECT_FALSE(fileExists(path("r.txt")));
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

TEST_F(BatchRunTest, BareNamesWriteBesideThemInTheCurrentDirectory)
{
    writeFile(path("a.txt"), "one\r\ntwo\r\n");
    // The second line is shorter than in a.txt, so the sizes differ and the pair cannot be
    // skipped.
    writeFile(path("b.txt"), "one\r\n2\r\n");
    auto r = run({"--old", "a.txt", "--new", "b.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(fileExists(path("a_txt_COMP.TXT"))) << r.err;
    // rfind with position 0 tests for a prefix. A bare name has no directory part, and the result
    // line shows the current directory as "./".
    EXPECT_EQ(r.out.rfind("./a_txt_COMP.TXT\tUnMatch=", 0), 0u) << r.out;
    EXPECT_EQ(log(), "");
}

TEST_F(BatchRunTest, EveryReportLineHasTheReportWidth)
{
    // The texts mix two-byte characters with a tab and hold a replaced and an added line, so
    // columns have to be padded and counted in more than one way. They are written in the report's
    // own code.
    writeFile(path("old.txt"), charset::toSjis("共通の行\r\n古い行\r\n\t末尾\r\n"));
    writeFile(path("new.txt"), charset::toSjis("共通の行\r\n新しい行です\r\n追加\r\n\t末尾\r\n"));
    // An odd width stands between two even ones. The runs overwrite one report, which is read back
    // before the next begins.
    for (int width : {70, 71, 90}) {
        auto r = run({"/old", path("old.txt"), "/new", path("new.txt"), "--set",
                      "PrintCompLen=" + std::to_string(width)});
        ASSERT_EQ(r.status, 0) << r.err;
        std::string report = readFile(path("old_txt_COMP.TXT"));
        ASSERT_FALSE(report.empty());
        size_t pos = 0, lines = 0;
        while (pos < report.size()) {
            // The second byte of a double-byte character is 0x40 or above, so CR LF cannot be
            // found inside one.
            size_t end = report.find("\r\n", pos);
            // ASSERT and not EXPECT: with npos, pos would become npos + 2 = 1 and the walk would
            // start over without end.
            ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
            // The length is in bytes without the CR LF: 146 for width 70, 148 for 71 and 186 for
            // 90.
            EXPECT_EQ(end - pos, static_cast<size_t>(2 * width + 6))
                << "line " << lines << ": " << charset::fromSjis(report.substr(pos, end - pos));
            pos = end + 2;
            ++lines;
        }
        // Guards against a report so short that the width check proves little.
        EXPECT_GT(lines, 10u);
    }
}

TEST_F(BatchRunTest, ResultPathThatIsAnInputIsNeverEmptied)
{
    writeFile(path("a.txt"), "keep me\r\n");
    writeFile(path("b.txt"), "other\r\n");
    ::symlink(path("a.txt").c_str(), path("link.txt").c_str());
    // The three results are the old file by its own name, the old file through a symbolic link and
    // the new file by another spelling. Comparing the path strings would catch just the first.
    for (const std::string &out : {path("a.txt"), path("link.txt"), path("./b.txt")}) {
        auto r = run({"/old", path("a.txt"), "/new", path("b.txt"), "/out", out});
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.err.find("List Open Error: "), std::string::npos) << r.err;
        // Both inputs are read back after each run, because opening the result for writing would
        // already have emptied one.
        EXPECT_EQ(readFile(path("a.txt")), "keep me\r\n");
        EXPECT_EQ(readFile(path("b.txt")), "other\r\n");
    }
    // The log is looked at once, after all three runs, for at least one such entry.
    EXPECT_NE(charset::fromSjis(log()).find("  OUT IS AN INPUT     : "), std::string::npos);
}

TEST_F(BatchRunTest, ExitStatusOnlyWhenAsked)
{
    writeFile(path("a.txt"), "same\r\n");
    writeFile(path("b.txt"), "same\r\n");
    writeFile(path("c.txt"), "different\r\n");
    // With --exit-status the result is 0 for no difference, 1 for a difference and 2 for a missing
    // input. The same difference and the same missing file without the switch both give 0.
    struct Case
    {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"/old", path("a.txt"), "/new", path("c.txt")}, 0},
        {{"/old", path("a.txt"), "/new", path("c.txt"), "--exit-status"}, 1},
        {{"/old", path("a.txt"), "/new", path("b.txt"), "--exit-status", "--set",
          "OptNoCngNoOut=0"},
         0},
        {{"/old", path("a.txt"), "/new", path("missing.txt"), "--exit-status"}, 2},
        {{"/old", path("a.txt"), "/new", path("missing.txt")}, 0},
    };
    for (const Case &c : cases) {
        auto r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.back() << " " << r.err;
    }
}

TEST_F(BatchRunTest, UsageErrorsExitTwoAndCompareNothing)
{
    writeFile(path("a.txt"), "x\r\n");
    writeFile(path("b.txt"), "y\r\n");
    for (std::vector<std::string> args : {
             // The lists hold an unknown option name, a value that is not a number, a --set with
             // nothing after it and an /old without /new. The first three name a complete pair, so
             // a report would appear if the compare began before the settings were checked.
             std::vector<std::string>{"/old", path("a.txt"), "/new", path("b.txt"), "--set",
                                      "NoSuchOption=1"},
             std::vector<std::string>{"/old", path("a.txt"), "/new", path("b.txt"), "--set",
                                      "OptMatch=many"},
             std::vector<std::string>{"/old", path("a.txt"), "/new", path("b.txt"), "--set"},
             std::vector<std::string>{"/old", path("a.txt")},
         }) {
        auto r = run(args);
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_EQ(r.err.rfind("dorvan: ", 0), 0u) << r.err;
        EXPECT_FALSE(fileExists(path("a_txt_COMP.TXT")));
    }
    auto help = run({"--help"});
    // Help and version are answers, not errors: they go to standard output with status 0.
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: dorvan"), std::string::npos);
    auto version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("dorvan ", 0), 0u);
}

// Regression: an unknown option, two files and a lone directory all got
// "a batch compare needs both /old and /new".
TEST_F(BatchRunTest, UsageMessagesSayWhatTheArgumentsNeed)
{
    writeFile(path("a.c"), "x\r\n");
    writeFile(path("b.c"), "y\r\n");
    std::filesystem::create_directories(path("d"));
    std::filesystem::create_directories(path("e"));
    // Messages that end in LF also pin that the line stops there: "d" alone is a directory, so no
    // "not a directory" may follow, and neither may it for three directories.
    struct Case
    {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {{"--bogus"}, "unknown option: --bogus"},
        {{path("d"), path("e"), "-x"}, "unknown option: -x"},
        {{"a.c", "b.c"}, "two files are compared with --old FILE1 --new FILE2 (or --difftool"},
        {{"d"}, "the window needs two directories (dorvan OLDDIR NEWDIR)\n"},
        {{"d", "a.c"},
         "the window needs two directories (dorvan OLDDIR NEWDIR); not a "
         "directory: a.c\n"},
        {{"d", "missing"},
         "the window needs two directories (dorvan OLDDIR NEWDIR); not a "
         "directory: missing\n"},
        {{"d", "e", "d"}, "the window needs two directories (dorvan OLDDIR NEWDIR)\n"},
        {{"--window", "a.c"},
         "the window needs two directories (dorvan OLDDIR NEWDIR); not a "
         "directory: a.c\n"},
        {{"/old", "a.c"}, "a batch compare needs both /old and /new"},
        {{"a.c", "--new"}, "a batch compare needs both /old and /new"},
    };
    for (const Case &c : cases) {
        auto r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        // The message may stand anywhere in standard error, but directly after the program's
        // prefix.
        EXPECT_NE(r.err.find("dorvan: " + std::string(c.message)), std::string::npos)
            << c.message << "\n got: " << r.err;
        EXPECT_EQ(r.out, "") << c.message;
    }
    // a.c was named in several of the runs, and none may have compared it.
    EXPECT_FALSE(fileExists(path("a_c_COMP.TXT")));
}

// Without a job the program opens the window; with no display it must say
// so and fail instead of letting the toolkit abort.
TEST_F(BatchRunTest, WindowWithoutDisplayFailsWithAMessage)
{
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");
    std::filesystem::create_directories(path("o"));
    std::filesystem::create_directories(path("n"));
    // No arguments at all and two directories both lead to the window; /Dg beside the directories
    // does not turn the run into a batch job.
    for (std::vector<std::string> args :
         {std::vector<std::string>{}, std::vector<std::string>{path("o"), path("n"), "/Dg"}}) {
        auto r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("dorvan: no display"), std::string::npos) << r.err;
    }
}

TEST_F(BatchRunTest, StoredOptionsApplyAndSetOverridesThemForOneRun)
{
    // The * in the pattern is replaced by the old file's name with its dot turned into an
    // underscore: a.txt with R_*.LST gives R_a_txt.LST.
    writeFile(dir() + "/config/Tenmarsh/Dorvan.conf", "[Option]\nComboLstLst=R_*.LST\n");
    writeFile(path("a.txt"), "x\r\n");
    writeFile(path("b.txt"), "longer\r\n"); // a different size: never skipped as unchanged
    run({"/old", path("a.txt"), "/new", path("b.txt")});
    EXPECT_TRUE(fileExists(path("R_a_txt.LST")));
    // The prefixes R, S and T differ so that a report left by an earlier run cannot satisfy a
    // later check. The last two runs cover both spellings, "--set X" and "--set=X".
    run({"/old", path("a.txt"), "/new", path("b.txt"), "--set", "ComboLstLst=S_*.LST"});
    EXPECT_TRUE(fileExists(path("S_a_txt.LST")));
    run({"/old", path("a.txt"), "/new", path("b.txt"), "--set=ComboLstLst=T_*.LST"});
    EXPECT_TRUE(fileExists(path("T_a_txt.LST")));
    // The stored options must be unchanged byte for byte, so --set is not written back.
    EXPECT_EQ(readFile(dir() + "/config/Tenmarsh/Dorvan.conf"), "[Option]\nComboLstLst=R_*.LST\n");
}

// Regression: arguments were trimmed, so "x.txt " compared x.txt.
TEST_F(BatchRunTest, ArgumentsAreTakenAsGiven)
{
    // One name ends without a space and the other begins with one, so trimming either end of an
    // argument would pick a different file.
    writeFile(path("x.txt"), "x\r\n");
    writeFile(path(" y.txt"), "y\r\n");
    // Apart in time, so that the pair of one size is not skipped as unchanged.
    test::setMtime(path("x.txt"), 1700000000);
    test::setMtime(path(" y.txt"), 1700000100);
    // The first case asks for "x.txt " with its space, which does not exist, and ends with 2. The
    // third swaps the files and adds an empty and a blank argument, which are passed over; the
    // report then takes its leading space from the old name.
    struct Case
    {
        std::vector<std::string> args;
        int status;
        const char *report; // written, or "" when the pair is not compared
    } cases[] = {
        {{"--old", "x.txt ", "--new", " y.txt", "--exit-status"}, 2, ""},
        {{"--old", "x.txt", "--new", " y.txt", "--exit-status"}, 1, "x_txt_COMP.TXT"},
        {{"--old", " y.txt", "", "--new", "x.txt", "  ", "--exit-status"}, 1, " y_txt_COMP.TXT"},
    };
    for (const Case &c : cases) {
        // Reports of the case before would satisfy the check below. Removing a file that is not
        // there is no error.
        std::filesystem::remove(path("x_txt_COMP.TXT"));
        std::filesystem::remove(path(" y_txt_COMP.TXT"));
        auto r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[1] << " " << r.err;
        // With no report expected, the message must show the name with its trailing space, hence
        // "x.txt : ".
        if (*c.report)
            EXPECT_TRUE(fileExists(path(c.report))) << c.report;
        else
            EXPECT_NE(r.err.find("OLD NOTHING: x.txt : "), std::string::npos) << r.err;
    }
}

TEST_F(BatchRunTest, DebugSwitchWritesNothingInTheBatchRun)
{
    writeFile(path("a.txt"), "x\r\n");
    writeFile(path("b.txt"), "y\r\n");
    // Apart in time, so that the pair is compared, not skipped as unchanged.
    test::setMtime(path("a.txt"), 1700000000);
    test::setMtime(path("b.txt"), 1700000100);
    auto r = run({"/old", path("a.txt"), "/new", path("b.txt"), "/Dg"});
    // Shows that the compare really ran; otherwise the missing debug log below would prove
    // nothing.
    EXPECT_NE(r.out.find("UnMatch="), std::string::npos) << r.out;
    EXPECT_FALSE(fileExists(dir() + "/home/drvdebug.log"));
}

} // namespace
} // namespace dorvan::app
