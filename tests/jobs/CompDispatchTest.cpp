/*
 * Runs whole compare jobs on small files in a temporary directory and checks what they leave
 * behind: result files, the CSV list, list entries, messages and the exit status. The fixture
 * writes four file pairs, and its run() turns a list of names into a job and hands it to
 * runCompJob, while the fake services record what the job reports. Options, job and services are
 * fixture members, so a test that runs several jobs must clear or set again whatever the previous
 * run left in them. The last two tests need no files and check the excluded-type match and the
 * exit status by table.
 */
#include "jobs/CompDispatch.h"
#include "jobs/RunJob.h"

#include "JobsTestUtil.h"

#include <filesystem>

namespace dorvan::jobs {
namespace {

using compare::PairResult;
using test::expectSjisFile;
using test::fileExists;
using test::readFile;
using test::setMtime;
using test::writeFile;

// The status that --exit-status gives a Comp run.
int exitStatusFor(const CompRunSummary &summary)
{
    // The summary is first reduced to one outcome, so the CSV failure flag and the excluded count
    // can weigh in beside the pair results. The tests below expect 0 for no difference, 1 for
    // differences and 2 for a job that failed or was stopped.
    return core::exitStatus(compOutcome(summary), {true, false});
}

// Leaves the other summary fields at their defaults, so the status depends on the pair results
// alone.
int exitStatusFor(const std::vector<PairResult> &results)
{
    CompRunSummary summary;
    summary.results = results;
    return exitStatusFor(summary);
}

// Column ruler of 90 characters that frames each block in the difference file; the tests append
// "(S001)" for the start and "(E001)" for the end of block 1.
const std::string kRuler =
    "----+----1----+----2----+----3----+----4----+----5----+----6----+----7----+----8----+----9";
// The two stamps lie 100 seconds apart, so a pair written with the default New time differs in
// time stamp even when its sizes are equal, and is compared rather than skipped.
constexpr long kOldTime = 1700000000;
constexpr long kNewTime = 1700000100;

// Old and New directories with Japanese names (written in Shift_JIS into
// the side files) holding four pairs:
//   a.txt  A X B D E / A Y C B E: X changed into Y, C added, D deleted
//          (with OptMatch 1; the first lines differ only in case)
//   b.txt  identical, different time stamps: compared, no change
//   c.txt  different bytes of the same size and time stamp: skipped
//   d.exe  an excluded file type
class CompDispatchTest : public test::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        oldDir = path("旧版") + "/";
        newDir = path("新版") + "/";
        // The expected counts rest on "a" and "A" being taken as equal. If they were not, a.txt
        // would show a second changed line and Rep would no longer be 1.
        options.OptMatch = 1;
        options.OptUpperCase = 0;
        writePair("a.txt", "a\r\nX\r\nB\r\nD\r\nE\r\n", "A\r\nY\r\nC\r\nB\r\nE\r\n");
        writePair("b.txt", "same\r\nlines\r\n", "same\r\nlines\r\n");
        writePair("c.txt", "old!\r\n", "new!\r\n", kOldTime);
        writePair("d.exe", "MZ\r\n", "MZ\r\n");
    }

    // The time stamps are set after both files are written, because writing sets a new one.
    // Passing kOldTime as newTime gives both sides the same stamp, which together with equal sizes
    // makes the pair one to skip.
    void writePair(const std::string &name, const std::string &oldText, const std::string &newText,
                   long newTime = kNewTime)
    {
        writeFile(oldDir + name, oldText);
        writeFile(newDir + name, newText);
        setMtime(oldDir + name, kOldTime);
        setMtime(newDir + name, newTime);
    }

    // Uses the same names on both sides and points the job at the first one. The list must not be
    // empty, since front() is called on it. Flags a test has set in the job, such as OptCsvList,
    // stay set for later calls.
    CompRunSummary run(const std::vector<std::string> &names)
    {
        job.Kind = core::JobKind::Comp;
        job.StartMsg = false;
        job.SelectedCount = static_cast<int>(names.size());
        job.OldPath = oldDir + names.front();
        job.NewPath = newDir + names.front();
        CompJobEnv env{options, job, flags, services};
        return runCompJob(env, names);
    }

    std::string csvHeader() const
    {
        return "No.,OldFileName,OldStep,NewFileName,NewStep,Rep,Add,Del,Total";
    }
    // Builds a record for a pair without counts. It has five fields against the header's nine: "-"
    // stands in the OldStep column, and the status text follows the New name directly.
    std::string statusRecord(int no, const std::string &name, const std::string &status) const
    {
        return std::to_string(no) + "," + oldDir + name + ",-," + newDir + name + "," + status;
    }

