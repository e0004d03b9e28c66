#pragma once
// Replacing a small file whole: the settings file, the condition pattern
// files and the directory history are written to a temporary file in the
// target's directory and renamed over the target once every byte is on
// disk, so a crash, a full disk or a second writer never leaves a truncated
// or mixed file behind; on failure the previous file stays as it was.

#include <string>
#include <string_view>

namespace dorvan::settings {

// Writes bytes as the new content of path, creating its directory when
// missing. Returns an empty text on success, else the reason (errno text).
std::string replaceWholeFile(const std::string &path, std::string_view bytes);

} // namespace dorvan::settings
