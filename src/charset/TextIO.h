#pragma once
// Buffered line input and report output, the program's only file I/O on hot
// paths.
//
// LineReader delivers the lines of a file one at a time without their line
// ends; a line ends at CR LF, at a lone CR or at a lone LF, and a line end at
// the very end of the file starts no further line. A line is a view into the
// reader's buffer, valid until the next call.
//
// OutFile writes bytes through one large buffer; writeLine adds CR LF.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dorvan::charset {

class LineReader
{
public:
    explicit LineReader(size_t bufferSize = 1 << 20);
    ~LineReader();
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;

    // Opens the file; on failure returns false and error() describes it.
    bool open(const std::string &path);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    // The next line, or false at the end of the file (or on a read error,
    // which error() then describes).
    bool next(std::string_view &line);
    const std::string &error() const { return m_error; }

private:
    bool fill();
    size_t findLineEnd();

    static constexpr size_t kUnknown = static_cast<size_t>(-1);

    int m_fd = -1;
    std::vector<char> m_buffer;
    size_t m_begin = 0; // first unconsumed byte
    size_t m_end = 0;   // one past the last valid byte
    bool m_eof = false;
    bool m_skipLf = false;    // the previous line ended with a CR at the buffer's end
    size_t m_lfAt = kUnknown; // cached positions of the next LF and CR
    size_t m_crAt = kUnknown;
    std::string m_long; // a line longer than the buffer is gathered here
    std::string m_error;
};

class OutFile
{
public:
    OutFile() = default;
    ~OutFile();
    OutFile(const OutFile &) = delete;
    OutFile &operator=(const OutFile &) = delete;

    // Creates the file (replacing an existing one); false and error() on failure.
    bool create(const std::string &path);
    // Creates a new file; fails with errorNumber() EEXIST when the path exists.
    bool createNew(const std::string &path);
    bool openAppend(const std::string &path);
    bool isOpen() const { return m_fd >= 0; }
    void write(std::string_view bytes);
    void writeLine(std::string_view bytes)
    {
        write(bytes);
        write("\r\n");
    }
    // Flushes and closes; false when any write failed.
    bool close();
    const std::string &error() const { return m_error; }
    // The errno of the last failed create.
    int errorNumber() const { return m_errno; }

private:
    void flush();
    bool openWith(const std::string &path, int flags);

    int m_fd = -1;
    std::string m_buffer;
    bool m_failed = false;
    int m_errno = 0;
    std::string m_error;
};

// The platform's description of an errno value.
std::string describeError(int err);

} // namespace dorvan::charset
