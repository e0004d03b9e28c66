/*
 * Runs whole directory compares on small trees in a temporary directory and checks the counts, the
 * report bytes and what the fake services recorded. A side is either a directory or an information
 * file, which the edit helper writes from a tree or a test writes by hand to fix names, times,
 * sizes and order. Options, services and pane pattern live on between the runs of one test, so a
 * test clears boxes, results or notices before it counts them again. The last tests drive the
 * report writer and the summary text without a compare.
 */
#include "DirTestUtil.h"

#include "dircompare/DirComp.h"
#include "dircompare/DirCompReport.h"
#include "dircompare/DirEdit.h"

#include "charset/TextIO.h"
#include "settings/Options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvan::dircompare {
namespace {

using dorvan::test::FakeServices;
using dorvan::test::fileExists;
using dorvan::test::readFile;
using dorvan::test::writeFile;
using test::expectSameBytes;
using test::fixedLines;
using test::put;
using test::tokyo;

const long kT1 = tokyo(2024, 1, 2, 3, 4, 5);
const long kT2 = tokyo(2024, 3, 4, 5, 6, 7);
// 10 + 69 + 1 + 40 bytes make the full line width of 120.
const std::string kSeparator120 = "-STATUS--+" + std::string(69, '-') + "+" + std::string(40, '-');

class DirCompTest : public dorvan::test::TempDirTest
{
protected:
    // Compares two sides with the fixture's current options and leaves the report in DIR_COMP.lst,
    // replacing the one of an earlier run. Range 0 compares full paths, 1 the paths below each
    // root, 2 the names without any path. The creation time is fixed, so two reports of the same
    // input can be compared byte for byte.
    DirCompResult run(const std::string &oldPath, const std::string &newPath, int range = 1)
    {
        core::CompareJob job;
        job.Kind = core::JobKind::DirComp;
        job.OldPath = oldPath;
        job.NewPath = newPath;
        job.OutputPath = path("DIR_COMP.lst");
        job.DirCompRange = static_cast<core::PathRange>(range);
        DirCompExtras extras;
        extras.created = tokyo(2024, 5, 6, 7, 8, 9);
        extras.oldPanePattern = panePattern;
        return DirComp(job, options, services, extras);
    }

    // Writes the information file of a directory to out. It shares the fake services with run, so
    // whatever both record there adds up.
    DirEditResult edit(const std::string &dir, const std::string &out)
    {
        core::CompareJob job;
        job.Kind = core::JobKind::DirEdit;
        job.OldPath = dir;
        job.OutputPath = out;
        return DirEdit(job, services);
    }

    std::string report() const { return readFile(path("DIR_COMP.lst")); }

    settings::CompareOptions options;
    FakeServices services = test::windowedServices();

