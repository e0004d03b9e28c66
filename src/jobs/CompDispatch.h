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
// After the run the job holds the paths of its last pair.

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
    core::CompareJob &job;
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
};

// Runs the current Comp job. names are the selected Old names in list order
// (used only when job.SelectedCount is not 1).
CompRunSummary runCompJob(CompJobEnv &env, const std::vector<std::string> &names);

// True when name matches one of the ";"-separated patterns of noPattern,
// without regard to case. An empty noPattern excludes nothing.
bool IsExcludedType(const std::string &name, const std::string &noPattern);

// The exit status of compared pairs: 0 when none had differences (unchanged
// or skipped), 1 when some pair had differences, 2 when some pair could not
// be compared (an input missing or unreadable, an output not created) or
// was stopped. 2 outranks 1.
int exitStatusFor(const std::vector<compare::PairResult> &results);
// The same for a whole job; excluded pairs count as without differences, a
// CSV list that could not be created as a pair that could not be compared.
int exitStatusFor(const CompRunSummary &summary);

} // namespace dorvan::jobs
