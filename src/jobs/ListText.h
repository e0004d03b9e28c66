#pragma once
// The pane list texts that the window puts on the clipboard: the list text
// of one directory's file names, and the compare text of two directories'
// file names (added, deleted, matching). Names only: no subdirectories, no
// times or sizes.
//
// Names are listed in Unicode (UTF-8, as the file system gives them), never
// cut to code page 932, and sorted and walked in one order, their code
// points (the byte order of UTF-8), so equal names always meet; the compare
// is case-sensitive (A.txt and a.txt are one deleted and one added name).
// Line ends are LF, as pasted text on Linux has them.
//
//   list text:     a.txt\nb.txt                (no line end after the last)
//   compare text:  OLD : /x/old\nNEW : /x/new\n\n追加されたファイル\nc.txt\n
//                  \n削除されたファイル\n\n一致するファイル\na.txt\n

#include <optional>
#include <string>
#include <vector>

namespace dorvan::jobs {

// The names of the files of the directory's pane listing (listDirectory of
// PaneList.h: regular files, links by what they point to, hidden names
// left out), in code-point order; nullopt when the directory cannot be read.
std::optional<std::vector<std::string>> ListFileNames(const std::string &directory);

// The list text of the names (empty for no names).
std::string listText(const std::vector<std::string> &names);

struct NameCompare
{
    std::vector<std::string> added;    // in the New directory only
    std::vector<std::string> deleted;  // in the Old directory only
    std::vector<std::string> matching; // in both
};
// Walks two lists sorted in code-point order side by side.
NameCompare compareNames(const std::vector<std::string> &oldNames,
                         const std::vector<std::string> &newNames);
// The compare text; oldDir and newDir are shown as given.
std::string compareText(const std::string &oldDir, const std::string &newDir,
                        const NameCompare &names);

} // namespace dorvan::jobs
