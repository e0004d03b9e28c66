// The compare driver end to end: output naming, the unchanged-pair skip,
// failures and their message boxes, outputs that would overwrite an input,
// stop requests, the outcome record and the progress calls.
#include "compare/Driver.h"
#include "AllocationCounter.h"
#include "FakeServices.h"
#include "TestEnv.h"
#include "charset/Sjis.h"
#include "charset/TextIO.h"
#include "core/Text.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace dorvan::compare {
namespace {

using dorvan::test::fileExists;
using dorvan::test::readFile;
using dorvan::test::writeFile;

std::string numberedLines(const char *prefix, int n, int changedEvery = 0)
{
    std::string out;
    for (int i = 1; i <= n; ++i) {
        out += prefix + std::to_string(i);
        if (changedEvery && i % changedEvery == 0)
            out += " changed";
        out += "\r\n";
    }
    return out;
}

class DriverTest : public dorvan::test::TempDirTest
{
protected:
    settings::CompareOptions options;
    core::CompareJob job;
    core::StartupFlags flags;
    dorvan::test::FakeServices services;
    std::uint64_t readAheadFrom = kReadAheadFrom;

    // The message box i as "title|text".
    std::string box(size_t i) const
    {
        return services.boxes[i].title + "|" + services.boxes[i].text;
    }

    void SetUp() override
    {
        TempDirTest::SetUp();
        job.Kind = core::JobKind::Comp;
        job.OldPath = path("old.txt");
        job.NewPath = path("new.txt");
        job.OutputPath = path("out_COMP.TXT");
        // Test files are written within the same second; only the skip
        // test itself turns the unchanged-pair skip on.
        options.OptNoCngNoOut = 0;
    }

    PairOutcome compare(CsvList *csv = nullptr)
    {
        PairEnv env{options, job, flags, services, csv};
        env.now = 1668226455; // 2022/11/12 13:14:15 in Tokyo
        env.readAheadFrom = readAheadFrom;
        return ComparePair(env);
    }

