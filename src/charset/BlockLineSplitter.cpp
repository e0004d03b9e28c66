#include "BlockLineSplitter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <unistd.h>

namespace dorvan::charset {

BlockLineSplitter::BlockLineSplitter(LineSplit mode, size_t blockSize)
    : m_mode(mode), m_block(std::max<size_t>(blockSize, 1))
{
    if (!resize(m_block))
        throw std::bad_alloc();
}

bool BlockLineSplitter::resize(size_t size)
{
    char *p = static_cast<char *>(std::realloc(m_buffer.get(), size));
    if (!p)
        return false;
    (void)m_buffer.release();
    m_buffer.reset(p);
    m_size = size;
    return true;
}

void BlockLineSplitter::shrink()
{
    if (m_size <= m_block || m_end - m_begin > m_block)
        return;
    compact();
    resize(m_block);
}

// Moves the unread bytes to the front.
void BlockLineSplitter::compact()
{
    if (m_begin == 0)
        return;
    std::memmove(m_buffer.get(), m_buffer.get() + m_begin, m_end - m_begin);
    m_base += m_begin;
    m_end -= m_begin;
    m_scan -= m_begin;
    m_begin = 0;
    m_lfAt = kUnknown;
}

void BlockLineSplitter::start(int fd, std::uint64_t base, std::uint64_t limit)
{
    m_fd = fd;
    m_base = base;
    m_limit = limit;
    m_begin = m_end = m_scan = 0;
    m_lineBegin = m_lineEnd = 0;
    m_lfAt = kUnknown;
    m_eof = false;
    m_errno = 0;
}

bool BlockLineSplitter::next(std::string_view &line)
{
    for (;;) {
        if (m_begin == m_end && m_eof)
            return false;
        size_t end = 0, nextBegin = 0;
        if (m_begin < m_end && findEnd(end, nextBegin)) {
            m_lineBegin = m_begin;
            m_lineEnd = end;
            m_begin = m_scan = nextBegin;
            line = std::string_view(m_buffer.get() + m_lineBegin, m_lineEnd - m_lineBegin);
            return true;
        }
        if (m_eof) {
            // The last line, without a line end.
            m_lineBegin = m_begin;
            m_lineEnd = m_end;
            m_begin = m_scan = m_end;
            line = std::string_view(m_buffer.get() + m_lineBegin, m_lineEnd - m_lineBegin);
            return true;
        }
        if (!refill())
            return false;
    }
}

bool BlockLineSplitter::findEnd(size_t &end, size_t &nextBegin)
{
    switch (m_mode) {
    case LineSplit::Bytes:
        return findEndBytes(end, nextBegin);
    case LineSplit::TwoByte:
        return findEndTwoByte(end, nextBegin, false);
    case LineSplit::TwoByteBigEndian:
        return findEndTwoByte(end, nextBegin, true);
    }
    return false;
}

// The conversion's hot loop over the input: the next LF is found with
// memchr and kept, so a file of lone CRs is not searched to its LF again
// for every line; a CR is looked for only up to that LF.
bool BlockLineSplitter::findEndBytes(size_t &end, size_t &nextBegin)
{
    const char *p = m_buffer.get();
    if (m_lfAt == kUnknown || m_lfAt < m_scan) {
        const void *lf = std::memchr(p + m_scan, '\n', m_end - m_scan);
        m_lfAt = lf ? static_cast<size_t>(static_cast<const char *>(lf) - p) : m_end;
    }
    const void *cr = std::memchr(p + m_scan, '\r', m_lfAt - m_scan);
    const size_t i = cr ? static_cast<size_t>(static_cast<const char *>(cr) - p) : m_lfAt;
    if (i == m_end || (at(i) == 0x0D && i + 1 == m_end && !m_eof)) {
        // No line end yet, or a CR whose LF may follow in the next block.
        m_scan = i;
        m_lfAt = kUnknown;
        return false;
    }
    end = i;
    nextBegin = (at(i) == 0x0D && i + 1 < m_end && at(i + 1) == 0x0A) ? i + 2 : i + 1;
    return true;
}

bool BlockLineSplitter::findEndTwoByte(size_t &end, size_t &nextBegin, bool bigEndian)
{
    const size_t lo = bigEndian ? 1 : 0; // offset of the code byte in a pair
    const size_t hi = 1 - lo;
    size_t i = m_scan;
    for (; i + 1 < m_end; ++i) {
        unsigned c = at(i + lo);
        if ((c != 0x0D && c != 0x0A) || at(i + hi) != 0)
            continue;
        if (c == 0x0D && i + 3 >= m_end && !m_eof) {
            m_scan = i; // the LF pair may follow in the next block
            return false;
        }
        bool crlf = c == 0x0D && i + 3 < m_end && at(i + 2 + lo) == 0x0A && at(i + 2 + hi) == 0;
        end = i;
        nextBegin = i + (crlf ? 4 : 2);
        return true;
    }
    m_scan = i; // the last byte may begin a pair with the next block's first
    return false;
}

bool BlockLineSplitter::refill()
{
    compact();
    if (m_end == m_size && !resize(m_size + m_block)) {
        m_errno = ENOMEM;
        return false;
    }
    const std::uint64_t left = m_limit - std::min(m_limit, m_base + m_end);
    const size_t room = static_cast<size_t>(std::min<std::uint64_t>(m_size - m_end, left));
    if (room == 0) {
        m_eof = true;
        return true;
    }
    for (;;) {
        ssize_t n = ::read(m_fd, m_buffer.get() + m_end, room);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            m_errno = errno;
            return false;
        }
        if (n == 0)
            m_eof = true;
        m_end += static_cast<size_t>(n);
        return true;
    }
}

} // namespace dorvan::charset
