#pragma once
// The rules of a pane's lists, in one place for the window and the command
// line: the one reader of a pane's directory, the entries of the file-type
// list, the filter an entry stands for, and the file names of a directory
// that the filter passes, in the one order of a pane. The window's pane,
// `--comp` without names, `--stepcsv` and the list texts all filter the
// one listing of listDirectory, so they agree on which names a directory
// holds.
//
// What a listing holds: the subdirectories and the regular files directly
// in the directory; a symbolic link counts as what it points to (a dangling
// one is left out); FIFOs, sockets and devices are left out (opening one
// would block or read without end); hidden names, those starting with ".",
// are left out (see isHiddenName).
//
// The order of names: without regard to case, by Unicode's simple
// lower-case mapping of every character (so "a" < "B" < "c" and full-width
// letters fold too), names that fold alike in byte order ("B" < "b"); bytes
// that are not UTF-8 sort by their value.

#include "settings/Options.h"

#include <string>
#include <string_view>
#include <vector>

namespace dorvan::jobs {

// One regular file of a listing, with its sort key (paneNameKey).
struct ListedFile
{
    std::string name;
    long long mtime = 0; // seconds since the epoch
    std::string key;
};

// One directory read for a pane, subdirectories and files each in pane
// order. error is the errno of a directory that could not be read, 0
// otherwise.
struct DirListing
{
    int error = 0;
    std::vector<std::string> subdirs;
    std::vector<ListedFile> files;
};

// The one reader of a pane's directory. Without times (withTimes false) an
// entry that the directory itself says is a regular file or a directory is
// taken as such without a look at its status, and every file's mtime is 0:
// the same names for a walk that needs no times, at a fraction of its calls.
DirListing listDirectory(const std::string &dir, bool withTimes = true);

// True for a name the panes leave out: one that starts with "." (the
// hidden files of Linux, our own temporary outputs ".NAME.XXXXXX.tmp"
// among them), "." and ".." included.
bool isHiddenName(std::string_view name);

// "yyyy/mm/dd hh:mm" in local time: the file list's time column.
std::string listTimeText(long long mtime);

// The names of the listing's files that the filter passes, in pane order.
std::vector<std::string> filteredNames(const DirListing &listing, const std::string &filter);

// One entry of a pane's file-type list. The pattern is kept with the row
// and never read back out of the caption, so a title holding "(" filters
// by its own pattern.
struct FileTypeRow
{
    std::string caption;
    std::string pattern; // wildcard patterns separated by ";"; "*.*" lists every file
};

// The rows of a pane's file-type list, as the window fills it:
//   "旧ﾌｧｲﾙ (*.OLD;*.BAK)", "新ﾌｧｲﾙ (*.NEW)", "ﾃﾞｨﾚｸﾄﾘ情報ﾌｧｲﾙ (" ComboDLst ")",
//   each user type whose title and pattern are both filled, "全て (*.*)".
std::vector<FileTypeRow> fileTypeRows(const settings::CompareOptions &options);
// Their captions.
std::vector<std::string> fileTypeEntries(const settings::CompareOptions &options);

// The caption at a stored position; a position outside the list picks the first.
std::string fileTypeEntry(const settings::CompareOptions &options, long index);

// The position of the row of the pane (0 Old, 1 New) that the window last
// left selected (the stored ComboIdx0 or ComboIdx1); a position outside the
// list picks the first row, and with nothing stored (a first start) the last
// row, "全て (*.*)", so that a new user's panes show every file.
int storedFileTypeIndex(const settings::CompareOptions &options, int pane);
// That row.
FileTypeRow storedFileTypeRow(const settings::CompareOptions &options, int pane);

// The filter of an entry: its text between the first "(" and the next ")".
std::string entryFilter(const std::string &entry);

// True when the filter passes the name: when one of its ";"-separated
// patterns, spaces around it dropped, matches (wildcards, without regard to
// case); the pattern "*.*" passes every name, an empty one none.
bool filterPasses(const std::string &filter, const std::string &name);

// The key that orders a name in a pane: the name folded to lower case.
// a comes before b when its key is smaller, or, the keys equal, its bytes.
std::string paneNameKey(const std::string &name);
bool paneNameBefore(const std::string &a, const std::string &b);
bool paneKeyBefore(const std::string &keyA, const std::string &a, const std::string &keyB,
                   const std::string &b);

// A stored list position outside a list of count entries takes the first.
int clampComboIdx(long stored, int count);

// The files of listDirectory(dir) that the filter passes, in pane order.
// False with error ("dir: reason") when the directory cannot be read.
bool listPaneFiles(const std::string &dir, const std::string &filter,
                   std::vector<std::string> &names, std::string &error);

} // namespace dorvan::jobs
