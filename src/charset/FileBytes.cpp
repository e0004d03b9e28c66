#include "FileBytes.h"

#include "JudgeCode.h"
#include "TextIO.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvan::charset {

bool readFileBytes(const std::string &path, std::string &out, std::string &error, size_t maxBytes)
{
    out.clear();
    int fd = openRegularFile(path, error);
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    size_t expected = 0;
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        expected = static_cast<size_t>(st.st_size);
    // The size is a hint: a file that grows or shrinks meanwhile is read to
    // its end all the same.
    out.resize(std::min(maxBytes, expected + 1));
    size_t used = 0;
    for (;;) {
        if (used == out.size()) {
            if (used >= maxBytes)
                break;
            out.resize(std::min(maxBytes, std::max<size_t>(used * 2, 4096)));
        }
        ssize_t n = ::read(fd, out.data() + used, out.size() - used);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = describeError(errno);
            ::close(fd);
            out.clear();
            return false;
        }
        if (n == 0)
            break;
        used += static_cast<size_t>(n);
    }
    ::close(fd);
    out.resize(used);
    return true;
}

namespace {

// Reads up to size bytes at offset into out; false with errno on a failure.
bool readAt(int fd, std::uint64_t offset, size_t size, std::string &out)
{
    out.resize(size);
    size_t used = 0;
    while (used < size) {
        ssize_t n = ::pread(fd, out.data() + used, size - used, static_cast<off_t>(offset + used));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        used += static_cast<size_t>(n);
    }
    out.resize(used);
    return true;
}

// The offset of the first telling byte at or after from, or UINT64_MAX
// when the file holds none.
constexpr size_t kBlock = size_t{1} << 16;

bool findTellingOffset(int fd, std::uint64_t from, std::uint64_t &found,
                       const std::function<bool()> &keepGoing)
{
    std::string block;
    for (std::uint64_t offset = from;; offset += block.size()) {
        if (!readAt(fd, offset, kBlock, block))
            return false;
        size_t at = findTellingByte(block);
        if (at != std::string::npos) {
            found = offset + at;
            return true;
        }
        if (block.size() < kBlock || (keepGoing && !keepGoing())) {
            found = UINT64_MAX;
            return true;
        }
    }
}

} // namespace

bool readJudgedBytes(int fd, std::string &head, std::string &judged, std::string &error,
                     const std::function<bool()> &keepGoing)
{
    auto fail = [&error]() {
        error = describeError(errno);
        return false;
    };
    // The head and the first block after it in one read: a file of up to
    // that size (most texts) is judged on one call and the one that meets
    // its end.
    std::string start;
    if (!readAt(fd, 0, kJudgeBytes + kBlock, start))
        return fail();
    const std::string_view read = start;
    head.assign(read.substr(0, kJudgeBytes));
    judged = head;
    size_t first = findTellingByte(head);
    if (first != std::string::npos && first < kJudgeRange)
        return true;
    std::uint64_t found = first;
    if (first == std::string::npos) {
        if (head.size() < kJudgeBytes)
            return true; // the whole file is plain ASCII
        first = findTellingByte(read, kJudgeBytes);
        found = first;
        if (first == std::string::npos) {
            if (read.size() < kJudgeBytes + kBlock || (keepGoing && !keepGoing()))
                return true;
            if (!findTellingOffset(fd, read.size(), found, keepGoing))
                return fail();
            if (found == UINT64_MAX)
                return true;
        }
    }
    // The bytes from the telling one on, when the read holds them (or all
    // there are of them).
    if (found < read.size() &&
        (found + kJudgeBytes <= read.size() || read.size() < kJudgeBytes + kBlock)) {
        judged.assign(read.substr(static_cast<size_t>(found), kJudgeBytes));
        return true;
    }
    return readAt(fd, found, kJudgeBytes, judged) || fail();
}

bool readJudgedBytes(const std::string &path, std::string &judged, std::string &error)
{
    int fd = openRegularFile(path, error);
    if (fd < 0)
        return false;
    std::string head;
    bool ok = readJudgedBytes(fd, head, judged, error);
    ::close(fd);
    return ok;
}

} // namespace dorvan::charset
