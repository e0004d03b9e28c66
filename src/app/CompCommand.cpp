// --comp OLDDIR NEWDIR [NAME...] [-r] [--sbn] [--mrg] [--csv] [--outdir DIR]
//
// The multi-file text compare without a window: every NAME (by default
// every regular file of OLDDIR, in the order of a pane, PaneList.h) is
// compared with the same name in NEWDIR, as the window's Comp job does with
// the selected names. One NAME is the single-pair job. Output goes beside
// the Old files, into DIR with --outdir, or into ContOutDirPath when the
// option ContOutDir is on and no --outdir is given. With -r (--recursive),
// or without NAMEs when the option CompRecursive is in force, the two
// directories are compared as whole trees (CompTree.h); -r takes no NAME.

#include "Commands.h"

#include "core/Paths.h"
#include "jobs/PaneList.h"
#include "jobs/RunJob.h"

#include <string>
#include <utility>
#include <vector>

namespace dorvan::app {

namespace {

struct CompArgs
{
    std::string oldDir;
    std::string newDir;
    std::vector<std::string> names;
    bool sbn = false;
    bool mrg = false;
    bool csv = false;
    bool recursive = false;
    bool outdirGiven = false;
    std::string outdir;
};

// Parses the arguments; returns an empty text or the problem.
std::string parseCompArgs(const std::vector<std::string> &args, CompArgs &out)
{
    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (optionsEnded) {
            positional.push_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a == "--sbn") {
            out.sbn = true;
        } else if (a == "--mrg") {
            out.mrg = true;
        } else if (a == "--csv") {
            out.csv = true;
        } else if (a == "-r" || a == "--recursive") {
            out.recursive = true;
        } else if (a == "--outdir") {
            if (i + 1 >= args.size())
                return "--outdir needs a directory";
            out.outdirGiven = true;
            out.outdir = args[++i];
        } else if (a.rfind("--outdir=", 0) == 0) {
            out.outdirGiven = true;
            out.outdir = a.substr(9);
        } else if (a.rfind("--", 0) == 0) {
            return "unknown option for --comp: " + a;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() < 2)
        return "--comp needs OLDDIR and NEWDIR";
    if (out.outdirGiven && out.outdir.empty())
        return "--outdir needs a directory";
    out.oldDir = positional[0];
    out.newDir = positional[1];
    out.names.assign(positional.begin() + 2, positional.end());
    for (const std::string &name : out.names) {
        // A NAME is a file of OLDDIR: it may not reach into another directory.
        if (name == "." || name == ".." || name.find('/') != std::string::npos)
            return "a NAME is a file name without a directory: " + name;
    }
    return {};
}

// A missing directory is an error of the command: exit status 2.
int missingDirectory(const char *what, const std::string &path)
{
    jobError(std::string(what) + " is not a directory: " + path);
    return 2;
}

} // namespace

int runCompCommand(CommandContext &ctx)
{
    CompArgs args;
    std::string problem = parseCompArgs(ctx.args, args);
    if (!problem.empty())
        return usageError(problem);
    if (!core::IsDirectory(args.oldDir))
        return missingDirectory("OLDDIR", args.oldDir);
    if (!core::IsDirectory(args.newDir))
        return missingDirectory("NEWDIR", args.newDir);

    core::CompareJob job;
    job.Kind = core::JobKind::Comp;
    job.StartMsg = false;
    job.OptSbnList = args.sbn;
    job.OptMrgSrc = args.mrg;
    job.OptCsvList = args.csv;
    if (args.outdirGiven) {
        if (!core::IsDirectory(args.outdir))
            return missingDirectory("--outdir", args.outdir);
        job.OutputLocation = core::ResultLocation::ElseDir;
        job.ElseDir = core::DirWithSep(args.outdir);
    } else if (ctx.options.ContOutDir != 0) {
        if (!core::IsDirectory(ctx.options.ContOutDirPath))
            return missingDirectory("ContOutDirPath", ctx.options.ContOutDirPath);
        job.OutputLocation = core::ResultLocation::ContOutDirPath;
    }

    const std::string oldDir = core::DirWithSep(args.oldDir);
    const std::string newDir = core::DirWithSep(args.newDir);
    const jobs::JobEnv env{ctx.options, ctx.flags, ctx.services};
    // NAMEs are files of OLDDIR: with them the stored option leaves the job
    // at one level, and -r is refused.
    if (args.recursive && !args.names.empty())
        return usageError("--comp -r compares whole trees: it takes no NAME");
    if (args.recursive || (ctx.options.CompRecursive != 0 && args.names.empty())) {
        job.CompRecursive = true;
        job.OldPath = oldDir;
        job.NewPath = newDir;
        ctx.services.clearStop();
        return ctx.exitStatusOf(jobs::runCompTree(env, job, "*.*"));
    }
    std::vector<std::string> names = std::move(args.names);
    std::string unreadable;
    if (names.empty() && !jobs::listPaneFiles(oldDir, "*.*", names, unreadable))
        return jobError(unreadable);
    if (names.empty())
        return 0;
    job.SelectedCount = static_cast<int>(names.size());
    job.OldPath = oldDir + names.front();
    job.NewPath = newDir + names.front();

    ctx.services.clearStop();
    return ctx.exitStatusOf(jobs::runComp(env, job, names));
}

} // namespace dorvan::app
