#include "TextIO.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace dorvan::charset {

std::string describeError(int err)
{
    return std::strerror(err);
}

LineReader::LineReader(size_t bufferSize) : m_buffer(bufferSize < 2 ? 2 : bufferSize) {}

LineReader::~LineReader()
{
    close();
}

bool LineReader::open(const std::string &path)
{
    close();
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        m_error = describeError(errno);
        return false;
    }
    ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    m_begin = m_end = 0;
    m_lfAt = m_crAt = kUnknown;
    m_eof = false;
    m_skipLf = false;
    m_error.clear();
    return true;
}

void LineReader::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// The index of the first CR or LF at or after m_begin, or m_end when the
// buffered bytes hold none. Each of the two bytes is searched with memchr
// and its position kept until the reader passes it, so a buffer is scanned
// about once for each, whatever the mix of line ends.
size_t LineReader::findLineEnd()
{
    auto locate = [this](size_t &cached, char byte) {
        if (cached == kUnknown || cached < m_begin) {
            const void *hit = std::memchr(m_buffer.data() + m_begin, byte, m_end - m_begin);
            cached =
                hit ? static_cast<size_t>(static_cast<const char *>(hit) - m_buffer.data()) : m_end;
        }
        return cached;
    };
    return std::min(locate(m_lfAt, '\n'), locate(m_crAt, '\r'));
}

bool LineReader::fill()
{
    m_lfAt = m_crAt = kUnknown;
    if (m_begin > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    while (m_end < m_buffer.size()) {
        ssize_t n = ::read(m_fd, m_buffer.data() + m_end, m_buffer.size() - m_end);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_error = describeError(errno);
            m_eof = true;
            return false;
        }
        if (n == 0) {
            m_eof = true;
            return false;
        }
        m_end += static_cast<size_t>(n);
        return true;
    }
    return true;
}

bool LineReader::next(std::string_view &line)
{
    if (m_fd < 0)
        return false;
    m_long.clear();
    bool gathering = false;
    for (;;) {
        if (m_begin == m_end && !m_eof)
            fill();
        if (m_skipLf && m_begin < m_end) {
            m_skipLf = false;
            if (m_buffer[m_begin] == '\n')
                ++m_begin;
            continue;
        }
        const char *start = m_buffer.data() + m_begin;
        size_t avail = m_end - m_begin;
        size_t endAt = findLineEnd();
        const char *stop = endAt < m_end ? m_buffer.data() + endAt : nullptr;
        if (stop) {
            size_t len = static_cast<size_t>(stop - start);
            m_begin += len + 1;
            if (*stop == '\r') {
                if (m_begin < m_end) {
                    if (m_buffer[m_begin] == '\n')
                        ++m_begin;
                } else {
                    m_skipLf = true;
                }
            }
            if (gathering) {
                m_long.append(start, len);
                line = m_long;
            } else {
                line = std::string_view(start, len);
            }
            return true;
        }
        if (m_eof) {
            if (avail == 0 && !gathering)
                return false;
            m_long.append(start, avail);
            m_begin = m_end;
            line = gathering ? std::string_view(m_long) : std::string_view(m_long);
            return true;
        }
        // No line end in the buffered bytes: read more, moving what we have
        // to the front; a line longer than the buffer is gathered aside.
        if (m_begin == 0 && m_end == m_buffer.size()) {
            m_long.append(start, avail);
            m_begin = m_end;
            gathering = true;
        }
        fill();
    }
}

OutFile::~OutFile()
{
    close();
}

bool OutFile::create(const std::string &path)
{
    return openWith(path, O_TRUNC);
}

bool OutFile::createNew(const std::string &path)
{
    return openWith(path, O_EXCL);
}

bool OutFile::openWith(const std::string &path, int flags)
{
    close();
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0666);
    m_failed = false;
    if (m_fd < 0) {
        m_errno = errno;
        m_error = describeError(m_errno);
        return false;
    }
    m_buffer.reserve(1 << 16);
    return true;
}

bool OutFile::openAppend(const std::string &path)
{
    close();
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    m_failed = false;
    if (m_fd < 0) {
        m_error = describeError(errno);
        return false;
    }
    return true;
}

void OutFile::write(std::string_view bytes)
{
    if (m_fd < 0)
        return;
    m_buffer.append(bytes);
    if (m_buffer.size() >= (1 << 16))
        flush();
}

void OutFile::flush()
{
    size_t done = 0;
    while (done < m_buffer.size()) {
        ssize_t n = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (!m_failed)
                m_error = describeError(errno);
            m_failed = true;
            break;
        }
        done += static_cast<size_t>(n);
    }
    m_buffer.clear();
}

bool OutFile::close()
{
    if (m_fd < 0)
        return !m_failed;
    flush();
    if (::close(m_fd) != 0 && !m_failed) {
        m_error = describeError(errno);
        m_failed = true;
    }
    m_fd = -1;
    return !m_failed;
}

} // namespace dorvan::charset
