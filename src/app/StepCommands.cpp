// --stepcount FILE [--out REPORT] and --stepcsv DIR --out FILE: the step
// counter's two jobs without a window. In place of a pane's file list,
// --stepcsv counts the regular files directly in DIR, in the order of a
// pane (PaneList.h).

#include "Commands.h"

#include "core/Paths.h"
#include "jobs/PaneList.h"
#include "jobs/RunJob.h"
#include "stepcount/StepCount.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace dorvan::app {

namespace {

// A non-empty problem means that parsing stopped early, so the callers test it before they use the
// other members.
struct StepArgs
{
    std::vector<std::string> operands;
    std::string out;
    std::string problem;
};

// Accepts "--out FILE" and "--out=FILE"; the last one given wins. Other arguments beginning with
// "--", a bare "--" included, are refused, while "-" or "-x" counts as an operand.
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
            // The next argument is taken as the value whatever it looks like, even when it begins
            // with "--".
            parsed.out = args[++i];
        } else if (a.rfind("--out=", 0) == 0) {
            // Skips the 6 characters of "--out=", so "--out=a.csv" gives "a.csv". A bare "--out="
            // leaves out empty, which the callers treat as no --out at all.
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

// Returns an empty string when the path can be examined, else the path with the system's reason.
// stat follows symbolic links, so a dangling link is a problem too.
std::string pathProblem(const std::string &path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return path + ": " + std::strerror(errno);
    return {};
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
    // Without --out, the report path is derived from the counted file and the ComboStp option.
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
    // No path is derived here as --stepcount does, so --out is required.
    if (args.out.empty())
        return usageError("--stepcsv needs --out FILE");
    const std::string &dir = args.operands.front();
    if (std::string problem = pathProblem(dir); !problem.empty())
        return jobError(problem);
    // The stat in pathProblem succeeded, so errno holds no reason for this case and ENOTDIR is
    // named directly.
    if (!core::IsDirectory(dir))
        return jobError(dir + ": " + std::strerror(ENOTDIR));

    core::CompareJob job;
    job.Kind = core::JobKind::StepCSV;
    job.OldPath = core::DirWithSep(dir);
    job.OutputPath = args.out;
    std::vector<std::string> rows;
    std::string problem;
    // The files are listed before the job starts, so a directory that cannot be listed ends the
    // run without one.
    if (!jobs::listPaneFiles(job.OldPath, "*.*", rows, problem))
        return jobError(problem);
    // Must agree with rows, which goes to the job separately; a directory without files gives 0,
    // and the job still runs.
    job.SelectedCount = static_cast<int>(rows.size());

    ctx.services.clearStop();
    const jobs::JobEnv env{ctx.options, ctx.flags, ctx.services};
    return ctx.exitStatusOf(jobs::runStepCsv(env, job, rows));
}

} // namespace dorvan::app
