// git's difftool: `dorvan --difftool LOCAL REMOTE` (git config
// difftool.dorvan.cmd 'dorvan --difftool "$LOCAL" "$REMOTE"').
//
// Two files: the text compare of the pair is written into a private
// temporary directory (0700, under $TMPDIR), shown, and the directory is
// removed, so nothing stays in git's temporary directories or the work
// tree. The report is shown by a child run of this program: `dorvan --view
// REPORT` (the viewer) with --gui when a display is there, else `dorvan
// --cat REPORT --color=auto` on standard output. The parent waits for it and
// removes the directory afterwards, also when the child is ended by a
// signal or by a pager that quit early (SIGPIPE). Exit status 0 whether or
// not the files differ (git difftool --trust-exit-code goes on), 2 on
// trouble, 128 + the signal when one stopped the run.
//
// Two directories (git difftool -d): the window on them.

#include "BatchCompare.h"
#include "CommandLine.h"
#include "Commands.h"
#include "core/Paths.h"
#include "core/StopSignal.h"
#include "core/Text.h"
#include "settings/Locations.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace dorvan::app {

namespace {

// The command line's services without the result line: the report it
// names is removed before the run ends.
class DifftoolServices : public core::QuietServices
{
public:
    void AddResultEntry(std::string_view, std::string_view) override {}
};

bool haveDisplay()
{
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char *v = std::getenv(name);
        if (v != nullptr && *v != '\0')
            return true;
    }
    return false;
}

bool isDevNull(const std::string &path)
{
    struct stat st, null;
    return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode) &&
           ::stat("/dev/null", &null) == 0 && st.st_rdev == null.st_rdev;
}

// A private directory for the report: $TMPDIR when it is absolute, else /tmp.
std::string makePrivateDirectory(std::string &error)
{
    const char *tmp = std::getenv("TMPDIR");
    std::string base = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
    std::string path = base + "/dorvan-difftool-XXXXXX";
    if (::mkdtemp(path.data()) == nullptr) {
        error = base + ": " + std::strerror(errno);
        return {};
    }
    return path;
}

// The child that shows the report. SIGINT and SIGTERM reach it too (the
// terminal sends them to both; a signal to this process alone is passed
// on), and this process waits until it has ended.
volatile std::sig_atomic_t g_child = 0;
volatile std::sig_atomic_t g_childSignal = 0;

extern "C" void forwardSignal(int sig)
{
    g_childSignal = sig;
    if (g_child > 0)
        ::kill(static_cast<pid_t>(g_child), sig);
}

// Runs `dorvan ARGS...` from the program's own directory and waits for it.
// Returns its exit status, 0 when a closed pipe (SIGPIPE) ended it, 128 +
// the signal for another signal, 2 when it could not start.
int runShowingChild(const std::vector<std::string> &args)
{
    const std::string program = settings::runningProgramDirectory() + "dorvan";
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    struct sigaction forward = {};
    forward.sa_handler = forwardSignal;
    sigemptyset(&forward.sa_mask);
    sigaction(SIGINT, &forward, nullptr);
    sigaction(SIGTERM, &forward, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults, empty;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGPIPE);
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &empty);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    std::fflush(stdout);
    pid_t pid = 0;
    const int err = ::posix_spawn(&pid, program.c_str(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (err != 0) {
        std::fprintf(stderr, "dorvan: cannot start %s: %s\n", program.c_str(), std::strerror(err));
        return core::kExitTrouble;
    }
    g_child = pid;
    if (g_childSignal != 0)
        ::kill(pid, g_childSignal);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    g_child = 0;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGPIPE ? 0 : 128 + WTERMSIG(status);
    return core::kExitTrouble;
}

// The private directory and the files it will hold, noted so that a second
// SIGINT or SIGTERM, which ends the program at once, removes them too.
class PrivateDirectoryNotes
{
public:
    explicit PrivateDirectoryNotes(const std::string &dir)
    {
        m_handles.push_back(core::holdUnfinishedDirectory(dir.c_str()));
    }
    ~PrivateDirectoryNotes()
    {
        for (int handle : m_handles)
            core::releaseUnfinishedFile(handle);
    }
    void hold(const std::string &path)
    {
        m_handles.push_back(core::holdUnfinishedFile(path.c_str()));
    }

private:
    std::vector<int> m_handles;
};

// Compares the pair into dir and shows the report; the caller removes dir.
int compareAndShow(CommandContext &ctx, const std::string &dir, bool gui)
{
    PrivateDirectoryNotes notes(dir);
    BatchSwitches sw;
    sw.OldPath = ctx.args[0];
    sw.NewPath = ctx.args[1];
    // git names an added or a deleted file /dev/null: compared as an empty
    // file, since the compare reads regular files only.
    for (std::string *side : {&sw.OldPath, &sw.NewPath}) {
        if (!isDevNull(*side))
            continue;
        *side = dir + "/(none)";
        notes.hold(*side);
        std::FILE *f = std::fopen(side->c_str(), "wb");
        if (f == nullptr || std::fclose(f) != 0)
            return jobError("cannot create " + *side + ": " + std::strerror(errno));
    }
    // Named as the New file's report (the name the viewer shows), in dir.
    std::string name =
        core::expandPattern(ctx.options.ComboLstLst, core::ResultBaseName(ctx.args[1]));
    name.erase(0, name.rfind('/') + 1);
    if (name.empty() || name == "." || name == "..")
        name = "COMP.TXT";
    sw.OutPath = dir + "/" + name;
    notes.hold(sw.OutPath);
    // The report is always written: there must be something to show.
    settings::CompareOptions options = ctx.options;
    options.OptNoCngNoOut = 0;
    options.NoCompList = 0;
    DifftoolServices services;
    core::installStopSignals();
    const core::JobOutcome outcome = RunBatchCompare(sw, options, services);
    const int status = core::exitStatus(outcome, {});
    if (status != core::kExitDone && status != core::kExitDifferences)
        return status;
    if (gui && haveDisplay())
        return runShowingChild({"--view", sw.OutPath});
    return runShowingChild({"--cat", sw.OutPath, "--color=auto"});
}

} // namespace

int runDifftool(CommandContext &ctx, bool gui, int argc, char **argv, WindowRunner runWindow)
{
    if (ctx.args.size() != 2)
        return usageError("--difftool needs two files or two directories (LOCAL REMOTE)");
    std::error_code ec;
    const bool dir0 = std::filesystem::is_directory(ctx.args[0], ec);
    const bool dir1 = std::filesystem::is_directory(ctx.args[1], ec);
    if (dir0 && dir1) {
        WindowArgs start;
        start.OldDir = std::filesystem::absolute(ctx.args[0], ec).lexically_normal().string();
        start.NewDir = std::filesystem::absolute(ctx.args[1], ec).lexically_normal().string();
        start.MergeOriginPrefixes = ctx.flags.MergeOriginPrefixes;
        start.DebugLog = ctx.flags.DebugLog;
        return runWindow(argc, argv, start);
    }
    if (dir0 || dir1)
        return usageError("--difftool compares two files or two directories, not a file and a "
                          "directory");
    std::string error;
    const std::string dir = makePrivateDirectory(error);
    if (dir.empty())
        return jobError("cannot make a temporary directory: " + error);
    const int status = compareAndShow(ctx, dir, gui);
    std::filesystem::remove_all(dir, ec);
    return status;
}

} // namespace dorvan::app
