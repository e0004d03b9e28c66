// --stepcount FILE [--out REPORT] and --stepcsv DIR --out FILE: the step
// counter's two jobs without a window. In place of a pane's file list,
// --stepcsv counts the regular files directly in DIR, ordered by name
// without regard to case.

#include "Commands.h"

#include "core/Paths.h"
#include "jobs/RunJob.h"
#include "stepcount/StepCount.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace dorvan::app {

namespace {

struct StepArgs
{
    std::vector<std::string> operands;
    std::string out;
    std::string problem;
};

StepArgs parseStepArgs(const std::vector<std::string> &args, const char *mode)
{
    StepArgs parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (a == "--out") {
            if (i + 1 >= args.size()) {
                parsed.problem = std::string(mode) + ": --out needs a file name";
                return parsed;
            }
            parsed.out = args[++i];
        } else if (a.rfind("--out=", 0) == 0) {
            parsed.out = a.substr(6);
        } else if (a.rfind("--", 0) == 0) {
            parsed.problem = std::string(mode) + ": unknown option " + a;
            return parsed;
        } else {
            parsed.operands.push_back(a);
        }
    }
    return parsed;
}

std::string pathProblem(const std::string &path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return path + ": " + std::strerror(errno);
    return {};
}

// a < B < c: ASCII letters folded to lower case, then the bytes decide.
bool nameBefore(const std::string &a, const std::string &b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        const unsigned char fx = (x >= 'A' && x <= 'Z') ? x + ('a' - 'A') : x;
        const unsigned char fy = (y >= 'A' && y <= 'Z') ? y + ('a' - 'A') : y;
        if (fx != fy)
            return fx < fy;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

// The names of the regular files directly in dir (ending in "/"); symbolic
// links count by what they point to.
bool listFiles(const std::string &dir, std::vector<std::string> &names, std::string &problem)
{
    DIR *d = ::opendir(dir.c_str());
    if (!d) {
        problem = dir + ": " + std::strerror(errno);
        return false;
    }
    while (const dirent *e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st;
        if (::stat((dir + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            names.push_back(name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end(), nameBefore);
    return true;
}

} // namespace

int runStepCountCommand(CommandContext &ctx)
{
    const StepArgs args = parseStepArgs(ctx.args, "--stepcount");
    if (!args.problem.empty())
        return usageError(args.problem);
    if (args.operands.size() != 1)
        return usageError(args.operands.empty() ? "--stepcount needs a FILE"
                                                : "--stepcount takes one FILE");
    const std::string &file = args.operands.front();
    if (std::string problem = pathProblem(file); !problem.empty())
        return jobError(problem);

    core::CompareJob job;
    job.Kind = core::JobKind::StepCnt;
    job.OldPath = file;
    job.OutputPath =
        !args.out.empty() ? args.out : stepcount::stepReportPath(file, ctx.options.ComboStp);
    ctx.services.clearStop();
    const jobs::JobEnv env{ctx.options, ctx.flags, ctx.services};
    return ctx.exitStatusOf(jobs::runStepCnt(env, job));
}

int runStepCsvCommand(CommandContext &ctx)
{
    const StepArgs args = parseStepArgs(ctx.args, "--stepcsv");
    if (!args.problem.empty())
        return usageError(args.problem);
    if (args.operands.size() != 1)
        return usageError(args.operands.empty() ? "--stepcsv needs a DIR"
                                                : "--stepcsv takes one DIR");
    if (args.out.empty())
        return usageError("--stepcsv needs --out FILE");
    const std::string &dir = args.operands.front();
    if (std::string problem = pathProblem(dir); !problem.empty())
        return jobError(problem);
    if (!core::IsDirectory(dir))
        return jobError(dir + ": " + std::strerror(ENOTDIR));

    core::CompareJob job;
    job.Kind = core::JobKind::StepCSV;
    job.OldPath = core::DirWithSep(dir);
    job.OutputPath = args.out;
    std::vector<std::string> rows;
    std::string problem;
    if (!listFiles(job.OldPath, rows, problem))
        return jobError(problem);
    job.SelectedCount = static_cast<int>(rows.size());

    ctx.services.clearStop();
    const jobs::JobEnv env{ctx.options, ctx.flags, ctx.services};
    return ctx.exitStatusOf(jobs::runStepCsv(env, job, rows));
}

} // namespace dorvan::app
