#include "History.h"

#include "compare/Driver.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "dircompare/NameCodec.h"
#include "settings/Locations.h"
#include "settings/WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace dorvan::jobs {

namespace {

constexpr long kKeepDays = 30;
constexpr size_t kKeepEntries = 50;

bool directoryBefore(const HistoryRow &a, const HistoryRow &b)
{
    int c = core::compareIgnoringAsciiCase(a.Directory, b.Directory);
    return c != 0 ? c < 0 : a.Directory < b.Directory;
}

bool timeBefore(const HistoryRow &a, const HistoryRow &b)
{
    return core::compareIgnoringAsciiCase(a.Time, b.Time) < 0;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long daysFromCivil(long y, long m, long d)
{
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool leapYear(long y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

bool digits(std::string_view s, size_t at, size_t count, long &value)
{
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

// The day number of a valid "yyyy/mm/dd hh:mm:ss", or false.
bool entryDay(std::string_view t, long &day)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (t.size() != 19 || t[4] != '/' || t[7] != '/' || t[10] != ' ' || t[13] != ':' ||
        t[16] != ':')
        return false;
    long y, mo, d, h, mi, s;
    if (!digits(t, 0, 4, y) || !digits(t, 5, 2, mo) || !digits(t, 8, 2, d) ||
        !digits(t, 11, 2, h) || !digits(t, 14, 2, mi) || !digits(t, 17, 2, s))
        return false;
    if (mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59)
        return false;
    if (d > kDays[mo - 1] + (mo == 2 && leapYear(y) ? 1 : 0))
        return false;
    day = daysFromCivil(y, mo, d);
    return true;
}

long localDay(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    return daysFromCivil(tm.tm_year + 1900L, tm.tm_mon + 1L, tm.tm_mday);
}

std::string readLog()
{
    std::ifstream in(historyLogPath(), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::string logLine(const std::string &directory, const std::string &time)
{
    std::string line;
    dircompare::appendEncodedName(line, directory);
    line += ',';
    line += time;
    line += "\r\n";
    return line;
}

bool appendToLog(const std::string &lines)
{
    int fd = ::open(historyLogPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // One write call, so lines of two programs never interleave.
    ssize_t n = ::write(fd, lines.data(), lines.size());
    bool ok = n == static_cast<ssize_t>(lines.size());
    return ::close(fd) == 0 && ok;
}

} // namespace

std::string historyLogPath()
{
    return settings::programDirectory() + "/Dorvanr.Log";
}

std::string historyTimeText(std::time_t t)
{
    return core::localTimeText(t);
}

void sortByDirectoryThenTime(std::vector<HistoryRow> &rows)
{
    std::stable_sort(rows.begin(), rows.end(), timeBefore);
    std::stable_sort(rows.begin(), rows.end(), directoryBefore);
}

void sortNewestFirst(std::vector<HistoryRow> &rows)
{
    std::stable_sort(rows.begin(), rows.end(), directoryBefore);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const HistoryRow &a, const HistoryRow &b) { return timeBefore(b, a); });
}

std::vector<HistoryRow> ReadHistory(std::time_t now)
{
    const std::string text = readLog();
    const long today = localDay(now);
    std::vector<HistoryRow> rows;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string_view line(text.data() + pos,
                              (end == std::string::npos ? text.size() : end) - pos);
        pos = end == std::string::npos ? text.size() : end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        size_t comma = line.rfind(',');
        if (comma == std::string_view::npos)
            continue;
        HistoryRow row{dircompare::decodeName(line.substr(0, comma)),
                       std::string(line.substr(comma + 1))};
        long day = 0;
        if (!entryDay(row.Time, day) || today - day > kKeepDays)
            continue;
        if (row.Directory.empty() || !core::IsDirectory(row.Directory))
            continue;
        rows.push_back(std::move(row));
    }
    sortByDirectoryThenTime(rows);
    return rows;
}

bool WriteHistory(std::vector<HistoryRow> rows)
{
    sortByDirectoryThenTime(rows);
    std::string text;
    for (const HistoryRow &row : rows)
        text += logLine(row.Directory, row.Time);
    return settings::replaceWholeFile(historyLogPath(), text).empty();
}

bool TidyHistory(std::time_t now)
{
    std::vector<HistoryRow> rows = ReadHistory(now);
    // Rows of one directory are neighbours, oldest first: keep the last.
    std::vector<HistoryRow> kept;
    for (size_t i = 0; i < rows.size(); ++i)
        if (i + 1 == rows.size() || rows[i].Directory != rows[i + 1].Directory)
            kept.push_back(std::move(rows[i]));
    sortNewestFirst(kept);
    if (kept.size() > kKeepEntries)
        kept.resize(kKeepEntries);
    return WriteHistory(std::move(kept));
}

bool AddHistoryEntry(const std::string &directory, std::time_t now)
{
    const std::string dir = core::DirWithSep(directory);
    if (!core::IsDirectory(dir))
        return false;
    bool appended = appendToLog(logLine(dir, historyTimeText(now)));
    return TidyHistory(now) && appended;
}

void recordJobInHistory(const core::CompareJob &job, std::time_t now)
{
    std::string lines;
    for (const std::string *path : {&job.OldPath, &job.NewPath, &job.OutputPath})
        if (!path->empty())
            lines += logLine(core::DirPart(*path), historyTimeText(now));
    if (!lines.empty())
        appendToLog(lines);
    TidyHistory(now);
}

core::CompareJob pathsAfterJob(const JobRequest &request, const settings::CompareOptions &options)
{
    core::CompareJob job = request.job;
    if (job.Kind != core::JobKind::Comp)
        return job;
    if (job.SelectedCount != 1 && !request.pairs.empty()) {
        job.OldPath = core::DirPart(job.OldPath) + request.pairs.back().oldName;
        job.NewPath = core::DirPart(job.NewPath) + request.pairs.back().newName;
    }
    job.OutputPath = compare::MakeResultPaths(job, options, job.OldPath, job.NewPath).OutputPath;
    return job;
}

} // namespace dorvan::jobs
