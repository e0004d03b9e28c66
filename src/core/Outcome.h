#pragma once
// What a job came to, in one shape for every kind of job, and the one rule
// that turns it into the exit status of a command-line run.
//
// A job ends done (nothing to report), with differences (a compare found
// some), stopped (a stop request ended it) or failed (some part could not be
// read or written; the failure was reported through the run services). The
// counts say how much of the job was done; the result entries are those the
// job added to the result list, in order.

#include <cstdint>
#include <string>
#include <vector>

namespace dorvan::core {

enum class JobEnd { Done, Differences, Stopped, Failed };

struct JobCounts
{
    std::int64_t units = 0;     // pairs compared, files counted, files listed, entries compared
    std::int64_t differing = 0; // pairs with differences; entries added, deleted or updated
    std::int64_t failed = 0;    // pairs or files that could not be handled
    std::int64_t skipped = 0;   // pairs skipped unchanged or left out by NoPattern
    std::uint64_t lines = 0;    // StepCnt: the lines of the file
};

struct ResultEntry
{
    std::string path;
    std::string info;
};

struct JobOutcome
{
    JobEnd end = JobEnd::Done;
    JobCounts counts;
    std::vector<ResultEntry> entries;
    // Every failure the job reported, as "title: text" with line breaks
    // shown as " / " (the message boxes it showed).
    std::vector<std::string> failures;
    // The signal that stopped the run (SIGINT, SIGTERM), 0 when none did.
    int stopSignal = 0;

    // Raises the end to e when e outranks it: Failed > Stopped > Differences > Done.
    void raise(JobEnd e);
};

// How a caller wants the outcome read.
struct ExitRule
{
    bool exitStatusOption = false; // --exit-status: differences give 1
    bool batchRun = false;         // the batch run of "/old" "/new": 0 without --exit-status
};

inline constexpr int kExitDone = 0;
inline constexpr int kExitDifferences = 1;
inline constexpr int kExitTrouble = 2;

// The exit status of a command-line run:
//   a run stopped by a signal       128 + the signal (130 SIGINT, 143 SIGTERM)
//   the batch run without --exit-status  0, whatever happened
//   done                            0
//   differences                     1 with --exit-status, else 0
//   stopped or failed               2
int exitStatus(const JobOutcome &outcome, const ExitRule &rule);

} // namespace dorvan::core
