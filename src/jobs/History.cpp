#include "History.h"

#include "compare/Driver.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "dircompare/NameCodec.h"
#include "settings/Locations.h"
#include "settings/WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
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

// Why the log was not read, or empty; a missing log reads as empty.
std::string readLog(std::string &text)
{
    return settings::readOwnFile(historyLogPath(), settings::kHistoryLogLimit, text);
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

// The rows of a log's text that survive at time now, in directory order.
std::vector<HistoryRow> survivingRows(const std::string &text, std::time_t now)
{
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

// Each directory's newest row, the 50 newest of them. rows are in
// directory order, so the rows of one directory are neighbours, oldest
// first: the last of them is kept.
std::vector<HistoryRow> tidied(std::vector<HistoryRow> rows)
{
    std::vector<HistoryRow> kept;
    for (size_t i = 0; i < rows.size(); ++i)
        if (i + 1 == rows.size() || rows[i].Directory != rows[i + 1].Directory)
            kept.push_back(std::move(rows[i]));
    sortNewestFirst(kept);
    if (kept.size() > kKeepEntries)
        kept.resize(kKeepEntries);
    return kept;
}

// Rewrites the log whole, in directory order: empty, or the reason.
std::string writeRows(std::vector<HistoryRow> rows)
{
    sortByDirectoryThenTime(rows);
    std::string text;
    for (const HistoryRow &row : rows)
        text += logLine(row.Directory, row.Time);
    return settings::replaceWholeFile(historyLogPath(), text);
}

// The advisory lock that orders the changes of the log among every program
// that makes them (command-line runs, the window): each takes it around its
// read, addition, tidy and rewrite, so that none writes the log back from
// what it read before another's addition. The lock is an flock on the file
// "Dorvanr.Log.lock" beside the log (the log itself is replaced by a rename,
// so a lock on it would not last). A lock that stays taken for longer than
// kLockWait is a failure, not a hang.
class LogLock
{
public:
    LogLock()
    {
        std::error_code ec;
        std::filesystem::create_directories(settings::programDirectory(), ec);
        const std::string path = historyLogPath() + ".lock";
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd < 0) {
            m_problem = std::strerror(errno);
            return;
        }
        struct stat st;
        if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            m_problem = path + " is not a regular file";
            return;
        }
        const auto limit = std::chrono::steady_clock::now() + kLockWait;
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                m_problem = std::strerror(errno);
                return;
            }
            if (std::chrono::steady_clock::now() > limit) {
                m_problem = "another program holds the lock " + path;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    ~LogLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    LogLock(const LogLock &) = delete;
    LogLock &operator=(const LogLock &) = delete;

    // Empty once the lock is held, else why it is not.
    const std::string &problem() const { return m_problem; }

private:
    static constexpr std::chrono::seconds kLockWait{10};
    int m_fd = -1;
    std::string m_problem;
};

// Adds lines to the log and tidies it, as one rewrite under the lock: the
// log is never appended to in place, so a failure leaves it as it was.
HistoryResult updateLog(const std::string &lines, std::time_t now)
{
    LogLock lock;
    if (!lock.problem().empty())
        return {lock.problem()};
    std::string text;
    if (std::string problem = readLog(text); !problem.empty())
        return {problem};
    if (!text.empty() && text.back() != '\n')
        text += "\r\n";
    text += lines;
    return {writeRows(tidied(survivingRows(text, now)))};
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

std::vector<HistoryRow> ReadHistory(std::time_t now, std::string *problem)
{
    std::string text;
    std::string why = readLog(text);
    if (problem)
        *problem = std::move(why);
    return survivingRows(text, now);
}

HistoryResult WriteHistory(std::vector<HistoryRow> rows)
{
    LogLock lock;
    if (!lock.problem().empty())
        return {lock.problem()};
    return {writeRows(std::move(rows))};
}

HistoryResult TidyHistory(std::time_t now)
{
    return updateLog({}, now);
}

HistoryResult AddHistoryEntry(const std::string &directory, std::time_t now)
{
    const std::string dir = core::DirWithSep(directory);
    if (!core::IsDirectory(dir))
        return {"no such directory: " + dir};
    return updateLog(logLine(dir, historyTimeText(now)), now);
}

void recordJobInHistory(const core::CompareJob &job, std::time_t now)
{
    std::string lines;
    for (const std::string *path : {&job.OldPath, &job.NewPath, &job.OutputPath})
        if (!path->empty())
            lines += logLine(core::DirPart(*path), historyTimeText(now));
    updateLog(lines, now);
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
