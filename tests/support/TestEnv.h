#pragma once
// Shared helpers for the tests: a temporary directory per test that also
// serves as XDG_CONFIG_HOME, XDG_DATA_HOME and DORVAN_HOME, and small file
// helpers. Include in a test and derive fixtures from TempDirTest.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace dorvan::test {

class TempDirTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/dorvan-test-XXXXXX";
        char *made = ::mkdtemp(tmpl);
        ASSERT_NE(made, nullptr);
        m_dir = made;
        ::setenv("XDG_CONFIG_HOME", (m_dir + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_dir + "/data").c_str(), 1);
        ::setenv("DORVAN_HOME", (m_dir + "/home").c_str(), 1);
        ::setenv("TZ", "Asia/Tokyo", 1);
        ::tzset();
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    // A path inside the test's directory.
    std::string path(const std::string &name) const { return m_dir + "/" + name; }
    const std::string &dir() const { return m_dir; }

    std::string m_dir;
};

inline void writeFile(const std::string &path, const std::string &bytes)
{
    std::filesystem::path p(path);
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool fileExists(const std::string &path)
{
    return std::filesystem::exists(path);
}

// A bound of ms milliseconds on this run: multiplied by the one scale factor
// of every time bound, DORVAN_TIME_SCALE (a number >= 1; 1 when unset),
// set for the sanitizer build and for runs on a busy machine.
inline std::chrono::milliseconds scaledBound(int ms)
{
    const char *text = std::getenv("DORVAN_TIME_SCALE");
    char *end = nullptr;
    const double scale = text ? std::strtod(text, &end) : 1.0;
    return std::chrono::milliseconds(
        static_cast<int>(ms * (text && end != text && scale >= 1 ? scale : 1.0)));
}

// Sets a file's modification time (seconds since the epoch).
void setMtime(const std::string &path, long seconds);

} // namespace dorvan::test

#include <sys/time.h>
inline void dorvan::test::setMtime(const std::string &path, long seconds)
{
    struct timeval tv[2] = {{seconds, 0}, {seconds, 0}};
    ::utimes(path.c_str(), tv);
}

#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace dorvan::test {

struct RunResult
{
    int status = -1; // exit status
    std::string out; // standard output
    std::string err; // standard error
};

// Runs the program at path with args (an argument vector, no shell) in
// directory cwd, in the environment of the test process (whose XDG dirs and
// DORVAN_HOME TempDirTest has pinned); standard input is /dev/null.
inline RunResult runProgram(const std::string &program, const std::vector<std::string> &args,
                            const std::string &cwd, const std::string &scratch)
{
    RunResult r;
    const std::string outPath = scratch + "/.stdout", errPath = scratch + "/.stderr";
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(cwd.c_str()) != 0)
            ::_exit(127);
        FILE *i = std::freopen("/dev/null", "r", stdin);
        FILE *o = std::freopen(outPath.c_str(), "w", stdout);
        FILE *e = std::freopen(errPath.c_str(), "w", stderr);
        (void)i;
        (void)o;
        (void)e;
        std::vector<char *> argv;
        std::string bin = program;
        argv.push_back(bin.data());
        std::vector<std::string> copy = args;
        for (std::string &a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(bin.c_str(), argv.data());
        ::_exit(127);
    }
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    r.out = readFile(outPath);
    r.err = readFile(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return r;
}

// Runs build/dorvan (see runProgram).
inline RunResult runDorvan(const std::vector<std::string> &args, const std::string &cwd,
                           const std::string &scratch)
{
    return runProgram(DORVAN_BINARY, args, cwd, scratch);
}

} // namespace dorvan::test
