#pragma once
// The multi-file text compare over two whole trees (a Comp job with
// CompRecursive; --comp -r, the window's check box ｻﾌﾞﾌｫﾙﾀﾞ).
//
// What is compared: every file below the Old directory that the filter
// passes, as a pane lists a directory (PaneList.h: regular files and links
// to them, hidden names left out), paired with the same relative path below
// the New directory. A link to a directory is not followed, so the walk
// never leaves the tree and never loops; every directory (device and inode)
// is read once. FIFOs, sockets and devices are never read. A directory that
// cannot be read is a failure of the job (a message naming it), and the rest
// of the trees is compared.
//
// The order of the relative paths: component by component, each in the
// order of a pane (paneNameBefore), a directory's files and subdirectories
// merged by name: "a.h", "b/x.h", "c.h".
//
// A file on one side only is no failure: a result entry "OLDのみ" or
// "NEWのみ" naming the file, and a CSV record (CsvList::WriteCsvOneSideRecord);
// the job then ends with differences. A name matching NoPattern is left out
// as at the top level (status "対象外ﾌｧｲﾙﾀｲﾌﾟ").
//
// Outputs keep the relative paths: beside each Old (or New) file for those
// locations; in the same subdirectory of the output directory (ElseDir,
// ContOutDirPath), which is made when missing. The CSV list lies in the top
// directory of the output location.
//
// The pairs run on every core this process may use (its CPU affinity, so
// `taskset -c 0` runs one at a time); their result entries, messages and CSV
// records are handed on in the order of the relative paths, whatever
// finished first. A stop request ends every running pair; what was written
// stays, the CSV list is discarded as at the top level.

#include "CompDispatch.h"

#include <string>
#include <vector>

namespace dorvan::jobs {

enum class TreeSide { Both, OldOnly, NewOnly };

struct TreeFile
{
    std::string relative; // below both directories, "/"-separated
    TreeSide side = TreeSide::Both;
};

struct TreeListing
{
    std::vector<TreeFile> files;         // in the order of the relative paths
    std::vector<std::string> unreadable; // "directory: reason" of each directory not read
};

// Walks oldRoot and newRoot together. filter is a pane's file-type pattern
// ("*.*" passes every file).
TreeListing listTrees(const std::string &oldRoot, const std::string &newRoot,
                      const std::string &filter);

// Runs the tree job: env.job.OldPath and env.job.NewPath are the two
// directories.
CompRunSummary compareTrees(CompJobEnv &env, const std::string &filter);

// The number of threads that compare pairs: the CPUs this process may run
// on, at most 64.
unsigned comparePoolSize();

} // namespace dorvan::jobs
