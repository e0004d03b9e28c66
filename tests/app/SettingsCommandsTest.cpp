// The command line's options: ranges of --set and of the settings file, the
// option listing, condition patterns, the directory history and the pane
// list texts.

#include "TestEnv.h"
#include "charset/Sjis.h"

#include <algorithm>
#include <filesystem>
#include <pwd.h>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dorvan::app {
namespace {

using test::fileExists;
using test::readFile;
using test::runDorvan;
using test::writeFile;

// Fixture for runs of dorvan whose settings come from the command line, from the settings file at
// conf(), or from both. Tests rewrite that file between runs to change what is stored.
class SettingsCommandsTest : public test::TempDirTest
{
protected:
    test::RunResult run(const std::vector<std::string> &args)
    {
        return runDorvan(args, dir(), dir());
    }
    std::string conf() const { return dir() + "/config/Tenmarsh/Dorvan.conf"; }
    // Two files that share their first line and differ in the second. A plain compare of them ends
    // with 0, and one with --exit-status ends with 1. The report is old_txt_COMP.TXT: old.txt
    // turns into old_txt, which fills the * of the default *_COMP.TXT.
    void pair()
    {
        writeFile(path("old.txt"), "same\r\nold line\r\n");
        writeFile(path("new.txt"), "same\r\nnew line, longer\r\n");
    }
};

// Returns the length in bytes of each line that ends with CR LF, without the end itself. A tail
// that has no CR LF is left out: "ab\r\nc" gives just 2.
std::vector<size_t> lineWidths(const std::string &report)
{
    std::vector<size_t> widths;
    for (size_t pos = 0, end; (end = report.find("\r\n", pos)) != std::string::npos; pos = end + 2)
        widths.push_back(end - pos);
    return widths;
}

// A refused value must stop the run before the compare: status 2, a message that names the limit,
// and no report.
TEST_F(SettingsCommandsTest, SetOutsideTheRangeIsAUsageErrorNamingTheRange)
{
    pair();
    struct Case
    {
        std::vector<std::string> sets;
        // A text that the message must hold: the allowed range, or the name of an option where the
        // rule ties several options together, as with a start column of 10 after an end column of
        // 5.
        const char *named;
    } cases[] = {
        {{"PrintCompLen=-1"}, "70-300"},
        {{"PrintCompLen=4"}, "70-300"},
        {{"OptMatch=100"}, "1-99"},
        {{"=OptMatch=0"}, "1-99"}, // --set=NAME=VALUE
        {{"OptTABtoKETA=0"}, "1-16"},
        {{"ComboLstLst=report.txt"}, "*"},
        {{"OptSTCol=10", "OptEDCol=5"}, "OptSTCol"},
        {{"DCompOut0=0", "DCompOut1=0", "DCompOut2=0"}, "DCompOut"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = {"--old", "old.txt", "--new", "new.txt"};
        for (const std::string &s : c.sets) {
            // A leading '=' in the table selects the joined form: "=OptMatch=0" becomes the single
            // argument "--set=OptMatch=0", while "OptMatch=100" is passed as two arguments.
            if (s.front() == '=')
                args.push_back("--set" + s);
            else
                args.insert(args.end(), {"--set", s});
        }
        test::RunResult r = run(args);
        EXPECT_EQ(r.status, 2) << c.sets.front();
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        EXPECT_FALSE(fileExists(path("old_txt_COMP.TXT"))) << c.sets.front();
    }
}

TEST_F(SettingsCommandsTest, CharsetCodeNothingConvertsFromIsRefused)
{
    pair();
    struct Case
    {
        const char *code;
        // The verdict on the name, 2 for refused and 0 for accepted, and not the exit status
        // itself. The pair differs and --exit-status is given, so a run with an accepted name ends
        // with 1.
        int status;
    } cases[] = {{"FOO", 2},        {"UTF-99", 2},  {"", 0},          {"FULLAUTO(遅め)", 0},
                 {"EUC-JP", 0},     {"UNICODE", 0}, {"Shift_JIS", 0}, {"_autodetect", 0},
                 {"ISO-2022-JP", 0}};
    for (const Case &c : cases) {
        // Clears the report of the previous row, which would otherwise make a refused name look as
        // if it had been compared. Removing a file that is not there does no harm.
        std::filesystem::remove(path("old_txt_COMP.TXT"));
        test::RunResult r = run({"--set", std::string("CharsetCode=") + c.code, "--old", "old.txt",
                                 "--new", "new.txt", "--exit-status"});
        EXPECT_EQ(r.status, c.status == 2 ? 2 : 1) << c.code << ": " << r.err;
        EXPECT_EQ(fileExists(path("old_txt_COMP.TXT")), c.status == 0) << c.code;
        if (c.status == 2) {
            EXPECT_NE(r.err.find(std::string("CharsetCode=") + c.code + " names no character code"),
                      std::string::npos)
                << r.err;
        }
    }
    // Stored, it reads as the default with a warning, and the compare runs.
    writeFile(conf(), "[Option]\nCharsetCode=FOO\n");
    test::RunResult r = run({"--old", "old.txt", "--new", "new.txt", "--exit-status"});
    // Status 1 is the ordinary result for two files that differ. The same name that is refused in
    // --set only draws a warning when it comes from the settings file.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("warning: " + conf() + ": CharsetCode=FOO names no character code"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("the default FULLAUTO(遅め) is used"), std::string::npos) << r.err;
    EXPECT_EQ(run({"--options"}).status, 0);
}

// The counterpart of the range test: the limits themselves belong to the ranges, and equal start
// and end columns are a valid pair.
TEST_F(SettingsCommandsTest, SetAtTheEdgesOfTheRangesIsAccepted)
{
    pair();
    for (const std::vector<std::string> &sets :
         std::vector<std::vector<std::string>>{{"OptSTCol=10", "OptEDCol=10"}, // a one-column range
                                               {"OptSTCol=9999"},
                                               {"PrintCompLen=70"},
                                               {"PrintCompLen=300"},
                                               {"OptMatch=1", "OptBuff=1"}}) {
        std::vector<std::string> args = {"--old", "old.txt", "--new", "new.txt"};
        for (const std::string &s : sets)
            args.insert(args.end(), {"--set", s});
        test::RunResult r = run(args);
        EXPECT_EQ(r.status, 0) << sets.front() << ": " << r.err;
        // An accepted value must not draw a warning either.
        EXPECT_EQ(r.err, "") << sets.front();
        EXPECT_TRUE(fileExists(path("old_txt_COMP.TXT"))) << sets.front();
        // With the report gone, the check in the next round proves that its own run wrote one.
        std::filesystem::remove(path("old_txt_COMP.TXT"));
    }
}

TEST_F(SettingsCommandsTest, StoredWidthOutsideTheRangeComparesAtTheDefaultWithOneWarning)
{
    pair();
    // One value is negative and one is positive but below 70. The second row also turns on
    // LineNoAdd, and the expected line width stays the same.
    for (const char *stored : {"PrintCompLen=-90\r\n", "PrintCompLen=4\r\nLineNoAdd=1\r\n"}) {
        writeFile(conf(), std::string("[Option]\r\n") + stored);
        test::RunResult r = run({"--old", "old.txt", "--new", "new.txt"});
        EXPECT_EQ(r.status, 0) << r.err;
        // The warning takes one line, so a single line end in standard error means one warning and
        // nothing else.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("dorvan: warning: " + conf() + ": PrintCompLen="), std::string::npos)
            << r.err;
        std::vector<size_t> widths = lineWidths(readFile(path("old_txt_COMP.TXT")));
        // Keeps the loop below from passing on an empty or nearly empty report.
        ASSERT_GT(widths.size(), 5u) << stored;
        // At the default of 90 a line has 2 * 90 + 6 = 186 bytes. By the same sum, a stored width
        // of 4 taken as it stands would give 14.
        for (size_t w : widths)
            EXPECT_EQ(w, 2u * 90 + 6) << stored;
    }
}

TEST_F(SettingsCommandsTest, OptionsListsValueInForceDefaultRangeAndCaption)
{
    // Three origins meet in the value column: OptMatch is stored as 7 and shown as such, OptBuff
    // gets 20 from --set, and PrintCompLen is stored outside its range, so the default 90 is in
    // force.
    writeFile(conf(), "[Option]\nOptMatch=7\nPrintCompLen=-1\n");
    test::RunResult r = run({"--set=OptBuff=20", "--options"});
    EXPECT_EQ(r.status, 0) << r.err;
    // A search backwards from position 0 can match only at the very start, so this tests that the
    // listing begins with the header.
    EXPECT_EQ(r.out.rfind("NAME\tVALUE\tDEFAULT\tRANGE\tTAB\tCAPTION\n", 0), 0u) << r.out;
    // The line ends on both sides tie each text to one whole line, so a longer name that ends the
    // same way cannot match. The row for CompRecursive ends in two tabs because its last two
    // columns are empty.
    for (const char *line : {
             "\nOptMatch\t7\t5\t1-99\tﾃｷｽﾄｺﾝﾍﾟｱ比較条件\t一致条件\n",
             "\nOptBuff\t20\t1000\t1-100000\tﾃｷｽﾄｺﾝﾍﾟｱ比較条件\t先読み行数\n",
             "\nPrintCompLen\t90\t90\t70-300\tﾃｷｽﾄｺﾝﾍﾟｱ出力形式\t出力幅（横）\n",
             "\nDCompOut2\t1\t1\t0 or 1\tﾃﾞｨﾚｸﾄﾘｺﾝﾍﾟｱ\t変更明細を出力\n",
             "\nComboLstLst\t*_COMP.TXT\t*_COMP.TXT\ta text holding *\tﾃｷｽﾄｺﾝﾍﾟｱ出力形式\t"
             "結果ﾌｧｲﾙ拡張子\n",
             "\nVerDisp\t0\t0\t0 or 1\t画面制御(1)\t起動時のﾊﾞｰｼﾞｮﾝ情報表示を省略する\n",
             "\nDCompContent\t0\t0\t0 or 1\tﾃﾞｨﾚｸﾄﾘｺﾝﾍﾟｱ\t内容で比較\n",
             "\nCompRecursive\t0\t0\t0 or 1\t\t\n",
         })
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
    // An option added to or taken from the listing changes this number.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 58) << "a header and 57 options";
    EXPECT_NE(r.err.find("PrintCompLen=-1"), std::string::npos) << r.err;
}

TEST_F(SettingsCommandsTest, Utf8PairReadsRightWithTheDefaultsAndAStoredStandardIsKept)
{
    writeFile(path("old.txt"), "共通の行\n古い行\n");
    writeFile(path("new.txt"), "共通の行\n新しい行\n");
    test::RunResult r = run({"--old", "old.txt", "--new", "new.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string report = readFile(path("old_txt_COMP.TXT"));
    // The report is in Shift_JIS, so the old line has to appear in its converted form. Its UTF-8
    // bytes, which the literal in the next check holds, must be gone.
    EXPECT_NE(report.find(charset::toSjis("古い行")), std::string::npos) << "judged UTF-8";
    EXPECT_EQ(report.find("古い行"), std::string::npos);

    // An empty CharsetCode entry is a value of its own and not the same as a missing entry: the
    // input bytes now go into the report as they are.
    writeFile(conf(), "[Option]\nCharsetCode=\n");
    r = run({"--old", "old.txt", "--new", "new.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(readFile(path("old_txt_COMP.TXT")).find("古い行"), std::string::npos)
        << "a stored 標準 reads the bytes unchanged";

    ::setenv("HOME", path("user").c_str(), 1);
    // With no entry at all the defaults come back, which tells a missing CharsetCode from the
    // empty one above.
    writeFile(conf(), "");
    r = run({"--options"});
    EXPECT_NE(r.out.find("\nCharsetCode\tFULLAUTO(遅め)\tFULLAUTO(遅め)\t"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\nContOutDirPath\t" + path("user") + "\t" + path("user") + "\t"),
              std::string::npos)
        << "the documents directory, here the home directory";
}

// A user with neither HOME nor an account entry is told so, and nothing is
// written in the root directory or the current one.
TEST_F(SettingsCommandsTest, NoHomeDirectoryIsRefusedClearly)
{
    const uid_t unknown = 54321;
    // Changing the user id takes root, and an account entry for the id could supply a home
    // directory, so the test is skipped unless both conditions hold.
    if (::geteuid() != 0 || ::getpwuid(unknown) != nullptr)
        GTEST_SKIP() << "needs root and a uid without an account entry";
    // Both directories are opened to everybody. The unknown user could then write in cwd, which
    // gives the emptiness check its meaning, and can create err.txt in the directory above it.
    std::filesystem::create_directories(path("cwd"));
    ::chmod(path("cwd").c_str(), 0777);
    ::chmod(dir().c_str(), 0777);
    const std::string errPath = path("err.txt");
    // The changes of environment, directory and user have to stay out of the test process, so they
    // are made in a child.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Removes the variables that could still name a place for the settings or the data.
        for (const char *name : {"HOME", "DORVAN_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            ::unsetenv(name);
        // The group is changed before the user, because after setuid the process is no longer root
        // and setgid would fail. The codes 125 to 127 differ from the expected 2, so a failed
        // preparation is not taken for a refusal. _exit leaves without flushing stdio buffers
        // copied from the parent.
        if (::chdir(path("cwd").c_str()) != 0 || ::setgid(unknown) != 0 || ::setuid(unknown) != 0)
            ::_exit(127);
        // Opened after the change of user, so this fails if the unknown user may not write in the
        // test's directory. The program started below inherits the open file as its standard
        // error.
        if (!std::freopen(errPath.c_str(), "w", stderr))
            ::_exit(126);
        ::execl(DORVAN_BINARY, DORVAN_BINARY, "--options", static_cast<char *>(nullptr));
        ::_exit(125);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The exit code below has a meaning only if the child ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(readFile(errPath).find("no home directory"), std::string::npos) << readFile(errPath);
    EXPECT_TRUE(std::filesystem::is_empty(path("cwd")));
    // The path that an empty home directory would produce if it were simply put in front.
    EXPECT_FALSE(fileExists("/.local/share/Dorvan/Dorvanr.Log"));
}

TEST_F(SettingsCommandsTest, PatternsSaveListApplyAndDelete)
{
    writeFile(conf(), "[Option]\nOptMatch=7\n");
    // A pattern takes the values in force, so number 2 holds the stored OptMatch of 7 as well as
    // the OptBuff of 20 given by --set.
    EXPECT_EQ(run({"--set", "OptBuff=20", "--pattern-save", "2", "mine"}).status, 0);
    // The three numbers are listed even when nothing is saved under them, with an empty name after
    // the tab.
    EXPECT_EQ(run({"--patterns"}).out, "1\t\n2\tmine\n3\t\n");
    // The stored values now differ from those in the pattern, so the listing below shows where
    // each value comes from: 7 from the pattern, 40 from --set over the pattern's 20, and 1 from
    // the settings file.
    writeFile(conf(), "[Option]\nOptMatch=3\nOptBuff=30\nContOutDir=1\n");

    test::RunResult r = run({"--pattern", "2", "--set", "OptBuff=40", "--options"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\nOptMatch\t7\t"), std::string::npos) << "the pattern's value";
    EXPECT_NE(r.out.find("\nOptBuff\t40\t"), std::string::npos) << "--set comes after it";
    EXPECT_NE(r.out.find("\nContOutDir\t1\t"), std::string::npos) << "not a pattern field";

    // Nothing was saved under number 1. The run fails before it prints any part of the listing.
    r = run({"--pattern", "1", "--options"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Dorvan: 読み込むﾊﾟﾀｰﾝ番号1の情報がありません\n");

    // Saving under a blank name frees the number: the file of pattern 2 is gone afterwards, and
    // --patterns shows it without a name.
    EXPECT_EQ(run({"--pattern-save", "2", " \t "}).status, 0) << "a name of blanks only";
    EXPECT_FALSE(fileExists(dir() + "/home/DorvanPtn2.ini"));
    EXPECT_EQ(run({"--pattern-save", "3", "x"}).status, 0);
    EXPECT_EQ(run({"--pattern-delete", "3"}).status, 0);
    EXPECT_EQ(run({"--pattern-delete", "3"}).status, 0) << "a missing file is no error";
    EXPECT_EQ(run({"--patterns"}).out, "1\t\n2\t\n3\t\n");
    // A number outside 1 to 3, a text in place of the number and a missing name all end with 2.
    // Only the first list spells out its type; the range takes it from there, and the other lists
    // become vectors as well.
    for (std::vector<std::string> bad : {std::vector<std::string>{"--pattern-save", "4", "x"},
                                         {"--pattern-save", "1"},
                                         {"--pattern-delete", "0"},
                                         {"--pattern", "x", "--options"}})
        EXPECT_EQ(run(bad).status, 2) << bad[0] << " " << bad[1];
}

TEST_F(SettingsCommandsTest, HistoryAddsListsAndIsLeftAloneByJobs)
{
    std::filesystem::create_directories(path("b"));
    std::filesystem::create_directories(path("A"));
    test::RunResult r = run({"--history-add", "b", path("A") + "/", "missing"});
    // The missing directory makes the run end with 2, yet the two that exist are still added, as
    // the listing below shows.
    EXPECT_EQ(r.status, 2) << "a directory that does not exist";
    EXPECT_NE(r.err.find("missing"), std::string::npos) << r.err;
    r = run({"--history"});
    EXPECT_EQ(r.status, 0) << r.err;
    // A line is the directory, a tab and the time. The greedy group ends at the last tab that has
    // a complete time behind it.
    std::regex line("(.*)\t\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d");
    std::vector<std::string> dirs;
    std::istringstream in(r.out);
    for (std::string l; std::getline(in, l);) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(l, m, line)) << l;
        dirs.push_back(m[1]);
    }
    // The relative b is stored as a full path, and both entries end in one slash whether or not it
    // was typed. A is listed before b although b was added first.
    EXPECT_EQ(dirs, (std::vector<std::string>{path("A") + "/", path("b") + "/"}));

    const std::string before = readFile(dir() + "/home/Dorvanr.Log");
    pair();
    EXPECT_EQ(run({"--old", "old.txt", "--new", "new.txt"}).status, 0);
    // The whole log is compared, so a changed time on an existing entry would show as well as a
    // new entry.
    EXPECT_EQ(readFile(dir() + "/home/Dorvanr.Log"), before) << "a scripted run adds nothing";
}

TEST_F(SettingsCommandsTest, ListAndCompareTextsPrintWhatGoesToTheClipboard)
{
    // a.txt is found only in old, c.txt only in new and b.txt in both, which puts one name under
    // each of the three headings.
    for (const char *f : {"old/a.txt", "old/b.txt", "new/b.txt", "new/c.txt"})
        writeFile(path(f), "x");
    test::RunResult r = run({"--list-text", "old"});
    EXPECT_EQ(r.status, 0);
    // There is no line end after the last name.
    EXPECT_EQ(r.out, "a.txt\nb.txt");
    r = run({"--compare-text", "old", "new"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "OLD : old\nNEW : new\n\n追加されたファイル\nc.txt\n\n削除されたファイル\n"
                     "a.txt\n\n一致するファイル\nb.txt\n");
    r = run({"--compare-text", "old", "missing"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("missing"), std::string::npos);
    EXPECT_EQ(run({"--list-text"}).status, 2);

    // Names that would break a line print with C escapes; others as they are.
    for (const char *f :
         {"old/tab\there", "old/back\\slash", "old/line\nend", "old/cr\rx", "new/line\nend"})
        writeFile(path(f), "x");
    r = run({"--list-text", "old"});
    // Backslashes are doubled as well, so a name that holds a backslash and an n cannot be
    // mistaken for one that holds a line end.
    EXPECT_EQ(r.out, "a.txt\nb.txt\nback\\\\slash\ncr\\rx\nline\\nend\ntab\\there");
    r = run({"--compare-text", "old", "new"});
    EXPECT_NE(r.out.find("\n一致するファイル\nb.txt\nline\\nend\n"), std::string::npos) << r.out;
    ASSERT_EQ(run({"--history-add", path("old")}).status, 0);
    std::filesystem::create_directories(path("dir\nwith line"));
    ASSERT_EQ(run({"--history-add", path("dir\nwith line")}).status, 0);
    r = run({"--history"});
    EXPECT_NE(r.out.find(path("dir") + "\\nwith line/\t"), std::string::npos) << r.out;
    // Two directories give two lines. An unescaped line end in the second name would make it
    // three.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << r.out;
}

TEST_F(SettingsCommandsTest, PatternOrHistoryThatCannotBeWrittenFailsWithAMessage)
{
    std::filesystem::create_directories(path("d"));
    // A plain file stands where a directory is needed, so writing below it fails even for root,
    // whom permission bits would not stop.
    writeFile(path("not_a_dir"), "");
    ::setenv("DORVAN_HOME", path("not_a_dir").c_str(), 1);
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--pattern-save", "1", "x"}, {"--history-add", "d"}}) {
        test::RunResult r = run(args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_NE(r.err.find("cannot write " + path("not_a_dir")), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace dorvan::app
