#pragma once
// Reading an input in its character code before a compare. By CharsetCode:
// empty is the standard mode (the file is used unchanged as Shift_JIS);
// "FULLAUTO(遅め)" judges the code and converts to a Shift_JIS copy unless
// it is Shift_JIS already; any other text names the charset to convert from.
// A converted copy is written beside the input as path + "_" + charset name
// and replaces the caller's path; the caller deletes it after the pair.

#include "jobs/RunServices.h"
#include "settings/Options.h"

#include <string>
#include <vector>

namespace dorvan::charset {

struct ReadResult
{
    bool ok = true;
    std::string error; // the platform's description of the failure
};

// path is replaced by the copy's path when a copy is made; the copy is
// appended to tempCopies.
ReadResult ReadInCharset(std::string &path, const settings::CompareOptions &options,
                         jobs::RunServices &services, std::vector<std::string> &tempCopies);

} // namespace dorvan::charset
