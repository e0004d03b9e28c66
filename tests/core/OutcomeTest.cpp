/*
 * Pins down how a job's outcome becomes a process exit status, and how an outcome keeps the
 * gravest end it was given. The first test is a table of ends, options and signals; the second
 * raises one outcome several times in a row.
 */
#include "core/Outcome.h"

#include <gtest/gtest.h>

#include <csignal>

namespace dorvan::core {
namespace {

TEST(ExitStatus, OneRuleForEveryEnd)
{
    struct Case
    {
        JobEnd end;
        // Only with this option do differences give 1. Failed gives 2 with or without it, except
        // in a batch run, where it needs the option.
        bool exitStatusOption;
        bool batchRun;
        // 0 means no signal; otherwise 128 is added, so SIGTERM (15) gives 143.
        int signal;
        int status;
    } cases[] = {
        {JobEnd::Done, false, false, 0, 0},
        {JobEnd::Done, true, false, 0, 0},
        {JobEnd::Differences, false, false, 0, 0},
        {JobEnd::Differences, true, false, 0, 1},
        {JobEnd::Stopped, false, false, 0, 2},
        {JobEnd::Failed, false, false, 0, 2},
        {JobEnd::Failed, true, false, 0, 2},
        // The batch run tells nothing unless asked.
        {JobEnd::Failed, false, true, 0, 0},
        {JobEnd::Differences, false, true, 0, 0},
        {JobEnd::Differences, true, true, 0, 1},
        {JobEnd::Failed, true, true, 0, 2},
        // A signal that stopped the run outranks everything.
        {JobEnd::Stopped, false, false, SIGINT, 130},
        {JobEnd::Failed, true, false, SIGTERM, 143},
        {JobEnd::Stopped, false, true, SIGTERM, 143},
    };
    for (const Case &c : cases) {
        JobOutcome outcome;
        outcome.end = c.end;
        outcome.stopSignal = c.signal;
        EXPECT_EQ(exitStatus(outcome, {c.exitStatusOption, c.batchRun}), c.status)
            << static_cast<int>(c.end) << " option " << c.exitStatusOption << " batch "
            << c.batchRun << " signal " << c.signal;
    }
}

TEST(JobOutcome, RaiseKeepsTheGraverEnd)
{
    JobOutcome outcome;
    outcome.raise(JobEnd::Differences);
    EXPECT_EQ(outcome.end, JobEnd::Differences);
    outcome.raise(JobEnd::Failed);
    // Stopped and Done come after Failed and must not lower it.
    outcome.raise(JobEnd::Stopped);
    outcome.raise(JobEnd::Done);
    EXPECT_EQ(outcome.end, JobEnd::Failed);
}

} // namespace
} // namespace dorvan::core
