#pragma once
// Whole jobs, as the window's confirmation dialog and the command line run
// them: one entry point per kind of job and one dispatch by the job's Kind.
// Every entry point takes the job as a value (the caller's record never
// changes while the job runs), reports through the run services and answers
// with a core::JobOutcome: its end, its counts, the result entries it added
// and the failures it reported.
//
//   Comp     one pair, or every selected name paired with the same name in
//            the New directory (CompDispatch.h), or with CompRecursive
//            every file of two trees (CompTree.h)
//   DirComp  the directory compare into the report at OutputPath
//   DirEdit  the directory information file of OldPath at OutputPath
//   StepCnt  the step count report of OldPath at OutputPath
//   StepCSV  the step count CSV of OldPath's listed files at OutputPath
//
// A failure that an engine reports without a message of the design (the
// step counter's) is reported here as a message box titled "dorvan", so the
// window shows it and the command line prints "dorvan: text".

#include "CompDispatch.h"
#include "JobAssembly.h"
#include "compare/Driver.h"
#include "core/Job.h"
#include "core/Outcome.h"
#include "core/RunServices.h"
#include "settings/Options.h"

#include <string>
#include <vector>

namespace dorvan::jobs {

struct JobEnv
{
    const settings::CompareOptions &options;
    const core::StartupFlags &flags;
    core::RunServices &services;
};

inline constexpr const char *kOwnMessageTitle = "dorvan";

// The job as job assembly built it, with the pane contents it reads besides
// its record: the pairs of a Comp, the rows of a StepCSV, the Old pane's
// file-type pattern of a DirComp.
core::JobOutcome runJob(const JobEnv &env, const JobRequest &request);

core::JobOutcome runComp(const JobEnv &env, const core::CompareJob &job,
                         const std::vector<std::string> &names,
                         const std::vector<std::string> &newNames = {});
// The tree job (job.CompRecursive): the two directories OldPath and NewPath
// as whole trees, the files the filter (a pane's file-type pattern) passes.
core::JobOutcome runCompTree(const JobEnv &env, const core::CompareJob &job,
                             const std::string &filter);
core::JobOutcome runDirComp(const JobEnv &env, const core::CompareJob &job,
                            const std::string &oldPanePattern);
core::JobOutcome runDirEdit(const JobEnv &env, const core::CompareJob &job);
core::JobOutcome runStepCnt(const JobEnv &env, const core::CompareJob &job);
core::JobOutcome runStepCsv(const JobEnv &env, const core::CompareJob &job,
                            const std::vector<std::string> &rows);

// The end and counts of a Comp run (no entries or failures: those are
// recorded by runComp).
core::JobOutcome compOutcome(const CompRunSummary &summary);

// Adds one compared pair to a Comp job's outcome: its counts and its end.
void countPair(compare::PairResult result, core::JobOutcome &outcome);

} // namespace dorvan::jobs
