/*
 * Opens a report, indexes it and serves its lines by offset. open() resets the object, opens a
 * regular file, swaps in a UTF-8 copy when the judged code needs one, then runs index(), which
 * records line offsets while learn() works out the kind, marker column and differences. Later
 * reads go through readAt() with ranges from m_starts, so they hold only while the file keeps the
 * bytes that were indexed. read() keeps one run of lines in m_buffer with views into it in
 * m_lines; line() fills a string of its own and leaves that run alone.
 */
#include "ReportFile.h"

#include "FileLines.h"

#include "charset/FileBytes.h"
#include "charset/JudgeCode.h"
#include "charset/LineConverter.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvan::view {

namespace {

constexpr size_t kBlock = 4u << 20;

std::string systemError()
{
    return std::strerror(errno);
}

// Writes all bytes to fd; false on a write error.
bool writeAll(int fd, const char *p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        // A write may take only part of the bytes, so the loop goes on with the rest; a result of
        // 0 counts as failure, or it could spin forever.
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

} // namespace

int openRegularFile(const std::string &path, std::string &error)
{
    // O_NONBLOCK keeps the open itself from waiting on a FIFO without a writer, before fstat can
    // refuse it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = systemError();
        return -1;
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "Is a directory" : "Not a regular file";
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string_view withoutLineEnd(std::string_view bytes)
{
    if (!bytes.empty() && bytes.back() == '\n')
        bytes.remove_suffix(1);
    if (!bytes.empty() && bytes.back() == '\r')
        bytes.remove_suffix(1);
    return bytes;
}

ReportFile::~ReportFile()
{
    close();
}

// Puts back the defaults that learn() and open() build on, so one object can open file after file.
// m_path and m_error stay readable afterwards.
void ReportFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_starts.clear();
    m_differences.clear();
    m_lines.clear();
    m_buffer.clear();
    m_kind = ReportKind::Other;
    m_markerColumn = -1;
    m_lineNumbers = false;
    m_sawStatusSeparator = false;
    m_widest = 0;
    m_code = TextCode::ShiftJis;
    m_judged.clear();
}

bool ReportFile::open(const std::string &path, Code code)
{
    close();
    m_path = path;
    m_error.clear();
    m_fd = openRegularFile(path, m_error);
    if (m_fd < 0)
        return false;
    if (code == Code::Judge) {
        std::string head, judged;
        if (!charset::readJudgedBytes(m_fd, head, judged, m_error))
            return false;
        m_judged = std::string(charset::JudgeCode(judged));
        // A file judged Shift_JIS takes neither branch and keeps the ShiftJis that close() set.
        if (m_judged == charset::kCodeUTF8) {
            m_code = TextCode::Utf8;
        } else if (m_judged != charset::kCodeSJIS) {
            const std::string source =
                charset::iconvSourceName(charset::charsetNameForCode(m_judged), head, m_judged);
            if (!convertToUtf8Copy(source))
                return false;
        }
    }
    return index();
}

// Converts the whole file into a UTF-8 copy in the temporary directory,
// which takes the place of the file; a stateful code (ISO-2022-JP, UTF-7)
// and UTF-16 thus read in one stream and index at LF like any other text.
bool ReportFile::convertToUtf8Copy(const std::string &sourceCode)
{
    iconv_t cd = ::iconv_open("UTF-8", sourceCode.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        m_error = sourceCode + ": " + systemError();
        return false;
    }
    const char *dir = std::getenv("TMPDIR");
    std::string name = std::string(dir && *dir ? dir : "/tmp") + "/dorvan-view-XXXXXX";
    const int out = ::mkstemp(name.data());
    if (out < 0) {
        m_error = name + ": " + systemError();
        ::iconv_close(cd);
        return false;
    }
    ::unlink(name.c_str());
    std::string in(kBlock, '\0'), converted(kBlock * 4 + 16, '\0');
    size_t have = 0;
    bool ok = true;
    for (bool end = false; ok && !end;) {
        const ssize_t n = ::read(m_fd, in.data() + have, in.size() - have);
        if (n < 0) {
            ok = false;
            break;
        }
        // The pass that reads 0 bytes still runs the loop below, so a sequence cut off by the end
        // of the file is handled there and not lost.
        end = n == 0;
        have += static_cast<size_t>(n);
        char *src = in.data();
        size_t left = have;
        while (left > 0) {
            char *dst = converted.data();
            size_t room = converted.size();
            // When the output buffer fills up (E2BIG), neither errno test below matches and the
            // loop calls iconv again with the whole buffer free.
            const size_t r = ::iconv(cd, &src, &left, &dst, &room);
            ok = writeAll(out, converted.data(), converted.size() - room);
            if (!ok || r != static_cast<size_t>(-1))
                break;
            if (errno == EINVAL && !end)
                break; // an incomplete sequence: the next block completes it
            // Each byte that cannot be converted becomes one U+FFFD and is stepped over, so the
            // loop always moves on.
            if (errno == EILSEQ || errno == EINVAL) {
                ok = writeAll(out, "\xEF\xBF\xBD", 3);
                ++src;
                --left;
            }
        }
        // The unconverted tail moves to the front and the next read lands behind it: if a block
        // ends in the first byte of a two-byte character, have is 1 and reading goes on at in[1].
        std::memmove(in.data(), src, left);
        have = left;
    }
    ::iconv_close(cd);
    ::close(m_fd);
    // From here on offsets, size() and reads refer to the copy, not to the file at m_path.
    m_fd = out;
    if (!ok) {
        m_error = systemError();
        return false;
    }
    m_code = TextCode::Utf8;
    return true;
}

bool ReportFile::index()
{
    m_starts.clear();
    m_starts.push_back(0);
    const int failed = forEachFileLine(
        m_fd,
        [this](std::string_view line, std::uint64_t end) {
            // The line's number is m_starts.size() - 1 only until its end is pushed, so learn()
            // must come first. For "ab", CR LF, "c" the offsets become 0, 4, 5: two lines, the
            // first 2 bytes wide.
            learn(withoutLineEnd(line), m_starts.size() - 1);
            m_starts.push_back(end);
            return true;
        },
        [] { return true; });
    if (failed != 0) {
        m_error = std::strerror(failed);
        return false;
    }
    return true;
}

// Looks at one line of the index pass: the kind, the marker column and the
// differences. Cheap for the lines that are neither marks nor items.
void ReportFile::learn(std::string_view line, size_t n)
{
    m_widest = std::max(m_widest, line.size());
    if (line.empty())
        return;
    const char first = line[0];
    // After the separator line, lines are taken as directory items unless a block start has
    // already made this a text report.
    if (m_sawStatusSeparator && m_kind != ReportKind::TextReport) {
        bool continued = false, itemStart = false;
        const LineClass c = dirItemClass(line, continued, itemStart);
        if (itemStart) {
            m_kind = ReportKind::DirReport;
            m_differences.push_back({n, n + 1, static_cast<uint32_t>(m_differences.size() + 1), c});
        } else if (c != LineClass::Plain || continued) {
            if (!m_differences.empty() && m_differences.back().endLine == n)
                m_differences.back().endLine = n + 1;
        }
        return;
    }
    if (first != '(' && first != '-' && first != 'L' && first != ' ')
        return;
    if (first == '-' && line.substr(0, 10) == "-STATUS--+") {
        m_sawStatusSeparator = true;
        if (m_kind == ReportKind::Other)
            m_kind = ReportKind::DirReport;
        return;
    }
    const BlockMark mark = findBlockMark(line);
    if (mark.at == std::string_view::npos) {
        if (isRulerLine(line) && line.find("LINE ") != std::string_view::npos)
            m_lineNumbers = true;
        return;
    }
    if (mark.letter == 'S') {
        if (m_kind == ReportKind::Other || m_kind == ReportKind::DirReport) {
            // The first block start settles the kind: with nothing after the mark it is a
            // difference file, otherwise a text report whose markers stand in the mark's column.
            m_kind = mark.lineEndsThere ? ReportKind::DiffFile : ReportKind::TextReport;
            if (m_kind == ReportKind::TextReport)
                m_markerColumn = static_cast<int>(mark.at);
        }
        m_differences.push_back({n, n + 1, mark.number, LineClass::Changed});
        return;
    }
    if (!m_differences.empty())
        m_differences.back().endLine = n + 1;
}

bool ReportFile::readAt(uint64_t offset, size_t bytes, std::string &out) const
{
    out.resize(bytes);
    size_t got = 0;
    while (got < bytes) {
        // pread leaves the descriptor's offset alone, and the loop gathers short reads. Reaching
        // the end early, as when the file has shrunk since indexing, is a failure.
        const ssize_t n =
            ::pread(m_fd, out.data() + got, bytes - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool ReportFile::read(size_t first, size_t count)
{
    // The old views point into m_buffer, which readAt() resizes, so they go first; after a failed
    // read lines() is empty.
    m_lines.clear();
    first = std::min(first, lineCount());
    const size_t last = std::min(lineCount(), first + count);
    m_readFirst = first;
    if (first == last)
        return true;
    const uint64_t from = m_starts[first];
    if (!readAt(from, static_cast<size_t>(m_starts[last] - from), m_buffer))
        return false;
    for (size_t k = first; k < last; ++k)
        m_lines.push_back(
            withoutLineEnd(std::string_view(m_buffer.data() + (m_starts[k] - from),
                                            static_cast<size_t>(m_starts[k + 1] - m_starts[k]))));
    return true;
}

std::string_view ReportFile::rawLine(size_t i) const
{
    // i must be below lines().size(), since the offsets are taken relative to the start of the
    // last run.
    const size_t k = m_readFirst + i;
    return std::string_view(m_buffer.data() + (m_starts[k] - m_starts[m_readFirst]),
                            static_cast<size_t>(m_starts[k + 1] - m_starts[k]));
}

std::string ReportFile::line(size_t n) const
{
    std::string bytes;
    if (n >= lineCount() ||
        !readAt(m_starts[n], static_cast<size_t>(m_starts[n + 1] - m_starts[n]), bytes))
        return {};
    bytes.resize(withoutLineEnd(bytes).size());
    return bytes;
}

long ReportFile::differenceAt(size_t n) const
{
    auto it = std::upper_bound(m_differences.begin(), m_differences.end(), n,
                               [](size_t line, const Difference &d) { return line < d.line; });
    return static_cast<long>(it - m_differences.begin()) - 1;
}

ClassState ReportFile::stateBefore(size_t n) const
{
    // A continuation follows its line within ten passes of a wrap (or a
    // directory item's six pieces), so a few lines back are enough.
    constexpr size_t kBack = 12;
    const size_t start = n > kBack ? n - kBack : 0;
    ClassState state;
    const long d = differenceAt(start);
    state.inBlock = d >= 0 && start > m_differences[static_cast<size_t>(d)].line &&
                    start < m_differences[static_cast<size_t>(d)].endLine;
    for (size_t k = start; k < n; ++k)
        classifyLine(line(k), m_kind, m_markerColumn, state);
    return state;
}

LineClass ReportFile::classOf(size_t n) const
{
    // This costs up to 13 single-line reads; for a run of lines, call stateBefore() once and carry
    // the state through classifyLine().
    ClassState state = stateBefore(n);
    return classifyLine(line(n), m_kind, m_markerColumn, state);
}

} // namespace dorvan::view
