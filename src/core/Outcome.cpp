#include "Outcome.h"

#include "StopSignal.h"

namespace dorvan::core {

namespace {

int rank(JobEnd e)
{
    switch (e) {
    case JobEnd::Done:
        return 0;
    case JobEnd::Differences:
        return 1;
    case JobEnd::Stopped:
        return 2;
    case JobEnd::Failed:
        return 3;
    }
    return 3;
}

} // namespace

void JobOutcome::raise(JobEnd e)
{
    if (rank(e) > rank(end))
        end = e;
}

int exitStatus(const JobOutcome &outcome, const ExitRule &rule)
{
    // A signal that came during the run counts even when the outcome was
    // put together without it.
    const int sig = outcome.stopSignal > 0 ? outcome.stopSignal : stopSignal();
    if (sig > 0)
        return 128 + sig;
    if (rule.batchRun && !rule.exitStatusOption)
        return kExitDone;
    switch (outcome.end) {
    case JobEnd::Done:
        return kExitDone;
    case JobEnd::Differences:
        return rule.exitStatusOption ? kExitDifferences : kExitDone;
    case JobEnd::Stopped:
    case JobEnd::Failed:
        return kExitTrouble;
    }
    return kExitTrouble;
}

} // namespace dorvan::core
