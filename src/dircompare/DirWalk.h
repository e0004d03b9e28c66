#pragma once
// The walk of a directory tree shared by the information file writer and the
// expansion of a live directory side.
//
// Each directory's entries come in the order the file system lists them
// ("." and ".." left out, hidden entries included); an entry that is a
// directory, or a link to one, is walked completely at the point where it is
// met, before the rest of its parent's entries (pre-order, depth first).
//
// Every directory (device and inode) is walked at most once. A link to a
// directory is listed as a link, like a file with the link's own time and
// size, when its target lies inside the walked tree (the tree's own
// directory is walked there; this also ends every cycle) or when the walk
// has already been through the target; otherwise the target is walked in the
// link's place. A link that leads nowhere (dangling, or a loop of links) is a
// file of its own, with the link's own time and size; a link to a file gives
// the file's time and size.
//
// Directories are opened one path component at a time from an open parent
// (openat), so a tree of any depth is walked, however long its paths grow.
//
// Speed: a small pool of threads lists and stats the directories ahead of
// the walk, roughly in the order the walk will need them; the calling thread
// alone calls the visitor, in exactly the order of a one-thread walk, and
// lists a directory itself when no thread has got to it yet. How far the
// pool may run ahead is bounded by a count of listed entries not yet handed
// on.
//
// Relative directories begin and end with "/": "/" for the walked directory
// itself, "/sub/" and "/sub/deeper/" below it.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace dorvan::dircompare {

struct WalkFile
{
    std::string_view name;
    std::int64_t size;
    std::time_t mtime;
};

// Called on the thread that called walkTree, and only there.
class WalkVisitor
{
public:
    virtual ~WalkVisitor() = default;
    // Called before a directory is listed; false skips it and its subtree.
    virtual bool enterDirectory(const std::string &) { return true; }
    virtual void file(const std::string &relativeDir, const WalkFile &file) = 0;
    // Called when a directory and its whole subtree are done.
    virtual void leaveDirectory(const std::string &) {}
};

struct WalkError
{
    std::string path; // the directory or file that could not be read; empty on success
    int error = 0;    // errno
    explicit operator bool() const { return !path.empty(); }
};

struct WalkOptions
{
    // Threads that list ahead of the walk; 0 takes one per core up to 6, 1
    // lists everything on the calling thread.
    int threads = 0;
    // Listed entries the threads may hold before the walk has handed them on.
    std::size_t maxAhead = 1 << 18;
    // A file left out wherever it is met (the job's own output being written).
    bool skipFile = false;
    dev_t skipDevice = 0;
    ino_t skipInode = 0;
};

// Fills the skip fields with the file open as fd; nothing when fd < 0.
void skipOpenFile(WalkOptions &options, int fd);

// Whether path names an existing regular file that a walk of dir lists: its
// real location (links resolved) is dir or a directory below it.
bool fileInsideTree(const std::string &path, const std::string &dir);

// The first line of a file (without its CR LF), at most limit bytes; empty
// when it cannot be read.
std::string firstLine(const std::string &path, size_t limit = 4096);

// Walks root (a directory path ending in "/").
WalkError walkTree(const std::string &root, WalkVisitor &visitor, const WalkOptions &options = {});

} // namespace dorvan::dircompare