    // Both end in "/", so a file name can be appended as it is.
    std::string oldDir, newDir;
    settings::CompareOptions options;
    core::CompareJob job;
    core::StartupFlags flags;
    test::FakeServices services;
};

// In English: file date, time and size unchanged (SKIP).
const char *kSkip = "ﾌｧｲﾙ日時ｻｲｽﾞ変更なし(SKIP)";
// In English: file type not covered.
const char *kExcluded = "対象外ﾌｧｲﾙﾀｲﾌﾟ";

TEST_F(CompDispatchTest, MultiFileRunWritesSideFilesCsvListAndEntries)
{
    job.OptSbnList = job.OptMrgSrc = job.OptCsvList = true;
    CompRunSummary s = run({"a.txt", "b.txt", "c.txt", "d.exe"});

    // Both a.txt files have 5 lines, with 1 changed, 1 added and 1 deleted, hence 5,5,1,1,1,3. The
    // other three pairs get a status record and still take a number.
    expectSjisFile(oldDir + "Dorvan.CSV",
                   {csvHeader(), "1," + oldDir + "a.txt,5," + newDir + "a.txt,5,1,1,1,3",
                    statusRecord(2, "b.txt", "変更なし   Old(New)=    2"),
                    statusRecord(3, "c.txt", kSkip), statusRecord(4, "d.exe", kExcluded)});
    // Blocks show the New side. X to Y and the added C touch each other and form block 1; the
    // deleted D has no New line, so block 2 holds one empty line.
    expectSjisFile(oldDir + "a_txt_SBN.TXT",
                   {"<< 差分ファイル >>    出力：DATE", "OLD = " + oldDir + "a.txt",
                    "NEW = " + newDir + "a.txt", kRuler + "(S001)", "Y", "C", kRuler + "(E001)",
                    kRuler + "(S002)", "", kRuler + "(E002)",
                    "<< END >>    変更(     1)  追加(     1)  削除(     1)  合計(     3)"});
    // A compared pair without differences still gets its file, with header and totals but no
    // block.
    expectSjisFile(oldDir + "b_txt_SBN.TXT",
                   {"<< 差分ファイル >>    出力：DATE", "OLD = " + oldDir + "b.txt",
                    "NEW = " + newDir + "b.txt",
                    "<< END >>    変更(     0)  追加(     0)  削除(     0)  合計(     0)"});
    // The merge takes the New text for matched and changed lines and keeps the deleted D in its
    // old place between B and E.
    expectSjisFile(oldDir + "a_MRG.txt", {"A", "Y", "C", "B", "D", "E"});
    expectSjisFile(oldDir + "b_MRG.txt", {"same", "lines"});
    EXPECT_TRUE(fileExists(oldDir + "a_txt_COMP.TXT"));
    EXPECT_TRUE(fileExists(oldDir + "b_txt_COMP.TXT"));
    // Neither the skipped nor the excluded pair may leave a result file of any kind.
    for (const char *gone : {"c_txt_COMP.TXT", "c_txt_SBN.TXT", "c_MRG.txt", "d_exe_COMP.TXT",
                             "d_exe_SBN.TXT", "d_MRG.exe"})
        EXPECT_FALSE(fileExists(oldDir + gone)) << gone;
    EXPECT_EQ(readFile(oldDir + "d.exe"), "MZ\r\n");

    // Entries come in the order of the names, with the CSV list last. UnMatch is the sum 1 + 1 +
    // 1, and the total of 4 files includes the skipped and the excluded one.
    EXPECT_EQ(services.entries,
              (std::vector<std::string>{
                  oldDir + "a_txt_COMP.TXT\tUnMatch=    3 OLD=    5 NEW=    5 Rep=    1 "
                           "Add=    1 Del=    1",
                  oldDir + "b_txt_COMP.TXT\t変更なし   Old(New)=    2",
                  oldDir + "c_txt_COMP.TXT\t" + kSkip,
                  oldDir + "d_exe_COMP.TXT\t" + kExcluded + "  d.exe",
                  oldDir + "Dorvan.CSV\t Total File Count=    4"}));
    EXPECT_EQ(services.jobMessages.front(), "複数コンペア （ 4 ファイル ） を実行中\n( 1 ) a.txt");
    EXPECT_EQ(services.jobMessages.back(), "複数コンペア （ 4 ファイル ） を実行中\n( 4 ) d.exe");
    EXPECT_TRUE(services.messages.empty());
    // Four files give three results: an excluded pair adds none and is only counted in excluded.
    EXPECT_EQ(s.results, (std::vector<PairResult>{PairResult::Differences, PairResult::NoChange,
                                                  PairResult::Skipped}));
    EXPECT_EQ(s.excluded, 1);
    EXPECT_EQ(exitStatusFor(s), 1);
    // The caller's record stays as it was given.
    EXPECT_EQ(job.OldPath, oldDir + "a.txt");
    EXPECT_EQ(job.OutputPath, "");
    EXPECT_EQ(s.csvPath, oldDir + "Dorvan.CSV");
}