    std::string report() { return charset::fromSjis(readFile(job.OutputPath)); }
};

TEST_F(DriverTest, PairWithDifferences)
{
    writeFile(job.OldPath, "a\r\nb\r\nc\r\n");
    writeFile(job.NewPath, "a\r\nB\r\nc\r\nd\r\n");
    dorvan::test::setMtime(job.OldPath, 1614801967); // 2021/03/04 05:06:07 in Tokyo
    PairOutcome out = compare();
    EXPECT_EQ(out.result, PairResult::Differences);
    EXPECT_EQ(out.status, "");
    EXPECT_EQ(out.counts.OldLines, 3);
    EXPECT_EQ(out.counts.NewLines, 4);
    EXPECT_EQ(out.counts.Rep, 1);
    EXPECT_EQ(out.counts.Add, 1);
    ASSERT_EQ(services.entries.size(), 1u);
    EXPECT_EQ(services.entries[0],
              job.OutputPath + "\tUnMatch=    2 OLD=    3 NEW=    4 Rep=    1 Add=    1 Del=    0");
    const std::string text = report();
    EXPECT_NE(text.find("2021/03/04 05:06"), std::string::npos) << "Old file's time stamp";
    EXPECT_NE(text.find("2022/11/12 13:14"), std::string::npos) << "run time";
    EXPECT_NE(text.find("(S001)"), std::string::npos);
    EXPECT_NE(text.find("(E002)"), std::string::npos) << "summary closes the open block";
    EXPECT_TRUE(services.boxes.empty());
}

TEST_F(DriverTest, IdenticalFiles)
{
    const std::string lines = numberedLines("line", 3);
    writeFile(job.OldPath, lines);
    writeFile(job.NewPath, lines);
    PairOutcome out = compare();
    EXPECT_EQ(out.result, PairResult::NoChange);
    EXPECT_EQ(out.status, "変更なし   Old(New)=    3");
    EXPECT_EQ(services.entries.back(), job.OutputPath + "\t変更なし   Old(New)=    3");
    EXPECT_TRUE(fileExists(job.OutputPath));
    EXPECT_EQ(report().find("(S001)"), std::string::npos) << "header and summary only";

    options.NoCompList = 1;
    job.OptSbnList = true;
    job.DiffPath = path("out_SBN.TXT");
    job.OptMrgSrc = true;
    job.MergePath = path("old_MRG.txt");
    compare();
    EXPECT_FALSE(fileExists(job.OutputPath));
    EXPECT_FALSE(fileExists(job.DiffPath));
    EXPECT_EQ(readFile(job.MergePath), lines) << "the merged source stays";
}

// A deletion longer than the window: the matcher gives up at Old line 2 and
// again further on; the pair is noticed once, after its result entry. With
// room for the deletion there is no notice.
TEST_F(DriverTest, DifferenceBeyondTheWindowIsNoticedOnce)
{
    writeFile(job.OldPath, "A\r\n" + numberedLines("I", 30) + numberedLines("P", 10));
    writeFile(job.NewPath, "A\r\n" + numberedLines("P", 10));
    options.OptBuff = 20;
    PairOutcome out = compare();
    EXPECT_EQ(out.result, PairResult::Differences);
    ASSERT_EQ(services.resultNotices.size(), 1u);
    EXPECT_EQ(services.resultNotices[0].path, job.OutputPath);
    EXPECT_EQ(services.resultNotices[0].info,
              job.OldPath + ": a difference longer than OptBuff (20) lines at Old line 2: the "
                            "lines after it may be paired wrongly; raise OptBuff");
    ASSERT_EQ(services.entries.size(), 1u) << "the notice is no result entry";

    services.resultNotices.clear();
    options.OptBuff = 100;
    out = compare();
    EXPECT_EQ(out.counts.Del, 30);
    EXPECT_EQ(out.counts.Rep, 0);
    EXPECT_TRUE(services.resultNotices.empty());
}

// A missing input under a judged character code fails as without
// conversion: its reason and path, no advice to retry without conversion.
TEST_F(DriverTest, MissingInputUnderAJudgedCodeSaysWhy)
{
    options.CharsetCode = "FULLAUTO(遅め)";
    writeFile(job.NewPath, "a\r\n");
    PairOutcome out = compare();
    EXPECT_EQ(out.result, PairResult::Failed);
    ASSERT_EQ(services.boxes.size(), 1u);
    EXPECT_EQ(box(0),
              "OLD Open Error|INFILE:" + charset::describeError(ENOENT) + "\r\n" + job.OldPath);
}

TEST_F(DriverTest, EmptyFiles)
{
    writeFile(job.OldPath, "");
    writeFile(job.NewPath, "");
    PairOutcome out = compare();
    EXPECT_EQ(out.result, PairResult::NoChange);
    EXPECT_EQ(out.counts.OldLines, 0);
    EXPECT_EQ(out.counts.NewLines, 0);
    EXPECT_EQ(out.status, "変更なし   Old(New)=    0");
}

TEST_F(DriverTest, UnchangedSizeAndTimeIsSkipped)
{
    writeFile(job.OldPath, "abc\r\n");
    writeFile(job.NewPath, "xyz\r\n");
    dorvan::test::setMtime(job.OldPath, 1614801967);
    dorvan::test::setMtime(job.NewPath, 1614801967);
    writeFile(job.OutputPath, "an older report");
    options.OptNoCngNoOut = 1;
    PairOutcome out = compare();
    EXPECT_EQ(out.result, PairResult::Skipped);
    EXPECT_EQ(out.status, "ﾌｧｲﾙ日時ｻｲｽﾞ変更なし(SKIP)");
    EXPECT_FALSE(fileExists(job.OutputPath));
    EXPECT_EQ(services.entries.back(), job.OutputPath + "\tﾌｧｲﾙ日時ｻｲｽﾞ変更なし(SKIP)");

    options.OptNoCngNoOut = 0;
    out = compare();
    EXPECT_EQ(out.result, PairResult::Differences);
    EXPECT_EQ(out.counts.Rep, 1);
}

// Two files of one size written within the same second differ in the
// nanoseconds of their times: the pair is compared, not skipped.
TEST_F(DriverTest, TimesWithinOneSecondAreNotTheSame)
{
    writeFile(job.OldPath, "price=100\r\n");
    writeFile(job.NewPath, "price=999\r\n");
    auto setTime = [](const std::string &file, long nanoseconds) {
        const struct timespec times[2] = {{1614801967, nanoseconds}, {1614801967, nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    };
    setTime(job.OldPath, 100000000);
    setTime(job.NewPath, 900000000);
    options.OptNoCngNoOut = 1;
    PairOutcome out = compare();
    EXPECT_EQ(out.result, PairResult::Differences);
    EXPECT_EQ(out.counts.Rep, 1);

    setTime(job.NewPath, 100000000);
    EXPECT_EQ(compare().result, PairResult::Skipped) << "equal to the nanosecond";
}

TEST_F(DriverTest, UnreadableInputsFail)
{
    struct Case
    {
        const char *name;
        bool oldExists, newExists, oldIsDir;
        std::string title;
    } cases[] = {
        {"Old missing", false, true, false, "OLD Open Error"},
        {"New missing", true, false, false, "NEW Open Error"},
        {"Old is a directory", true, true, true, "OLD Open Error"},
    };
    options.CharsetCode.clear(); // 標準: the open errors, not the judgement's
    for (const Case &c : cases) {
        std::filesystem::remove_all(job.OldPath);
        std::filesystem::remove_all(job.NewPath);
        std::filesystem::remove_all(job.OutputPath);
        services.boxes.clear();
        if (c.oldIsDir)
            std::filesystem::create_directory(job.OldPath);
        else if (c.oldExists)
            writeFile(job.OldPath, "a\r\n");
        if (c.newExists)
            writeFile(job.NewPath, "b\r\n");
        PairOutcome out = compare();
        EXPECT_EQ(out.result, PairResult::Failed) << c.name;
        EXPECT_EQ(out.status, c.title) << c.name;
        ASSERT_EQ(services.boxes.size(), 1u) << c.name;
        const std::string &path = c.title[0] == 'O' ? job.OldPath : job.NewPath;
        EXPECT_EQ(box(0).substr(0, c.title.size() + 8), c.title + "|INFILE:") << c.name;
        EXPECT_EQ(box(0).substr(box(0).size() - path.size() - 2), "\r\n" + path) << c.name;
        EXPECT_FALSE(fileExists(job.OutputPath)) << c.name;
        EXPECT_EQ(services.entries.back(), job.OutputPath + "\t" + c.title) << c.name;
    }
}

TEST_F(DriverTest, OutputsThatCannotBeCreated)
{
    writeFile(job.OldPath, "a\r\n");
    writeFile(job.NewPath, "b\r\n");
    job.OutputPath = path("no/such/dir/out.txt");
    PairOutcome out = compare();
    EXPECT_EQ(out.status, "List Open Error");
    ASSERT_EQ(services.boxes.size(), 1u);
    EXPECT_EQ(box(0), "List Open Error|OUTPUT:No such file or directory\r\n" + job.OutputPath);

    job.OutputPath = path("out.txt");
    job.OptSbnList = true;
    job.DiffPath = path("no/such/dir/sbn.txt");
    out = compare();
    EXPECT_EQ(out.status, "Sbn List Open Error");
    job.OptSbnList = false;
    job.OptMrgSrc = true;
    job.MergePath = path("no/such/dir/mrg.txt");
    out = compare();
    EXPECT_EQ(out.status, "Merge Source Open Error");
    EXPECT_EQ(out.result, PairResult::Failed);
}

// No output may be one of the inputs: nothing is created, emptied or
// deleted, and the pair fails with a message box.
TEST_F(DriverTest, OutputThatIsAnInputIsNeverWritten)
{
    const std::string oldText = "old line\r\n", newText = "new line\r\n";
    writeFile(job.OldPath, oldText);
    writeFile(job.NewPath, newText);
    ASSERT_EQ(::symlink(job.NewPath.c_str(), path("link-to-new").c_str()), 0);
    ASSERT_EQ(::link(job.OldPath.c_str(), path("hard-link-to-old").c_str()), 0);
    struct Case
    {
        const char *name;
        std::string result, diff, merge;
        std::string which, title;
    } cases[] = {
        {"result is Old", job.OldPath, "", "", "OLD", "List Open Error"},
        {"result is Old by another spelling", path("./old.txt"), "", "", "OLD", "List Open Error"},
        {"result is a link to New", path("link-to-new"), "", "", "NEW", "List Open Error"},
        {"result is a hard link to Old", path("hard-link-to-old"), "", "", "OLD",
         "List Open Error"},
        {"difference file is New", path("r.txt"), job.NewPath, "", "NEW", "Sbn List Open Error"},
        {"merged source is Old", path("r.txt"), "", job.OldPath, "OLD", "Merge Source Open Error"},
    };
    for (bool skipTest : {false, true}) {
        options.OptNoCngNoOut = skipTest ? 1 : 0;
        for (const Case &c : cases) {
            services.boxes.clear();
            job.OutputPath = c.result;
            job.OptSbnList = !c.diff.empty();
            job.DiffPath = c.diff;
            job.OptMrgSrc = !c.merge.empty();
            job.MergePath = c.merge;
            PairOutcome out = compare();
            EXPECT_EQ(out.result, PairResult::Failed) << c.name;
            EXPECT_EQ(out.status, c.title) << c.name;
            ASSERT_EQ(services.boxes.size(), 1u) << c.name;
            const std::string outPath = !c.diff.empty()    ? c.diff
                                        : !c.merge.empty() ? c.merge
                                                           : c.result;
            EXPECT_EQ(box(0), c.title + "|OUTPUT:出力先が" + c.which +
                                  "ファイルと同じため作成しません\r\n" + outPath)
                << c.name;
            EXPECT_EQ(readFile(job.OldPath), oldText) << c.name;
            EXPECT_EQ(readFile(job.NewPath), newText) << c.name;
            EXPECT_FALSE(fileExists(path("r.txt"))) << c.name;
        }
    }
}

// Regression: name patterns that gave the report and a side file (or the
// job's CSV list) one name used to interleave both in one garbled file.
TEST_F(DriverTest, OutputsThatShareAFileAreNeverWritten)
{
    writeFile(job.OldPath, "old line\r\n");
    writeFile(job.NewPath, "new line\r\n");
    CsvList csv;
    ASSERT_TRUE(csv.OpenCsvList(path("list.csv"), services));
    struct Case
    {
        const char *name;
        std::string result, diff, merge;
        std::string title, other, refused;
    } cases[] = {
        {"difference file is the report", path("r.txt"), path("./r.txt"), "", "Sbn List Open Error",
         "結果", path("./r.txt")},
        {"merged source is the report", path("r.txt"), "", path("r.txt"), "Merge Source Open Error",
         "結果", path("r.txt")},
        {"merged source is the difference file", path("r.txt"), path("d.txt"), path("d.txt"),
         "Merge Source Open Error", "差分", path("d.txt")},
        {"report is the CSV list", path("list.csv"), "", "", "List Open Error", "CSV",
         path("list.csv")},
    };
    for (bool skipTest : {false, true}) {
        options.OptNoCngNoOut = skipTest ? 1 : 0;
        for (const Case &c : cases) {
            services.boxes.clear();
            job.OutputPath = c.result;
            job.OptSbnList = !c.diff.empty();
            job.DiffPath = c.diff;
            job.OptMrgSrc = !c.merge.empty();
            job.MergePath = c.merge;
            job.OptCsvList = true;
            PairOutcome out = compare(&csv);
            EXPECT_EQ(out.result, PairResult::Failed) << c.name;
            EXPECT_EQ(out.status, c.title) << c.name;
            ASSERT_EQ(services.boxes.size(), 1u) << c.name;
            EXPECT_EQ(box(0), c.title + "|OUTPUT:出力先が" + c.other +
                                  "ファイルと同じため作成しません\r\n" + c.refused)
                << c.name;
            EXPECT_FALSE(fileExists(path("r.txt"))) << c.name;
            EXPECT_FALSE(fileExists(path("d.txt"))) << c.name;
        }
    }
    // The list holds its header and one status record per refused pair.
    EXPECT_TRUE(csv.CloseCsvList(0, services));
    const std::string list = readFile(path("list.csv"));
    EXPECT_EQ(list.rfind("No.,OldFileName,OldStep,NewFileName,NewStep,Rep,Add,Del,Total\r\n1,", 0),
              0u)
        << list;
    EXPECT_NE(list.find("\r\n8," + job.OldPath + ",-,"), std::string::npos) << list;
}

TEST_F(DriverTest, ConvertedInputsAreComparedWithoutACopy)
{
    // A Japanese line in UTF-8 on the Old side, in Shift_JIS on the New side.
    const std::string text = "日本語のテキストです。漢字とかなを含む行";
    const std::string first = "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789\r\n";
    writeFile(job.OldPath, first + text + "\r\nb\r\n");
    writeFile(job.NewPath, first + charset::toSjis(text) + "\r\nc\r\n");
    options.CharsetCode = "FULLAUTO(遅め)";
    CsvList csv;
    ASSERT_TRUE(csv.OpenCsvList(path("Dorvan.CSV"), services));
    job.OptCsvList = true;
    PairOutcome out = compare(&csv);
    csv.CloseCsvList(1, services);
    EXPECT_EQ(out.result, PairResult::Differences);
    EXPECT_EQ(out.counts.Rep, 1) << "only b and c differ";
    const std::string copy = job.OldPath + "_UTF-8";
    EXPECT_FALSE(fileExists(copy));
    EXPECT_NE(report().find(copy), std::string::npos) << "the header shows the copy";
    EXPECT_NE(readFile(path("Dorvan.CSV")).find("1," + copy + ",3," + job.NewPath + ",3,"),
              std::string::npos)
        << readFile(path("Dorvan.CSV"));
}

// A converted side is dated by the end of its conversion, as its copy's
// time stamp would have been, in every form of the header; the other side
// keeps its file's time, and the run time its own.
TEST_F(DriverTest, ConvertedSideIsDatedByTheEndOfItsConversion)
{
    options.CharsetCode = "FULLAUTO(遅め)";
    const std::string longName(90, 'n');
    const struct
    {
        const char *name;
        int simple;
        std::string oldName;
    } cases[] = {
        {"full header, one line", 0, "old.txt"},
        {"full header, two lines", 0, longName},
        {"simple header, one line", 1, "old.txt"},
        {"simple header, two lines", 1, longName},
    };
    for (const auto &c : cases) {
        options.OptSimple = c.simple;
        job.OldPath = path(c.oldName);
        writeFile(job.OldPath, "日本語\r\nold\r\n");
        writeFile(job.NewPath, charset::toSjis("日本語\r\nnew\r\n"));
        dorvan::test::setMtime(job.NewPath, 1614801967); // 2021/03/04 05:06:07 in Tokyo
        const std::string before = core::localTimeText(std::time(nullptr), "%Y/%m/%d %H:%M");
        PairOutcome out = compare();
        const std::string after = core::localTimeText(std::time(nullptr), "%Y/%m/%d %H:%M");
        EXPECT_EQ(out.result, PairResult::Differences) << c.name;
        const std::string text = report();
        const std::string head = text.substr(0, text.find("日本語")); // up to the body
        EXPECT_TRUE(head.find(before) != std::string::npos || head.find(after) != std::string::npos)
            << c.name << "\n"
            << head;
        EXPECT_NE(head.find("2021/03/04 05:06"), std::string::npos) << c.name << "\n" << head;
        EXPECT_NE(head.find("2022/11/12 13:14"), std::string::npos) << c.name << "\n" << head;
        EXPECT_NE(head.find(c.oldName.substr(0, 40)), std::string::npos) << c.name;
        // Every header line keeps the report's width.
        const size_t width = charset::toSjis(text.substr(0, text.find("\r\n"))).size();
        for (size_t at = 0, end; (end = text.find("\r\n", at)) < head.size(); at = end + 2) {
            EXPECT_EQ(charset::toSjis(text.substr(at, end - at)).size(), width) << c.name;
        }
    }
}

// A stopped pair leaves the previous report (and side files) as they were
// and no temporary file: a report cut off mid-body never takes their place.
// Both with the lines read on the matcher's thread and ahead of it on a
// thread of their own.
TEST_F(DriverTest, StopDuringMatchingKeepsThePreviousReport)
{
    writeFile(job.OldPath, numberedLines("line", 3000, 7));
    writeFile(job.NewPath, numberedLines("line", 3000));
    for (std::uint64_t from : {kReadAheadFrom, std::uint64_t{0}}) {
        SCOPED_TRACE(from == 0 ? "read ahead" : "read by the matcher");
        readAheadFrom = from;
        services.clearStop();
        services.yields = 0;
        writeFile(job.OutputPath, "previous report\r\n");
        job.OptSbnList = true;
        job.DiffPath = path("d.txt");
        services.stopAtYield = 31; // while matching
        PairOutcome out = compare();
        EXPECT_EQ(out.result, PairResult::Stopped);
        EXPECT_EQ(out.status, "中止");
        EXPECT_EQ(services.entries.back(), job.OutputPath + "\t中止");
        EXPECT_EQ(report(), "previous report\r\n");
        EXPECT_FALSE(fileExists(job.DiffPath));
        EXPECT_LT(out.counts.OldLines, 100);
        size_t files = 0;
        for (const auto &e : std::filesystem::directory_iterator(dir()))
            files += e.is_regular_file() ? 1 : 0;
        EXPECT_EQ(files, 3u) << "the inputs and the previous report only";
    }
    job.OptSbnList = false;

    services.clearStop();
    services.yields = 0;
    services.stopAtYield = 1; // before the inputs are read
    PairOutcome out = compare();
    EXPECT_EQ(out.result, PairResult::Stopped);
    EXPECT_EQ(out.counts.OldLines, 0);
}

// A stop while both sides are being converted ends the pair at once: the
// converting threads are ended with it, the previous report stays and
// nothing else is left.
TEST_F(DriverTest, StopDuringAConvertedCompareKeepsThePreviousReport)
{
    std::string oldText, newText;
    for (int i = 0; i < 200000; ++i) {
        oldText += "行 " + std::to_string(i) + " 日本語のテキスト\r\n";
        newText += "行 " + std::to_string(i % 7 ? i : -i) + " 日本語のテキスト\r\n";
    }
    writeFile(job.OldPath, oldText);
    writeFile(job.NewPath, newText);
    writeFile(job.OutputPath, "previous report\r\n");
    options.CharsetCode = "FULLAUTO(遅め)";
    for (int stopAt : {5, 31, 400}) {
        services.clearStop();
        services.yields = 0;
        services.stopAtYield = stopAt;
        PairOutcome out = compare();
        EXPECT_EQ(out.result, PairResult::Stopped) << stopAt;
        EXPECT_LT(out.counts.OldLines, 200000) << stopAt;
        EXPECT_EQ(readFile(job.OutputPath), "previous report\r\n") << stopAt;
        size_t files = 0;
        for (const auto &e : std::filesystem::directory_iterator(dir()))
            files += e.is_regular_file() ? 1 : 0;
        EXPECT_EQ(files, 3u) << stopAt;
    }
}

TEST_F(DriverTest, ProgressOnlyInAWindowEveryTwentyLines)
{
    writeFile(job.OldPath, numberedLines("x", 40));
    writeFile(job.NewPath, numberedLines("y", 45));
    compare();
    EXPECT_TRUE(services.progress.empty());

    services.windowed = true;
    compare();
    const double total = (9 * 4 + 31 * 5) + (9 * 4 + 36 * 5); // the two file sizes
    // reset, lines 20 and 40 of each file, full
    ASSERT_EQ(services.progress.size(), 6u);
    EXPECT_EQ(services.progress.front(), std::make_pair(0.0, 0.0));
    EXPECT_DOUBLE_EQ(services.progress[1].first, 5655 / total);
    EXPECT_EQ(services.progress.back(), std::make_pair(1.0, 5655.0));
}

TEST_F(DriverTest, CsvRecords)
{
    CsvList csv;
    ASSERT_TRUE(csv.OpenCsvList(path("Dorvan.CSV"), services));
    job.OptCsvList = true;
    writeFile(job.OldPath, "a\r\nb\r\n");
    writeFile(job.NewPath, "a\r\nc\r\n");
    compare(&csv);
    writeFile(job.NewPath, "a\r\nb\r\n");
    compare(&csv);
    csv.CloseCsvList(2, services);
    const std::string expected = "No.,OldFileName,OldStep,NewFileName,NewStep,Rep,Add,Del,Total\r\n"
                                 "1," +
                                 job.OldPath + ",2," + job.NewPath +
                                 ",2,1,0,0,1\r\n"
                                 "2," +
                                 job.OldPath + ",-," + job.NewPath + "," +
                                 charset::toSjis("変更なし   Old(New)=    2") + "\r\n";
    EXPECT_EQ(readFile(path("Dorvan.CSV")), expected);
}

// Reading, keys, matching and writing reuse their buffers: a pair ten times
// longer (ten times the changes, added and deleted lines, and blocks)
// allocates no more, with keys as they stand and with keys folded to upper
// case (Japanese text included, which leaves the ASCII path). Every line
// has one length, so that each window slot has grown to it in either pair.
TEST_F(DriverTest, NoAllocationPerLine)
{
    auto allocationsFor = [&](int lines) {
        std::string oldText, newText;
        char line[96];
        auto add = [&](std::string &text, const char *word, int i) {
            std::snprintf(line, sizeof line,
                          "%s %06d of a source file\twith text // \x93\xfa\x96\x7b", word, i);
            text.append(line).append("\r\n");
        };
        for (int i = 1; i <= lines; ++i) {
            add(oldText, "line", i);
            add(newText, i % 10 == 0 ? "lime" : "line", i);
            if (i % 97 == 0)
                add(newText, "more", i);
            if (i % 89 == 0)
                add(oldText, "gone", i);
        }
        writeFile(job.OldPath, oldText);
        writeFile(job.NewPath, newText);
        // The fake's logs keep their room but not their items: their growth
        // from run to run is the test's, not the compare's.
        services.entries.clear();
        services.results.clear();
        services.statuses.clear();
        services.progress.clear();
        test::AllocationCounter counter;
        PairOutcome out = compare();
        long allocations = counter.count();
        EXPECT_GT(out.counts.total(), lines / 10);
        return allocations;
    };
    // Lines read on the matcher's thread, and ahead of it on threads of
    // their own (each pair sets up its threads and batches once).
    for (std::uint64_t from : {std::uint64_t(-1), std::uint64_t{0}}) {
        SCOPED_TRACE(from == 0 ? "read ahead" : "read by the matcher");
        readAheadFrom = from;
        options.OptTABtoSPACE = 1;
        job.OptSbnList = job.OptMrgSrc = false;
        for (int caseSensitive : {1, 0}) {
            SCOPED_TRACE(testing::Message() << "OptUpperCase " << caseSensitive);
            options.OptUpperCase = caseSensitive;
            // One-time set-ups: converters, marker texts, and the windows'
            // slots, which a thread's next matcher takes over grown.
            allocationsFor(3000);
            long small = allocationsFor(3000);
            long large = allocationsFor(30000);
            EXPECT_EQ(large, small);
        }
        {
            // Lines shown as they are read: a side's batches are made by
            // several threads.
            SCOPED_TRACE("OptTABtoSPACE 0");
            options.OptTABtoSPACE = 0;
            options.OptUpperCase = 1;
            allocationsFor(3000);
            long small = allocationsFor(3000);
            long large = allocationsFor(30000);
            EXPECT_EQ(large, small);
            options.OptTABtoSPACE = 1;
            options.OptUpperCase = 0;
        }
        // Each output here is written by a thread of its own past its first
        // quarter megabyte, in the smaller pair too.
        SCOPED_TRACE("with the difference file and the merged source");
        job.OptSbnList = true;
        job.DiffPath = path("out_SBN.TXT");
        job.OptMrgSrc = true;
        job.MergePath = path("old_MRG.txt");
        allocationsFor(20000);
        long small = allocationsFor(20000);
        long large = allocationsFor(200000);
        EXPECT_EQ(large, small);
    }
}

// A thread's next pair takes over the windows (and line readers) of the one
// before: what they held must not change its outputs. Each pair's report
// after a pair of other lines and window sizes equals its report on a
// fresh thread.
TEST_F(DriverTest, APairAfterAnotherGivesTheOutputsOfAPairAlone)
{
    auto text = [](const char *word, int lines, int every) {
        std::string t;
        for (int i = 1; i <= lines; ++i)
            t += std::string(i % every == 0 ? "changed " : word) + std::to_string(i % 7) + "\r\n";
        return t;
    };
    struct Pair
    {
        std::string oldText, newText;
        int optBuff;
    } pairs[] = {
        {text("long line of the first pair, longer than the rest ", 2500, 13),
         text("long line of the first pair, longer than the rest ", 2400, 11), 1000},
        {text("b", 300, 5), text("b", 310, 3), 1000},
        {text("c", 40, 4), text("c", 45, 6), 10},
        {"", text("d", 5, 2), 1000},
    };
    std::vector<std::string> afterOthers;
    for (const Pair &p : pairs) {
        writeFile(job.OldPath, p.oldText);
        writeFile(job.NewPath, p.newText);
        options.OptBuff = p.optBuff;
        compare();
        afterOthers.push_back(readFile(job.OutputPath));
    }
    for (size_t i = 0; i < std::size(pairs); ++i) {
        writeFile(job.OldPath, pairs[i].oldText);
        writeFile(job.NewPath, pairs[i].newText);
        options.OptBuff = pairs[i].optBuff;
        std::thread fresh([this] { compare(); });
        fresh.join();
        EXPECT_EQ(readFile(job.OutputPath), afterOthers[i]) << "pair " << i;
    }
}

// The lines read ahead of the matcher on threads of their own give the
// report, the difference file and the merged source that the lines read on
// the matcher's thread give, byte for byte: random pairs of lines that
// agree in stretches (some longer than the held store), in several layouts
// and key forms.
TEST_F(DriverTest, LinesReadAheadGiveTheSameOutputs)
{
    struct Case
    {
        const char *name;
        void (*tweak)(settings::CompareOptions &);
    } cases[] = {
        {"default", [](settings::CompareOptions &) {}},
        {"small window, every line",
         [](settings::CompareOptions &o) {
             o.OptBuff = 40;
             o.OptOutLineCnt = 1;
         }},
        {"tabs, folded, no spaces",
         [](settings::CompareOptions &o) {
             o.OptTABtoSPACE = 1;
             o.OptUpperCase = 0;
             o.OptSpData = 2;
         }},
        {"vertical, simple",
         [](settings::CompareOptions &o) {
             o.OptSimple = 1;
             o.OptOutLineVar = 1;
         }},
    };
    std::mt19937 rng(4242);
    std::string oldText, newText;
    for (int i = 0; i < 30000; ++i) {
        const std::string line = "line\t" + std::to_string(rng() % 300) + " \x93\xfa  ";
        const unsigned r = i % 6000 < 3000 ? 99 : rng() % 100;
        if (r != 0)
            oldText += line + "\r\n";
        if (r != 1)
            newText += (r == 2 ? line + "changed" : r == 3 ? "Line" + line : line) + "\r\n";
        if (r == 4)
            for (unsigned k = rng() % 60; k > 0; --k)
                newText += "inserted " + std::to_string(k) + "\r\n";
    }
    writeFile(job.OldPath, oldText);
    writeFile(job.NewPath, newText);
    job.OptSbnList = true;
    job.DiffPath = path("out_SBN.TXT");
    job.OptMrgSrc = true;
    job.MergePath = path("old_MRG.txt");
    for (const Case &c : cases) {
        options = settings::CompareOptions{};
        options.OptNoCngNoOut = 0;
        c.tweak(options);
        std::string outputs[2];
        for (std::uint64_t from : {std::uint64_t(-1), std::uint64_t{0}}) {
            readAheadFrom = from;
            PairOutcome out = compare();
            EXPECT_EQ(out.result, PairResult::Differences) << c.name;
            outputs[from == 0] = readFile(job.OutputPath) + "\n==\n" + readFile(job.DiffPath) +
                                 "\n==\n" + readFile(job.MergePath);
        }
        EXPECT_TRUE(outputs[0] == outputs[1]) << c.name;
        EXPECT_GT(outputs[0].size(), 1000000u) << c.name;
    }
}

// A converted side read ahead of the matcher gives the outputs and the
// status texts, in their order, of one read on the matcher's thread.
TEST_F(DriverTest, ConvertedLinesReadAheadGiveTheSameOutputsAndStatusTexts)
{
    std::string oldText, newText;
    for (int i = 0; i < 25000; ++i) {
        const std::string line = "行 " + std::to_string(i % 500) + " 日本語のテキスト";
        oldText += line + "\r\n";
        newText += charset::toSjis(i % 97 ? line : line + "改") + "\r\n";
    }
    writeFile(job.OldPath, oldText);
    writeFile(job.NewPath, newText);
    options.CharsetCode = "FULLAUTO(遅め)";
    job.OptSbnList = true;
    job.DiffPath = path("out_SBN.TXT");
    std::string outputs[2];
    std::vector<std::string> statuses[2];
    for (std::uint64_t from : {std::uint64_t(-1), std::uint64_t{0}}) {
        readAheadFrom = from;
        services.statuses.clear();
        PairOutcome out = compare();
        EXPECT_EQ(out.result, PairResult::Differences);
        EXPECT_EQ(out.counts.Rep, 258);
        const std::string text = report();
        // The header dates the converted side by the end of its conversion.
        outputs[from == 0] = text.substr(text.find("(S001)")) + "\n==\n" + readFile(job.DiffPath);
        statuses[from == 0] = services.statuses;
    }
    EXPECT_TRUE(outputs[0] == outputs[1]);
    EXPECT_EQ(statuses[0], statuses[1]);
    EXPECT_NE(std::find(statuses[0].begin(), statuses[0].end(), "UTF-8 変換中 ･･･ 80%"),
              statuses[0].end());
}

TEST(resultMessage, RightAlignedInFiveAndWhole)
{
    report::PairCounts c;
    c.OldLines = 120;
    c.NewLines = 118;
    c.Rep = 3;
    c.Add = 1;
    c.Del = 3;
    EXPECT_EQ(resultMessage(c), "UnMatch=    7 OLD=  120 NEW=  118 Rep=    3 Add=    1 Del=    3");
    c.OldLines = 1234567;
    c.NewLines = 99999;
    EXPECT_EQ(resultMessage(c),
              "UnMatch=    7 OLD=1234567 NEW=99999 Rep=    3 Add=    1 Del=    3");
    c.Add = 5000000;
    EXPECT_EQ(resultMessage(c),
              "UnMatch=5000006 OLD=1234567 NEW=99999 Rep=    3 Add=5000000 Del=    3");
}

TEST(MakeResultPaths, ByOutputLocation)
{
    settings::CompareOptions options;
    options.ContOutDirPath = "/fixed";
    struct Case
    {
        core::ResultLocation location;
        std::string oldPath, newPath;
        std::string result, diff, merge;
    } cases[] = {
        {core::ResultLocation::NewDir, "/src/old.c", "/new/new.c", "/new/new_c_COMP.TXT",
         "/new/new_c_SBN.TXT", "/new/old_MRG.c"},
        {core::ResultLocation::OldDir, "/src/old.c", "/new/new.c", "/src/old_c_COMP.TXT",
         "/src/old_c_SBN.TXT", "/src/old_MRG.c"},
        {core::ResultLocation::ElseDir, "/src/old.c", "/new/new.c", "/else/old_c_COMP.TXT",
         "/else/old_c_SBN.TXT", "/else/old_MRG.c"},
        {core::ResultLocation::ContOutDirPath, "/src/old.c", "/new/new.c", "/fixed/old_c_COMP.TXT",
         "/fixed/old_c_SBN.TXT", "/fixed/old_MRG.c"},
        {core::ResultLocation::OldDir, "/a.b/noext", "/n/x", "/a.b/noext_COMP.TXT",
         "/a.b/noext_SBN.TXT", "/a.b/noext_MRG"},
        {core::ResultLocation::OldDir, "old.c", "new.c", "./old_c_COMP.TXT", "./old_c_SBN.TXT",
         "./old_MRG.c"},
    };
    for (const Case &c : cases) {
        core::CompareJob job;
        job.OutputLocation = c.location;
        job.ElseDir = "/else";
        job.OptSbnList = job.OptMrgSrc = true;
        const std::string what = std::to_string(static_cast<int>(c.location)) + " " + c.oldPath;
        ResultPaths paths = MakeResultPaths(job, options, c.oldPath, c.newPath);
        EXPECT_EQ(paths.OutputPath, c.result) << what;
        EXPECT_EQ(paths.DiffPath, c.diff) << what;
        EXPECT_EQ(paths.MergePath, c.merge) << what;
        job.OptSbnList = job.OptMrgSrc = false;
        paths = MakeResultPaths(job, options, c.oldPath, c.newPath);
        EXPECT_EQ(paths.DiffPath, "");
        EXPECT_EQ(paths.MergePath, "");
    }
}

} // namespace
} // namespace dorvan::compare
