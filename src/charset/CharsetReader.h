#pragma once
// Reading an input in its character code before a compare. By CharsetCode:
// empty is the standard mode (the file is used unchanged as Shift_JIS);
// "FULLAUTO(遅め)" judges the code and converts to a Shift_JIS copy unless
// it is Shift_JIS already; any other text names the charset to convert from
// (detection then only tells whether the lines are split as UTF-16: they are
// when the file is judged UTF-16, when the name begins with "UTF16" or
// "UTF-16", and whenever the charset is a 16-bit code).
//
// The copy is a Shift_JIS text with CR LF line ends and one line per input
// line, written as path + "_" + charset name (a "/" in the name becomes "_").
// A file already at that path is never replaced: the copy takes the first
// free name path_NAME_1, path_NAME_2, ... When the input's directory cannot
// be written, the copy goes to a private temporary directory under the same
// file name. The copy's path replaces the caller's path.
//
// Status texts go to LblBar: "文字コード判定中", the text it had before,
// NAME " 変換中", NAME " 変換中 ･･･ " percent "%" every 10,000 lines, the same
// with 100, then nothing.

#include "core/RunServices.h"
#include "settings/Options.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dorvan::charset {

// The CharsetCode of the automatic mode.
inline constexpr std::string_view kFullAuto = "FULLAUTO(遅め)";

struct ReadResult
{
    bool ok = true;
    std::string error; // the platform's description of the failure
};

// The block in which an input is read while it is converted.
inline constexpr size_t kConvertBlock = size_t{1} << 20;

// Reads path in the code CharsetCode selects, in three steps: detect (the
// judgement reads the head of the file, or on past a plain ASCII head until
// a telling byte), plan (the charset and the line splitting), convert (the
// copy is written while the input is read in blocks of blockSize bytes, so
// memory stays bounded by the block and the longest line whatever the
// file's size). When a copy is made, path is
// replaced by the copy's path and the copy is appended to tempCopies,
// followed by its private directory when it went into one: delete the
// entries in order (deleteTempCopies) when the pair is done. A stop request
// ends the call with ok and the path unchanged (a copy begun is removed).
// An empty input reads as a Shift_JIS text without lines.
ReadResult ReadInCharset(std::string &path, const settings::CompareOptions &options,
                         core::RunServices &services, std::vector<std::string> &tempCopies,
                         size_t blockSize = kConvertBlock);

// Removes every entry of the list in order (files, then the emptied
// directories) and empties it.
void deleteTempCopies(std::vector<std::string> &tempCopies);

} // namespace dorvan::charset