// On Linux a.txt and A.TXT are two files: a pair matched without regard to
// case reads the New file by its own name.
TEST_F(CompDispatchTest, MultiFilePairReadsTheMatchedNewName)
{
    // The text equals the Old a.txt, while the New a.txt from SetUp still differs. Opening the New
    // file by the Old name would therefore give Differences instead of NoChange.
    writeFile(newDir + "A.TXT", "a\r\nX\r\nB\r\nD\r\nE\r\n");
    job.Kind = core::JobKind::Comp;
    job.SelectedCount = 2;
    job.OldPath = oldDir + "a.txt";
    job.NewPath = newDir + "A.TXT";
    CompJobEnv env{options, job, flags, services};
    // The second list holds the New names and runs parallel to the first, position by position.
    CompRunSummary s = runCompJob(env, {"a.txt", "b.txt"}, {"A.TXT", "b.txt"});
    EXPECT_EQ(s.results, (std::vector<PairResult>{PairResult::NoChange, PairResult::NoChange}));
    EXPECT_EQ(services.entries.front(), oldDir + "a_txt_COMP.TXT\t変更なし   Old(New)=    5");
}

TEST_F(CompDispatchTest, StatusRecordsFollowCsvStatus)
{
    // The counter numbers only the records written: without status records
    // the compared pair after a skipped and an excluded one is number 1.
    struct Case
    {
        int csvStatus;
        std::vector<std::string> lines;
    };
    const std::string counts = oldDir + "a.txt,5," + newDir + "a.txt,5,1,1,1,3";
    // With 1 the four pairs are numbered 1 to 4 in run order. With 0 the skipped, excluded and
    // unchanged pairs are left out, and only a.txt remains.
    const Case cases[] = {
        {1,
         {csvHeader(), statusRecord(1, "c.txt", kSkip), statusRecord(2, "d.exe", kExcluded),
          "3," + counts, statusRecord(4, "b.txt", "変更なし   Old(New)=    2")}},
        {0, {csvHeader(), "1," + counts}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.csvStatus);
        options.CsvStatus = c.csvStatus;
        job.OptCsvList = true;
        services.entries.clear();
        run({"c.txt", "d.exe", "a.txt", "b.txt"});
        expectSjisFile(oldDir + "Dorvan.CSV", c.lines);
        // The total counts the files selected, not the records written, so it stays 4 even when
        // the list holds a single record.
        EXPECT_EQ(services.entries.back(), oldDir + "Dorvan.CSV\t Total File Count=    4");
        EXPECT_EQ(services.entries[1], oldDir + "d_exe_COMP.TXT\t" + kExcluded + "  d.exe");
    }
}

TEST_F(CompDispatchTest, MergedSourcePrefixesAndPreferredSide)
{
    struct Case
    {
        bool dm;
        int mergeOld;
        std::vector<std::string> lines;
    } cases[] = {
        {false, 0, {"A", "Y", "C", "B", "D", "E"}},
        {false, 1, {"a", "X", "C", "B", "D", "E"}},
        {true, 0, {"=n:A", "/n:Y", ">n:C", "=n:B", "<o:D", "=n:E"}},
        {true, 1, {"=o:a", "/o:X", ">n:C", "=o:B", "<o:D", "=o:E"}},
    };
    // A prefix is a mark, a side letter and a colon: "=" matched, "/" changed, ">" added, "<"
    // deleted. MergeOld chooses the side only for matched and changed lines; the added C can come
    // only from New and the deleted D only from Old.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "dm " << c.dm << " MergeOld " << c.mergeOld);
        flags.MergeOriginPrefixes = c.dm;
        options.MergeOld = c.mergeOld;
        job.OptMrgSrc = true;
        run({"a.txt"});
        expectSjisFile(oldDir + "a_MRG.txt", c.lines);
        EXPECT_FALSE(fileExists(oldDir + "a_txt_SBN.TXT"));
    }
}

