#pragma once
// A file opened for reading line by line without holding it: a line index
// (the offset of every line's start) built in one pass over the file in
// blocks of 4 MiB, and reads of a few lines at a time. What the index pass
// learns on the way: the kind of report (LineClass.h), the marker column of
// a text report, and the differences (the block start lines of a text
// report or difference file, the first lines of a directory report's
// items), in file order.
//
// Lines end at LF; a CR before the LF belongs to the line end (CR LF and LF
// files both read as a person sees them). A last line without LF counts.
//
// The text code: Shift_JIS unless the opener asks for the code to be judged
// (charset::JudgeCode on the file's head) and it is judged UTF-8, or another
// code, which is first converted into a private UTF-8 copy that is removed
// from its directory as soon as it is open.

#include "LineClass.h"
#include "view/Decode.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dorvan::view {

struct Difference
{
    size_t line = 0;     // the block start line, or the item's first line
    size_t endLine = 0;  // the line after its last one (its block end line included)
    uint32_t number = 0; // the block number (an item's running number)
    LineClass kind = LineClass::Changed;
};

class ReportFile
{
public:
    enum class Code { ShiftJis, Judge };

    ReportFile() = default;
    ~ReportFile();
    ReportFile(const ReportFile &) = delete;
    ReportFile &operator=(const ReportFile &) = delete;

    // Opens and indexes the file; false and error() when it cannot be read.
    bool open(const std::string &path, Code code = Code::ShiftJis);
    void close();
    const std::string &error() const { return m_error; }
    const std::string &path() const { return m_path; }

    size_t lineCount() const { return m_starts.empty() ? 0 : m_starts.size() - 1; }
    uint64_t size() const { return m_starts.empty() ? 0 : m_starts.back(); }
    TextCode textCode() const { return m_code; }
    // The judged code's name (charset::JudgeCode's) when it was judged.
    const std::string &judgedCode() const { return m_judged; }
    ReportKind kind() const { return m_kind; }
    int markerColumn() const { return m_markerColumn; }
    // True when the text report numbers its lines ("LINE " rulers).
    bool lineNumbers() const { return m_lineNumbers; }
    const std::vector<Difference> &differences() const { return m_differences; }
    // The bytes of the longest line (without its line end).
    size_t widestLine() const { return m_widest; }

    // Reads lines [first, first + count) (cut at the end) into buffer;
    // lines() gives each line without its line end, valid until the next
    // read. False on a read error.
    bool read(size_t first, size_t count);
    size_t firstRead() const { return m_readFirst; }
    const std::vector<std::string_view> &lines() const { return m_lines; }
    // The i-th line of the last read with its line end as it stands.
    std::string_view rawLine(size_t i) const;
    // One line, read alone (buffer of its own).
    std::string line(size_t n) const;
    // The bytes of the line with its line end, from the index.
    uint64_t lineStart(size_t n) const { return m_starts[n]; }

    // The difference that holds line n or comes last before it; -1 when
    // line n lies before the first.
    long differenceAt(size_t n) const;
    // The class state before line n (for classifyLine of lines from n on).
    ClassState stateBefore(size_t n) const;
    LineClass classOf(size_t n) const;

private:
    bool index();
    void learn(std::string_view line, size_t n);
    bool convertToUtf8Copy(const std::string &sourceCode);
    bool readAt(uint64_t offset, size_t bytes, std::string &out) const;

    int m_fd = -1;
    std::string m_path;
    std::string m_error;
    std::string m_judged;
    TextCode m_code = TextCode::ShiftJis;
    ReportKind m_kind = ReportKind::Other;
    int m_markerColumn = -1;
    bool m_lineNumbers = false;
    bool m_sawStatusSeparator = false;
    size_t m_widest = 0;
    std::vector<uint64_t> m_starts; // lineCount() + 1 offsets, the last the size
    std::vector<Difference> m_differences;
    std::string m_buffer;
    std::vector<std::string_view> m_lines;
    size_t m_readFirst = 0;
};

// Opens a regular file for reading (a device or FIFO is refused before it
// is read: it could block or never end); -1 and error when it cannot.
int openRegularFile(const std::string &path, std::string &error);

// Strips the line end (LF, CR LF) from the bytes of a line.
std::string_view withoutLineEnd(std::string_view bytes);

} // namespace dorvan::view
