#pragma once
// Reading and replacing a small file of the program's own whole: the
// settings file, the condition pattern files and the directory history.
//
// Reading never waits and never runs away: the open is non-blocking (a FIFO
// is refused, not waited on), only a regular file is read, and a file
// larger than its limit is refused.
//
// Replacing writes to a temporary file in the target's directory, renamed
// over the target once every byte is on disk, so a crash, a full disk or a
// second writer never leaves a truncated or mixed file behind; on failure
// the previous file stays as it was.

#include <cstddef>
#include <string>
#include <string_view>

namespace dorvan::settings {

// The largest settings or condition pattern file read.
constexpr size_t kSettingsFileLimit = size_t{1} << 20;
// The largest directory history log read.
constexpr size_t kHistoryLogLimit = size_t{4} << 20;

// Reads the file at path whole into text (a missing file reads as empty).
// Returns an empty text, or why the file was not read ("not a regular
// file", "larger than 1 MB", the errno text); text is then empty.
std::string readOwnFile(const std::string &path, size_t limit, std::string &text);

// Writes bytes as the new content of path, creating its directory when
// missing. Returns an empty text on success, else the reason (errno text).
std::string replaceWholeFile(const std::string &path, std::string_view bytes);

} // namespace dorvan::settings