TEST_F(CompDispatchTest, SinglePairSkipsTheTypeCheckAndWrapsTheCsvList)
{
    job.OptCsvList = true;
    // The same file is excluded in the four-file run above; as the only pair it is compared, and
    // its one line is found unchanged.
    CompRunSummary s = run({"d.exe"});
    expectSjisFile(oldDir + "Dorvan.CSV",
                   {csvHeader(), statusRecord(1, "d.exe", "変更なし   Old(New)=    1")});
    EXPECT_TRUE(fileExists(oldDir + "d_exe_COMP.TXT"));
    EXPECT_EQ(services.entries,
              (std::vector<std::string>{oldDir + "d_exe_COMP.TXT\t変更なし   Old(New)=    1",
                                        oldDir + "Dorvan.CSV\t Total File Count=    1"}));
    // The progress text with its file number belongs to runs over several files.
    EXPECT_TRUE(services.jobMessages.empty());
    EXPECT_EQ(s.results, std::vector<PairResult>{PairResult::NoChange});
    EXPECT_EQ(exitStatusFor(s), 0);
}

TEST_F(CompDispatchTest, CsvListThatCannotBeCreatedRunsNoPair)
{
    // A directory under the list's name makes opening it for writing fail.
    std::filesystem::create_directories(oldDir + "Dorvan.CSV");
    for (const std::vector<std::string> &names :
         {std::vector<std::string>{"a.txt"}, std::vector<std::string>{"a.txt", "b.txt"}}) {
        SCOPED_TRACE(names.size());
        services.messages.clear();
        job.OptCsvList = true;
        CompRunSummary s = run(names);
        ASSERT_EQ(services.messages.size(), 1u);
        // rfind with position 0 tests for a prefix, leaving the rest of the message open.
        EXPECT_EQ(services.messages[0].rfind("CSV File Open Error: ", 0), 0u)
            << services.messages[0];
        EXPECT_TRUE(services.entries.empty());
        EXPECT_FALSE(fileExists(oldDir + "a_txt_COMP.TXT"));
        EXPECT_TRUE(s.csvFailed);
        EXPECT_TRUE(s.results.empty());
        // No pair ran, so the 2 comes from csvFailed alone.
        EXPECT_EQ(exitStatusFor(s), 2);
    }
}

TEST_F(CompDispatchTest, CsvListThatCannotBeWrittenIsReported)
{
    // Regression: a full disk used to leave a short CSV list without a word.
    std::filesystem::create_symlink("/dev/full", oldDir + "Dorvan.CSV");
    job.OptCsvList = true;
    CompRunSummary s = run({"a.txt", "b.txt"});
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].rfind("CSV File Write Error: ", 0), 0u) << services.messages[0];
    // The failed list does not undo the pairs: both are compared and keep their entries.
    ASSERT_EQ(services.entries.size(), 2u) << "the pairs' entries, none for the list";
    for (const std::string &entry : services.entries)
        EXPECT_EQ(entry.find("Dorvan.CSV"), std::string::npos) << entry;
    EXPECT_EQ(exitStatusFor(s), 2) << "a short CSV list is not a finished job";
}

// A stopped job leaves the CSV list it replaces as it was: a list of only
// some pairs never takes its place.
TEST_F(CompDispatchTest, StopAfterSecondPairKeepsThePreviousCsvList)
{
    job.OptCsvList = true;
    // The skipped c.txt counts as the second entry, so the stop takes effect before b.txt is
    // compared.
    services.stopAfterEntries = 2;
    writeFile(oldDir + "Dorvan.CSV", "previous list\r\n");
    CompRunSummary s = run({"a.txt", "c.txt", "b.txt"});
    EXPECT_EQ(readFile(oldDir + "Dorvan.CSV"), "previous list\r\n");
    EXPECT_EQ(services.entries.size(), 2u);
    EXPECT_FALSE(fileExists(oldDir + "b_txt_COMP.TXT"));
    EXPECT_TRUE(s.stopped);
    EXPECT_EQ(s.results.size(), 2u);
}

