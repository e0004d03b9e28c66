#pragma once
// The dispatch of a text compare job (Kind "Comp") to the compare driver,
// without any window: the confirmation dialog and the command line both
// drive it through the run services.
//
//  - SelectedCount 1: the single pair job.OldPath / job.NewPath, named by
//    MakeResultPaths; with OptCsvList the CSV list is opened beside the
//    result file first, and the pair runs only when it opened.
//  - Otherwise the multi-file run: every selected Old name, in list order,
//    is paired with the same name in the New directory (the directories of
//    job.OldPath and job.NewPath). The CSV list is opened at the first pair
//    beside its result file; a name matching NoPattern is left out with the
//    status "対象外ﾌｧｲﾙﾀｲﾌﾟ". The CSV list gets its result entry
//    " Total File Count=" only when every name was visited.
// With job.CompRecursive the job is the tree job of CompTree.h.
// Each pair runs on its own copy of the record (compare::pairJob); the
// caller's record stays as it was given.

#include "compare/Driver.h"
#include "core/Job.h"
#include "core/RunServices.h"
#include "settings/Options.h"

#include <string>
#include <vector>

namespace dorvan::jobs {

struct CompJobEnv
{
    const settings::CompareOptions &options;
    const core::CompareJob &job;
    const core::StartupFlags &flags;
    core::RunServices &services;
};

// What a Comp job came to, for the caller's exit status or summary.
struct CompRunSummary
{
    std::vector<compare::PairResult> results; // the compared pairs, in order
    int excluded = 0;                         // pairs left out by NoPattern
    bool csvFailed = false; // the CSV list could not be created (no pair ran) or written
    bool stopped = false;   // the run was left at a stop request
    std::string csvPath;    // the CSV list, when one was opened
    int oneSided = 0;       // a tree job's files found on one side only
    int unreadable = 0;     // a tree job's directories that could not be read
};

// Runs the current Comp job. names are the selected Old names in list order
// (used only when job.SelectedCount is not 1); newNames, when given, the New
// name matched with each (names that differ in case are two files on Linux),
// otherwise each pair takes the Old name on both sides.
CompRunSummary runCompJob(CompJobEnv &env, const std::vector<std::string> &names,
                          const std::vector<std::string> &newNames = {});

// The job message while the k-th of count pairs runs.
std::string runningMessage(int count, int k, const std::string &name);

// A pair left out by NoPattern: its status record and its result entry
// "対象外ﾌｧｲﾙﾀｲﾌﾟ  " name.
void recordExcludedPair(CompJobEnv &env, const core::CompareJob &pair, compare::CsvList &csv,
                        const std::string &name);

// True when name matches one of the ";"-separated patterns of noPattern,
// without regard to case. An empty noPattern excludes nothing.
bool IsExcludedType(const std::string &name, const std::string &noPattern);

} // namespace dorvan::jobs
