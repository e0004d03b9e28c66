#pragma once
// The directory history: recently used directories with the time each was
// last added, in the program directory's log Dorvanr.Log. One entry a line,
// Shift_JIS with CR LF:
//
//   /home/user/src/,2024/05/01 09:30:00
//
// The directory ends in "/"; the time is local, "yyyy/mm/dd hh:mm:ss". A
// character of the path that code page 932 cannot hold is written as
// "&#xHEX;" (as in directory information files), so every path reads back
// unchanged. A line is split at its last comma, so a path may hold commas.
//
// An entry survives a read when its directory exists and its date lies at
// most 30 calendar days back; a line whose time is not a valid date is
// dropped. The tidy keeps each directory's newest entry and the 50 newest
// entries, and writes the log in directory order (ignoring ASCII case). Paths
// are compared exactly: /x/Src and /x/src are two directories.
//
// Every change of the log (an addition, a tidy, the dialog's rewrite) is one
// whole rewrite through a temporary file and a rename, made under an
// advisory lock that all programs changing the log take, so that parallel
// additions all stay and a failure leaves the log as it was. The log is
// read only when it is a regular file of at most 4 MB. The window does not
// report failures; the functions say why they did not write.

#include "JobAssembly.h"
#include "core/Job.h"
#include "settings/Options.h"

#include <ctime>
#include <string>
#include <vector>

namespace dorvan::jobs {

// One row of the history dialog's list.
struct HistoryRow
{
    std::string Directory; // column 1 "ﾃﾞｨﾚｸﾄﾘ名", ending in "/"
    std::string Time;      // column 2 "日時", "yyyy/mm/dd hh:mm:ss"
};

// The end of a change of the log.
struct HistoryResult
{
    std::string problem; // why the log was not written; empty when it was
    explicit operator bool() const { return problem.empty(); }
};

std::string historyLogPath();
// "yyyy/mm/dd hh:mm:ss" of a time in local time.
std::string historyTimeText(std::time_t t);

// The entries of the log that survive at time now, in directory order (and
// time order within one directory). A log that is there but was not read
// gives no entries and, in problem, the reason.
std::vector<HistoryRow> ReadHistory(std::time_t now = std::time(nullptr),
                                    std::string *problem = nullptr);
// Rewrites the log from rows, sorted into directory order. On failure the
// log is left as it was.
HistoryResult WriteHistory(std::vector<HistoryRow> rows);
// Reads, keeps each directory's newest entry and the 50 newest, rewrites.
HistoryResult TidyHistory(std::time_t now = std::time(nullptr));
// The popup item: adds an existing directory ("/" appended when missing)
// with the time now and tidies, in one rewrite. Fails when the directory
// does not exist or the log could not be read or written.
HistoryResult AddHistoryEntry(const std::string &directory, std::time_t now = std::time(nullptr));
// After a job: adds the directory of each non-empty Old, New and output
// path of the job (as they stand after it) with the time now and tidies.
void recordJobInHistory(const core::CompareJob &job, std::time_t now = std::time(nullptr));
// The paths of a job from the window as they stand after it: for a text
// compare those of its last pair (all pairs share their directories) and
// the report the pair writes.
core::CompareJob pathsAfterJob(const JobRequest &request, const settings::CompareOptions &options);

// The dialog's sorts, stable, comparing texts without regard to ASCII case
// (ties in the directory column fall back to the exact bytes).
void sortByDirectoryThenTime(std::vector<HistoryRow> &rows);
void sortNewestFirst(std::vector<HistoryRow> &rows);

} // namespace dorvan::jobs