TEST_F(CompDispatchTest, CsvListLiesBesideTheFirstResult)
{
    const std::string elseDir = path("else") + "/";
    const std::string fixedDir = path("fixed") + "/";
    std::filesystem::create_directories(elseDir);
    std::filesystem::create_directories(fixedDir);
    options.ContOutDirPath = path("fixed"); // without the final "/"
    struct Case
    {
        int location;
        std::string dir;   // where results and the CSV list go
        std::string token; // the name token of the first result
    } cases[] = {
        {0, oldDir, "a_txt"}, {1, newDir, "a_txt"}, {2, elseDir, "a_txt"}, {3, fixedDir, "a_txt"}};
    // Location 0 means the Old directory, 1 the New one, 2 ElseDir and 3 ContOutDirPath. The
    // expected path for 3 has the "/" that the option lacks, so the job has to add it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.location);
        job.OutputLocation = static_cast<core::ResultLocation>(c.location);
        job.ElseDir = elseDir;
        job.OptCsvList = true;
        services.entries.clear();
        run({"a.txt", "b.txt"});
        EXPECT_TRUE(fileExists(c.dir + c.token + "_COMP.TXT"));
        EXPECT_TRUE(fileExists(c.dir + "Dorvan.CSV"));
        EXPECT_EQ(services.entries.back(), c.dir + "Dorvan.CSV\t Total File Count=    2");
        std::filesystem::remove(c.dir + "Dorvan.CSV");
    }
}

TEST_F(CompDispatchTest, ResultNamedLikeItsInputIsRefused)
{
    // With the pattern "*" the result of an Old file without extension is
    // the Old file itself; it must not be emptied, and the job goes on.
    writePair("plain", "one\r\n", "two\r\n");
    // "*" is replaced by the name with its dot turned into "_": b.txt gives b_txt, but plain has
    // no dot and gives plain again.
    options.ComboLstLst = "*";
    CompRunSummary s = run({"plain", "b.txt"});
    EXPECT_EQ(readFile(oldDir + "plain"), "one\r\n");
    EXPECT_EQ(services.messages.size(), 1u);
    EXPECT_TRUE(fileExists(oldDir + "b_txt"));
    EXPECT_EQ(s.results, (std::vector<PairResult>{PairResult::Failed, PairResult::NoChange}));
    // One failed pair is enough for 2, although the other finished without a change.
    EXPECT_EQ(exitStatusFor(s), 2);
}

TEST(IsExcludedTypeTest, MatchesAnyPieceWithoutRegardToCase)
{
    // Pieces are separated by ";" and each must match the whole name, so a.exe.txt is not taken by
    // "*.exe". The last piece takes in result files of earlier runs.
    const std::string defaults =
        "*.exe;*.bin;*.lib;*.frx;*.res;*.ocx;*.oca;*.bmp;*.jpg;*.gif;*_COMP.txt";
    struct Case
    {
        const char *name;
        std::string pattern;
        bool excluded;
    } cases[] = {
        {"a.exe", defaults, true},
        {"SETUP.EXE", defaults, true},
        {"main_c_COMP.TXT", defaults, true},
        {"a.exe.txt", defaults, false},
        {"a.txt", defaults, false},
        {"a.exe", "", false},
        {"a.gif", "*.gif;", true},
        {"a.txt", "*.gif;", false},
        {"", ";", true}, // an empty piece takes only an empty name
        {"data1.csv", "data#.csv", true},
        {"データ.BMP", "*.bmp", true},
        {"a.exe", " *.exe", false}, // pieces are not trimmed
        {"x", "*.exe", false},
        {"a.EXE.", "*.exe", false},
        // Characters whose upper case is ASCII: "ı" is "I", "ſ" is "S".
        {"a.bın", "*.BIN", true},
        {"a.exſ", "*.exs", true},
        {"a.b?n", "*.b?n", true},
        {"a.bmp", "*.[bc]mp", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsExcludedType(c.name, c.pattern), c.excluded) << c.name << " / " << c.pattern;
}

TEST(ExitStatusTest, FailureOutranksDifferences)
{
    using R = PairResult;
    // The order of the results does not matter: a failure gives 2 whether it comes before or after
    // a difference.
    struct Case
    {
        std::vector<R> results;
        int status;
    } cases[] = {
        {{}, 0},
        {{R::NoChange, R::Skipped}, 0},
        {{R::NoChange, R::Differences, R::Skipped}, 1},
        {{R::Differences, R::Failed, R::Differences}, 2},
        {{R::Failed, R::Differences}, 2},
        {{R::Stopped}, 2},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(exitStatusFor(cases[i].results), cases[i].status) << "case " << i;
    // Excluded files alone do not raise the status.
    CompRunSummary excludedOnly;
    excludedOnly.excluded = 3;
    EXPECT_EQ(exitStatusFor(excludedOnly), 0);
    CompRunSummary csvFailed;
    csvFailed.csvFailed = true;
    EXPECT_EQ(exitStatusFor(csvFailed), 2);
}

} // namespace
} // namespace dorvan::jobs