    // Where the progress display stands: step x count of the last call.
    double lastProgress() const
    {
        return services.progress.empty()
                   ? 0
                   : services.progress.back().first * services.progress.back().second;
    }
    // Handed over at each run, so a test may change it between runs; it filters only while
    // DCompSelect is on.
    std::string panePattern = "*.*";
};

TEST_F(DirCompTest, ReportListsAddedDeletedAndUpdatedInKeyOrder)
{
    // One file for each outcome: a.txt is the same, d.txt changes its size at an equal time,
    // gone.txt is deleted, new.txt is added, and sub/b.txt changes both size and time. That gives
    // 4 files on each side, 1 match and 4 that do not match (2 updated, 1 added, 1 deleted).
    put(path("old/a.txt"), "1", kT1);
    put(path("old/d.txt"), "1", kT1);
    put(path("old/gone.txt"), "1", kT1);
    put(path("old/sub/b.txt"), "22", kT1);
    put(path("new/a.txt"), "1", kT1);
    put(path("new/d.txt"), "22", kT1);
    put(path("new/new.txt"), "1", kT2);
    put(path("new/sub/b.txt"), "333", kT2);

    DirCompResult r = run(path("old/"), path("new/"));

    ASSERT_EQ(r.status, JobStatus::Done);
    auto item = [](const std::string &prefix, const std::string &p, const std::string &date,
                   const std::string &size) {
        // The path column is 68 bytes wide at the line width of 120. A path longer than that would
        // make the subtraction wrap round, so the temporary directory's name must stay short.
        std::string padded = p + std::string(68 - p.size(), ' ');
        return prefix + padded + "  Date(" + date + ") Size(" + size + ")";
    };
    const std::string o = dir() + "/old/";
    const std::string n = dir() + "/new/";
    std::string expected = fixedLines(
        {
            std::string(93, ' ') + "作成  2024/05/06 07:08:09",
            "旧ﾃﾞｨﾚｸﾄﾘ名 = " + o,
            "新ﾃﾞｨﾚｸﾄﾘ名 = " + n,
            kSeparator120,
            item("更新 前-> ", o + "d.txt", "2024/01/02 03:04:05", "1"),
            item(" Down後-> ", n + "d.txt", "2024/01/02 03:04:05", "2"),
            item("削除　 -> ", o + "gone.txt", "2024/01/02 03:04:05", "1"),
            item("追加　 -> ", n + "new.txt", "2024/03/04 05:06:07", "1"),
            item("更新 前-> ", o + "sub/b.txt", "2024/01/02 03:04:05", "2"),
            item("  Up 後-> ", n + "sub/b.txt", "2024/03/04 05:06:07", "3"),
            kSeparator120,
            "OLD=    4  NEW=    4  一致=    1  不一致=    4  更新=    2  追加=    1  削除=    1"
            "    比較範囲=カレントパス",
        },
        120);
    expectSameBytes(expected, report(), "report");
    // The item prefix as bytes: 追加, a full-width space, " -> ".
    EXPECT_NE(report().find("\x92\xC7\x89\xC1\x81\x40 -> "), std::string::npos);
    ASSERT_EQ(services.results.size(), 1u);
    EXPECT_EQ(services.results[0].path, path("DIR_COMP.lst"));
    EXPECT_EQ(services.results[0].info,
              "UnMatch=    4 OLD=    4 NEW=    4 Rep=    2 Add=    1 Del=    1");
    EXPECT_GT(lastProgress(), 0);
    EXPECT_LT(lastProgress(), 5655);
}

TEST_F(DirCompTest, WidthOutsideItsRangeTakesTheDefaultInsteadOfCrashing)
{
    // A settings file may hold any number; widths below 52 once aborted.
    put(path("old/" + std::string(130, 'a') + ".txt"), "1", kT1);
    std::filesystem::create_directories(path("new"));
    options.PrintDCompLen = 120;
    ASSERT_EQ(run(path("old/"), path("new/")).status, JobStatus::Done);
    const std::string expected = report();
    // 69 and 301 lie just outside the accepted range, the others far outside it. The name of 130
    // letters has to wrap, so a width that was taken as given would change the report.
    for (int width : {0, 1, 51, 69, 301, -5}) {
        options.PrintDCompLen = width;
        ASSERT_EQ(run(path("old/"), path("new/")).status, JobStatus::Done) << width;
        expectSameBytes(expected, report(), "width " + std::to_string(width));
    }
}

TEST_F(DirCompTest, TreeEqualsItsOwnInformationFileUnderEveryNameOption)
{
    // 15 names in each of 4 directories give the 60 files counted below. "lit&#x41;.txt" already
    // looks like the escaped form that the report uses for characters without a code page form,
    // and must not come back as "litA.txt"; "raw\xFF.bin" is not valid UTF-8 at all.
    const std::vector<std::string> names = {
        "plain.txt",
        "A.txt",
        "a.txt", // equal to A.txt without DCompBinary
        "comma,name.txt",
        ".hidden",
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt", // 日本語.txt
        "\xEF\xBD\xB1.txt",                         // ｱ.txt, equal to ア.txt without DCompKana
        "\xE3\x82\xA2.txt",                         // ア.txt
        "caf\xC3\xA9.txt",                          // café: no code page 932 form
        "cafe\xCC\x81.txt",                         // café with a combining accent
        "\xE3\x80\x9C wave",                        // 〜 would read back as ～
        "\xEF\xBD\x9E wave",
        "lit&#x41;.txt",
        "raw\xFF.bin",
        "sp ace",
    };
    long t = kT1;
    for (const std::string &d : {std::string("/"), std::string("/d,ir/"),
                                 std::string("/\xE5\xAD\x90/deep/"), std::string("/caf\xC3\xA9/")})
        for (const std::string &name : names)
            put(path("tree" + d + name), name, t++);
    // Directories without files add nothing to the counts, which stay at 60.
    std::filesystem::create_directories(path("tree/empty/inner"));
    ASSERT_TRUE(edit(path("tree/"), path("tree.ddf")).ok);

    for (int binary : {0, 1})
        for (int kana : {0, 1})
            for (int range : {0, 1, 2}) {
                // Names that are equal under folding must still find their own partner when an
                // option makes their keys the same. Range 0 holds as well, as both sides have the
                // same root.
                options.DCompBinary = binary;
                options.DCompKana = kana;
                services.results.clear();
                DirCompResult r = run(path("tree/"), path("tree.ddf"), range);
                std::string what = "binary " + std::to_string(binary) + " kana " +
                                   std::to_string(kana) + " range " + std::to_string(range);
                ASSERT_EQ(r.status, JobStatus::Done) << what;
                EXPECT_EQ(r.counts.OldCount, 60) << what;
                EXPECT_EQ(r.counts.NewCount, 60) << what;
                EXPECT_EQ(r.counts.Same, 60) << what;
                EXPECT_EQ(r.counts.unmatched(), 0) << what;
            }
    // Two information files of the same tree give identical lists, and the
    // names show without loss in the report.
    writeFile(path("tree/extra.txt"), "x");
    ASSERT_TRUE(edit(path("tree/"), path("tree2.ddf")).ok);
    DirCompResult r = run(path("tree.ddf"), path("tree2.ddf"));
    EXPECT_EQ(r.counts.Same, 60);
    // extra.txt was written after tree.ddf was made, so only the second information file knows it.
    EXPECT_EQ(r.counts.Added, 1);
    writeFile(path("tree/caf\xC3\xA8.txt"), "x"); // è beside é: two files, two names
    // Now the tree is the Old side and the older information file the New one, so extra.txt and
    // the name with è count as deleted instead of added.
    r = run(path("tree/"), path("tree.ddf"));
    EXPECT_EQ(r.counts.Added, 0);
    EXPECT_EQ(r.counts.Deleted, 2);
    EXPECT_NE(report().find("/caf&#xE8;.txt"), std::string::npos);
}

TEST_F(DirCompTest, TimeTolerances)
{
    struct Case
    {
        // A positive offset makes New the earlier side. The rows with a negative one show that
        // each tolerance works both ways.
        long offset; // New time = Old time - offset
        int oneSecond;
        int nineHours;
        bool same;
    };
    // With both options on, the second is allowed only beyond the nine hours: 32401 seconds count
    // as the same in either direction, 32399 do not. One option does not stand in for the other,
    // so 32400 seconds still differ when only the single second is allowed.
    const long h9 = 9 * 3600;
    const Case cases[] = {
        {0, 0, 0, true},       {1, 0, 0, false},     {1, 1, 0, true},       {-1, 1, 0, true},
        {2, 1, 1, false},      {h9, 0, 0, false},    {h9, 0, 1, true},      {-h9, 0, 1, true},
        {h9 + 1, 0, 1, false}, {h9 + 1, 1, 1, true}, {-h9 - 1, 1, 1, true}, {h9 - 1, 1, 1, false},
        {h9, 1, 0, false},     {1, 1, 1, true},      {h9, 1, 1, true},
    };
    for (const Case &c : cases) {
        options.DComp1s = c.oneSecond;
        options.DComp9h = c.nineHours;
        CivilTime old = civilFromFields(2024, 1, 1, 12, 0, 0);
        // Both sizes are 5, so the times alone decide here.
        EXPECT_EQ(samePair(old, 5, old - c.offset, 5, options), c.same)
            << "offset " << c.offset << " 1s " << c.oneSecond << " 9h " << c.nineHours;
    }
    options.DComp1s = 1;
    options.DComp9h = 1;
    CivilTime t = civilFromFields(2024, 1, 1, 12, 0, 0);
    EXPECT_FALSE(samePair(t, 100, t, 101, options)); // a size change wins over equal times
}

// With DCompContent a pair of equal sizes is judged by its bytes, whatever
// its times; sizes that differ stay updated, and what is no regular file is
// judged by time and size.
TEST_F(DirCompTest, ContentCompareJudgesEqualSizesByTheirBytes)
{
    struct Case
    {
        const char *name;
        std::string oldBytes, newBytes;
        long oldTime, newTime;
        // Whether the pair is expected as updated with DCompContent off and with it on. The first
        // two rows swap the two answers: a new time over equal bytes, and equal times over other
        // bytes.
        bool updatedByTime, updatedByContent;
    };
    // 600 KiB reaches into a third block of 256 KiB. Dropping the first letter and adding a "c"
    // keeps the size and changes just the last byte.
    const std::string big(600 * 1024, 'b');
    const Case cases[] = {
        {"same-bytes-new-time.txt", "abc", "abc", kT1, kT2, true, false},
        {"other-bytes-same-time.txt", "abc", "abd", kT1, kT1, false, true},
        {"big-last-byte.bin", big, big.substr(1) + "c", kT1, kT1, false, true},
        {"big-same.bin", big, big, kT1, kT2, true, false},
        {"other-size.txt", "abc", "abcd", kT1, kT1, true, true},
        {"empty.txt", "", "", kT1, kT2, true, false},
    };
    for (const Case &c : cases) {
        put(path("old/sub/") + c.name, c.oldBytes, c.oldTime);
        put(path("new/sub/") + c.name, c.newBytes, c.newTime);
    }
    ASSERT_EQ(::mkfifo(path("old/pipe").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(path("new/pipe").c_str(), 0600), 0);
    // The Old pipe keeps the time of its creation, so the two times differ and the pair is updated
    // in both passes. Reading the pipes instead would block, as nothing writes to them.
    dorvan::test::setMtime(path("new/pipe"), kT2);
    for (int content : {0, 1}) {
        options.DCompContent = content;
        DirCompResult r = run(path("old/"), path("new/"));
        ASSERT_EQ(r.status, JobStatus::Done) << content;
        int updated = 1; // the pipes, judged by time
        for (const Case &c : cases) {
            const bool expected = content ? c.updatedByContent : c.updatedByTime;
            // By time 4 of the files plus the pipes are updated, which leaves 2 of the 7 pairs the
            // same; by content it is 3 plus the pipes, which leaves 3.
            updated += expected;
            EXPECT_EQ(report().find(c.name) != std::string::npos, expected)
                << c.name << " content " << content;
        }
        EXPECT_EQ(r.counts.Updated, updated) << content;
        EXPECT_EQ(r.counts.Same, 7 - updated) << content;
        EXPECT_NE(report().find("pipe"), std::string::npos) << content;
    }
    EXPECT_TRUE(services.notices.empty());
}

// An information file holds no contents: with DCompContent its pairs are
// judged by time and size, and the job says so once.
TEST_F(DirCompTest, ContentCompareWithAnInformationFileJudgesByTime)
{
    put(path("old/a.txt"), "abc", kT1);
    put(path("old/b.txt"), "abc", kT1);
    ASSERT_TRUE(edit(path("old/"), path("old.ddf")).ok);
    // The bytes equal those of Old and only the time is newer. Both pairs therefore come out as
    // updated, where a compare of contents would have found them the same.
    put(path("new/a.txt"), "abc", kT2);
    put(path("new/b.txt"), "abc", kT2);
    options.DCompContent = 1;
    DirCompResult r = run(path("old.ddf"), path("new/"));
    ASSERT_EQ(r.status, JobStatus::Done);
    EXPECT_EQ(r.counts.Updated, 2);
    // One notice for the job, not one for each of the two pairs.
    ASSERT_EQ(services.notices.size(), 1u);
    EXPECT_NE(services.notices[0].find("ﾃﾞｨﾚｸﾄﾘ情報ﾌｧｲﾙ"), std::string::npos);
    services.notices.clear();
    options.DCompContent = 0;
    run(path("old.ddf"), path("new/"));
    EXPECT_TRUE(services.notices.empty());
}

TEST_F(DirCompTest, RangesDuplicatesFiltersAndDetailSwitches)
{
    // Four Old files face three New ones. a.txt lies in a different directory each time, so
    // whether it pairs depends on the range alone; b.CBL changes its size and c.cbl is equal.
    put(path("old/x/a.txt"), "1", kT1);
    put(path("old/y/a.txt"), "1", kT1);
    put(path("old/b.CBL"), "1", kT1);
    put(path("old/c.cbl"), "1", kT1);
    put(path("new/z/a.txt"), "1", kT1);
    put(path("new/b.CBL"), "22", kT1);
    put(path("new/c.cbl"), "1", kT1);

    // No path: the two a.txt of Old share one key; one pairs, one is deleted.
    DirCompResult r = run(path("old/"), path("new/"), 2);
    EXPECT_EQ(r.counts.Same, 2);
    EXPECT_EQ(r.counts.Deleted, 1);
    EXPECT_EQ(r.counts.Updated, 1);
    EXPECT_NE(report().find(charset::toSjis("比較範囲=パスなし")), std::string::npos);

    // Full path: different roots never match.
    r = run(path("old/"), path("new/"), 0);
    EXPECT_EQ(r.counts.Deleted, 4);
    EXPECT_EQ(r.counts.Added, 3);

    // Counted but not listed.
    options.DCompOut = {0, 0, 0};
    // Below the roots x/a.txt and y/a.txt have no partner and count as deleted, and b.CBL is
    // updated. With the three switches off none of these gets a line of its own.
    r = run(path("old/"), path("new/"), 1);
    EXPECT_EQ(r.counts.Updated, 1);
    EXPECT_EQ(r.counts.Deleted, 2);
    EXPECT_EQ(test::splitCrLf(report()).size(), 6u); // header, separators, summary
    options.DCompOut = {1, 1, 1};

    // The Old pane's file type filters both sides, case-sensitively.
    options.DCompSelect = 1;
    // Only b.CBL passes on each side. c.cbl differs from the pattern in case and is left out of
    // the counts too, not just out of the list.
    panePattern = "*.CBL;*.COB";
    r = run(path("old/"), path("new/"), 1);
    EXPECT_EQ(r.counts.OldCount, 1);
    EXPECT_EQ(r.counts.NewCount, 1);
    EXPECT_EQ(r.counts.Updated, 1);
    panePattern = "";
    r = run(path("old/"), path("new/"), 1);
    EXPECT_EQ(r.counts.OldCount + r.counts.NewCount, 0);
}

TEST_F(DirCompTest, NamesEqualBeforeCaseFoldingPairFirst)
{
    // Information files fix the listing order; the two sides list the case
    // twins the other way round.
    struct Case
    {
        const char *name;
        std::string oldRecords;
        std::string newRecords;
        // The records share one date, so the size tells which names were paired. In the first case
        // a pairing by listing order would set 10 against 20 and report two updates instead of two
        // matches.
        int same, updated, added, deleted;
    };
    const std::string d = ",2024/01/02 03:04:05,";
    const Case cases[] = {
        {"twins in both", "/,xt_RATEEST.h" + d + "10\r\n/,xt_rateest.h" + d + "20\r\n",
         "/,xt_rateest.h" + d + "20\r\n/,xt_RATEEST.h" + d + "10\r\n", 2, 0, 0, 0},
        {"folding pairs what is left", "/,A.txt" + d + "1\r\n/,a.txt" + d + "2\r\n",
         "/,a.TXT" + d + "1\r\n", 1, 0, 0, 1},
        {"one exact, one folded", "/,b.txt" + d + "1\r\n/,B.TXT" + d + "2\r\n",
         "/,B.TXT" + d + "2\r\n/,B.txt" + d + "1\r\n", 2, 0, 0, 0},
        {"exact pair, the other added", "/,c" + d + "1\r\n", "/,C" + d + "1\r\n/,c" + d + "5\r\n",
         0, 1, 1, 0},
    };
    for (const Case &c : cases) {
        // An information file starts with its root, here /r. Each record after it holds directory,
        // name, time and size, separated by commas.
        writeFile(path("o.ddf"), "/r\r\n" + c.oldRecords);
        writeFile(path("n.ddf"), "/r\r\n" + c.newRecords);
        DirCompResult r = run(path("o.ddf"), path("n.ddf"));
        EXPECT_EQ(r.counts.Same, c.same) << c.name;
        EXPECT_EQ(r.counts.Updated, c.updated) << c.name;
        EXPECT_EQ(r.counts.Added, c.added) << c.name;
        EXPECT_EQ(r.counts.Deleted, c.deleted) << c.name;
    }
    // The last case: c pairs with c (though C has c's size), and C is added.
    EXPECT_NE(report().find(charset::toSjis("追加　 -> /C ")), std::string::npos) << report();
}

TEST_F(DirCompTest, JobsThatCannotRunSayWhyAndKeepThePreviousReport)
{
    put(path("tree/a.txt"), "1", kT1);
    struct Case
    {
        const char *name;
        std::string oldPath;
        // Written before every case, also for those whose Old side is another path.
        std::string ddf; // content of bad.ddf
        const char *title;
        const char *textPart;
    };
    const Case cases[] = {
        {"missing information file", path("nothere.ddf"), "", "Old File Open Error", ""},
        {"record without a size", path("bad.ddf"), "/r\r\n/,a.txt,2024/01/02\r\n",
         "Old File Read Error", "2 行目"},
        {"bad date", path("bad.ddf"), "/r\r\n/,a.txt,2024/02/30,1\r\n/,b,2024/01/01,1\r\n",
         "Old File Read Error", "2 行目"},
        {"size not a number", path("bad.ddf"), "/r\r\n/,a,2024/01/01,1\r\n/,b,2024/01/01,x\r\n",
         "Old File Read Error", "3 行目"},
        {"empty file", path("bad.ddf"), "", "Old File Read Error", "bad.ddf"},
        {"missing directory", path("gone/"), "", "Old Directory Read Error", "gone"},
    };
    for (const Case &c : cases) {
        // Bad file and old report are both written afresh, so a case that damaged the report
        // cannot pass on its damage to the next.
        writeFile(path("bad.ddf"), c.ddf);
        writeFile(path("DIR_COMP.lst"), "old report");
        services.boxes.clear();
        services.results.clear();
        DirCompResult r = run(c.oldPath, path("tree/"));
        EXPECT_EQ(r.status, JobStatus::Failed) << c.name;
        // One failure shows one box, and no result is announced for it.
        ASSERT_EQ(services.boxes.size(), 1u) << c.name;
        EXPECT_EQ(services.boxes[0].title, c.title) << c.name;
        EXPECT_NE(services.boxes[0].text.find(c.textPart), std::string::npos)
            << c.name << ": " << services.boxes[0].text;
        EXPECT_TRUE(services.results.empty()) << c.name;
        // The previous report stays as it was, whenever the job fails.
        EXPECT_EQ(readFile(path("DIR_COMP.lst")), "old report") << c.name;
    }
    services.boxes.clear();
    core::CompareJob job;
    job.OldPath = path("tree/");
    job.NewPath = path("tree/");
    // Both sides can be read here; only the directory for the report is missing. The title
    // therefore speaks of the list and not of the Old or New side.
    job.OutputPath = path("no/such/dir/r.lst");
    EXPECT_EQ(DirComp(job, options, services).status, JobStatus::Failed);
    ASSERT_EQ(services.boxes.size(), 1u);
    EXPECT_EQ(services.boxes[0].title, "List Open Error");
}

TEST_F(DirCompTest, ReportThatWouldReplaceAnInformationFileSideIsRefused)
{
    put(path("tree/a.txt"), "1", kT1);
    const std::string ddf = "/r\r\n/,a.txt,2024/01/02 03:04:05,1\r\n";
    writeFile(path("side.ddf"), ddf);
    ASSERT_EQ(::symlink(path("side.ddf").c_str(), path("link.ddf").c_str()), 0);
    struct Case
    {
        const char *name;
        // The output is compared with the files on either side, not with their spelling: a link to
        // side.ddf and a path with ".." in it both lead to the same file and are refused. With a
        // directory as a side, the files inside it count as well.
        std::string oldPath, newPath, output;
        const char *which;
    };
    const Case cases[] = {
        {"Old side", path("side.ddf"), path("tree/"), path("side.ddf"), "OLD"},
        {"New side", path("tree/"), path("side.ddf"), path("side.ddf"), "NEW"},
        {"through a link", path("link.ddf"), path("tree/"), path("side.ddf"), "OLD"},
        {"another spelling", path("side.ddf"), path("tree/"), dir() + "/tree/../side.ddf", "OLD"},
        {"a file of the Old tree", path("tree/"), path("side.ddf"), path("tree/a.txt"), "OLD"},
        {"a file of the New tree", path("side.ddf"), path("tree/"), path("tree/a.txt"), "NEW"},
    };
    for (const Case &c : cases) {
        services.boxes.clear();
        services.results.clear();
        core::CompareJob job;
        job.OldPath = c.oldPath;
        job.NewPath = c.newPath;
        job.OutputPath = c.output;
        EXPECT_EQ(DirComp(job, options, services).status, JobStatus::Failed) << c.name;
        ASSERT_EQ(services.boxes.size(), 1u) << c.name;
        EXPECT_EQ(services.boxes[0].title, "List Open Error") << c.name;
        EXPECT_NE(services.boxes[0].text.find(c.which), std::string::npos)
            << c.name << ": " << services.boxes[0].text;
        EXPECT_TRUE(services.results.empty()) << c.name;
        // The refusal has to come before the output is opened for writing, since creating it would
        // already empty the input.
        EXPECT_EQ(readFile(path("side.ddf")), ddf) << c.name;
        EXPECT_EQ(readFile(path("tree/a.txt")), "1") << c.name;
    }
    // An earlier report inside the tree is replaced like any report.
    core::CompareJob job;
    job.OldPath = path("tree/");
    job.NewPath = path("side.ddf");
    job.OutputPath = path("tree/DIR_COMP.lst");
    // The first run creates the report inside the tree, so only the second one meets it as a file
    // of the Old side.
    EXPECT_EQ(DirComp(job, options, services).status, JobStatus::Done);
    EXPECT_EQ(DirComp(job, options, services).status, JobStatus::Done);
}

TEST_F(DirCompTest, StopDuringTheMergeKeepsThePreviousReport)
{
    // Information files: their expansion yields only every few thousand
    // records, so the first yield comes after the first merge step.
    writeFile(path("old.ddf"), "/r\r\n/,a.txt,2024/01/02,1\r\n/,b.txt,2024/01/02,1\r\n"
                               "/,c.txt,2024/01/02,1\r\n");
    writeFile(path("new.ddf"), "/r\r\n");
    services.stopAtYield = 1;
    writeFile(path("DIR_COMP.lst"), "previous");
    DirCompResult r = run(path("old.ddf"), path("new.ddf"));
    EXPECT_EQ(r.status, JobStatus::Stopped);
    // New has no records, so a full run would delete all three of Old. A count of one shows that
    // the merge had begun and was broken off, and that the result still carries the counts reached
    // so far.
    EXPECT_EQ(r.counts.Deleted, 1);
    EXPECT_EQ(report(), "previous");
    EXPECT_TRUE(services.results.empty());
}

TEST_F(DirCompTest, StopWhileTheTreesAreReadEndsTheJobAndKeepsThePreviousReport)
{
    // The walk lets window events run at every directory and reads the
    // stop flag, so a large tree does not hold the stop button back.
    for (int d = 0; d < 20; ++d)
        put(path("old/d" + std::to_string(d) + "/a.txt"), "1", kT1);
    put(path("new/a.txt"), "1", kT1);
    writeFile(path("DIR_COMP.lst"), "old report");
    // The stop comes at the third yield, with 20 directories still to be read in part. At most one
    // more yield may follow, which shows that the walk ends soon after the flag is set.
    services.stopAtYield = 3;
    DirCompResult r = run(path("old/"), path("new/"));
    EXPECT_EQ(r.status, JobStatus::Stopped);
    EXPECT_EQ(readFile(path("DIR_COMP.lst")), "old report");
    EXPECT_TRUE(services.results.empty());
    // A stop is no error, so nothing is shown to the user.
    EXPECT_TRUE(services.boxes.empty());
    EXPECT_LE(services.yields, 4);
}

TEST_F(DirCompTest, LinkCyclesEndAndLargeFilesKeepTheirSize)
{
    put(path("tree/a.txt"), "1", kT1);
    put(path("tree/sub/b.txt"), "1", kT1);
    // Both links lead back to the tree's root, one by a relative path and one by an absolute path.
    // A walk that followed them would find the same files over and over.
    ASSERT_EQ(::symlink("..", path("tree/sub/up").c_str()), 0);
    ASSERT_EQ(::symlink(path("tree").c_str(), path("tree/self").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", path("tree/dangling").c_str()), 0);
    // A sparse file of 5 GiB.
    writeFile(path("tree/big.bin"), "");
    ASSERT_EQ(::truncate(path("tree/big.bin").c_str(), 5368709120LL), 0);
    // Changing the length also sets the time, so the time has to be put back afterwards.
    dorvan::test::setMtime(path("tree/big.bin"), kT1);

    DirEditResult e = edit(path("tree/"), path("t.ddf"));
    ASSERT_TRUE(e.ok);
    // a.txt, sub/b.txt, big.bin, the dangling link, and the links up and
    // self, which lead into the tree and are listed as links.
    EXPECT_EQ(e.fileCount, 6);
    std::string ddf = readFile(path("t.ddf"));
    EXPECT_NE(ddf.find("/,big.bin,2024/01/02 03:04:05,5368709120\r\n"), std::string::npos);

    put(path("new/big.bin"), "", kT1);
    // The times are equal and the sizes differ by a single byte in 5 GiB, so the pair counts as
    // updated only if both sizes are kept whole.
    ASSERT_EQ(::truncate(path("new/big.bin").c_str(), 5368709121LL), 0);
    dorvan::test::setMtime(path("new/big.bin"), kT1);
    DirCompResult r = run(path("t.ddf"), path("new/"));
    EXPECT_EQ(r.counts.Updated, 1);
    // Ten digits run past the line's end and wrap, as any long item does.
    EXPECT_NE(report().find("Size(536870912\r\n0)"), std::string::npos);
    // At width 120 the prefix takes 10 bytes, the path 68, and the text up to the first digit 33
    // more. That makes 111, so nine digits fit and the tenth starts the next line.
    EXPECT_NE(report().find("Size(536870912\r\n1)"), std::string::npos);
}

class EntryLinesTest : public dorvan::test::TempDirTest
{
};

TEST_F(EntryLinesTest, LongPathsWrapOnCharacterBoundaries)
{
    // Width 70: a path fits one line up to 18 bytes; pieces are 58 bytes.
    const std::string a = "\x82\xA0"; // あ
    // The path column is the width less 52 bytes: 18 here, 68 at a width of 120. Prefix and tail
    // are the same for every case, so the cases differ only in where the path is cut.
    const std::string tail = "  Date(2024/01/02) Size(1)";
    const std::string pre = charset::toSjis("追加　 -> ");
    // Ten bytes in code page 932, like the first prefix, so the pieces stand below each other.
    const std::string cont = charset::toSjis("　　　 >> ");
    // Takes at most 70 bytes and fills them up to the full width.
    auto pad = [](std::string s) { return s + std::string(70 - s.size(), ' ') + "\r\n"; };
    struct Case
    {
        const char *name;
        std::string path;
        std::string expected;
    };
    // A path of 19 bytes stays whole on the first line, and the date moves to a second line with
    // an empty path column. With 57 letters before it, the two-byte character would need bytes 58
    // and 59; a space fills byte 58 and the character starts the next line.
    const Case cases[] = {
        {"fits", std::string(18, 'x'), pad(pre + std::string(18, 'x') + tail)},
        {"one byte more", std::string(19, 'x'),
         pad(pre + std::string(19, 'x')) + pad(cont + std::string(18, ' ') + tail)},
        {"character at the cut", std::string(57, 'x') + a + "yy",
         pad(pre + std::string(57, 'x') + " ") +
             pad(cont + a + "yy" + std::string(14, ' ') + tail)},
        {"six pieces, then cut", std::string(58 * 6, 'p') + std::string(17, 'q') + a + "rest",
         [&] {
             // Six pieces of 58 bytes are written in full, then the line with the date closes the
             // entry. Its column has 18 bytes: 17 letters fit, the two-byte character does not and
             // is replaced by a space, and "rest" is dropped.
             std::string s = pad(pre + std::string(58, 'p'));
             for (int i = 0; i < 5; ++i)
                 s += pad(cont + std::string(58, 'p'));
             return s + pad(cont + std::string(17, 'q') + " " + tail);
         }()},
    };
    for (const Case &c : cases) {
        {
            charset::OutFile f;
            ASSERT_TRUE(f.create(path("r.lst")));
            DirCompReport report(f, 70);
            report.WriteEntryLines(pre, c.path, "2024/01/02", "1");
            f.close();
        }
        expectSameBytes(c.expected, readFile(path("r.lst")), c.name);
    }
}

TEST(DirCompSummary, CountsAreWrittenWhole)
{
    EXPECT_EQ(R5(0), "    0");
    EXPECT_EQ(R5(12345), "12345");
    // Five is the least width, not a limit: longer numbers push the text to the right and lose no
    // digits.
    EXPECT_EQ(R5(123456), "123456");
    EXPECT_EQ(R5(5000000000LL), "5000000000");
    DirCompCounts c;
    c.Same = 70000; // past 16 bits
    c.Added = 200000;
    c.OldCount = 7;
    c.NewCount = 200008;
    // UnMatch is the sum of updated, added and deleted, here 0 + 200000 + 0. The matches have no
    // field of their own in this line.
    EXPECT_EQ(oneLineSummary(c),
              "UnMatch=200000 OLD=    7 NEW=200008 Rep=    0 Add=200000 Del=    0");
}

class DirCompSummaryTest : public dorvan::test::TempDirTest
{
};

TEST_F(DirCompSummaryTest, WideCountsWrapTheSummaryLineKeepingTheWidth)
{
    charset::OutFile f;
    ASSERT_TRUE(f.create(path("r.lst")));
    DirCompReport report(f, 120);
    DirCompCounts c;
    c.Same = c.Updated = c.Added = c.Deleted = c.OldCount = c.NewCount = 1234567;
    report.writeSummary(c, core::PathRange::Current); // 121 bytes of text
    ASSERT_TRUE(f.close());
    std::vector<std::string> lines = test::splitCrLf(readFile(path("r.lst")));
    // The summary text starts on the second line and needs the third for what does not fit, and
    // each line is filled up to 120 bytes.
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string &l : lines)
        EXPECT_EQ(l.size(), 120u) << charset::fromSjis(l);
    std::string text = charset::fromSjis(lines[1] + lines[2]);
    // The number of mismatches is again a sum: 3 * 1234567 = 3703701.
    EXPECT_EQ(text.rfind("OLD=1234567  NEW=1234567  一致=1234567  不一致=3703701  更新=1234567", 0),
              0u)
        << text;
    // The last character of the text would take bytes 120 and 121, so it moves to the next line as
    // a whole. The search stops one character earlier, because padding may stand between the two.
    EXPECT_NE(text.find("比較範囲=カレントパ"), std::string::npos) << text;
}

} // namespace
} // namespace dorvan::dircompare
