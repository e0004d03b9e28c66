#pragma once
// The command-line jobs beside the batch compare. runCommandLine loads the
// options, applies every --set, takes out the switches common to all modes
// and calls one of these with the remaining arguments. Each returns the
// exit status that core::exitStatus gives the job's outcome (0 done, 1
// differences with --exit-status, 2 trouble), or 2 for a usage error
// (nothing written).

#include "CommandLine.h"
#include "core/Job.h"
#include "core/Outcome.h"
#include "core/RunServices.h"
#include "settings/Options.h"

#include <string>
#include <vector>

namespace dorvan::app {

struct CommandContext
{
    settings::CompareOptions options;
    core::StartupFlags flags;
    core::QuietServices services;
    bool exitStatus = false;       // --exit-status
    std::vector<std::string> args; // the arguments after the mode switch

    int exitStatusOf(const core::JobOutcome &outcome) const
    {
        return core::exitStatus(outcome, {exitStatus, false});
    }
};

int runCompCommand(CommandContext &ctx);          // --comp OLDDIR NEWDIR [NAME...]
int runDetectCommand(CommandContext &ctx);        // --detect FILE...
int runDirEditCommand(CommandContext &ctx);       // --diredit DIR --out FILE
int runDirCompCommand(CommandContext &ctx);       // --dircomp OLD NEW --out REPORT
int runStepCountCommand(CommandContext &ctx);     // --stepcount FILE [--out REPORT]
int runStepCsvCommand(CommandContext &ctx);       // --stepcsv DIR --out FILE
int runOptionsCommand(CommandContext &ctx);       // --options
int runPatternSaveCommand(CommandContext &ctx);   // --pattern-save N NAME
int runPatternDeleteCommand(CommandContext &ctx); // --pattern-delete N
int runPatternsCommand(CommandContext &ctx);      // --patterns
int runHistoryAddCommand(CommandContext &ctx);    // --history-add DIR...
int runHistoryCommand(CommandContext &ctx);       // --history
int runListTextCommand(CommandContext &ctx);      // --list-text DIR
int runCompareTextCommand(CommandContext &ctx);   // --compare-text OLD NEW
int runCatCommand(CommandContext &ctx);           // --cat FILE [--color[=WHEN]]
// --difftool LOCAL REMOTE (two files or two directories); gui: --gui.
int runDifftool(CommandContext &ctx, bool gui, int argc, char **argv, WindowRunner runWindow);
// Takes out "--pattern N" and applies pattern N to ctx.options. Returns -1,
// or the exit status when the pattern cannot be applied.
int takePatternSwitch(std::vector<std::string> &tokens, CommandContext &ctx);

// Prints "dorvan: message" and the hint to --help on standard error; returns 2.
int usageError(const std::string &message);
// Prints "dorvan: message" on standard error: a job that could not start.
// Returns the exit status of a failed job.
int jobError(const std::string &message);

} // namespace dorvan::app
