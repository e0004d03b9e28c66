#include "StepCount.h"

#include "LineCount.h"
#include "charset/FileBytes.h"
#include "charset/Sjis.h"
#include "charset/TextIO.h"
#include "core/Paths.h"
#include "core/Text.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvan::stepcount {

namespace {

// The full width of the progress display less one unit of work's share, so
// the bar shows almost full at once.
constexpr double kProgressStep = 5635;

std::string describe(const std::string &path, int err)
{
    return path + ": " + charset::describeError(err);
}

// A FIFO or device is refused without waiting on it (openRegularFile).
class InputFile
{
public:
    InputFile(const std::string &path, std::string &error)
        : m_fd(charset::openRegularFile(path, error))
    {}
    ~InputFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// The read buffer starts on a page: the kernel copies into a page-aligned
// buffer several times faster than into one that is not.
class PageBuffer
{
public:
    explicit PageBuffer(size_t size) : m_size(size < 1 ? 1 : size)
    {
        const size_t rounded = (m_size + kPage - 1) / kPage * kPage;
        m_data = static_cast<char *>(std::aligned_alloc(kPage, rounded));
    }
    ~PageBuffer() { std::free(m_data); }
    PageBuffer(const PageBuffer &) = delete;
    PageBuffer &operator=(const PageBuffer &) = delete;
    char *data() const { return m_data; }
    size_t size() const { return m_size; }

private:
    static constexpr size_t kPage = 4096;
    size_t m_size;
    char *m_data;
};

// "yyyy/mm/dd hh:mm:ss" in local time.
std::string stampText(std::time_t (*now)())
{
    return core::localTimeText(now ? now() : std::time(nullptr));
}

// Writes the finished output; on failure the previous file stays.
std::string writeOutput(const std::string &path, const std::string &bytes)
{
    charset::OutFile out;
    if (!out.create(path))
        return "cannot create " + path + ": " + out.error();
    out.write(bytes);
    if (out.commit())
        return {};
    return "cannot write " + path + ": " + out.error();
}

// A step count CSV that an earlier run wrote: "DIR［ ..." and then the
// header line.
bool isStepCsv(const std::string &path)
{
    std::string head, error;
    if (!charset::readFileBytes(path, head, error, 4096))
        return false;
    return head.starts_with("DIR") &&
           head.find("\r\nNo.,File Name,STEP COUNT\r\n") != std::string::npos;
}

// The rows to count: the CSV file is never one of them. A listed file that
// is the output refuses the job, unless it is the CSV of an earlier run,
// which is left out.
bool leaveOutTheOutput(const core::CompareJob &job, const std::vector<std::string> &listed,
                       std::vector<std::string> &rows, std::string &error)
{
    rows.reserve(listed.size());
    for (const std::string &name : listed) {
        const std::string path = job.OldPath + name;
        if (!core::sameFile(job.OutputPath, path)) {
            rows.push_back(name);
            continue;
        }
        if (!isStepCsv(path)) {
            error = core::joinMessageLines(core::outputIsInputMessage("OLD", job.OutputPath));
            return false;
        }
    }
    return true;
}

void appendLine(std::string &out, std::string_view sjis)
{
    out.append(sjis).append("\r\n");
}

} // namespace

std::string stepReportPath(const std::string &oldPath, const std::string &comboStp)
{
    return core::DirWithSep(core::DirPart(oldPath)) +
           core::expandPattern(comboStp, core::ResultBaseName(oldPath));
}

StepCount CountSteps(const std::string &path, core::RunServices &services, size_t blockSize)
{
    StepCount result;
    std::string error;
    InputFile in(path, error);
    if (in.fd() < 0) {
        result.error = path + ": " + error;
        return result;
    }
    ::posix_fadvise(in.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);

    PageBuffer buffer(blockSize);
    LineCounter counter;
    for (;;) {
        services.yield();
        if (services.StopRequested()) {
            result.stopped = true;
            return result;
        }
        const ssize_t n = ::read(in.fd(), buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result.error = describe(path, errno);
            return result;
        }
        if (n == 0)
            break;
        counter.feed(buffer.data(), static_cast<size_t>(n));
    }
    result.lines = counter.lines();
    return result;
}

StepJobResult RunStepCount(const core::CompareJob &job, core::RunServices &services,
                           const StepJobOptions &options)
{
    StepJobResult result;
    // The report never replaces the file it counts (a link or the pattern
    // "*" on a name without a dot would name it).
    if (core::sameFile(job.OutputPath, job.OldPath)) {
        result.error = core::joinMessageLines(core::outputIsInputMessage("OLD", job.OutputPath));
        return result;
    }
    services.ShowProgress(kProgressStep, 1);
    const StepCount count = CountSteps(job.OldPath, services, options.blockSize);
    if (!count.ok()) {
        result.error = count.error;
        return result;
    }
    // A stopped count is no count: the previous report stays.
    if (count.stopped)
        return result;
    result.count = count.lines;

    std::string report;
    appendLine(report, "--- STEP COUNTER ---");
    appendLine(report, stampText(options.now));
    report.append("File Name  [ ");
    charset::appendSjis(report, job.OldPath);
    appendLine(report, " ]");
    appendLine(report, "STEP COUNT [ " + core::formatThousands(count.lines) + " ]");
    result.error = writeOutput(job.OutputPath, report);
    if (!result.error.empty())
        return result;

    result.written = true;
    services.AddResultEntry(job.OutputPath, "LINE COUNT :  " + std::to_string(count.lines));
    return result;
}

StepJobResult RunStepCountCsv(const core::CompareJob &job, const std::vector<std::string> &listed,
                              core::RunServices &services, const StepJobOptions &options)
{
    StepJobResult result;
    std::vector<std::string> rows;
    if (!leaveOutTheOutput(job, listed, rows, result.error))
        return result;
    const size_t n = rows.size();
    // An empty list has no unit of work; the bar stays empty.
    const double step = n == 0 ? 0 : kProgressStep / static_cast<double>(n);

    charset::OutFile out;
    if (!out.create(job.OutputPath)) {
        result.error = "cannot create " + job.OutputPath + ": " + out.error();
        return result;
    }
    std::string line = charset::toSjis("DIR［ " + job.OldPath + " ］ " + stampText(options.now));
    out.writeLine(line);
    out.writeLine("No.,File Name,STEP COUNT");

    const std::string total = std::to_string(n);
    std::uint64_t fileNo = 0;
    for (size_t k = 1; k <= n; ++k) {
        services.ShowProgress(step, static_cast<double>(k));
        const std::string &name = rows[k - 1];
        const std::string path = job.OldPath + name;
        services.setJobMessage("ＣＳＶ形式ファイル出力中\r" + path + "\r" + std::to_string(k) +
                               " / " + total + " File");
        if (!core::IsDirectory(path)) {
            ++fileNo;
            const StepCount count = CountSteps(path, services, options.blockSize);
            if (!count.ok())
                result.unreadable.push_back(count.error);
            line = std::to_string(fileNo);
            line.push_back(',');
            charset::appendSjis(line, name);
            line.push_back(',');
            line.append(std::to_string(count.lines));
            out.writeLine(line);
        }
        // A stopped job leaves the previous CSV file as it was.
        if (services.StopRequested()) {
            out.discard();
            result.count = fileNo;
            return result;
        }
    }
    if (!out.commit()) {
        result.error = "cannot write " + job.OutputPath + ": " + out.error();
        return result;
    }
    result.count = fileNo;
    result.written = true;
    services.AddResultEntry(job.OutputPath, "FILE COUNT :  " + std::to_string(fileNo));
    return result;
}

} // namespace dorvan::stepcount
