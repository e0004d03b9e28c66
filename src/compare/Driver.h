#pragma once
// The compare driver: one Old/New pair of the current job into a result
// file. Names the outputs, skips an unchanged pair (same size and time),
// reads both inputs in their character code, writes header, body and
// summary, removes an unchanged report when asked, deletes converted copies
// and records the pair's outcome (status text, CSV record, result entry).

#include "SideFiles.h"
#include "core/Job.h"
#include "core/RunServices.h"
#include "report/Layout.h"
#include "settings/Options.h"

#include <cstdint>
#include <ctime>
#include <string>

namespace dorvan::charset {
class OutFile;
}

namespace dorvan::compare {

// Below a megabyte a side's reading takes less time than a thread costs.
inline constexpr std::uint64_t kReadAheadFrom = std::uint64_t{1} << 20;

struct PairEnv
{
    const settings::CompareOptions &options;
    // The pair: OldPath and NewPath, the outputs named by MakeResultPaths
    // and the job's side-file switches. Read only.
    const core::CompareJob &job;
    const core::StartupFlags &flags;
    core::RunServices &services;
    CsvList *csv = nullptr; // the job's open CSV list when job.OptCsvList is on
    std::time_t now = 0;    // the run time stamped in the header; 0: the current time
    // A side read from its file (not converted) of at least this many bytes
    // is read and keyed on a thread of its own, ahead of the matcher.
    std::uint64_t readAheadFrom = kReadAheadFrom;
    // The pair's outputs are written on its own thread: a caller that runs
    // pairs on many threads at once makes no thread for a large report.
    bool writeOnThisThread = false;
    // The report, already begun at job.OutputPath by a caller that tried it
    // before the pair (its temporary file made), or null: the pair then
    // begins it. The caller discards it after the pair unless the pair
    // committed it.
    charset::OutFile *report = nullptr;
};

// The outputs of one pair, named from the job's OutputLocation and the
// name patterns; DiffPath and MergePath are empty when their check box is off.
struct ResultPaths
{
    std::string OutputPath;
    std::string DiffPath;
    std::string MergePath;
};

ResultPaths MakeResultPaths(const core::CompareJob &job, const settings::CompareOptions &options,
                            const std::string &oldPath, const std::string &newPath);

// The record of one pair of a Comp job: the job with the pair's inputs and
// the outputs that MakeResultPaths names for them.
core::CompareJob pairJob(const core::CompareJob &job, const settings::CompareOptions &options,
                         const std::string &oldPath, const std::string &newPath);

enum class PairResult {
    Differences, // compared, some difference
    NoChange,    // compared, no difference
    Skipped,     // same size and time stamp
    Failed,      // an input could not be read or an output not created
    Stopped,     // the stop flag ended the pair
};

struct PairOutcome
{
    PairResult result = PairResult::NoChange;
    std::string status; // the pair's status text (UTF-8), empty for differences
    report::PairCounts counts;
    // The Old line where the matcher first gave up for a full window (0:
    // never); such a pair is noticed once after its result entry.
    std::int64_t windowFullAt = 0;
};

// Runs the pair job.OldPath / job.NewPath into job.OutputPath (and the side
// files whose check boxes are on), then records its outcome: the status
// text, the CSV record (job.OptCsvList) and the result entry, which is
// added in every mode (the command line prints it).
//
// No output is ever one of the inputs: when the result, difference or
// merged path names the Old or the New file (also through another path),
// nothing is created, emptied or deleted, a message box (titled as that
// output's open failure) says so and the pair fails. The same holds when
// two outputs of the pair, or an output and the job's CSV list, would be
// one file. A pair that ends with a message box carries
// the box's title as its status text; a stopped pair carries "中止".
// A pair compared with differences whose matcher gave up for a full window
// adds a notice (windowFullNotice) after its result entry.
PairOutcome ComparePair(PairEnv &env);

// The result-list message of a compared pair with differences:
// "UnMatch=" total " OLD=" OldLines " NEW=" NewLines " Rep=" Rep " Add=" Add
// " Del=" Del, each number right-aligned in 5 characters (a wider number
// is written whole: OLD=5000000).
std::string resultMessage(const report::PairCounts &counts);

// The notice of a pair whose matcher gave up for a full window at Old line
// `line`: "PATH: a difference longer than OptBuff (N) lines at Old line L:
// the lines after it may be paired wrongly; raise OptBuff".
std::string windowFullNotice(const std::string &oldPath, int optBuff, std::int64_t line);

} // namespace dorvan::compare
