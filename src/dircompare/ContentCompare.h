#pragma once
// The byte compare of the directory compare's content mode (DCompContent):
// two files of equal listed size are the same when their bytes are.
//
// Each file is opened below its side's root (openat, links followed) without
// blocking, so that a named pipe or a device listed as a file is never read;
// only two regular files are compared. They are read in large blocks and
// the compare stops at the first block that differs. Two links that lead
// to no regular file (a directory, nowhere) are the same when their
// targets are the same text. Many pairs are judged
// at once on a pool of threads, one per core; each thread reuses its two
// buffers for every pair it takes.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dorvan::dircompare {

enum class ContentVerdict : std::uint8_t {
    Same,       // both regular files, the same bytes
    Differ,     // both regular files, different bytes (or sizes, by now)
    NotRegular, // a side is no regular file nor link (a directory, a pipe)
    Unreadable, // a side could not be opened or read
};

// One pair to judge: the paths of both files relative to their roots (each
// followed by a NUL in memory, as the compare keeps them).
struct ContentPair
{
    std::string_view oldFile;
    std::string_view newFile;
};

struct ContentProblem
{
    std::string path; // the first file that could not be read, relative to its root
    int error = 0;    // its errno
};

// Judges one pair below the open root directories oldRoot and newRoot, with
// buffers of the caller (grown to the block size when smaller).
ContentVerdict compareFileContents(int oldRoot, const char *oldFile, int newRoot,
                                   const char *newFile, std::vector<char> &oldBuffer,
                                   std::vector<char> &newBuffer, ContentProblem *problem);

struct ContentRun
{
    std::vector<ContentVerdict> verdicts; // one per pair, in the pairs' order
    std::size_t unreadable = 0;
    ContentProblem firstProblem;
    bool finished = false; // false when goOn ended the run or a root did not open
    std::string rootError; // the root that did not open, with the reason
};

// Judges every pair on threads threads (0: one per core). The calling
// thread waits, asking goOn every few milliseconds; false abandons the run.
ContentRun compareContents(const std::string &oldRoot, const std::string &newRoot,
                           const std::vector<ContentPair> &pairs, const std::function<bool()> &goOn,
                           int threads = 0);

} // namespace dorvan::dircompare
