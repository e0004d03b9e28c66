#pragma once
// The window-free half of the file operations offered from the panes:
// the send-to targets (desktop entries of a send-to folder), the argument
// vector that runs one of them with a file, and the copy of a file into the
// other pane's directory.
//
// A send-to target is a desktop entry: the caption is the file name less
// ".desktop"; its Exec line is split by the Desktop Entry rules and the chosen
// file replaces the field codes %f %F %u %U (or is appended when there is
// none). The program is run directly with that vector, never through a
// shell, so a file name with spaces, quotes or "$" arrives unchanged.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dorvan::jobs {

struct SendToItem
{
    std::string caption; // the file name less ".desktop"
    std::string path;    // the desktop entry itself
    std::string exec;    // its Exec value, escapes of the value decoded
    std::string name;    // its Name value (for the %c field code)
};

// The send-to targets of folder, sorted by caption without regard to case.
// Left out: names holding "3.5" or "ｲﾝﾁ" (floppy-drive entries), files not
// ending in ".desktop" (any case), entries that are not of Type=Application,
// have no Exec, are Hidden=true or Terminal=true, or whose TryExec program is
// not found.
std::vector<SendToItem> listSendToItems(const std::string &folder);

// Splits an Exec value into its arguments and puts file in place of the
// field codes: %f and %u become the file, %F and %U standing alone become one
// argument holding the file, %% is "%", %c the entry's name, %k the entry's
// path; %i and the deprecated codes are dropped. Without any file field code
// the file is appended as the last argument. Empty when the value cannot be
// split (an unclosed quote, nothing to run).
std::optional<std::vector<std::string>> execArguments(const SendToItem &item,
                                                      const std::string &file);

// The full path of program: as given when it holds "/", else the first
// executable file of that name on PATH. Empty when there is none.
std::string findProgram(const std::string &program);

enum class CopyResult { Copied, SourceMissing, SameFile, Failed };

struct CopyOutcome
{
    CopyResult result = CopyResult::Failed;
    std::string target; // the file the copy went to (or would have)
    std::string error;  // the system's reason when it failed
};

// Copies source into targetDir under its own name. The copy is written to a
// temporary file beside the target and renamed into place, so an existing
// target is either kept whole or replaced whole; the permission bits and the
// modification time of the source are kept (the unchanged-pair skip of the
// text compare compares time and size). A copy onto the source itself is
// refused. The caller asks before replacing an existing target.
CopyOutcome copyIntoDirectory(const std::string &source, const std::string &targetDir);

} // namespace dorvan::jobs
