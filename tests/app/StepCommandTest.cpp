// The step counter's command-line jobs, run through build/dorvan.

#include "TestEnv.h"
#include "charset/Sjis.h"

#include <regex>
#include <sys/stat.h>

namespace dorvan::stepcount {
namespace {

using test::fileExists;
using test::readFile;
using test::writeFile;

// Fixture for runs in the test's directory whose reports are compared as a whole, with just the
// time masked.
class StepCommandTest : public test::TempDirTest
{
protected:
    test::RunResult run(const std::vector<std::string> &args)
    {
        return test::runDorvan(args, dir(), dir());
    }
    // Line 2 of either output holds the time of the run.
    static std::string withoutStamp(const std::string &text)
    {
        // Compiled once, on the first call. The pattern includes the line end, so a time with more
        // text after it on its line is not masked.
        static const std::regex stamp(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\r\n)");
        // Only the first time is replaced. A second one would stay in the text and fail the
        // comparison.
        return std::regex_replace(text, stamp, "STAMP\r\n",
                                  std::regex_constants::format_first_only);
    }
};

TEST_F(StepCommandTest, StepCountWritesTheReportBesideTheFile)
{
    // The four lines end with CR LF, with LF, with a lone CR and with nothing, and each of them
    // counts.
    writeFile(path("src/main.c"), "int main()\r\n{\n  return 0;\r}");
    auto r = run({"--stepcount", "src/main.c"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Without --out the report lies beside the source, and the dot of main.c becomes an underscore
    // in its name.
    EXPECT_EQ(r.out, "src/main_c_STP.TXT\tLINE COUNT :  4\n");
    EXPECT_EQ(withoutStamp(readFile(path("src/main_c_STP.TXT"))),
              "--- STEP COUNTER ---\r\nSTAMP\r\n"
              "File Name  [ src/main.c ]\r\n"
              "STEP COUNT [ 4 ]\r\n");
}

TEST_F(StepCommandTest, StepCountFollowsComboStpAndOut)
{
    writeFile(path("a.b.txt"), "1\n2\n");
    auto byPattern = run({"--set", "ComboStp=*.STP", "--stepcount", "a.b.txt"});
    EXPECT_EQ(byPattern.status, 0) << byPattern.err;
    // Both dots of a.b.txt become underscores, and the result fills the * of ComboStp. A name
    // given without a directory is reported with "./" in front.
    EXPECT_EQ(byPattern.out, "./a_b_txt.STP\tLINE COUNT :  2\n");
    EXPECT_TRUE(fileExists(path("a_b_txt.STP")));

    auto byOut = run({"--stepcount", path("a.b.txt"), "--out", path("count.txt")});
    EXPECT_EQ(byOut.status, 0) << byOut.err;
    // With --out the given path is used and printed as it stands.
    EXPECT_EQ(byOut.out, path("count.txt") + "\tLINE COUNT :  2\n");
}

TEST_F(StepCommandTest, StepCsvListsRegularFilesByNameIgnoringCase)
{
    // Byte order would put C.txt before b.txt. The expected order A, b, C shows that case is
    // ignored.
    writeFile(path("src/b.txt"), "1\r\n2\r\n");
    writeFile(path("src/A.txt"), "1\r\n");
    writeFile(path("src/C.txt"), "");
    writeFile(path("src/ソース.cbl"), "1\r2\r3\r");
    ::mkdir(path("src/sub").c_str(), 0755);
    // Four files are counted: the directory sub is left out, while the empty C.txt is listed with
    // 0. The last file ends its three lines with lone CRs and counts 3.
    auto r = run({"--stepcsv", "src", "--out", "STEP.CSV"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "STEP.CSV\tFILE COUNT :  4\n");
    EXPECT_EQ(withoutStamp(readFile(path("STEP.CSV"))), "DIR\x81\x6d src/ \x81\x6e STAMP\r\n"
                                                        "No.,File Name,STEP COUNT\r\n"
                                                        "1,A.txt,1\r\n"
                                                        "2,b.txt,2\r\n"
                                                        "3,C.txt,0\r\n"
                                                        "4," +
                                                            charset::toSjis("ソース") +
                                                            ".cbl,3\r\n");
}

// Covers wrong arguments and unusable files alike: status 2, nothing on standard output, and a
// message that starts with the program's name.
TEST_F(StepCommandTest, BadRunsWriteNothingAndSayWhy)
{
    writeFile(path("a.txt"), "x\r\n");
    ::mkdir(path("d").c_str(), 0755);
    struct Case
    {
        std::vector<std::string> args;
        int status;
        const char *mention; // a text standard error must hold
    } cases[] = {
        {{"--stepcount"}, 2, "FILE"},
        {{"--stepcount", "a.txt", "b.txt"}, 2, "one FILE"},
        {{"--stepcount", "a.txt", "--out"}, 2, "--out"},
        {{"--stepcount", "a.txt", "--bogus"}, 2, "--bogus"},
        {{"--stepcount", "gone.txt"}, 2, "gone.txt"},
        {{"--stepcount", "d"}, 2, "d"},
        {{"--stepcount", "a.txt", "--out", "no/dir/r.txt"}, 2, "no/dir/r.txt"},
        {{"--stepcsv", "d"}, 2, "--out"},
        {{"--stepcsv", "--out", "s.csv"}, 2, "DIR"},
        {{"--stepcsv", "gone", "--out", "s.csv"}, 2, "gone"},
        {{"--stepcsv", "a.txt", "--out", "s.csv"}, 2, "a.txt"},
    };
    for (const Case &c : cases) {
        const std::string name = c.args.back();
        auto r = run(c.args);
        EXPECT_EQ(r.status, c.status) << name << ": " << r.err;
        EXPECT_EQ(r.out, "") << name;
        EXPECT_EQ(r.err.rfind("dorvan: ", 0), 0u) << name << ": " << r.err;
        EXPECT_NE(r.err.find(c.mention), std::string::npos) << name << ": " << r.err;
    }
    // These are the names that the refused runs would have used for their output, by the default
    // naming or by --out.
    EXPECT_FALSE(fileExists(path("a_txt_STP.TXT")));
    EXPECT_FALSE(fileExists(path("gone_txt_STP.TXT")));
    EXPECT_FALSE(fileExists(path("d_STP.TXT")));
    EXPECT_FALSE(fileExists(path("s.csv")));
}

TEST_F(StepCommandTest, StepCsvNamesAnUnreadableFile)
{
    // The test takes away the read permission of a file, which has no effect for root.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    writeFile(path("src/a.txt"), "1\r\n");
    writeFile(path("src/locked.txt"), "1\r\n");
    ::chmod(path("src/locked.txt").c_str(), 0);
    auto r = run({"--stepcsv", "src", "--out", "STEP.CSV"});
    // One unreadable file makes the run end with 2 but does not stop it. The CSV is still written,
    // and the file keeps its row with a count of 0.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "STEP.CSV\tFILE COUNT :  2\n");
    EXPECT_NE(r.err.find("src/locked.txt"), std::string::npos) << r.err;
    const std::string csv = readFile(path("STEP.CSV"));
    // Starts at the first numbered row, which skips the line with the time and the header.
    EXPECT_EQ(csv.substr(csv.find("1,")), "1,a.txt,1\r\n2,locked.txt,0\r\n");
}

} // namespace
} // namespace dorvan::stepcount
