#pragma once
// The texts of a job, without any window: the rows a finished job adds to
// the result list, the caption, message and stop question of the job dialog
// DorvanF1, and the debug timing log. Texts are UTF-8 with "\n" as line
// break.

#include "core/Job.h"
#include "settings/Options.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace dorvan::jobs {

// ---- Result list entries ----

// " Compare ", " StepCnt ", " StepCSV ", " DirEdit ", " DirComp " (9 characters).
std::string kindLabel(core::JobKind kind);
// "(" + the number's last two digits in 2 characters + kind label + ") " + path.
std::string resultTitleRow(std::uint64_t number, core::JobKind kind, std::string_view path);
// Four spaces + info.
std::string resultInfoRow(std::string_view info);

// ---- DorvanF1 ----

std::string dialogCaption(const core::CompareJob &job);
// LblMSG before the run.
std::string dialogMessage(const core::CompareJob &job, const settings::CompareOptions &options);
// The stop question of BtnStop and of the close box.
std::string stopQuestion();

// The drvdebug.log message of one job: BaseNamePart(Old path) " >> " start
// " <- " elapsed " -> " end " ///// " whole seconds. start and end are the
// wall-clock seconds since midnight; elapsed comes from a monotonic clock,
// so a job across midnight still has its true length.
std::string debugTimingMessage(const std::string &oldPath, double startSeconds, double endSeconds,
                               double elapsedSeconds);
// Appends "yyyy/mm/dd hh:mm:ss >> message" to drvdebug.log in the program
// directory when DebugLog is on; failures are ignored.
void WriteDebugLog(const core::StartupFlags &flags, const std::string &message);

} // namespace dorvan::jobs
