#pragma once
// Reads a regular file from its start in large blocks and hands each line to
// a callback: the line's bytes with its LF (and CR) where it has one, and the
// file offset just past it. The last line may lack its LF. A part line waits
// in the buffer for the next block, so a line is never cut at a block's edge.

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unistd.h>

namespace dorvan::view {

inline constexpr size_t kFileLinesBlock = 4u << 20;

// onLine(std::string_view line, std::uint64_t endOffset) for every line;
// afterBlock() once the lines of a block are handed over. Either returning
// false ends the read. Returns 0 when the whole file was read, the errno of
// a failed read, or -1 when a callback ended it.
template <class OnLine, class AfterBlock>
int forEachFileLine(int fd, OnLine onLine, AfterBlock afterBlock)
{
    std::string buf(kFileLinesBlock, '\0');
    std::uint64_t base = 0; // file offset of buf[0]
    size_t have = 0;
    for (;;) {
        if (buf.size() < have + kFileLinesBlock)
            buf.resize(have + kFileLinesBlock);
        const ssize_t n =
            ::pread(fd, buf.data() + have, kFileLinesBlock, static_cast<off_t>(base + have));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        have += static_cast<size_t>(n);
        size_t pos = 0;
        while (const void *hit = std::memchr(buf.data() + pos, '\n', have - pos)) {
            const size_t end = static_cast<size_t>(static_cast<const char *>(hit) - buf.data()) + 1;
            if (!onLine(std::string_view(buf.data() + pos, end - pos), base + end))
                return -1;
            pos = end;
        }
        std::memmove(buf.data(), buf.data() + pos, have - pos);
        base += pos;
        have -= pos;
        if (!afterBlock())
            return -1;
    }
    if (have > 0 && !onLine(std::string_view(buf.data(), have), base + have))
        return -1;
    return 0;
}

} // namespace dorvan::view
