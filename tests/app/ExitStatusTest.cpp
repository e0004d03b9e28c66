// Every verb against the faults a user meets most: the exit status of the
// one rule and the message that names what could not be read or written.

#include "TestEnv.h"

#include <filesystem>
#include <sys/stat.h>

namespace dorvan::test {
namespace {

// Fixture with three small trees: a.txt differs between old and new, while the one in same has the
// bytes and the modification time of the one in old. A run on old and new must therefore find a
// difference, and a run on old and same must find none.
class ExitStatusTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        writeFile(path("old/a.txt"), "one\r\ntwo\r\n");
        writeFile(path("new/a.txt"), "one\r\nthree\r\nfour\r\n");
        writeFile(path("same/a.txt"), "one\r\ntwo\r\n");
        // Fixed times keep the result independent of how fast the files were written. The files in
        // old and new lie 100 seconds apart and also differ in size, 10 bytes against 18, so a
        // comparison by time, by size or by content gives the same answer.
        setMtime(path("old/a.txt"), 1700000000);
        setMtime(path("new/a.txt"), 1700000100);
        setMtime(path("same/a.txt"), 1700000000);
        // Reports go here, so that the trees stay as they are for --dircomp.
        ::mkdir(path("out").c_str(), 0755);
    }
};

// Runs one table row after another in the same directory, so a row must leave nothing behind that
// changes the result of a later one. That is why successful reports go to out or to r.lst, outside
// the compared trees.
TEST_F(ExitStatusTest, VerbTimesFaultGivesMessageAndStatus)
{
    // The system's text for ENOENT. Standard error is compared exactly, so the rows rely on
    // untranslated system messages.
    const std::string noSuch = "No such file or directory";
    struct Case
    {
        const char *what;
        std::vector<std::string> args;
        // 0 is success, 1 means differences were found and --exit-status was given, and 2 is a
        // fault. The first two rows show the special case: a batch run that cannot open its report
        // prints the message but still ends with 0 unless --exit-status is given.
        int status;
        std::string err; // standard error, exactly
    } cases[] = {
        // The output directory does not exist.
        {"batch, no output directory",
         {"/old", "old/a.txt", "/new", "new/a.txt", "/out", "nodir/r.txt"},
         0,
         "List Open Error: OUTPUT:" + noSuch + " / nodir/r.txt\n"},
        {"batch, no output directory, --exit-status",
         {"/old", "old/a.txt", "/new", "new/a.txt", "/out", "nodir/r.txt", "--exit-status"},
         2,
         "List Open Error: OUTPUT:" + noSuch + " / nodir/r.txt\n"},
        {"comp, no output directory",
         {"--comp", "old", "new", "--outdir", "nodir"},
         2,
         "dorvan: --outdir is not a directory: nodir\n"},
        {"comp, no CSV directory",
         {"--comp", "old", "new", "--csv", "--set", "ContOutDir=1", "--set",
          "ContOutDirPath=nodir"},
         2,
         "dorvan: ContOutDirPath is not a directory: nodir\n"},
        {"dircomp, no output directory",
         {"--dircomp", "old", "new", "--out", "nodir/r.lst"},
         2,
         "List Open Error: " + noSuch + " / nodir/r.lst\n"},
        {"diredit, no output directory",
         {"--diredit", "old", "--out", "nodir/x.ddf"},
         2,
         "List Open Error: " + noSuch + " / nodir/x.ddf\n"},
        {"stepcount, no output directory",
         {"--stepcount", "old/a.txt", "--out", "nodir/r.txt"},
         2,
         "dorvan: cannot create nodir/r.txt: " + noSuch + "\n"},
        {"stepcsv, no output directory",
         {"--stepcsv", "old", "--out", "nodir/s.csv"},
         2,
         "dorvan: cannot create nodir/s.csv: " + noSuch + "\n"},
        // Every write of the output fails (a full device).
        {"batch, report cannot be written, --exit-status",
         {"/old", "old/a.txt", "/new", "new/a.txt", "/out", "/dev/full", "--exit-status"},
         2,
         "List Write Error: OUTPUT:No space left on device / /dev/full\n"},
        {"stepcount, report cannot be written",
         {"--stepcount", "old/a.txt", "--out", "/dev/full"},
         2,
         "dorvan: cannot write /dev/full: No space left on device\n"},
        {"dircomp, report cannot be written",
         {"--dircomp", "old", "new", "--out", "/dev/full"},
         2,
         "List Write Error: No space left on device / /dev/full\n"},
        // An input that does not exist.
        {"batch, no input, --exit-status",
         {"/old", "old/gone.txt", "/new", "new/a.txt", "/out", "out/r.txt", "--exit-status"},
         2,
         "dorvan: OLD NOTHING: old/gone.txt: " + noSuch + "\n"},
        {"stepcount, no input",
         {"--stepcount", "gone.txt"},
         2,
         "dorvan: gone.txt: " + noSuch + "\n"},
        {"detect, no input", {"--detect", "gone.txt"}, 2, "dorvan: gone.txt: " + noSuch + "\n"},
        {"diredit, no input",
         {"--diredit", "gone", "--out", "x.ddf"},
         2,
         "dorvan: gone: " + noSuch + "\n"},
        // Differences: 1 only when asked.
        {"batch, differences",
         {"/old", "old/a.txt", "/new", "new/a.txt", "/out", "out/r.txt"},
         0,
         ""},
        {"batch, differences, --exit-status",
         {"/old", "old/a.txt", "/new", "new/a.txt", "/out", "out/r.txt", "--exit-status"},
         1,
         ""},
        {"comp, differences", {"--comp", "old", "new", "--outdir", "out"}, 0, ""},
        {"comp, differences, --exit-status",
         {"--comp", "old", "new", "--outdir", "out", "--exit-status"},
         1,
         ""},
        {"comp, no differences, --exit-status",
         {"--comp", "old", "same", "--outdir", "out", "--exit-status", "--set", "OptNoCngNoOut=0"},
         0,
         ""},
        {"dircomp, differences",
         {"--dircomp", "old", "new", "--out", "r.lst", "--exit-status"},
         1,
         ""},
        {"dircomp, no differences",
         {"--dircomp", "old", "same", "--out", "r.lst", "--exit-status"},
         0,
         ""},
        // A usage error.
        {"stepcsv, usage",
         {"--stepcsv", "old"},
         2,
         "dorvan: --stepcsv needs --out FILE\nTry 'dorvan --help' for more information.\n"},
    };
    for (const Case &c : cases) {
        RunResult r = runDorvan(c.args, dir(), dir());
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
        // An exact comparison, so an extra warning fails the row, and an empty text demands a
        // silent run.
        EXPECT_EQ(r.err, c.err) << c.what;
    }
    // A missing output directory is reported and not created, by whichever row asked for it.
    EXPECT_FALSE(fileExists(path("nodir")));
}

