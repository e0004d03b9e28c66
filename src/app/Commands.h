#pragma once
// The command-line jobs beside the batch compare. main() loads the options,
// applies every --set, takes out the switches common to all modes and calls
// one of these with the remaining arguments. Each returns the exit status:
// 0 done, 1 the job could not run, 2 a usage error (nothing written).

#include "core/Job.h"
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
};

int runCompCommand(CommandContext &ctx);      // --comp OLDDIR NEWDIR [NAME...]
int runDetectCommand(CommandContext &ctx);    // --detect FILE...
int runDirEditCommand(CommandContext &ctx);   // --diredit DIR --out FILE
int runDirCompCommand(CommandContext &ctx);   // --dircomp OLD NEW --out REPORT
int runStepCountCommand(CommandContext &ctx); // --stepcount FILE [--out REPORT]
int runStepCsvCommand(CommandContext &ctx);   // --stepcsv DIR --out FILE

// Prints "dorvan: message" and the hint to --help on standard error; returns 2.
int usageError(const std::string &message);
// Prints "dorvan: message" on standard error; returns 1.
int jobError(const std::string &message);

} // namespace dorvan::app
