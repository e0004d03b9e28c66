#pragma once
// The directory compare job: expands both sides (Expand.h), sorts them,
// walks the two sorted lists side by side and reports every Old entry
// without a New entry of the same key as deleted, every New entry without an
// Old one as added, and every pair with equal keys whose size or time differ
// as updated. Time tolerances (DComp1s, DComp9h) let a pair whose New time is
// one second, nine hours or nine hours and one second off either way count
// as unchanged. With DCompContent on and both sides live directories, a pair
// of equal sizes is judged by its bytes instead (ContentCompare.h): the pairs
// are collected by a merge that reports nothing, compared on every core, and
// the merge proper reads the verdicts. An information file side keeps the
// judgement by time and size, and a notice says so.
//
// The report is created before the sides are expanded. When the job cannot
// run (a side that cannot be opened or read, a record of an information file
// that does not parse, a report that cannot be written) a message box says
// why, the report file is removed and no result entry is added. A stop
// request ends the merge: the report keeps what was written, without the
// summary, and the result entry is added.

#include "DateText.h"
#include "DirCompReport.h"

#include "core/Job.h"
#include "core/RunServices.h"
#include "settings/Options.h"

#include <ctime>
#include <string>

namespace dorvan::dircompare {

enum class JobStatus { Done, Stopped, Failed };

struct DirCompResult
{
    JobStatus status = JobStatus::Done;
    DirCompCounts counts;
    std::string summary; // the one-line summary of the result entry
};

struct DirCompExtras
{
    // The pattern of the Old pane's selected file-type row, for DCompSelect.
    std::string oldPanePattern = "*.*";
    // The report's creation time; 0 takes the clock.
    std::time_t created = 0;
};

// An information file side: its file name matches ComboDLst, letter case
// aside (as the job's own dialogs recognise such files).
bool isInfoFileSide(const std::string &sidePath, const settings::CompareOptions &options);

// A side as the user named it: a directory (with "/" added), an information
// file, or a plain file, which stands for its directory.
std::string dirCompSidePath(const std::string &path, const settings::CompareOptions &options);

// Judges a pair of equal keys: true when unchanged.
bool samePair(CivilTime oldTime, std::int64_t oldSize, CivilTime newTime, std::int64_t newSize,
              const settings::CompareOptions &options);

DirCompResult DirComp(const core::CompareJob &job, const settings::CompareOptions &options,
                      core::RunServices &services, const DirCompExtras &extras = {});

} // namespace dorvan::dircompare
