// dorvan --comp, run as a program: standard output, standard error, the
// files written and the exit status together.

#include "jobs/JobsTestUtil.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace dorvan::test {
namespace {

// The times are 100 seconds apart. A pair with kOldTime on both sides agrees in time, and with
// equal sizes it is skipped unread.
constexpr long kOldTime = 1700000000;
constexpr long kNewTime = 1700000100;

// Gives each test an old and a new directory with four pairs, one for each outcome: different,
// compared and equal, skipped by size and time, and left out by file type.
class CompCommandTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // Both paths must be set before the first writePair, which builds its file names from
        // them.
        oldDir = path("old");
        newDir = path("new");
        // With the options of the multi-file test a and A count as equal. X is then replaced by Y,
        // C is added before B, and D is deleted: one change of each kind.
        writePair("a.txt", "a\r\nX\r\nB\r\nD\r\nE\r\n", "A\r\nY\r\nC\r\nB\r\nE\r\n");
        // The text is the same but the times differ, so this pair has to be read to be found
        // unchanged.
        writePair("B.txt", "same\r\nlines\r\n", "same\r\nlines\r\n");
        // The texts differ, but both files have six bytes and the same time, so the pair is taken
        // as unchanged.
        writePair("c.txt", "old!\r\n", "new!\r\n", kOldTime);
        writePair("d.exe", "MZ\r\n", "MZ\r\n");
    }

    void writePair(const std::string &name, const std::string &oldText, const std::string &newText,
                   long newTime = kNewTime)
    {
        writeFile(oldDir + "/" + name, oldText);
        writeFile(newDir + "/" + name, newText);
        // The times are set after writing, because writing a file renews its time.
        setMtime(oldDir + "/" + name, kOldTime);
        setMtime(newDir + "/" + name, newTime);
    }

    RunResult comp(std::vector<std::string> args)
    {
        // args is a copy, so the caller's list stays without the --comp put in front.
        args.insert(args.begin(), "--comp");
        return runDorvan(args, dir(), dir());
    }

    // Every file below the test directory but the captured output streams.
    std::set<std::string> tree() const
    {
        // Directories are entered too, so a directory made by mistake also changes the set. Being
        // sorted, two sets compare equal whatever order the iterator gives.
        std::set<std::string> files;
        for (const auto &e : std::filesystem::recursive_directory_iterator(dir()))
            if (e.path().filename().string()[0] != '.')
                files.insert(e.path().string());
        return files;
    }

    std::string oldDir, newDir;
};

TEST_F(CompCommandTest, MultiFileRunOverEveryOldFileInNameOrder)
{
    // No NAME is given, so all old files are taken. They come as a, B, c, d, which ignores case;
    // by byte values B would stand before a.
    RunResult r = comp({oldDir, newDir, "--sbn", "--mrg", "--csv", "/Dm", "--exit-status", "--set",
                        "OptMatch=1", "--set", "OptUpperCase=0"});
    const std::string o = oldDir + "/";
    const std::string n = newDir + "/";
    // The skipped and the left-out pair also get a line with a report name, although no such
    // report is written, as checked further down.
    EXPECT_EQ(r.out, o +
                         "a_txt_COMP.TXT\tUnMatch=    3 OLD=    5 NEW=    5 Rep=    1 Add=    1 "
                         "Del=    1\n" +
                         o + "B_txt_COMP.TXT\t変更なし   Old(New)=    2\n" + o +
                         "c_txt_COMP.TXT\tﾌｧｲﾙ日時ｻｲｽﾞ変更なし(SKIP)\n" + o +
                         "d_exe_COMP.TXT\t対象外ﾌｧｲﾙﾀｲﾌﾟ  d.exe\n" + o +
                         "Dorvan.CSV\t Total File Count=    4\n");
    EXPECT_EQ(r.err, "");
    // One differing pair, a.txt, is enough for 1.
    EXPECT_EQ(r.status, 1);
    // A pair with differences has its step counts and Rep, Add, Del and their total, here 1 + 1 +
    // 1 = 3. The other rows have "-" for the old count and the message in place of the new one.
    expectSjisFile(o + "Dorvan.CSV",
                   {"No.,OldFileName,OldStep,NewFileName,NewStep,Rep,Add,Del,Total",
                    "1," + o + "a.txt,5," + n + "a.txt,5,1,1,1,3",
                    "2," + o + "B.txt,-," + n + "B.txt,変更なし   Old(New)=    2",
                    "3," + o + "c.txt,-," + n + "c.txt,ﾌｧｲﾙ日時ｻｲｽﾞ変更なし(SKIP)",
                    "4," + o + "d.exe,-," + n + "d.exe,対象外ﾌｧｲﾙﾀｲﾌﾟ"});
    // The sign tells an equal, replaced, added or deleted line, and n or o the side it was taken
    // from. The equal first line is the new file's A, not the old a.
    expectSjisFile(o + "a_MRG.txt", {"=n:A", "/n:Y", ">n:C", "=n:B", "<o:D", "=n:E"});
    expectSjisFile(o + "B_MRG.txt", {"=n:same", "=n:lines"});
    EXPECT_TRUE(fileExists(o + "a_txt_SBN.TXT"));
    EXPECT_FALSE(fileExists(o + "c_txt_COMP.TXT"));
    EXPECT_FALSE(fileExists(o + "d_exe_COMP.TXT"));
    // The results are written beside the old files, so an input is read back to show that it was
    // left alone.
    EXPECT_EQ(readFile(o + "a.txt"), "a\r\nX\r\nB\r\nD\r\nE\r\n");
}

