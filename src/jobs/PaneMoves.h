#pragma once
// How a pane moves between directories, without a window: the directory
// shown for a path, its components, and the synchronisation that moves the
// other pane along. Directories are written without a final "/" except the
// root "/".

#include <string>
#include <string_view>
#include <vector>

namespace dorvan::jobs {

// "/a/b/" -> "/a/b"; "" and "/" give "/".
std::string withoutSep(std::string_view dir);

// The directory itself when it is one, else its nearest existing parent,
// else "/". Relative paths are taken from the current directory.
std::string nearestExistingDirectory(const std::string &path);

// The components of a directory: "/a/b" -> {"a", "b"}, "/" -> {}.
std::vector<std::string> pathComponents(std::string_view dir);

// The directory synchronisation: pane A moved from previous to now; other is
// the other pane's directory. Returns the directory the other pane moves
// to, or an empty text when it stays. One level down moves the other pane
// into the child of the same name, one level up moves it to its parent;
// only when the panes were in step (the same last component, compared
// without regard to case). The caller leaves the other pane where it is
// when the returned path is not a directory.
std::string synchroTarget(std::string_view previous, std::string_view now, std::string_view other);

} // namespace dorvan::jobs
