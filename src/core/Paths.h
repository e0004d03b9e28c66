#pragma once
// Path operations with "/" as the separator. A path without "/" is a bare
// name in the current directory: its directory part is "./".
//   DirWithSep("/work") == "/work/"      DirPart("/src/main.c") == "/src/"
//   BaseNamePart("/src/main.c") == "main" ExtPart("/a.b/noext") == ""
//   ResultBaseName("/d/a.b.c") == "a_b_c"

#include <string>
#include <string_view>

namespace dorvan::core {

std::string DirWithSep(std::string_view p);
std::string DirWithoutSep(std::string_view p);
std::string DirPart(std::string_view p);
std::string FileNamePart(std::string_view p);
std::string BaseNamePart(std::string_view p);
std::string ExtPart(std::string_view p);
std::string ResultBaseName(std::string_view p);
bool IsDirectory(const std::string &p);
// True when both paths name one existing file (same device and inode), so
// links and other spellings of one file are caught.
bool sameFile(const std::string &a, const std::string &b);
// True when two paths name one file: the same path however it is spelt
// ("a/./b" and "a/b"), or one existing file reached by both.
bool samePath(const std::string &a, const std::string &b);
bool PathExists(const std::string &p);
// Deletes a report that a run leaves out (an unchanged pair): only a regular
// file is removed, so an output that is a named pipe, a device or a link to
// elsewhere stays. False when nothing was removed.
bool removeOutputFile(const std::string &p);

// Every "*" of a name pattern replaced by token ("*_COMP.TXT", "a_c" -> "a_c_COMP.TXT").
std::string expandPattern(std::string_view pattern, std::string_view token);

} // namespace dorvan::core
