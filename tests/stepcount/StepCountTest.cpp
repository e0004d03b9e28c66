/*
 * Checks the counting of lines in source files and the reports made from the counts. LineCounter
 * is fed text in blocks of many sizes and compared with fixed figures and a slow byte-by-byte
 * model. Above it, CountSteps reads one file, RunStepCount writes a report for one, and
 * RunStepCountCsv writes a table for a list. The job tests pass in a fixed clock and services that
 * record messages, progress and result entries, then compare the output byte for byte. A stopped
 * or failed job must leave an earlier report as it was.
 */
#include "stepcount/StepCount.h"
#include "core/Text.h"
#include "stepcount/LineCount.h"

#include "FakeServices.h"
#include "TestEnv.h"
#include "charset/Sjis.h"

#include <random>
#include <sys/stat.h>

namespace dorvan::stepcount {
namespace {

using test::fileExists;
using test::readFile;
using test::writeFile;

// Shift_JIS bytes shown as UTF-8 text, one line per row, so that a failed
// golden comparison reads as the report itself.
std::string shown(const std::string &sjis)
{
    std::string out;
    size_t start = 0;
    // "a\r\nb" becomes two rows, [a] marked with its line end and [b] marked as having none, so a
    // missing final CR LF is visible in the failure text.
    while (start < sjis.size()) {
        size_t end = sjis.find("\r\n", start);
        const bool crlf = end != std::string::npos;
        if (!crlf)
            end = sjis.size();
        out += "  [" + charset::fromSjis(sjis.substr(start, end - start)) + "]" +
               (crlf ? "\\r\\n\n" : "(no line end)\n");
        start = crlf ? end + 2 : end;
    }
    return out;
}

// Both arguments are evaluated again when the comparison fails, so they must be free of side
// effects.
#define EXPECT_SAME_BYTES(expected, got)                                                           \
    EXPECT_EQ(expected, got) << "expected:\n" << shown(expected) << "got:\n" << shown(got)

// The definition of a line, applied byte by byte: the model the fast
// counter is checked against.
std::uint64_t modelLines(const std::string &text)
{
    std::uint64_t lines = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Stepping over the CR of a CR LF pair leaves its LF to be counted, so the pair makes one
        // line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        // The last byte closes a line even without a line end, and one that is itself a line end
        // is counted just once. In "a\r\nb" the LF gives 1 and the final b gives 2.
        if (text[i] == '\r' || text[i] == '\n' || i + 1 == text.size())
            ++lines;
    }
    return lines;
}

// The counter has to remember across feeds whether the last byte was a CR, or a pair split between
// two blocks would count twice. The block size must be above zero, since the loop advances by it.
std::uint64_t countInBlocks(const std::string &text, size_t block)
{
    LineCounter counter;
    for (size_t at = 0; at < text.size(); at += block)
        counter.feed(text.data() + at, std::min(block, text.size() - at));
    return counter.lines();
}

// Size 1 splits every CR LF between two feeds, and 15, 16 and 17 shift the text against 16-byte
// rounds. In the 4800-byte case a 4096-byte feed holds 256 full rounds, just past 255.
const size_t kBlocks[] = {1, 2, 3, 5, 15, 16, 17, 33, 4096};

// Records what a job reports, as a window would see it.
test::FakeServices windowedServices()
{
    test::FakeServices services;
    services.windowed = true;
    return services;
}

// 2024/05/01 13:45:10 in Tokyo.
std::time_t fixedNow()
{
    // This is 04:45:10 in UTC. The expected reports hold 13:45:10, so they match only when the
    // time is formatted for Tokyo.
    return 1714538710;
}

TEST(LineCounterTest, EveryLineEndFormAtEveryBlockSize)
{
    struct Case
    {
        const char *name;
        // The text containing a NUL needs its length, 7, given explicitly, or the string would end
        // after "a". In the 16-byte edge case fifteen x and the CR fill one round, so the LF opens
        // the next.
        std::string text;
        std::uint64_t lines;
    } cases[] = {
        {"empty file", "", 0},
        {"one line without end", "abc", 1},
        {"CR LF", "a\r\nb\r\n", 2},
        {"lone CR", "a\rb\r", 2},
        {"lone LF", "a\nb\n", 2},
        {"last line without end", "a\r\nb", 2},
        {"only a line end", "\r\n", 1},
        {"CR then CR LF", "\r\r\n", 2},
        {"LF then CR", "\n\r", 2},
        {"mixed ends", "a\r\nb\rc\nd", 4},
        {"blank lines count", "x\r\n\r\n\r\n  \t\r\ny", 5},
        {"comment lines count",
         "/* block\r\n * comment */\r\n// line\r\n' vb\r\n      *> cobol\r\n# shell\r\nREM bat\r\n",
         7},
        {"Shift_JIS text", "\x83\x65\x83\x58\x83\x67\r\n\x93\xfa\x96\x7b\x8c\xea\n\xb1\xb2", 3},
        {"NUL and Ctrl-Z are data", std::string("a\0b\x1a\r\nc", 7), 2},
        {"CR LF on a 16-byte edge", std::string(15, 'x') + "\r\n" + std::string(14, 'y') + "\r\n",
         2},
        {"CR ends a 16-byte round", std::string(15, 'x') + "\r" + std::string(15, 'y') + "\n", 2},
        {"long run of CR LF",
         [] {
             std::string s;
             for (int i = 0; i < 1000; ++i)
                 s += "\r\n";
             return s;
         }(),
         1000},
        {"over 255 rounds of line ends", std::string(16 * 300, '\n'), 16 * 300},
    };
    for (const Case &c : cases) {
        for (size_t block : kBlocks)
            EXPECT_EQ(countInBlocks(c.text, block), c.lines) << c.name << ", block " << block;
        // The model is held to the same figures here, since the random test below relies on it for
        // its expected values.
        EXPECT_EQ(modelLines(c.text), c.lines) << c.name << " (model)";
    }
}

// The fixed seed makes a failure repeatable. Lengths run from 0 to 699, so the empty text can
// occur too.
TEST(LineCounterTest, AgreesWithTheLineDefinitionOnRandomText)
{
    std::mt19937 rng(20240501);
    // CR and LF appear twice each, so about two thirds of the bytes are line ends and runs and
    // pairs of them are frequent. The last entry is a Shift_JIS lead byte, which must count as
    // ordinary data.
    const char alphabet[] = {'a', '\r', '\n', '\r', '\n', '\x83'};
    for (int round = 0; round < 300; ++round) {
        std::string text(rng() % 700, ' ');
        for (char &ch : text)
            ch = alphabet[rng() % sizeof alphabet];
        const std::uint64_t expected = modelLines(text);
        for (size_t block : kBlocks)
            ASSERT_EQ(countInBlocks(text, block), expected)
                << "round " << round << ", block " << block << ", size " << text.size();
    }
}

// 999 and 1000 sit on either side of the first comma, zero must still print a digit, and the last
// value is the largest that 64 bits hold.
TEST(FormatGroupedTest, ThousandsSeparators)
{
    struct Case
    {
        std::uint64_t value;
        const char *text;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {1234, "1,234"},
        {123456, "123,456"},
        {1234567, "1,234,567"},
        {4294967296ULL, "4,294,967,296"},
        {18446744073709551615ULL, "18,446,744,073,709,551,615"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(core::formatThousands(c.value), c.text) << c.value;
}

TEST(StepReportPathTest, BesideTheFileNamedByThePattern)
{
    EXPECT_EQ(stepReportPath("/src/main.c", "*_STP.TXT"), "/src/main_c_STP.TXT");
    EXPECT_EQ(stepReportPath("/src/a.b.c", "*.STP"), "/src/a_b_c.STP");
    EXPECT_EQ(stepReportPath("main.c", "*-*.TXT"), "./main_c-main_c.TXT");
}

class StepJobTest : public test::TempDirTest
{
protected:
    core::CompareJob stepCntJob(const std::string &input, const std::string &report) const
    {
        core::CompareJob job;
        job.Kind = core::JobKind::StepCnt;
        job.OldPath = input;
        job.OutputPath = report;
        return job;
    }
    core::CompareJob stepCsvJob(const std::string &csv) const
    {
        core::CompareJob job;
        job.Kind = core::JobKind::StepCSV;
        // The listed file names are appended to this directory, and it also appears in the head
        // line of the CSV, trailing slash included.
        job.OldPath = path("src/");
        job.OutputPath = csv;
        return job;
    }
    StepJobOptions options(size_t block = kStepBlockSize) const { return {block, fixedNow}; }

    // The test framework builds a new fixture object for each test, so recorded entries and stop
    // requests do not carry over.
    test::FakeServices services = windowedServices();
};

TEST_F(StepJobTest, CountStepsReadsFilesAtSmallBlockSizes)
{
    // Six lines: one, two, three, four, an empty one, and six without a line end. Blocks of 1 and
    // 2 bytes split the first CR LF between two reads.
    writeFile(path("mixed.txt"), "one\r\ntwo\rthree\nfour\r\n\r\nsix");
    for (size_t block : {size_t{1}, size_t{2}, size_t{7}, kStepBlockSize}) {
        StepCount c = CountSteps(path("mixed.txt"), services, block);
        EXPECT_TRUE(c.ok()) << c.error;
        EXPECT_EQ(c.lines, 6u) << "block " << block;
    }
}

// A file that is missing or is a directory gives an error, the missing one starting with its path.
// A stop is no error: ok() stays true and only the stopped flag tells, so a caller must test both
// before using the count.
TEST_F(StepJobTest, CountStepsFailuresAndStop)
{
    StepCount missing = CountSteps(path("gone.txt"), services);
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.error.rfind(path("gone.txt") + ": ", 0), 0u) << missing.error;

    ::mkdir(path("adir").c_str(), 0755);
    EXPECT_FALSE(CountSteps(path("adir"), services).ok());

    writeFile(path("a.txt"), "1\r\n2\r\n3\r\n");
    services.requestStop();
    StepCount stopped = CountSteps(path("a.txt"), services, 2);
    EXPECT_TRUE(stopped.ok());
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.lines, 0u);
}

TEST_F(StepJobTest, ReportHoldsFourLinesInShiftJis)
{
    std::string text;
    // Every third line is empty and the rest look like comments, yet all 1234 must be counted. The
    // report shows the total with a comma, while the entry sent to the services shows it without.
    for (int i = 0; i < 1234; ++i)
        text += i % 3 == 0 ? "\r\n" : "* comment\r\n";
    const std::string input = path("ソース.cbl");
    writeFile(input, text);
    StepJobResult r = RunStepCount(stepCntJob(input, path("out_STP.TXT")), services, options(5));
    ASSERT_TRUE(r.written) << r.error;
    EXPECT_EQ(r.count, 1234u);
    EXPECT_SAME_BYTES(readFile(path("out_STP.TXT")), "--- STEP COUNTER ---\r\n"
                                                     "2024/05/01 13:45:10\r\n"
                                                     "File Name  [ " +
                                                         charset::toSjis(input) +
                                                         " ]\r\n"
                                                         "STEP COUNT [ 1,234 ]\r\n");
    EXPECT_EQ(services.entries,
              std::vector<std::string>{path("out_STP.TXT") + "\tLINE COUNT :  1234"});
    EXPECT_EQ(services.progress, (std::vector<std::pair<double, double>>{{5635, 1}}));
}

// A stopped count is no count of the file: the previous report stays.
TEST_F(StepJobTest, StoppedCountKeepsThePreviousReport)
{
    writeFile(path("a.txt"), "1\r\n2\r\n");
    writeFile(path("a_STP.TXT"), "previous");
    services.requestStop();
    StepJobResult r =
        RunStepCount(stepCntJob(path("a.txt"), path("a_STP.TXT")), services, options());
    EXPECT_FALSE(r.written);
    // An empty error with nothing written is how a stop differs from a failure, which carries a
    // message.
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(readFile(path("a_STP.TXT")), "previous");
    EXPECT_TRUE(services.entries.empty());
}

TEST_F(StepJobTest, FailuresAreNotReportedAsResults)
{
    // An unreadable input leaves an existing report alone.
    writeFile(path("old_STP.TXT"), "previous");
    StepJobResult missing =
        RunStepCount(stepCntJob(path("gone.txt"), path("old_STP.TXT")), services, options());
    EXPECT_FALSE(missing.written);
    EXPECT_FALSE(missing.error.empty());
    EXPECT_EQ(readFile(path("old_STP.TXT")), "previous");

    // An output that cannot be created.
    writeFile(path("a.txt"), "x\r\n");
    StepJobResult noDir =
        RunStepCount(stepCntJob(path("a.txt"), path("no/such/dir/a_STP.TXT")), services, options());
    EXPECT_FALSE(noDir.written);
    EXPECT_NE(noDir.error.find("no/such/dir/a_STP.TXT"), std::string::npos) << noDir.error;

    StepJobResult noCsv =
        RunStepCountCsv(stepCsvJob(path("no/such/dir/STEP.CSV")), {"a.txt"}, services, options());
    EXPECT_FALSE(noCsv.written);
    // All the jobs above used the same services, so this one check shows that none of them
    // announced a result.
    EXPECT_TRUE(services.entries.empty());
}

// The directory takes its turn in the messages, as "2 / 3", but gets no row. The number in the
// first column counts written rows, so the third name in the list is row 2.
TEST_F(StepJobTest, CsvSkipsDirectoriesAndNumbersCountedFiles)
{
    writeFile(path("src/a.c"), "int a;\r\n\r\n// end\r\n");
    writeFile(path("src/日本語.txt"), "\x93\xfa\x96\x7b\n\x8c\xea\n");
    ::mkdir(path("src/sub").c_str(), 0755);
    const std::string csv = path("STEP.CSV");
    StepJobResult r =
        RunStepCountCsv(stepCsvJob(csv), {"a.c", "sub", "日本語.txt"}, services, options(3));
    ASSERT_TRUE(r.written) << r.error;
    EXPECT_EQ(r.count, 2u);
    EXPECT_SAME_BYTES(readFile(csv), "DIR\x81\x6d " + charset::toSjis(path("src/")) +
                                         " \x81\x6e 2024/05/01 13:45:10\r\n"
                                         "No.,File Name,STEP COUNT\r\n"
                                         "1,a.c,3\r\n"
                                         "2,\x93\xfa\x96\x7b\x8c\xea.txt,2\r\n");
    EXPECT_EQ(services.entries, std::vector<std::string>{csv + "\tFILE COUNT :  2"});
    ASSERT_EQ(services.jobMessages.size(), 3u);
    EXPECT_EQ(services.jobMessages[1],
              "ＣＳＶ形式ファイル出力中\r" + path("src/sub") + "\r2 / 3 File");
    ASSERT_EQ(services.progress.size(), 3u);
    // The two figures of the last progress report multiply to the same total that the single-file
    // job reports in one step.
    EXPECT_DOUBLE_EQ(services.progress[2].first * services.progress[2].second, 5635);
}

// Nothing to count is still a successful job: the file is written with its two head lines and the
// entry gives 0.
TEST_F(StepJobTest, CsvOfAnEmptyListHasOnlyItsHeadLines)
{
    const std::string csv = path("STEP.CSV");
    StepJobResult r = RunStepCountCsv(stepCsvJob(csv), {}, services, options());
    ASSERT_TRUE(r.written);
    EXPECT_SAME_BYTES(readFile(csv), "DIR\x81\x6d " + charset::toSjis(path("src/")) +
                                         " \x81\x6e 2024/05/01 13:45:10\r\n"
                                         "No.,File Name,STEP COUNT\r\n");
    EXPECT_EQ(services.entries, std::vector<std::string>{csv + "\tFILE COUNT :  0"});
}

TEST_F(StepJobTest, StopDuringTheThirdOfFiveFiles)
{
    for (const char *name : {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"})
        writeFile(path(std::string("src/") + name), "a\r\nb\r\n");
    // The stop arrives with the message for the third file, when two files have already been
    // counted.
    services.stopOnJobMessage = "3 / 5";
    const std::string csv = path("STEP.CSV");
    writeFile(csv, "previous");
    StepJobResult r = RunStepCountCsv(
        stepCsvJob(csv), {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"}, services, options());
    // A CSV of only some files never takes the previous one's place.
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(readFile(csv), "previous");
    EXPECT_TRUE(services.entries.empty());
}

// Unlike a directory, a file that cannot be read keeps its row and number with a count of 0. The
// job still succeeds, so the unreadable list is what tells this 0 from that of an empty file.
TEST_F(StepJobTest, UnreadableFileCountsZeroAndIsNamed)
{
    writeFile(path("src/a.txt"), "a\r\n");
    const std::string csv = path("STEP.CSV");
    StepJobResult r = RunStepCountCsv(stepCsvJob(csv), {"gone.txt", "a.txt"}, services, options());
    ASSERT_TRUE(r.written);
    const std::string got = readFile(csv);
    // Cutting at the first "1," drops the two head lines and leaves just the numbered rows to
    // compare.
    EXPECT_SAME_BYTES(got.substr(got.find("1,")), "1,gone.txt,0\r\n2,a.txt,1\r\n");
    ASSERT_EQ(r.unreadable.size(), 1u);
    EXPECT_EQ(r.unreadable[0].rfind(path("src/gone.txt") + ": ", 0), 0u) << r.unreadable[0];
}

} // namespace
} // namespace dorvan::stepcount
