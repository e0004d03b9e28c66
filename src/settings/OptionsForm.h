#pragma once
// The options dialog's OK, without a window: a validated form (the texts
// and ticks of every control, ValidateOptions.h) written into the record.
// Numbers are the leading decimal numbers of their texts; ticks become 1 or
// 0; the pattern to leave out is kept without its surrounding blanks; the
// user file-type rows whose title and pattern are both filled move up, in
// their order, without gaps (a half-filled row is refused by the
// validation), and the rows left over are emptied.

#include "Options.h"
#include "ValidateOptions.h"

namespace dorvan::settings {

void applyOptionsForm(const OptionsDialogInput &form, CompareOptions &options);

} // namespace dorvan::settings
