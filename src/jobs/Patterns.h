#pragma once
// Condition patterns: up to three named sets of the seventeen text-compare
// fields of the options (settings::patternFields(): the eight compare
// conditions and the nine output-format fields). Slot n (0 to 2) lives in
// the program directory's file DorvanPtn<n+1>.ini, Shift_JIS with CR LF:
//
//   [Pattern]
//   Name=ﾊﾟﾀｰﾝ1
//   [Option]
//   OptSTCol=1
//   ...                 the seventeen fields in their order, Key=value
//   OptSimple=0
//
// A free slot has no file. Reading accepts LF line ends, blank lines, blanks
// around "=", other sections and keys in any case; a value that breaks its
// field's rule (the options dialog's validation) or is empty reads as the
// field's default, so a hand-edited file cannot hand the engines a value
// the dialog would refuse.

#include "settings/Options.h"

#include <array>
#include <string>
#include <vector>

namespace dorvan::jobs {

struct PatternSlot
{
    std::string Name; // empty: the slot is free
    // Holds the seventeen pattern fields; its other fields are not used.
    settings::CompareOptions Values;
};

// Path of slot n's file.
std::string patternFilePath(int n);

// Fills the slot from its file. A missing file or an empty name leaves the
// slot free and its values as they were. Returns one line for each value
// that was put back to its default.
std::vector<std::string> LoadPattern(PatternSlot &slot, int n);
// Trims the slot's name; writes the slot to its file, or removes the file
// when the trimmed name is empty (a missing file is no error). Returns an
// empty text on success, else the reason the file could not be written or
// removed (a name holding a line break is refused, nothing written).
std::string SavePattern(PatternSlot &slot, int n);
// Removes slot n's file and frees the slot (the delete button after Yes).
std::string deletePattern(PatternSlot &slot, int n);
// Copies the slot's seventeen fields into the options; nothing else changes.
void ApplyPattern(const PatternSlot &slot, settings::CompareOptions &options);

// The options dialog's texts around the pattern buttons, for slot n.
// The load button's message when the slot has no name.
std::string noPatternMessage(int n);
// The delete button's question (Yes and No, question icon).
std::string deletePatternQuestion(int n, const std::string &name);
// The save button's input box: prompt, title and the proposed name.
inline constexpr const char *kSavePatternPrompt = "保存するパターン名称を入力してください";
inline constexpr const char *kSavePatternTitle = "パターン名称の設定";
std::string proposedPatternName(int n);

} // namespace dorvan::jobs
