/*
 * Converts a code page 932 file to UTF-8 on a stream, with or without colour. catFile picks the
 * route: catPlain streams lines straight from the file, while catColored reads runs of lines
 * through ReportFile and classifies each one before writing it. Both collect their output in a
 * string through appendLine and empty it with flush.
 */
#include "Cat.h"

#include "FileLines.h"
#include "ReportFile.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace dorvan::view {

namespace {

// Tested only after a block or a run of lines, so the string can grow past this size before it is
// written.
constexpr size_t kFlushAt = 1u << 20;
constexpr size_t kColorRun = 4096;

bool flush(std::string &out, std::FILE *to)
{
    const bool ok = std::fwrite(out.data(), 1, out.size(), to) == out.size();
    // Cleared after a short write too, so a failed flush cannot be retried; the callers give up
    // then.
    out.clear();
    return ok;
}

// One line with its line end as it stands: the text converted, a CR
// directly before the LF left out.
void appendLine(std::string_view raw, std::string_view sgr, std::string &out)
{
    const bool lf = !raw.empty() && raw.back() == '\n';
    std::string_view text = raw;
    if (lf) {
        text.remove_suffix(1);
        // One CR at most is dropped: "ab\r\r\n" comes out as "ab\r\n".
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
    }
    if (!sgr.empty())
        out.append("\x1B[").append(sgr).append("m");
    appendUtf8FromSjis(text, out);
    if (!sgr.empty())
        out.append("\x1B[m");
    if (lf)
        out.push_back('\n');
}

// Without colour no index is needed: blocks of the file go through as they
// come, a part line waiting for the next block.
bool catPlain(const std::string &path, std::FILE *to, std::string &error)
{
    const int fd = openRegularFile(path, error);
    if (fd < 0)
        return false;
    std::string out;
    // A starting size, not a limit: a half-width katakana grows from one byte to three, and the
    // string then enlarges itself.
    out.reserve(kFlushAt + kFileLinesBlock * 2);
    const int failed = forEachFileLine(
        fd,
        [&](std::string_view line, std::uint64_t) {
            appendLine(line, {}, out);
            return true;
        },
        [&] { return out.size() < kFlushAt || flush(out, to); });
    ::close(fd);
    // A positive value is the errno of the read; -1 can only come from flush here, as the line
    // callback returns true every time.
    bool ok = failed == 0;
    if (failed > 0)
        error = std::strerror(failed);
    if (ok && !flush(out, to))
        ok = false;
    if (!ok && error.empty())
        error = std::strerror(errno);
    return ok;
}

bool catColored(const std::string &path, std::FILE *to, std::string &error)
{
    ReportFile file;
    if (!file.open(path)) {
        error = file.error();
        return false;
    }
    std::string out;
    // Declared outside the loop so that a continuation line at the start of a run still takes the
    // class of the last line of the run before.
    ClassState state;
    for (size_t first = 0; first < file.lineCount(); first += kColorRun) {
        if (!file.read(first, kColorRun)) {
            error = std::strerror(errno);
            return false;
        }
        for (size_t i = 0; i < file.lines().size(); ++i) {
            const LineClass c =
                classifyLine(file.lines()[i], file.kind(), file.markerColumn(), state);
            appendLine(file.rawLine(i), sgrFor(c), out);
        }
        if (out.size() >= kFlushAt && !flush(out, to)) {
            error = std::strerror(errno);
            return false;
        }
    }
    if (!flush(out, to)) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

// Leaves when untouched for an unknown word.
bool parseColorWhen(const std::string &word, ColorWhen &when)
{
    if (word == "auto" || word == "tty" || word == "if-tty")
        when = ColorWhen::Auto;
    else if (word == "always" || word == "yes" || word == "force")
        when = ColorWhen::Always;
    else if (word == "never" || word == "no" || word == "none")
        when = ColorWhen::Never;
    else
        return false;
    return true;
}

bool useColor(ColorWhen when, bool toTerminal, const char *noColor)
{
    switch (when) {
    case ColorWhen::Always:
        return true;
    case ColorWhen::Never:
        return false;
    case ColorWhen::Auto:
        return toTerminal && (noColor == nullptr || *noColor == '\0');
    }
    return false;
}

bool catFile(const std::string &path, bool color, std::FILE *out, std::string &error)
{
    const bool ok = color ? catColored(path, out, error) : catPlain(path, out, error);
    // fflush stands on the left so that it also runs after a failed copy.
    return std::fflush(out) == 0 && ok;
}

} // namespace dorvan::view
