#pragma once
// The step counter: the number of lines (steps) of a source file. Every line
// counts, blank and comment lines included, whatever the file type; a line
// ends at CR LF, at a lone CR or at a lone LF (LineCount.h).
//
// The StepCnt job writes a four-line report (Shift_JIS, CR LF):
//   --- STEP COUNTER ---
//   2024/05/01 13:45:10
//   File Name  [ /src/main.c ]
//   STEP COUNT [ 1,234 ]
// The StepCSV job counts the listed files of one directory into a CSV file:
//   DIR［ /src/ ］ 2024/05/01 13:45:10      (full-width brackets)
//   No.,File Name,STEP COUNT
//   1,main.c,1234                          (one row per file, directories skipped)
// No CSV field is quoted.
//
// Counts are 64-bit, so files of more than 4G lines count correctly.

#include "core/Job.h"
#include "core/RunServices.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace dorvan::stepcount {

inline constexpr size_t kStepBlockSize = 256 * 1024;

struct StepCount
{
    std::uint64_t lines = 0;
    bool stopped = false; // a stop request ended the count; lines is then 0
    std::string error;    // UTF-8 "path: reason" when the file could not be read
    bool ok() const { return error.empty(); }
};

// Counts the lines of the file. Before every block it reads, lets pending
// events run and checks StopRequested: a stop drops the count so far.
StepCount CountSteps(const std::string &path, core::RunServices &services,
                     size_t blockSize = kStepBlockSize);

struct StepJobOptions
{
    size_t blockSize = kStepBlockSize;
    std::time_t (*now)() = nullptr; // the clock of the date lines; null: the system clock
};

struct StepJobResult
{
    bool written = false;    // the output is complete and was added to the result list
    std::string error;       // why it was not (UTF-8); empty when a stop ended the job
    std::uint64_t count = 0; // StepCnt: the lines counted; StepCSV: the files counted
    // StepCSV: "path: reason" of each file that could not be read; its row counts 0.
    std::vector<std::string> unreadable;
};

// The StepCnt job: counts job.OldPath into the report job.OutputPath. An
// input that cannot be read, or a report path that names the input itself,
// leaves every file untouched and adds no result entry.
StepJobResult RunStepCount(const core::CompareJob &job, core::RunServices &services,
                           const StepJobOptions &options = {});

// The StepCSV job: counts job.OldPath (a directory ending in "/") + each row
// (a file name, as the pane lists them) into the CSV file job.OutputPath.
// The CSV file is never counted: a row that is the output is left out when
// it holds an earlier step count CSV, and refuses the job otherwise.
StepJobResult RunStepCountCsv(const core::CompareJob &job, const std::vector<std::string> &rows,
                              core::RunServices &services, const StepJobOptions &options = {});

// The StepCnt report beside the file, named by the pattern with every "*"
// replaced: ("/src/main.c", "*_STP.TXT") -> "/src/main_c_STP.TXT".
std::string stepReportPath(const std::string &oldPath, const std::string &comboStp);

} // namespace dorvan::stepcount