// dorvan itself loads no Qt: a window run is handed to dorvan-window beside
// it, and without that program only the window is missing.
TEST_F(ExitStatusTest, WithoutTheWindowProgramJobsStillRun)
{
    const std::string lone = path("bin/dorvan");
    std::filesystem::create_directories(path("bin"));
    // The copy stands alone in bin, so there is no dorvan-window beside it. A symbolic link could
    // lead back to the build directory, where that program may exist.
    std::filesystem::copy_file(DORVAN_BINARY, lone);
    // Without further options this call replaces the mode, leaving the owner read, write and
    // execute, so that the copy can be started.
    std::filesystem::permissions(lone, std::filesystem::perms::owner_all);

    // Two bare names and no verb ask for the window. The message must give the full path that was
    // tried, which shows that the program is looked for beside the running binary.
    RunResult window = runProgram(lone, {"old", "new"}, dir(), dir());
    EXPECT_EQ(window.status, 2);
    EXPECT_EQ(window.err, "dorvan: cannot start the window (" + path("bin/dorvan-window") +
                              "): No such file or directory\n");

    RunResult job =
        runProgram(lone, {"--stepcount", "old/a.txt", "--out", "out/s.txt"}, dir(), dir());
    // The same lone copy does a command-line job to the end, so the missing window program matters
    // only when a window is asked for.
    EXPECT_EQ(job.status, 0) << job.err;
    EXPECT_TRUE(fileExists(path("out/s.txt")));
}

} // namespace
} // namespace dorvan::test
