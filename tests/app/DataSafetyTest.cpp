// Command-line runs under faults: signals, inputs that are no regular files,
// outputs that are inputs. Every run has a time limit, so a hang fails the
// test instead of stopping the suite.

#include "charset/Sjis.h"

#include "TestEnv.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace dorvan::app {
namespace {

using test::fileExists;
using test::readFile;
using test::writeFile;

constexpr unsigned kTimeLimitSeconds = 20;

// build/dorvan started in cwd with standard output and error going to files
// in scratch; killed by SIGALRM when it outlives the time limit. With a file
// size limit every write past it fails (EFBIG), as on a full disk.
class Child
{
public:
    static constexpr uid_t kSameUser = static_cast<uid_t>(-1);

    // With runAs, the child drops to that user (the test runs as root).
    Child(const std::vector<std::string> &args, const std::string &cwd, const std::string &scratch,
          rlim_t fileSizeLimit = 0, uid_t runAs = kSameUser)
        : m_out(scratch + "/.stdout"), m_err(scratch + "/.stderr")
    {
        m_pid = ::fork();
        if (m_pid != 0)
            return;
        if (::chdir(cwd.c_str()) != 0)
            ::_exit(127);
        if (!std::freopen(m_out.c_str(), "w", stdout) || !std::freopen(m_err.c_str(), "w", stderr))
            ::_exit(127);
        ::alarm(kTimeLimitSeconds); // kept across exec
        if (fileSizeLimit > 0) {
            std::signal(SIGXFSZ, SIG_IGN); // an ignored signal stays ignored across exec
            struct rlimit limit = {fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (runAs != kSameUser && (::setgid(runAs) != 0 || ::setuid(runAs) != 0))
            ::_exit(126);
        std::vector<std::string> copy = args;
        std::string bin = DORVAN_BINARY;
        std::vector<char *> argv{bin.data()};
        for (std::string &a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(bin.c_str(), argv.data());
        ::_exit(127);
    }
    void signal(int sig) { ::kill(m_pid, sig); }
    pid_t pid() const { return m_pid; }
    // The exit status, or -signal when a signal ended the child.
    test::RunResult wait()
    {
        int wstatus = 0;
        ::waitpid(m_pid, &wstatus, 0);
        test::RunResult r;
        r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -WTERMSIG(wstatus);
        r.out = readFile(m_out);
        r.err = readFile(m_err);
        std::remove(m_out.c_str());
        std::remove(m_err.c_str());
        return r;
    }

private:
    pid_t m_pid = -1;
    std::string m_out, m_err;
};

class DataSafetyTest : public test::TempDirTest
{
protected:
    test::RunResult run(const std::vector<std::string> &args)
    {
        return Child(args, dir(), dir()).wait();
    }
    // The names in directory d other than those given.
    std::vector<std::string> othersIn(const std::string &d, std::vector<std::string> known) const
    {
        std::vector<std::string> others;
        for (const auto &e : std::filesystem::directory_iterator(d)) {
            std::string name = e.path().filename().string();
            if (std::find(known.begin(), known.end(), name) == known.end())
                others.push_back(name);
        }
        return others;
    }
    // A temporary output file beside the result (".NAME.XXXXXX.tmp") that
    // holds some bytes already.
    bool temporaryIn(const std::string &d) const
    {
        std::error_code ec;
        for (const auto &e : std::filesystem::directory_iterator(d)) {
            std::string name = e.path().filename().string();
            if (name.size() > 4 && name[0] == '.' && name.ends_with(".tmp")) {
                const auto size = e.file_size(ec); // gone meanwhile: an error
                if (!ec && size > 0)
                    return true;
            }
        }
        return false;
    }
};

std::string numbered(const char *word, int count, int every)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::string(word) + " " + std::to_string(i % every == 0 ? -i : i) + "\r\n";
    return text;
}

// SIGTERM and SIGINT stop a long compare as the stop button does: the
// previous report stays byte for byte, no temporary file remains, and the
// exit status is the one a shell gives a command ended by the signal.
TEST_F(DataSafetyTest, SignalDuringACompareKeepsThePreviousReport)
{
    writeFile(path("old.txt"), numbered("line", 150000, 3));
    writeFile(path("new.txt"), numbered("line", 150000, 2));
    const std::string previous = "previous report\r\n\x93\xfa\r\n";
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        writeFile(path("r.txt"), previous);
        Child child(
            {"--old", "old.txt", "--new", "new.txt", "--out", "r.txt", "--set", "OptNoCngNoOut=0"},
            dir(), dir());
        // Signal once the new report is being written. (The wait is long only
        // under the sanitizers.)
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!temporaryIn(dir()) && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        ASSERT_TRUE(temporaryIn(dir())) << "the compare never began its report";
        child.signal(sig);
        test::RunResult r = child.wait();
        EXPECT_EQ(r.status, 128 + sig) << r.err;
        EXPECT_EQ(readFile(path("r.txt")), previous);
        EXPECT_EQ(othersIn(dir(), {"old.txt", "new.txt", "r.txt", "config", "data", "home"}),
                  std::vector<std::string>{});
    }
}

// A signal ends a long --detect at the next file, not at the end of the list.
TEST_F(DataSafetyTest, SignalEndsALongDetectPromptly)
{
    writeFile(path("plain.txt"), std::string(1 << 20, 'a')); // judged on all its bytes
    std::vector<std::string> args = {"--detect"};
    args.insert(args.end(), 3000, "plain.txt");
    Child child(args, dir(), dir());
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::error_code ec;
    while ((std::filesystem::file_size(path(".stdout"), ec) == 0 || ec) &&
           std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    child.signal(SIGINT);
    test::RunResult r = child.wait();
    EXPECT_EQ(r.status, 128 + SIGINT);
    EXPECT_LT(std::count(r.out.begin(), r.out.end(), '\n'), 3000);
}

// Every name under d, recursively, with its mode and size.
std::vector<std::string> listing(const std::string &d)
{
    std::vector<std::string> out;
    for (const auto &e : std::filesystem::recursive_directory_iterator(d)) {
        struct stat st;
        ::lstat(e.path().c_str(), &st);
        out.push_back(e.path().string() + " " + std::to_string(st.st_mode) + " " +
                      std::to_string(S_ISREG(st.st_mode) ? st.st_size : 0));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A converted input is converted as it is compared: no verb that converts
// creates a file beside the inputs, or anywhere but its own outputs, and
// the inputs keep their modes. The report still names the copy that the
// input stands for.
TEST_F(DataSafetyTest, ConvertedComparesCreateNoFileBesideTheInputs)
{
    // Sizes differ within every pair, so that none is skipped as unchanged
    // when the files are written within one clock tick.
    const std::string eucLine = "\xC6\xFC\xCB\xDC\xB8\xEC\r\n";
    writeFile(path("in/old/a.txt"), "日本語\r\nold\r\n");
    writeFile(path("in/new/a.txt"), "日本語\r\nnewer\r\n");
    writeFile(path("in/old/e.txt"), eucLine + "old\r\n");
    writeFile(path("in/new/e.txt"), eucLine + "newer\r\n");
    // A name that leaves no room for a suffix in a file system's 255 bytes.
    const std::string longName = "in/long/" + std::string(250, 'n');
    writeFile(path(longName), "日本語\r\nlong\r\n");
    for (const char *f : {"in/old/a.txt", "in/new/a.txt", "in/old/e.txt", "in/new/e.txt"})
        ::chmod(path(f).c_str(), 0600);
    // Each pair is one size: written within one clock tick it would have one
    // time too and be skipped as unchanged, comparing nothing.
    for (const char *f : {"in/old/a.txt", "in/old/e.txt", longName.c_str()})
        test::setMtime(path(f), 1700000000);
    for (const char *f : {"in/new/a.txt", "in/new/e.txt"})
        test::setMtime(path(f), 1700000100);
    std::filesystem::create_directories(path("out"));
    const std::string autoCode = "CharsetCode=FULLAUTO(遅め)";
    const struct
    {
        const char *name;
        std::vector<std::string> args;
        std::vector<std::string> outputs; // in out/
        const char *copyName;             // shown in the report's header
    } cases[] = {
        {"single pair, automatic",
         {"--old", "in/old/a.txt", "--new", "in/new/a.txt", "--out", "out/r.txt", "--set",
          autoCode},
         {"r.txt"},
         "in/old/a.txt_UTF-8"},
        {"single pair, named code",
         {"--old", "in/old/e.txt", "--new", "in/new/e.txt", "--out", "out/r.txt", "--set",
          "CharsetCode=EUC-JP"},
         {"r.txt"},
         "in/old/e.txt_EUC-JP"},
        {"a name of 250 bytes",
         {"--old", longName, "--new", "in/new/a.txt", "--out", "out/r.txt", "--set", autoCode},
         {"r.txt"},
         "in/long/nnnnnnnnnn"}, // the header keeps only the head of a name so long
        {"--comp with side files, automatic",
         {"--comp", "in/old", "in/new", "--sbn", "--mrg", "--csv", "--outdir", "out", "--set",
          autoCode},
         {"Dorvan.CSV", "a_MRG.txt", "a_txt_COMP.TXT", "a_txt_SBN.TXT", "e_MRG.txt",
          "e_txt_COMP.TXT", "e_txt_SBN.TXT"},
         "in/old/e.txt_EUC-JP"},
        {"--comp, named code",
         {"--comp", "in/old", "in/new", "e.txt", "--outdir", "out", "--set", "CharsetCode=EUC-JP"},
         {"e_txt_COMP.TXT"},
         "in/old/e.txt_EUC-JP"},
    };
    const std::vector<std::string> inputs = listing(path("in"));
    for (const auto &c : cases) {
        test::RunResult r = run(c.args);
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(listing(path("in")), inputs) << c.name;
        std::vector<std::string> outputs = othersIn(path("out"), {});
        std::sort(outputs.begin(), outputs.end());
        EXPECT_EQ(outputs, c.outputs) << c.name;
        EXPECT_EQ(othersIn(dir(), {"in", "out", "config", "data", "home"}),
                  std::vector<std::string>{})
            << c.name;
        const std::string report = readFile(path("out/" + c.outputs.back()));
        EXPECT_NE(report.find(c.copyName), std::string::npos) << c.name << "\n" << report;
        std::filesystem::remove_all(path("out"));
        std::filesystem::create_directories(path("out"));
    }
}

// No copy is made, so an output may take the name a copy would have had.
TEST_F(DataSafetyTest, OutputNamedLikeTheCopyIsWritten)
{
    writeFile(path("a.txt"), "日本語\r\nold\r\n");
    writeFile(path("b.txt"), "日本語\r\nnew\r\n");
    // Times apart: files of one size written within a clock tick are skipped.
    test::setMtime(path("a.txt"), 1700000000);
    test::setMtime(path("b.txt"), 1700000100);
    test::RunResult r = run({"--old", "a.txt", "--new", "b.txt", "--out", "a.txt_UTF-8", "--set",
                             "CharsetCode=FULLAUTO(遅め)"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string report = readFile(path("a.txt_UTF-8"));
    EXPECT_NE(report.find("a.txt_UTF-8"), std::string::npos) << report;
    EXPECT_NE(report.find("old"), std::string::npos) << report;
}

// A signal during a converted compare leaves the previous report and no
// converted copy. SIGTERM leaves nothing at all; SIGKILL, which no program
// can catch, may leave only the report's own hidden temporary file.
TEST_F(DataSafetyTest, SignalDuringAConvertedCompareLeavesNoCopy)
{
    std::string utf8;
    for (int i = 0; i < 400000; ++i)
        utf8 += "行 " + std::to_string(i) + " 日本語のテキスト\r\n";
    writeFile(path("old.txt"), utf8);
    writeFile(path("new.txt"), charset::toSjis("行 0 日本語\r\n"));
    for (int sig : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(sig);
        writeFile(path("r.txt"), "previous report\r\n");
        Child child({"--old", "old.txt", "--new", "new.txt", "--out", "r.txt", "--set",
                     "CharsetCode=FULLAUTO(遅め)"},
                    dir(), dir());
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!temporaryIn(dir()) && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        ASSERT_TRUE(temporaryIn(dir())) << "the compare never began its report";
        child.signal(sig);
        test::RunResult r = child.wait();
        EXPECT_EQ(r.status, sig == SIGKILL ? -SIGKILL : 128 + sig) << r.err;
        EXPECT_EQ(readFile(path("r.txt")), "previous report\r\n");
        std::vector<std::string> left =
            othersIn(dir(), {"old.txt", "new.txt", "r.txt", "config", "data", "home"});
        if (sig == SIGKILL)
            std::erase_if(left, [](const std::string &n) { return n.starts_with(".r.txt."); });
        EXPECT_EQ(left, std::vector<std::string>{});
        for (const auto &e : std::filesystem::directory_iterator(dir()))
            if (e.path().filename().string().starts_with(".r.txt."))
                std::filesystem::remove(e.path());
    }
}

// Inputs that are no regular files are refused with a message at once:
// opening a FIFO without a writer would wait forever, reading /dev/zero
// would never end.
TEST_F(DataSafetyTest, FifosAndDevicesAreRefusedByEveryVerb)
{
    std::filesystem::create_directories(path("old"));
    std::filesystem::create_directories(path("new"));
    writeFile(path("old/a.txt"), "a\r\n");
    writeFile(path("new/a.txt"), "b\r\n");
    writeFile(path("plain.txt"), "x\r\n");
    ASSERT_EQ(::mkfifo(path("old/f.txt").c_str(), 0600), 0);
    writeFile(path("new/f.txt"), "f\r\n");
    ASSERT_EQ(::mkfifo(path("side.ddf").c_str(), 0600), 0);
    const std::string fifo = path("old/f.txt");
    const std::string autoCode = "CharsetCode=FULLAUTO(遅め)";
    const std::string standardCode = "CharsetCode="; // 標準: no judgement
    struct Case
    {
        const char *name;
        std::vector<std::string> args;
        int status;
        const char *message; // a part of standard error
    } cases[] = {
        {"text compare, Old",
         {"--old", fifo, "--new", "plain.txt", "--exit-status"},
         2,
         "OLD NOTHING"},
        {"text compare, New",
         {"--old", "plain.txt", "--new", fifo, "--exit-status"},
         2,
         "NEW NOTHING"},
        {"--comp",
         {"--comp", "old", "new", "f.txt", "--exit-status", "--set", standardCode},
         2,
         "OLD Open Error: INFILE:Not a regular file"},
        {"--comp judged",
         {"--comp", "old", "new", "f.txt", "--exit-status", "--set", autoCode},
         2,
         "OLD Error: Chrcode ERR:Not a regular file"},
        {"--detect", {"--detect", fifo}, 2, "f.txt: Not a regular file"},
        {"--detect device", {"--detect", "/dev/zero"}, 2, "/dev/zero: Not a regular file"},
        {"--stepcount", {"--stepcount", fifo, "--out", "s.txt"}, 2, "Not a regular file"},
        {"--dircomp information file",
         {"--dircomp", "side.ddf", "old", "--out", "d.lst"},
         2,
         "Old File Open Error: Not a regular file"},
    };
    for (const Case &c : cases) {
        test::RunResult r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    }
    EXPECT_FALSE(fileExists(path("s.txt")));
    EXPECT_FALSE(fileExists(path("d.lst")));
}

} // namespace
} // namespace dorvan::app

namespace dorvan::app {
namespace {

// Every verb refuses, before it creates or empties anything, an output that
// is one of its inputs, however it is named.
TEST_F(DataSafetyTest, AnOutputThatIsAnInputIsRefusedByEveryVerb)
{
    struct Case
    {
        const char *name;
        std::vector<std::string> args;
        std::string input; // must keep its bytes
        const char *message;
    } cases[] = {
        {"text compare",
         {"--old", "d/b.c", "--new", "d/c.c", "--out", "d/b.c", "--exit-status"},
         "d/b.c",
         "List Open Error: OUTPUT:出力先がOLDファイルと同じため作成しません"},
        {"--stepcount",
         {"--stepcount", "d/b.c", "--out", "d/b.c"},
         "d/b.c",
         "出力先がOLDファイルと同じため作成しません"},
        {"--stepcount through a link",
         {"--stepcount", "d/b.c", "--out", "link.c"},
         "d/b.c",
         "出力先がOLDファイルと同じため作成しません"},
        {"--stepcount, ComboStp=* on a name without a dot",
         {"--stepcount", "d/Makefile", "--set", "ComboStp=*"},
         "d/Makefile",
         "出力先がOLDファイルと同じため作成しません"},
        {"--stepcsv",
         {"--stepcsv", "d", "--out", "d/b.c"},
         "d/b.c",
         "出力先がOLDファイルと同じため作成しません"},
        {"--comp, the CSV list named as the input",
         {"--comp", "d", "e", "b.c", "--csv", "--set", "ComboCSVName=b.c"},
         "d/b.c",
         "CSV File Open Error: OUTPUT:出力先がOLDファイルと同じため作成しません"},
        {"--comp, the CSV list named as a New file",
         {"--comp", "d", "e", "b.c", "c.c", "--csv", "--outdir", "e", "--set", "ComboCSVName=c.c"},
         "e/c.c",
         "CSV File Open Error: OUTPUT:出力先がNEWファイルと同じため作成しません"},
    };
    for (const Case &c : cases) {
        writeFile(path("d/b.c"), "int b;\r\n");
        writeFile(path("d/c.c"), "int c;\r\n");
        writeFile(path("d/Makefile"), "all:\r\n");
        writeFile(path("e/b.c"), "int bb;\r\n");
        writeFile(path("e/c.c"), "int cc;\r\n");
        std::filesystem::remove(path("link.c"));
        ::symlink("d/b.c", path("link.c").c_str());
        const std::string before = readFile(path(c.input));
        test::RunResult r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(readFile(path(c.input)), before) << c.name;
    }
}

// A run whose outputs lie among its inputs never takes them as inputs: a
// second run neither compares the first run's CSV list and reports nor
// counts its own step count CSV.
TEST_F(DataSafetyTest, ASecondRunDoesNotReadTheFirstRunsOutputs)
{
    writeFile(path("old/a.txt"), "one\r\n");
    writeFile(path("new/a.txt"), "two\r\n");
    // One size and, written within one clock tick, one time stamp would
    // skip the pair as unchanged.
    test::setMtime(path("old/a.txt"), 1700000000);
    test::setMtime(path("new/a.txt"), 1700000100);
    for (int round = 0; round < 2; ++round) {
        test::RunResult r = run({"--comp", "old", "new", "--csv", "--sbn"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.find("COMP_TXT"), std::string::npos) << "round " << round << r.out;
        EXPECT_NE(r.out.find("Dorvan.CSV\t Total File Count=    1\n"), std::string::npos) << r.out;
        const std::string csv = charset::fromSjis(readFile(path("old/Dorvan.CSV")));
        EXPECT_NE(csv.find("\r\n1,old/a.txt,1,new/a.txt,1,"), std::string::npos) << csv;
        EXPECT_EQ(csv.find("\r\n2,"), std::string::npos) << "round " << round << ": " << csv;
    }
    for (int round = 0; round < 2; ++round) {
        test::RunResult r = run({"--stepcsv", "old", "--out", "old/STEP.CSV"});
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string csv = readFile(path("old/STEP.CSV"));
        EXPECT_NE(csv.find(",Dorvan.CSV,"), std::string::npos) << "other files count" << csv;
        EXPECT_EQ(csv.find("STEP.CSV,"), std::string::npos) << "round " << round << ": " << csv;
    }
}

} // namespace
} // namespace dorvan::app

namespace dorvan::app {
namespace {

// A report written into a named pipe reaches its reader whole: the batch
// checks used to open and close the pipe first, which ended the reader and
// left the compare waiting for another one forever. (A FIFO is written as a
// shell redirect would, to the reader that is there.)
TEST_F(DataSafetyTest, AReportIntoANamedPipeReachesItsReader)
{
    writeFile(path("a.txt"), "one\r\n");
    writeFile(path("b.txt"), "two\r\n");
    // Apart, or files written within one clock tick are an unchanged pair.
    test::setMtime(path("a.txt"), 1700000000);
    test::setMtime(path("b.txt"), 1700000100);
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    // The reader is there before the run: a FIFO with no reader is refused.
    // (A non-blocking open for reading waits for no writer; poll then waits
    // for the bytes, and for the hang-up once the writer has come and gone.)
    const int fd = ::open(path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    std::string got;
    std::thread reader([&] {
        char buf[4096];
        for (;;) {
            struct pollfd p = {fd, POLLIN, 0};
            if (::poll(&p, 1, int(kTimeLimitSeconds) * 1000) <= 0)
                break;
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0)
                got.append(buf, static_cast<size_t>(n));
            else if (n == 0 || errno != EAGAIN)
                break;
        }
        ::close(fd);
    });
    test::RunResult r = run({"--old", "a.txt", "--new", "b.txt", "--out", "pipe"});
    reader.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(got.find("one"), std::string::npos) << got;
    EXPECT_NE(got.find("two"), std::string::npos) << got;
}

// An unchanged pair removes its previous report, but only a report: a named
// pipe (or a device) named as the output stays where it is.
TEST_F(DataSafetyTest, AnUnchangedPairLeavesAPipeNamedAsItsOutput)
{
    writeFile(path("a.txt"), "same\r\n");
    writeFile(path("b.txt"), "same\r\n");
    test::setMtime(path("a.txt"), 1700000000);
    test::setMtime(path("b.txt"), 1700000000);
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    test::RunResult r = run({"--old", "a.txt", "--new", "b.txt", "--out", "pipe"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("(SKIP)"), std::string::npos) << r.out;
    struct stat st;
    ASSERT_EQ(::lstat(path("pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

} // namespace
} // namespace dorvan::app

namespace dorvan::app {
namespace {

// On a full disk every output of a job fails: each says so, the job exits 2,
// and every previous file (reports, difference files, CSV list) stays whole.
TEST_F(DataSafetyTest, AFullDiskKeepsEveryPreviousOutput)
{
    // Long names make the CSV list longer than the size limit while the
    // messages on standard error stay below it.
    const std::string header = "No.,OldFileName,OldStep,NewFileName,NewStep,Rep,Add,Del,Total\r\n";
    std::vector<std::string> kept = {"Dorvan.CSV"};
    for (char c : std::string("abcde")) {
        const std::string name = std::string(90, c) + ".txt";
        writeFile(path("old/" + name), "one\r\n");
        writeFile(path("new/" + name), "two\r\n");
        test::setMtime(path("new/" + name), 1700000100); // never skipped as unchanged
        kept.push_back(name);
        kept.push_back(std::string(90, c) + "_txt_COMP.TXT");
    }
    for (const std::string &name : kept)
        if (name.find("COMP") != std::string::npos || name == "Dorvan.CSV")
            writeFile(path("old/" + name), header + "previous " + name);
    test::RunResult r = Child({"--comp", "old", "new", "--csv"}, dir(), dir(), 1000).wait();
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("List Write Error: OUTPUT:File too large"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("CSV File Write Error: File too large"), std::string::npos) << r.err;
    for (const std::string &name : kept) {
        if (name.find("COMP") == std::string::npos && name != "Dorvan.CSV")
            continue;
        EXPECT_EQ(readFile(path("old/" + name)), header + "previous " + name) << name;
    }
    EXPECT_EQ(othersIn(path("old"), kept), std::vector<std::string>{});
}

// Two runs on one output never mix: the report is whole, one run's or the
// other's.
TEST_F(DataSafetyTest, TwoRunsOnOneOutputLeaveOneWholeReport)
{
    writeFile(path("a.txt"), numbered("line", 60000, 3));
    writeFile(path("b.txt"), numbered("line", 60000, 2));
    writeFile(path("c.txt"), numbered("line", 50000, 5));
    std::filesystem::create_directories(path("s1"));
    std::filesystem::create_directories(path("s2"));
    const std::vector<std::string> one = {"--old", "a.txt", "--new", "b.txt", "--out", "r.txt"};
    const std::vector<std::string> two = {"--old", "a.txt", "--new", "c.txt", "--out", "r.txt"};
    Child first(one, dir(), path("s1"));
    Child second(two, dir(), path("s2"));
    EXPECT_EQ(first.wait().status, 0);
    EXPECT_EQ(second.wait().status, 0);
    const std::string report = readFile(path("r.txt"));
    Child(one, dir(), path("s1")).wait();
    const std::string whole1 = readFile(path("r.txt"));
    Child(two, dir(), path("s2")).wait();
    const std::string whole2 = readFile(path("r.txt"));
    // The reports differ only in their time stamps: compare their lengths
    // and their last lines (the summary).
    const bool isOne = report.size() == whole1.size(), isTwo = report.size() == whole2.size();
    EXPECT_TRUE(isOne || isTwo) << report.size() << " " << whole1.size() << " " << whole2.size();
    EXPECT_EQ(report.substr(report.size() - 200),
              (isOne ? whole1 : whole2).substr((isOne ? whole1 : whole2).size() - 200));
}

} // namespace
} // namespace dorvan::app

namespace dorvan::app {
namespace {

// An output must be a regular file, a new name, a character device or a
// FIFO that a process reads: every verb refuses anything else before it
// waits on it, and leaves it as it was.
TEST_F(DataSafetyTest, AnOutputThatCannotBeWrittenAsAFileIsRefusedByEveryVerb)
{
    writeFile(path("old/a.txt"), "one\r\n");
    writeFile(path("new/a.txt"), "two\r\n");
    test::setMtime(path("new/a.txt"), 1700000100);
    ASSERT_EQ(::mkfifo(path("ff").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(path("old/a_txt_COMP.TXT").c_str(), 0600), 0);
    const std::string noReader = "no process reads the FIFO ";
    struct Case
    {
        const char *name;
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {"text compare",
         {"--old", "old/a.txt", "--new", "new/a.txt", "--out", "ff", "--exit-status"},
         noReader + "ff"},
        {"--comp report", {"--comp", "old", "new", "a.txt"}, noReader + "old/a_txt_COMP.TXT"},
        {"--stepcount", {"--stepcount", "old/a.txt", "--out", "ff"}, noReader + "ff"},
        {"--stepcsv", {"--stepcsv", "old", "--out", "ff"}, noReader + "ff"},
        {"--diredit", {"--diredit", "old", "--out", "ff"}, noReader + "ff"},
        {"--dircomp", {"--dircomp", "old", "new", "--out", "ff"}, noReader + "ff"},
        {"a directory", {"--stepcount", "old/a.txt", "--out", "new"}, "Is a directory"},
    };
    for (const Case &c : cases) {
        test::RunResult r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    }
    struct stat st;
    EXPECT_TRUE(::lstat(path("ff").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    EXPECT_TRUE(std::filesystem::is_directory(path("new")));
    test::RunResult r = run({"--stepcount", "old/a.txt", "--out", "/dev/null"});
    EXPECT_EQ(r.status, 0) << "a device is written where it stands: " << r.err;
}

// A signal ends a job that is blocked in a system call, here a write into a
// pipe whose reader reads nothing, as promptly as one between two lines.
TEST_F(DataSafetyTest, ASignalEndsAJobBlockedInAWritePromptly)
{
    writeFile(path("old.txt"), numbered("line", 20000, 3));
    writeFile(path("new.txt"), numbered("line", 20000, 2));
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        const int reader = ::open(path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        const int capacity = ::fcntl(reader, F_GETPIPE_SZ);
        Child child(
            {"--old", "old.txt", "--new", "new.txt", "--out", "pipe", "--set", "OptNoCngNoOut=0"},
            dir(), dir());
        // The pipe is full: the next write waits for the reader.
        int queued = 0;
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((::ioctl(reader, FIONREAD, &queued) != 0 || queued < capacity) &&
               std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        ASSERT_EQ(queued, capacity) << "the report never filled the pipe";
        const auto sent = std::chrono::steady_clock::now();
        child.signal(sig);
        test::RunResult r = child.wait();
        const auto took = std::chrono::steady_clock::now() - sent;
        ::close(reader);
        EXPECT_EQ(r.status, 128 + sig) << r.err;
        EXPECT_LT(took, test::scaledBound(100));
    }
}

// A second signal ends the program at once, yet after the clean-up: no
// temporary file stays beside the previous report.
TEST_F(DataSafetyTest, ASecondSignalStillRemovesTheTemporaryFile)
{
    writeFile(path("old.txt"), numbered("line", 150000, 3));
    writeFile(path("new.txt"), numbered("line", 150000, 2));
    writeFile(path("r.txt"), "previous report\r\n");
    Child child(
        {"--old", "old.txt", "--new", "new.txt", "--out", "r.txt", "--set", "OptNoCngNoOut=0"},
        dir(), dir());
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!temporaryIn(dir()) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    ASSERT_TRUE(temporaryIn(dir())) << "the compare never began its report";
    child.signal(SIGTERM);
    child.signal(SIGTERM);
    test::RunResult r = child.wait();
    EXPECT_EQ(r.status, 128 + SIGTERM) << r.err;
    EXPECT_EQ(readFile(path("r.txt")), "previous report\r\n");
    EXPECT_EQ(othersIn(dir(), {"old.txt", "new.txt", "r.txt", "config", "data", "home"}),
              std::vector<std::string>{});
}

// What a killed run left beside its output goes with the next run of that
// output; a temporary file that a running job holds, one of another output
// and one written after the run began stay.
TEST_F(DataSafetyTest, ALaterRunRemovesTheStaleTemporaryFilesOfItsOutput)
{
    writeFile(path("a.txt"), "one\r\n");
    const std::vector<std::string> stale = {".r.txt.0a1b2c.tmp", ".r.txt.zzzzzz.tmp"};
    const std::vector<std::string> kept = {".r.txt.held00.tmp", ".other.txt.0a1b2c.tmp",
                                           ".r.txt.future.tmp", ".r.txt.0A1B2C.tmp"};
    for (const std::string &name : stale)
        writeFile(path(name), "torn");
    for (const std::string &name : kept)
        writeFile(path(name), "kept");
    for (const std::string &name : stale)
        test::setMtime(path(name), 1700000000);
    for (const char *name : {".r.txt.held00.tmp", ".other.txt.0a1b2c.tmp", ".r.txt.0A1B2C.tmp"})
        test::setMtime(path(name), 1700000000);
    test::setMtime(path(".r.txt.future.tmp"), std::time(nullptr) + 3600);
    const int held = ::open(path(".r.txt.held00.tmp").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    test::RunResult r = run({"--stepcount", "a.txt", "--out", "r.txt"});
    ::close(held);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> known = kept;
    known.insert(known.end(), {"a.txt", "r.txt", "config", "data", "home"});
    EXPECT_EQ(othersIn(dir(), known), std::vector<std::string>{});
    for (const std::string &name : kept)
        EXPECT_TRUE(fileExists(path(name))) << name;
}

// A report in a directory that takes no new file is refused, never
// rewritten in place, where a signal or a full disk would leave it torn.
TEST_F(DataSafetyTest, AnOutputInAReadOnlyDirectoryIsNotRewrittenInPlace)
{
    // Root writes into every directory: the run drops to another user.
    const uid_t user = ::geteuid() == 0 ? 65534 : Child::kSameUser;
    writeFile(path("a.txt"), "one\r\n");
    writeFile(path("ro/r.txt"), "previous report\r\n");
    ::chmod(path("a.txt").c_str(), 0644);
    ::chmod(dir().c_str(), 0755);
    if (user != Child::kSameUser) {
        ASSERT_EQ(::chown(path("ro").c_str(), user, user), 0);
        ASSERT_EQ(::chown(path("ro/r.txt").c_str(), user, user), 0);
    }
    ::chmod(path("ro").c_str(), 0555);
    test::RunResult r =
        Child({"--stepcount", "a.txt", "--out", "ro/r.txt"}, dir(), dir(), 0, user).wait();
    ::chmod(path("ro").c_str(), 0755);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("cannot replace ro/r.txt safely: the directory is not writable"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(readFile(path("ro/r.txt")), "previous report\r\n");
}

// A symbolic link at an output path is followed only when neither the link
// nor its directory can have been planted by another user: as root, a link
// another user left in a shared directory does not replace root's file.
TEST_F(DataSafetyTest, AnOutputLinkOfAnotherUserIsNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs a second user: runs as root";
    const uid_t other = 65534;
    writeFile(path("a.txt"), "one\r\n");
    std::filesystem::create_directories(path("shared"));
    std::filesystem::create_directories(path("theirs"));
    ::chmod(path("shared").c_str(), 01777);
    ASSERT_EQ(::chown(path("theirs").c_str(), other, other), 0);
    struct Case
    {
        const char *link;
        uid_t linkOwner;
        const char *refusal; // empty: the link is followed
    } cases[] = {
        {"shared/planted", other, "not following the symbolic link shared/planted: it belongs"},
        {"theirs/root_link", 0, "its directory belongs to another user"},
        {"shared/own", 0, ""},
    };
    for (const Case &c : cases) {
        writeFile(path("secret"), "root only\n");
        ::chmod(path("secret").c_str(), 0600);
        ASSERT_EQ(::symlink(path("secret").c_str(), path(c.link).c_str()), 0);
        ASSERT_EQ(::lchown(path(c.link).c_str(), c.linkOwner, c.linkOwner), 0);
        test::RunResult r = run({"--stepcount", "a.txt", "--out", c.link});
        if (*c.refusal) {
            EXPECT_EQ(r.status, 2) << c.link << ": " << r.err;
            EXPECT_NE(r.err.find(c.refusal), std::string::npos) << c.link << ": " << r.err;
            EXPECT_EQ(readFile(path("secret")), "root only\n") << c.link;
        } else {
            EXPECT_EQ(r.status, 0) << c.link << ": " << r.err;
            EXPECT_NE(readFile(path("secret")).find("STEP COUNTER"), std::string::npos);
        }
        EXPECT_TRUE(std::filesystem::is_symlink(path(c.link))) << c.link;
    }
}

} // namespace
} // namespace dorvan::app

namespace dorvan::app {
namespace {

// Parallel additions to the history all stay: each is one rewrite of the
// log under a lock that every run takes.
TEST_F(DataSafetyTest, ParallelHistoryAdditionsKeepEveryEntry)
{
    constexpr int kRuns = 30;
    std::vector<std::unique_ptr<Child>> runs;
    for (int i = 0; i < kRuns; ++i) {
        const std::string d = "d" + std::to_string(i);
        std::filesystem::create_directories(path(d) + "/s");
        runs.push_back(std::make_unique<Child>(std::vector<std::string>{"--history-add", d}, dir(),
                                               path(d + "/s")));
    }
    for (auto &run : runs)
        EXPECT_EQ(run->wait().status, 0);
    test::RunResult r = run({"--history"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), kRuns) << r.out;
}

// An addition that cannot be written exits 2 naming the reason, and the
// log stays as it was: nothing is appended in place.
TEST_F(DataSafetyTest, AFailedHistoryAdditionExitsTwoNamingTheReason)
{
    std::filesystem::create_directories(path("d"));
    const std::string log = path("home/Dorvanr.Log");
    for (const char *kept : {"kept1", "kept2", "kept3", "kept4"}) {
        std::filesystem::create_directories(path(kept));
        ASSERT_EQ(run({"--history-add", kept}).status, 0);
    }
    const std::string before = readFile(log);
    test::RunResult r =
        Child({"--history-add", "d"}, dir(), dir(), static_cast<rlim_t>(before.size())).wait();
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("cannot write " + log + ": File too large"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(log), before);
}

// The program's own files never hang a command: a FIFO or a link to
// /dev/zero as the settings file, a pattern file, the history log or
// dorvanc.log is refused with a message naming it, and --options still
// lists the options.
TEST_F(DataSafetyTest, OwnFilesThatAreNoRegularFilesAreRefusedNamingThem)
{
    writeFile(path("a.txt"), "one\r\n");
    const std::string conf = path("config/Tenmarsh/Dorvan.conf");
    const std::string pattern = path("home/DorvanPtn1.ini");
    const std::string log = path("home/Dorvanr.Log");
    std::filesystem::create_directories(path("config/Tenmarsh"));
    std::filesystem::create_directories(path("home"));
    struct Case
    {
        std::string file;
        bool fifo; // else a link to /dev/zero
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {conf, true, {"--options"}, 0, conf + ": not a regular file"},
        {conf, false, {"--stepcount", "a.txt", "--out", "s.txt"}, 0, conf + ": not a regular file"},
        {pattern, true, {"--options", "--pattern", "1"}, 2, pattern + ": not a regular file"},
        {log, true, {"--history"}, 2, "cannot write " + log + ": not a regular file"},
        {log, false, {"--history-add", "."}, 2, "cannot write " + log + ": not a regular file"},
    };
    for (const Case &c : cases) {
        std::filesystem::remove(c.file);
        if (c.fifo)
            ASSERT_EQ(::mkfifo(c.file.c_str(), 0600), 0);
        else
            ASSERT_EQ(::symlink("/dev/zero", c.file.c_str()), 0);
        test::RunResult r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args[0] << ": " << r.err;
        std::filesystem::remove(c.file);
    }
    writeFile(conf, "[Option]\nPrintCompLen=100\n" + std::string(1 << 20, '#'));
    test::RunResult r = run({"--options"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find(conf + ": larger than 1 MB"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("PrintCompLen\t"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("PrintCompLen\t100\t"), std::string::npos) << "the defaults are used";
}

// A FIFO that bears the CSV list's name among the inputs is no list of an
// earlier run: looking at it never waits, and the run refuses the name.
TEST_F(DataSafetyTest, FifoNamedAsTheCsvListNeverHangsTheBatch)
{
    std::filesystem::create_directories(path("old"));
    std::filesystem::create_directories(path("new"));
    writeFile(path("old/a.txt"), "a\r\n");
    writeFile(path("new/a.txt"), "b\r\n");
    writeFile(path("new/Dorvan.CSV"), "x\r\n");
    ASSERT_EQ(::mkfifo(path("old/Dorvan.CSV").c_str(), 0600), 0);
    test::RunResult r = run({"--comp", "old", "new", "Dorvan.CSV", "a.txt", "--csv"});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("CSV File Open Error"), std::string::npos) << r.err;
}

// Files of the system read in passing never hang a command either: a FIFO
// as user-dirs.dirs (where the documents directory is looked up) is passed
// over, and the documents directory falls back to the home directory.
TEST_F(DataSafetyTest, UserDirsFileThatIsAFifoIsPassedOver)
{
    std::filesystem::create_directories(path("config"));
    ASSERT_EQ(::mkfifo(path("config/user-dirs.dirs").c_str(), 0600), 0);
    test::RunResult r = run({"--options"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("ContOutDirPath\t"), std::string::npos) << r.out;
}

} // namespace
} // namespace dorvan::app
