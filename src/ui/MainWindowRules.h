#pragma once
// The main window's rules that need no window: the file-type rows of the
// panes, the filter match, the directory synchronisation, the choice of a
// directory that still exists, and the state of the match-condition and
// character-code menus. Texts and paths are UTF-8; directories are written
// without a final "/" except the root "/".

#include "jobs/PaneList.h"
#include "settings/Options.h"

#include <string>
#include <string_view>
#include <vector>

namespace dorvan::ui {

// One entry of a pane's file-type list (the pane rules of jobs/PaneList.h).
using FileTypeRow = jobs::FileTypeRow;

// The rows in list order: old files, new files, directory information
// files, the user file types whose title and pattern are both set, and all.
std::vector<FileTypeRow> fileTypeRows(const settings::CompareOptions &options);

// True when the file name matches one of the row's patterns (without regard
// to case); "*.*" matches every name.
bool nameMatchesFilter(std::string_view name, std::string_view pattern);

// A stored list position outside the list takes the first entry.
int clampComboIdx(long stored, int count);

// "/a/b/" -> "/a/b"; "" and "/" stay "/" when rooted.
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

// The match-condition menu for an OptMatch: the marked item (0-3 for
// " 3行", " 5行", " 8行", "10行", 4 for the last one) and the last item's
// caption "Else(n行)", shown only when it is the marked one.
struct MatchMenuState
{
    int marked = 4;
    bool elseVisible = true;
    std::string elseCaption;
};
MatchMenuState matchMenuState(int optMatch);
// The OptMatch of the first four items.
inline constexpr int kMatchLines[4] = {3, 5, 8, 10};

// A stored CharsetCode that is neither in the list nor the automatic
// detection was a direct entry, which lasts only until the program ends:
// it is cleared when the options are loaded.
void clearDirectCharsetCode(settings::CompareOptions &options);

// The character-code menu's captions after "標準": the non-empty names of
// CharsetList, then "直接指定" and "FULLAUTO(遅め)".
std::vector<std::string> charsetMenuNames(const settings::CompareOptions &options);

} // namespace dorvan::ui

namespace dorvan::ui {

// One directory read for a pane: its subdirectories and its regular files
// (a FIFO or device would block whoever opens it), hidden names left out,
// both sorted by name without regard to case. error is the errno of a
// directory that could not be read, 0 otherwise.
struct ListedFile
{
    std::string name;
    long long mtime = 0; // seconds since the epoch
};
struct DirListing
{
    int error = 0;
    std::vector<std::string> subdirs;
    std::vector<ListedFile> files;
};
DirListing listDirectory(const std::string &dir);

// "yyyy/mm/dd hh:mm" in local time: the file list's time column.
std::string listTimeText(long long mtime);

} // namespace dorvan::ui