// A comma, a quote, a LF or a CR in a name puts the field in quotes, and a quote inside is
// doubled: say "hi".txt is written as say ""hi"".txt between quotes.
TEST_F(CompCommandTest, CsvFieldsThatNeedItAreQuoted)
{
    const std::string o = oldDir + "/", n = newDir + "/";
    struct Case
    {
        const char *name;
        std::string field; // the Old field as the row holds it; New alike
    } cases[] = {
        {"plain.txt", o + "plain.txt"},
        {"a,b.txt", "\"" + o + "a,b.txt\""},
        {"say \"hi\".txt", "\"" + o + "say \"\"hi\"\".txt\""},
        {"two\nlines.txt", "\"" + o + "two\nlines.txt\""},
        {"cr\r.txt", "\"" + o + "cr\r.txt\""},
    };
    std::vector<std::string> names;
    for (const Case &c : cases) {
        writePair(c.name, "x\r\n", "y\r\n");
        names.push_back(c.name);
    }
    // The two directories have to come before the names.
    names.insert(names.begin(), {oldDir, newDir});
    names.push_back("--csv");
    RunResult r = comp(names);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string csv = readFile(o + "Dorvan.CSV");
    for (const Case &c : cases) {
        std::string newField = c.field;
        // Swapping the directory inside the finished field keeps the quotes around it, so the new
        // field needs no column of its own in the table.
        newField.replace(newField.find(o), o.size(), n);
        // One line on either side, one replaced, none added or deleted, total 1. The search starts
        // at the comma after the row number, so the order of the rows does not matter here.
        EXPECT_NE(csv.find("," + c.field + ",1," + newField + ",1,1,0,0,1\r\n"), std::string::npos)
            << c.name << "\n"
            << csv;
    }
}

TEST_F(CompCommandTest, MergeOriginSwitchInAnyCase)
{
    // The n after the sign shows that the switch was taken. The file is removed each time so that
    // a run that writes none is noticed.
    for (const char *sw : {"/Dm", "/dm", "/DM", "/dM"}) {
        comp({oldDir, newDir, "B.txt", "--mrg", sw});
        expectSjisFile(oldDir + "/B_MRG.txt", {"=n:same", "=n:lines"});
        std::filesystem::remove(oldDir + "/B_MRG.txt");
    }
}

