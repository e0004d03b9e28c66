// --diredit DIR --out FILE and --dircomp OLD NEW --out REPORT [--range R]
// [--content]: the directory information file and the directory compare
// without a window; --content turns DCompContent on for the run. A side of --dircomp is a
// directory, a directory information file (a name matching ComboDLst) or a plain file, which stands
// for its directory. With DCompSelect on, the file types are those of the Old pane's file-type
// choice as the window last left it (ComboIdx0).

#include "Commands.h"

#include "core/Paths.h"
#include "dircompare/DirComp.h"
#include "jobs/PaneList.h"
#include "jobs/RunJob.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace dorvan::app {

namespace {

struct DirArgs
{
    std::vector<std::string> operands;
    std::string out;
    std::string range;
    bool content = false;
    std::string problem;
};

bool takeValue(const std::vector<std::string> &args, size_t &i, const char *option,
               std::string &value, std::string &problem)
{
    const std::string &a = args[i];
    std::string withEq = std::string(option) + "=";
    if (a == option) {
        if (i + 1 >= args.size()) {
            problem = std::string(option) + " needs a value";
            return true;
        }
        value = args[++i];
        return true;
    }
    if (a.rfind(withEq, 0) == 0) {
        value = a.substr(withEq.size());
        return true;
    }
    return false;
}

// withRange: the switches of --dircomp (--range, --content).
DirArgs parseDirArgs(const std::vector<std::string> &args, bool withRange)
{
    DirArgs parsed;
    for (size_t i = 0; i < args.size() && parsed.problem.empty(); ++i) {
        if (takeValue(args, i, "--out", parsed.out, parsed.problem))
            continue;
        if (withRange && takeValue(args, i, "--range", parsed.range, parsed.problem))
            continue;
        if (withRange && args[i] == "--content") {
            parsed.content = true;
            continue;
        }
        if (args[i].rfind("--", 0) == 0 && args[i].size() > 2)
            parsed.problem = "unknown option " + args[i];
        else
            parsed.operands.push_back(args[i]);
    }
    return parsed;
}

bool exists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string missing(const std::string &path)
{
    return path + ": " + std::strerror(errno);
}

bool parseRange(const std::string &text, core::PathRange &range)
{
    if (text.empty() || text == "current" || text == "1")
        range = core::PathRange::Current;
    else if (text == "full" || text == "0")
        range = core::PathRange::Full;
    else if (text == "none" || text == "2")
        range = core::PathRange::None;
    else
        return false;
    return true;
}

} // namespace

int runDirEditCommand(CommandContext &ctx)
{
    DirArgs args = parseDirArgs(ctx.args, false);
    if (!args.problem.empty())
        return usageError("--diredit: " + args.problem);
    if (args.operands.size() != 1 || args.out.empty())
        return usageError("--diredit needs one directory and --out FILE");
    const std::string &dir = args.operands.front();
    if (!exists(dir))
        return jobError(missing(dir));
    if (!core::IsDirectory(dir))
        return jobError(dir + ": not a directory");
    core::CompareJob job;
    job.Kind = core::JobKind::DirEdit;
    job.OldPath = core::DirWithSep(dir);
    job.OutputPath = args.out;
    ctx.services.clearStop();
    const jobs::JobEnv env{ctx.options, ctx.flags, ctx.services};
    return ctx.exitStatusOf(jobs::runDirEdit(env, job));
}

int runDirCompCommand(CommandContext &ctx)
{
    DirArgs args = parseDirArgs(ctx.args, true);
    if (!args.problem.empty())
        return usageError("--dircomp: " + args.problem);
    if (args.operands.size() != 2 || args.out.empty())
        return usageError("--dircomp needs OLD and NEW and --out REPORT");
    core::CompareJob job;
    job.Kind = core::JobKind::DirComp;
    if (!parseRange(args.range, job.DirCompRange))
        return usageError("--dircomp: --range is full, current or none, not " + args.range);
    for (const std::string &side : args.operands)
        if (!exists(side) && !dircompare::isInfoFileSide(side, ctx.options))
            return jobError(missing(side));
    job.OldPath = dircompare::dirCompSidePath(args.operands[0], ctx.options);
    job.NewPath = dircompare::dirCompSidePath(args.operands[1], ctx.options);
    job.OutputPath = args.out;
    if (args.content)
        ctx.options.DCompContent = 1;
    ctx.services.clearStop();
    const jobs::JobEnv env{ctx.options, ctx.flags, ctx.services};
    // The Old pane's row as the window left it; its own pattern, never one
    // read back out of the caption (a title may hold "(").
    const jobs::FileTypeRow row = jobs::storedFileTypeRow(ctx.options, 0);
    return ctx.exitStatusOf(jobs::runDirComp(env, job, row.pattern));
}

} // namespace dorvan::app
