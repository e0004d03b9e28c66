// The directory history log: expiry, de-duplication, the 50 entries, the
// order written, and paths that must read back unchanged.

#include "jobs/History.h"

#include "TestEnv.h"

#include <filesystem>

namespace dorvan::jobs {
namespace {

using test::readFile;
using test::writeFile;

// Fixture for tests that either write log lines by hand and read them back, or add entries and
// look at the file. Rows are compared with the test directory's prefix removed.
class HistoryTest : public test::TempDirTest
{
protected:
    std::string log() const { return dir() + "/home/Dorvanr.Log"; }
    // A directory of the test, made, ending in "/".
    std::string made(const std::string &name)
    {
        // The directory has to exist on disk: reading drops rows whose directory is gone.
        std::filesystem::create_directories(path(name));
        return path(name) + "/";
    }
    static std::time_t localTime(int y, int mo, int d, int h = 12, int mi = 0, int s = 0)
    {
        std::tm tm{};
        // std::tm counts years from 1900 and months from 0.
        tm.tm_year = y - 1900;
        tm.tm_mon = mo - 1;
        tm.tm_mday = d;
        tm.tm_hour = h;
        tm.tm_min = mi;
        tm.tm_sec = s;
        // A negative value lets mktime work out daylight saving, so the wall clock time stays as
        // given in any time zone.
        tm.tm_isdst = -1;
        return std::mktime(&tm);
    }
    std::vector<std::string> directories(const std::vector<HistoryRow> &rows) const
    {
        // Cuts the test directory and the "/" after it, leaving names such as "old/".
        std::vector<std::string> out;
        for (const HistoryRow &r : rows)
            out.push_back(r.Directory.substr(dir().size() + 1));
        return out;
    }
};

TEST_F(HistoryTest, ReadKeepsThirtyCalendarDaysAndDropsWhatIsNotAnEntry)
{
    const std::string d = made("d");
    struct Case
    {
        std::string line;
        bool kept;
    } cases[] = {
        {d + ",2024/03/01 00:00:00", true},  // 30 calendar days before 03/31
        {d + ",2024/02/29 23:59:59", false}, // 31
        {d + ",2024/03/31 23:59:59", true},
        {d + ",2024/02/30 10:00:00", false}, // not a date
        {d + ",2024/13/01 10:00:00", false},
        {d + ",2024/3/1 10:00:00", false},
        {d + ",yesterday", false},
        {d, false},
        {path("gone") + "/,2024/03/30 10:00:00", false},
    };
    // One second past midnight separates calendar days from elapsed time. 02/29 23:59:59 is 30
    // days and 2 seconds back, 03/01 00:00:00 is 30 days and 1 second back; whole elapsed days
    // would give 30 for both, but only the second is kept. An entry later on the same day is kept
    // as well.
    const std::time_t now = localTime(2024, 3, 31, 0, 0, 1);
    for (const Case &c : cases) {
        // The log is rewritten for each case, so it holds one line and the count can be only 0 or
        // 1.
        writeFile(log(), c.line + "\r\n");
        EXPECT_EQ(ReadHistory(now).size(), c.kept ? 1u : 0u) << c.line;
    }
    // Leap years by the whole rule: 2100 has no February 29, 2000 has one.
    const struct
    {
        int year;
        const char *date;
        bool kept;
    } leaps[] = {
        {2100, "2100/02/29 10:00:00", false},
        {2100, "2100/02/28 10:00:00", true},
        {2000, "2000/02/29 10:00:00", true},
    };
    // Read on March 2, each of these dates would be well within the 30 days, so only its validity
    // can drop it.
    for (const auto &c : leaps) {
        writeFile(log(), d + "," + c.date + "\r\n");
        EXPECT_EQ(ReadHistory(localTime(c.year, 3, 2)).size(), c.kept ? 1u : 0u) << c.date;
    }
}

TEST_F(HistoryTest, TidyKeepsTheNewestOfEachDirectoryAndTheFiftyNewest)
{
    const std::time_t start = localTime(2024, 5, 1);
    const std::string twice = made("twice");
    AddHistoryEntry(twice, start);
    AddHistoryEntry(twice.substr(0, twice.size() - 1), start + 86400); // without the "/"
    std::vector<HistoryRow> rows = ReadHistory(start + 86400);
    ASSERT_EQ(rows.size(), 1u);
    // The two spellings are one directory, and the later time wins.
    EXPECT_EQ(rows[0].Time, "2024/05/02 12:00:00");

    // With "twice" these make 52 directories, added one second apart from d100 to d150. Keeping 50
    // drops "twice", which is older than all of them, and d100.
    for (int i = 0; i < 51; ++i)
        AddHistoryEntry(made("d" + std::to_string(100 + i)), start + 2 * 86400 + i);
    // All entries are only a few days old here, so the limit on the count is what removes rows,
    // not expiry.
    rows = ReadHistory(start + 3 * 86400);
    ASSERT_EQ(rows.size(), 50u);
    EXPECT_EQ(directories(rows).front(), "d101/") << "the oldest additions are gone";
    EXPECT_EQ(directories(rows).back(), "d150/");
}

TEST_F(HistoryTest, LogIsWrittenInDirectoryOrderIgnoringCaseWithExactPaths)
{
    const std::time_t now = localTime(2024, 5, 1);
    // Every entry gets the same time, so neither time nor the order of adding can explain the
    // order in the file.
    for (const char *name : {"b", "x/y", "Src", "ABCD", "A", "src", "abc", "x", "c"})
        AddHistoryEntry(made(name), now);
    std::string text = readFile(log());
    std::vector<std::string> order;
    // Walks the lines by their CR LF ends and cuts out what stands between the test directory's
    // prefix and the first comma.
    for (size_t pos = 0, end; (end = text.find("\r\n", pos)) != std::string::npos; pos = end + 2)
        order.push_back(
            text.substr(pos + dir().size() + 1, text.find(',', pos) - pos - dir().size() - 1));
    EXPECT_EQ(order, (std::vector<std::string>{"A/", "abc/", "ABCD/", "b/", "c/", "Src/", "src/",
                                               "x/", "x/y/"}))
        << "Src and src are two directories; abc before ABCD, x/ before x/y/";
}

TEST_F(HistoryTest, PathWithACommaOrACharacterOutsideCodePage932ReadsBackUnchanged)
{
    const std::time_t now = localTime(2024, 5, 1);
    // The comma is also the field separator of the log, so the path must not be cut at its first
    // one.
    const std::string odd = made("a,b café 日本");
    ASSERT_TRUE(AddHistoryEntry(odd, now));
    // The letter that the code page lacks is stored as a numeric character reference and turned
    // back on reading.
    EXPECT_NE(readFile(log()).find("caf&#xE9; "), std::string::npos);
    std::vector<HistoryRow> rows = ReadHistory(now);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Directory, odd);
}

TEST_F(HistoryTest, JobAppendsTheDirectoriesOfItsPathsWithTheTimeOfTheRun)
{
    const std::time_t now = localTime(2024, 5, 1, 9, 30, 0);
    core::CompareJob job;
    job.OldPath = made("old") + "a.txt";
    job.NewPath = made("new") + "a.txt";
    job.OutputPath = made("out") + "a_txt_COMP.TXT";
    recordJobInHistory(job, now);
    std::vector<HistoryRow> rows = ReadHistory(now);
    // The three paths name files that were not created; what is recorded is the directory of each,
    // in the order of the log.
    EXPECT_EQ(directories(rows), (std::vector<std::string>{"new/", "old/", "out/"}));
    for (const HistoryRow &r : rows)
        EXPECT_EQ(r.Time, "2024/05/01 09:30:00");

    core::CompareJob dirEdit; // a walked directory keeps its own name
    dirEdit.OldPath = made("walked");
    recordJobInHistory(dirEdit, now);
    // Three rows from the first job plus the walked directory. The empty NewPath and OutputPath of
    // this job add nothing.
    EXPECT_EQ(ReadHistory(now).size(), 4u);
}

TEST_F(HistoryTest, TextCompareOfSeveralPairsIsRecordedByItsLastPairAndItsReport)
{
    JobRequest request;
    request.job.Kind = core::JobKind::Comp;
    request.job.OldPath = "/o/a.c";
    request.job.NewPath = "/n/a.c";
    request.job.SelectedCount = 2;
    request.job.OutputLocation = core::ResultLocation::ElseDir;
    request.job.ElseDir = "/out/";
    request.pairs = {{"a.c", "a.c"}, {"b.c", "B.C"}};
    // The last pair's names replace a.c within the directories of the job: /o/ with b.c and /n/
    // with B.C. The report takes its name from the Old file, b.c becoming b_c_COMP.TXT, and its
    // directory from ElseDir.
    const core::CompareJob after = pathsAfterJob(request, settings::CompareOptions{});
    EXPECT_EQ(after.OldPath, "/o/b.c");
    EXPECT_EQ(after.NewPath, "/n/B.C");
    EXPECT_EQ(after.OutputPath, "/out/b_c_COMP.TXT");

    // The pairs are still in the request, but they no longer change the paths.
    request.job.Kind = core::JobKind::DirEdit; // other kinds: the job's own paths
    request.job.OutputPath = "/x/list.ddf";
    EXPECT_EQ(pathsAfterJob(request, settings::CompareOptions{}).OutputPath, "/x/list.ddf");
}

} // namespace
} // namespace dorvan::jobs