TEST_F(CompCommandTest, ExitStatusTellsTheOutcome)
{
    // The gravest outcome decides: skipped and left-out pairs count as 0, a difference as 1, a
    // missing file as 2. The 2 comes even without --exit-status, unlike in the /old and /new batch
    // run.
    struct Case
    {
        std::vector<std::string> names;
        bool exitStatus;
        int status;
        bool message; // a message box line on standard error
    } cases[] = {
        {{"B.txt"}, true, 0, false},
        {{"B.txt", "c.txt"}, true, 0, false},
        {{"d.exe", "B.txt"}, true, 0, false},
        {{"a.txt"}, true, 1, false},
        {{"c.txt", "a.txt", "B.txt"}, true, 1, false},
        {{"a.txt", "gone.txt"}, true, 2, true},
        {{"gone.txt", "a.txt"}, false, 2, true},
        {{"a.txt"}, false, 0, false},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = {oldDir, newDir};
        args.insert(args.end(), c.names.begin(), c.names.end());
        if (c.exitStatus)
            args.push_back("--exit-status");
        SCOPED_TRACE(testing::PrintToString(args));
        RunResult r = comp(args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(!r.err.empty(), c.message) << r.err;
        // A pair that could not be compared still has its result entry.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), static_cast<long>(c.names.size()))
            << r.out;
    }
}

TEST_F(CompCommandTest, OutputDirectoryByOutdirOrFixedDirectory)
{
    const std::string outDir = path("out");
    const std::string fixedDir = path("fixed");
    std::filesystem::create_directories(outDir);
    std::filesystem::create_directories(fixedDir);
    const std::vector<std::string> fixed = {"--set", "ContOutDir=1", "--set",
                                            "ContOutDirPath=" + fixedDir};
    // The old directory is the default, a fixed directory replaces it, and --outdir wins over
    // both. The last case also ends its directory with a slash, which must not show up doubled in
    // the result lines.
    struct Case
    {
        std::vector<std::string> extra;
        std::string dir;
    } cases[] = {
        {{}, oldDir},
        {{"--outdir", outDir}, outDir},
        {fixed, fixedDir},
        {{fixed[0], fixed[1], fixed[2], fixed[3], "--outdir=" + outDir + "/"}, outDir},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = {oldDir, newDir, "a.txt", "B.txt", "--csv"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        SCOPED_TRACE(testing::PrintToString(args));
        RunResult r = comp(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.rfind(c.dir + "/a_txt_COMP.TXT\t", 0), 0u) << r.out;
        EXPECT_TRUE(fileExists(c.dir + "/a_txt_COMP.TXT"));
        EXPECT_TRUE(fileExists(c.dir + "/B_txt_COMP.TXT"));
        EXPECT_TRUE(fileExists(c.dir + "/Dorvan.CSV"));
        // The second and fourth case share a directory, so files left by one would pass for
        // results of the other.
        std::filesystem::remove(c.dir + "/a_txt_COMP.TXT");
        std::filesystem::remove(c.dir + "/B_txt_COMP.TXT");
        std::filesystem::remove(c.dir + "/Dorvan.CSV");
    }
}

TEST_F(CompCommandTest, BadArgumentsAndMissingDirectoriesWriteNothing)
{
    const std::string gone = path("gone");
    // "../old/a.txt" leads to a file that exists and is refused all the same, because a NAME may
    // not hold a directory. The last case shows that a fixed directory from the options is checked
    // like --outdir.
    struct Case
    {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {{}, "--comp needs OLDDIR and NEWDIR"},
        {{oldDir}, "--comp needs OLDDIR and NEWDIR"},
        {{gone, newDir}, "OLDDIR is not a directory: "},
        {{oldDir, gone}, "NEWDIR is not a directory: "},
        {{oldDir + "/a.txt", newDir}, "OLDDIR is not a directory: "},
        {{oldDir, newDir, "--outdir", gone}, "--outdir is not a directory: "},
        {{oldDir, newDir, "--outdir"}, "--outdir needs a directory"},
        {{oldDir, newDir, "../old/a.txt"}, "a NAME is a file name without a directory"},
        {{oldDir, newDir, ".."}, "a NAME is a file name without a directory"},
        {{oldDir, newDir, "--bogus"}, "unknown option for --comp: --bogus"},
        {{oldDir, newDir, "--set", "ContOutDir=1", "--set", "ContOutDirPath=" + gone},
         "ContOutDirPath is not a directory: "},
    };
    // Taken once before the runs, so a file written by any case shows up in the compare after it.
    const std::set<std::string> before = tree();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        RunResult r = comp(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind(std::string("dorvan: ") + c.message, 0), 0u) << r.err;
        EXPECT_EQ(tree(), before);
    }
}

TEST_F(CompCommandTest, EmptyOldDirectoryComparesNothing)
{
    std::filesystem::create_directories(path("empty"));
    RunResult r = comp({path("empty"), newDir, "--csv", "--exit-status"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    // Without a pair there is no CSV either, not even its heading row, although --csv was given.
    EXPECT_FALSE(fileExists(path("empty/Dorvan.CSV")));
}

} // namespace
} // namespace dorvan::test
