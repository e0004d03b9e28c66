#pragma once
// The walk of a directory tree shared by the information file writer and the
// expansion of a live directory side.
//
// Each directory's entries come in the order the file system lists them
// ("." and ".." left out, hidden entries included); an entry that is a
// directory, or a link to one, is walked completely at the point where it is
// met, before the rest of its parent's entries (pre-order, depth first).
// The whole listing of a directory, with every entry's status, is read before
// its entries are handed on, so a deep tree holds one open directory at a time.
//
// A link that leads back to a directory on the current walk path (a cycle) is
// not entered again. A link that leads nowhere (dangling, or a loop of links)
// is a file of its own, with the link's own time and size.
//
// Relative directories begin and end with "/": "/" for the walked directory
// itself, "/sub/" and "/sub/deeper/" below it.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace dorvan::dircompare {

struct WalkFile
{
    std::string_view name;
    std::int64_t size;
    std::time_t mtime;
};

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

// Walks root (a directory path ending in "/").
WalkError walkTree(const std::string &root, WalkVisitor &visitor);

} // namespace dorvan::dircompare
