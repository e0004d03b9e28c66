#pragma once
// The batch compare of one pair named by "/old" and "/new": no window, the
// options from the settings store, problems with the inputs appended to
// dorvanc.log in the program directory, and the pair run through the
// compare driver.
//
// dorvanc.log lines (Shift_JIS, CR LF, appended): the local time
// "yyyy/mm/dd hh:mm:ss", a 24-byte label, the path:
//   2026/12/18 10:00:00  OLD NOTHING         : /src/a.txt

#include "compare/Driver.h"
#include "core/Job.h"
#include "core/Outcome.h"
#include "core/RunServices.h"
#include "settings/Options.h"

#include <ctime>
#include <string>

namespace dorvan::app {

struct BatchSwitches
{
    std::string OldPath;
    std::string NewPath;
    std::string OutPath;
    bool MergeOriginPrefixes = false;
    bool DebugLog = false;
};

// The token walk of the design's switches: "/old", "/new", "/out" (and
// "--old", "--new", "--out") take the next token, which is examined as a
// switch too; "/Dm" and "/Dg" set their flags; anything else is ignored.
// Switches are compared without regard to case.
BatchSwitches ParseCommandLine(const std::vector<std::string> &tokens);

// Fills the job for the pair and runs it; the result path goes beside the
// Old file (by ComboLstLst) unless OutPath names it. A pair that the checks
// skip (an input missing, a result file that cannot be created) fails.
core::JobOutcome RunBatchCompare(const BatchSwitches &sw, const settings::CompareOptions &options,
                                 core::RunServices &quiet);

// Appends "time label path" to dorvanc.log; failures are ignored.
void appendBatchLog(const std::string &label, const std::string &path);

} // namespace dorvan::app
