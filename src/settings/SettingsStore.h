#pragma once
// The settings store: named text values grouped in the sections "Option" and
// "Settings" of one per-user INI file (Locations.h), and the loading and
// saving of the options record from and to it.
//
// Text forms: an int is stored as its decimal text; a text unchanged;
// Charset as CharsetList joined with single spaces. An int is read as the
// leading decimal number of its text ("12abc" reads 12, "abc" reads 0, a
// fraction rounds half to even); a number outside the field's range
// (OptionTable.h) reads as the field's default, and a non-zero flag as 1 (a
// flag holding no number, "" or "abc", reads as its default). A
// missing value reads as the default, an empty one as empty (unless the
// field's rule refuses an empty text).

#include "Options.h"

#include <string>
#include <string_view>
#include <vector>

namespace dorvan::settings {

std::string ReadSetting(std::string_view section, std::string_view name, std::string_view def);
bool WriteSetting(std::string_view section, std::string_view name, std::string_view value);
bool WriteSetting(std::string_view section, std::string_view name, long value);
void DeleteSettingsKey(std::string_view section);
std::string ReadShellFolder(std::string_view name);

// Fills the record from the store. A stored value that breaks its field's
// rule (OptionTable.h) reads as the field's default; the result holds one
// line for each value so put back, for the caller to show as a warning.
std::vector<std::string> LoadOptions(CompareOptions &options);
// Writes every field but VerDisp to section Option, with the panes' last
// directories EndPathOld and EndPathNew.
void SaveOptions(CompareOptions &options, const std::string &endPathOld,
                 const std::string &endPathNew);

// The leading decimal number of a stored text, as the store reads ints.
long leadingNumber(std::string_view text);

// Sets one field from its text for a single run (the command line's --set),
// held to the field's range. Returns an empty text on success, else a
// message naming the problem and the range.
std::string applyOptionText(CompareOptions &options, std::string_view name, std::string_view value);

} // namespace dorvan::settings
