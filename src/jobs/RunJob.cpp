/*
 * Runs one job of any kind and turns the engine's own result into a core::JobOutcome. runJob picks
 * the run function from the job's Kind. Each of these wraps env.services in an OutcomeServices
 * bound to a local outcome, hands that wrapper to the engine, then fills in counts and raises
 * ends. Several ends may be raised for one run, and JobOutcome::raise settles which one stands.
 * Comp jobs, by name or by tree, share compOutcome and countPair for their counting.
 */
#include "RunJob.h"

#include "CompDispatch.h"
#include "CompTree.h"
#include "dircompare/DirComp.h"
#include "dircompare/DirEdit.h"
#include "stepcount/StepCount.h"

namespace dorvan::jobs {

namespace {} // namespace

// Only pairs that were compared to the end count as units. The results Differences, NoChange,
// Skipped and Failed together give units 2, differing 1, skipped 1 and failed 1. A skipped pair
// raises no end, and a stopped one changes no count.
void countPair(compare::PairResult result, core::JobOutcome &outcome)
{
    switch (result) {
    case compare::PairResult::Differences:
        ++outcome.counts.units;
        ++outcome.counts.differing;
        outcome.raise(core::JobEnd::Differences);
        break;
    case compare::PairResult::NoChange:
        ++outcome.counts.units;
        break;
    case compare::PairResult::Skipped:
        ++outcome.counts.skipped;
        break;
    case compare::PairResult::Failed:
        ++outcome.counts.failed;
        outcome.raise(core::JobEnd::Failed);
        break;
    case compare::PairResult::Stopped:
        outcome.raise(core::JobEnd::Stopped);
        break;
    }
}

core::JobOutcome compOutcome(const CompRunSummary &summary)
{
    core::JobOutcome outcome;
    // Files excluded beforehand and pairs reported as Skipped share one count, so this must be set
    // before countPair adds to it.
    outcome.counts.skipped = summary.excluded;
    for (compare::PairResult r : summary.results)
        countPair(r, outcome);
    // A file on one side only is a difference of the trees.
    outcome.counts.units += summary.oneSided;
    // One-sided files are added on top of the compared pairs: results of Differences and NoChange
    // with oneSided 3 give units 5 and differing 4.
    outcome.counts.differing += summary.oneSided;
    if (summary.oneSided > 0)
        outcome.raise(core::JobEnd::Differences);
    // Unreadable files are counted as failed but not as units, like a Failed pair.
    outcome.counts.failed += summary.unreadable;
    if (summary.unreadable > 0)
        outcome.raise(core::JobEnd::Failed);
    if (summary.stopped)
        outcome.raise(core::JobEnd::Stopped);
    // A failed CSV list ends the job as Failed without adding to counts.failed, which counts files
    // and pairs.
    if (summary.csvFailed)
        outcome.raise(core::JobEnd::Failed);
    return outcome;
}

core::JobOutcome runComp(const JobEnv &env, const core::CompareJob &job,
                         const std::vector<std::string> &names,
                         const std::vector<std::string> &newNames)
{
    core::JobOutcome outcome;
    core::OutcomeServices services(env.services, outcome);
    CompJobEnv compEnv{env.options, job, env.flags, services};
    const core::JobOutcome counted = compOutcome(runCompJob(compEnv, names, newNames));
    // Only the end and the counts are taken over. Assigning counted as a whole would drop the
    // entries and failures recorded in outcome during the run.
    outcome.end = counted.end;
    outcome.counts = counted.counts;
    return outcome;
}

core::JobOutcome runCompTree(const JobEnv &env, const core::CompareJob &job,
                             const std::string &filter)
{
    core::JobOutcome outcome;
    core::OutcomeServices services(env.services, outcome);
    CompJobEnv compEnv{env.options, job, env.flags, services};
    // The tree walk yields the same kind of summary as a run by names, so both are counted by the
    // same rules.
    const core::JobOutcome counted = compOutcome(compareTrees(compEnv, filter));
    outcome.end = counted.end;
    outcome.counts = counted.counts;
    return outcome;
}

core::JobOutcome runDirComp(const JobEnv &env, const core::CompareJob &job,
                            const std::string &oldPanePattern)
{
    core::JobOutcome outcome;
    core::OutcomeServices services(env.services, outcome);
    dircompare::DirCompExtras extras;
    extras.oldPanePattern = oldPanePattern;
    const dircompare::DirCompResult result =
        dircompare::DirComp(job, env.options, services, extras);
    // Units are the files of both sides added together: 10 old and 12 new files give 22, even
    // where they match each other.
    outcome.counts.units = result.counts.OldCount + result.counts.NewCount;
    outcome.counts.differing = result.counts.unmatched();
    if (outcome.counts.differing > 0)
        outcome.raise(core::JobEnd::Differences);
    // The status is looked at after the differences, so a stopped or failed compare still keeps
    // the counts it reached.
    switch (result.status) {
    case dircompare::JobStatus::Done:
        break;
    case dircompare::JobStatus::Stopped:
        outcome.raise(core::JobEnd::Stopped);
        break;
    case dircompare::JobStatus::Failed:
        outcome.raise(core::JobEnd::Failed);
        break;
    }
    return outcome;
}

core::JobOutcome runDirEdit(const JobEnv &env, const core::CompareJob &job)
{
    core::JobOutcome outcome;
    core::OutcomeServices services(env.services, outcome);
    const dircompare::DirEditResult result = dircompare::DirEdit(job, services);
    outcome.counts.units = result.fileCount;
    // Stopped and failed are tested separately, since a result may carry both.
    if (result.stopped)
        outcome.raise(core::JobEnd::Stopped);
    if (!result.ok)
        outcome.raise(core::JobEnd::Failed);
    return outcome;
}

core::JobOutcome runStepCnt(const JobEnv &env, const core::CompareJob &job)
{
    core::JobOutcome outcome;
    core::OutcomeServices services(env.services, outcome);
    const stepcount::StepJobResult result = stepcount::RunStepCount(job, services);
    // The unit here is the report itself, 1 or 0; the step count goes into counts.lines.
    outcome.counts.units = result.written ? 1 : 0;
    outcome.counts.lines = result.count;
    // The stop is asked of the services after the engine returns, because the result is not
    // consulted for it.
    if (services.StopRequested())
        outcome.raise(core::JobEnd::Stopped);
    // A report that was not written and has no error text raises no failure here.
    if (!result.written && !result.error.empty()) {
        services.messageBox(kOwnMessageTitle, result.error);
        outcome.counts.failed = 1;
        outcome.raise(core::JobEnd::Failed);
    }
    return outcome;
}

core::JobOutcome runStepCsv(const JobEnv &env, const core::CompareJob &job,
                            const std::vector<std::string> &rows)
{
    core::JobOutcome outcome;
    core::OutcomeServices services(env.services, outcome);
    const stepcount::StepJobResult result = stepcount::RunStepCountCsv(job, rows, services);
    // Unlike runStepCnt, the engine's count goes into units and counts.lines is left alone.
    outcome.counts.units = static_cast<std::int64_t>(result.count);
    if (services.StopRequested())
        outcome.raise(core::JobEnd::Stopped);
    if (!result.written && !result.error.empty()) {
        services.messageBox(kOwnMessageTitle, result.error);
        outcome.raise(core::JobEnd::Failed);
    }
    // Without a CSV there are no rows to explain, so the unreadable files are not reported.
    if (!result.written)
        return outcome;
    // Each unreadable file keeps its row, counted as 0.
    for (const std::string &unreadable : result.unreadable)
        services.messageBox(kOwnMessageTitle, unreadable + " (counted as 0)");
    // Two unreadable files give two message boxes, failed 2 and a Failed end, although the CSV was
    // written.
    outcome.counts.failed = static_cast<std::int64_t>(result.unreadable.size());
    if (!result.unreadable.empty())
        outcome.raise(core::JobEnd::Failed);
    return outcome;
}

core::JobOutcome runJob(const JobEnv &env, const JobRequest &request)
{
    const core::CompareJob &job = request.job;
    switch (job.Kind) {
    case core::JobKind::Comp: {
        // A tree job finds its files itself, so request.pairs is not used for it.
        if (job.CompRecursive)
            return runCompTree(env, job, request.oldPaneFileTypePattern);
        // The pairs become two lists matched by index, the form runComp takes. No pairs gives two
        // empty lists.
        std::vector<std::string> oldNames, newNames;
        for (const NamePair &pair : request.pairs) {
            oldNames.push_back(pair.oldName);
            newNames.push_back(pair.newName);
        }
        return runComp(env, job, oldNames, newNames);
    }
    case core::JobKind::StepCnt:
        return runStepCnt(env, job);
    case core::JobKind::StepCSV:
        return runStepCsv(env, job, request.rows);
    case core::JobKind::DirEdit:
        return runDirEdit(env, job);
    case core::JobKind::DirComp:
        return runDirComp(env, job, request.oldPaneFileTypePattern);
    }
    // Reached only when Kind holds none of the listed values; the answer is then a default
    // outcome.
    return {};
}

} // namespace dorvan::jobs
