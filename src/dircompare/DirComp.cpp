#include "DirComp.h"

#include "Expand.h"
#include "Wildcard.h"

#include "charset/Sjis.h"
#include "charset/TextIO.h"
#include "core/Paths.h"

#include <atomic>
#include <cerrno>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace dorvan::dircompare {

bool isInfoFileSide(const std::string &sidePath, const settings::CompareOptions &options)
{
    // The name after the last "/", or a bare name as a whole.
    std::string name = sidePath.substr(sidePath.rfind('/') + 1);
    return !name.empty() && WildcardMatch(name, options.ComboDLst, true);
}

std::string dirCompSidePath(const std::string &path, const settings::CompareOptions &options)
{
    if (core::IsDirectory(path))
        return core::DirWithSep(path);
    if (isInfoFileSide(path, options))
        return path;
    return core::DirPart(path);
}

bool samePair(CivilTime oldTime, std::int64_t oldSize, CivilTime newTime, std::int64_t newSize,
              const settings::CompareOptions &options)
{
    if (oldSize != newSize)
        return false;
    if (oldTime == newTime)
        return true;
    constexpr CivilTime kNineHours = 9 * 3600;
    const bool oneSecond = options.DComp1s != 0;
    const bool nineHours = options.DComp9h != 0;
    auto matches = [&](CivilTime d) { return oldTime == newTime + d || oldTime == newTime - d; };
    if (oneSecond && nineHours)
        return matches(kNineHours) || matches(kNineHours + 1) || matches(1);
    if (nineHours)
        return matches(kNineHours);
    if (oneSecond)
        return matches(1);
    return false;
}

namespace {

// One side's cursor over its sorted list.
struct Cursor
{
    const std::vector<DirEntry> *entries = nullptr;
    size_t next = 0;
    const DirEntry *current = nullptr;
    bool ended = false;

    void Advance()
    {
        if (next >= entries->size()) {
            ended = true;
            return;
        }
        current = &(*entries)[next++];
    }
};

class DirCompRun
{
public:
    DirCompRun(const core::CompareJob &job, const settings::CompareOptions &options,
               core::RunServices &services, const DirCompExtras &extras)
        : m_job(job), m_options(options), m_services(services), m_extras(extras),
          m_filter(fileTypePattern(options.DCompSelect != 0, extras.oldPaneFileType))
    {}

    DirCompResult run()
    {
        m_old.path = m_job.OldPath;
        m_new.path = m_job.NewPath;
        m_old.infoFile = isInfoFileSide(m_old.path, m_options);
        m_new.infoFile = isInfoFileSide(m_new.path, m_options);
        if (!openInfoFile(m_old, m_oldReader, "Old File Open Error") ||
            !openInfoFile(m_new, m_newReader, "New File Open Error"))
            return failed();
        if (m_services.interactive())
            m_services.ShowProgress(0, 0);
        if (!m_file.create(m_job.OutputPath)) {
            m_services.messageBox("List Open Error", m_file.error() + "\r\n" + m_job.OutputPath);
            return failed();
        }
        m_reportOpen = true;
        if (!expandSides())
            return failed();
        DirCompReport report(m_file, m_options.PrintDCompLen);
        report.writeHeader(createdTime(), header(m_old), header(m_new));
        // Each side was sorted as soon as it was expanded.
        m_services.setJobMessage("SORT処理中 ...");
        m_result.counts.OldCount = static_cast<std::int64_t>(m_old.entries.size());
        m_result.counts.NewCount = static_cast<std::int64_t>(m_new.entries.size());
        merge(report);
        if (m_result.status != JobStatus::Stopped)
            report.writeSummary(m_result.counts, m_job.DirCompRange);
        return finish();
    }

private:
    bool openInfoFile(const Side &side, charset::LineReader &reader, const char *title)
    {
        if (!side.infoFile || reader.open(side.path))
            return true;
        m_services.messageBox(title, reader.error());
        return false;
    }

    ExpandSettings expandSettings() const
    {
        ExpandSettings settings;
        settings.range = m_job.DirCompRange;
        settings.key.binary = m_options.DCompBinary != 0;
        settings.key.kana = m_options.DCompKana != 0;
        settings.filter = &m_filter;
        return settings;
    }

    // Expands and sorts one side; touches no run service, so it may run on
    // a thread of its own.
    static bool expandSide(Side &side, charset::LineReader &reader, const ExpandSettings &settings,
                           std::string &error)
    {
        bool ok = side.infoFile ? expandInfoFile(side, reader, settings, error)
                                : expandDirectory(side, settings, error);
        reader.close();
        if (ok)
            sortEntries(side.entries);
        return ok;
    }

    const char *readErrorTitle(const Side &side, bool old) const
    {
        if (side.infoFile)
            return old ? "Old File Read Error" : "New File Read Error";
        return old ? "Old Directory Read Error" : "New Directory Read Error";
    }

    // The New side is expanded on a thread of its own while this thread
    // expands the Old side; the messages come in the order of a one-side-
    // after-the-other run, and an Old side that fails reports alone, as if
    // New had not begun. Two information files are read one after the
    // other: their decoding shares one converter.
    bool expandSides()
    {
        std::string message = "旧ﾃﾞｨﾚｸﾄﾘ情報 展開中...";
        m_services.setJobMessage(message);
        const ExpandSettings settings = expandSettings();
        ExpandSettings newSettings = settings;
        std::atomic<bool> abandonNew{false};
        newSettings.abandon = &abandonNew;
        std::string newError;
        bool newOk = false;
        std::thread newThread;
        if (!(m_old.infoFile && m_new.infoFile))
            newThread =
                std::thread([&] { newOk = expandSide(m_new, m_newReader, newSettings, newError); });
        std::string oldError;
        bool oldOk = expandSide(m_old, m_oldReader, settings, oldError);
        if (!oldOk) {
            abandonNew = true;
            if (newThread.joinable())
                newThread.join();
            m_services.messageBox(readErrorTitle(m_old, true), oldError);
            return false;
        }
        message += "\r\n新ﾃﾞｨﾚｸﾄﾘ情報 展開中...";
        m_services.setJobMessage(message);
        if (newThread.joinable())
            newThread.join();
        else
            newOk = expandSide(m_new, m_newReader, newSettings, newError);
        if (!newOk)
            m_services.messageBox(readErrorTitle(m_new, false), newError);
        return newOk;
    }

    static DirCompReport::SideHeader header(const Side &side)
    {
        return {side.rootDisplay, side.infoFile, side.path};
    }

    CivilTime createdTime() const
    {
        std::time_t now = m_extras.created != 0 ? m_extras.created : std::time(nullptr);
        return civilFromLocal(now);
    }

    void progress(int processed)
    {
        m_processed += processed;
        if (m_services.interactive())
            m_services.ShowProgress(m_step, static_cast<double>(m_processed));
    }

    void merge(DirCompReport &report)
    {
        Cursor oldSide{&m_old.entries};
        Cursor newSide{&m_new.entries};
        oldSide.Advance();
        newSide.Advance();
        m_services.setJobMessage("SORT処理中 ...\r\nﾃﾞｨﾚｸﾄﾘｺﾝﾍﾟｱ 処理中...");
        m_step = 5635.0 / static_cast<double>(m_old.entries.size() + m_new.entries.size() + 2);
        while (!oldSide.ended || !newSide.ended) {
            if (m_services.StopRequested()) {
                m_result.status = JobStatus::Stopped;
                return;
            }
            mergeStep(report, oldSide, newSide);
            m_services.Yield();
        }
    }

    void added(DirCompReport &report, Cursor &newSide)
    {
        ++m_result.counts.Added;
        if (m_options.DCompOut[0] != 0)
            report.reportAdded(*newSide.current);
        progress(1);
        newSide.Advance();
    }

    void deleted(DirCompReport &report, Cursor &oldSide)
    {
        ++m_result.counts.Deleted;
        if (m_options.DCompOut[1] != 0)
            report.reportDeleted(*oldSide.current);
        progress(1);
        oldSide.Advance();
    }

    void mergeStep(DirCompReport &report, Cursor &oldSide, Cursor &newSide)
    {
        if (oldSide.ended) {
            added(report, newSide);
            return;
        }
        if (newSide.ended) {
            deleted(report, oldSide);
            return;
        }
        int order = CompareKey(oldSide.current->Key, newSide.current->Key);
        if (order < 0) {
            do
                deleted(report, oldSide);
            while (!oldSide.ended && CompareKey(oldSide.current->Key, newSide.current->Key) < 0);
            return;
        }
        if (order > 0) {
            do
                added(report, newSide);
            while (!newSide.ended && CompareKey(oldSide.current->Key, newSide.current->Key) > 0);
            return;
        }
        const DirEntry &o = *oldSide.current;
        const DirEntry &n = *newSide.current;
        if (samePair(o.Time, o.Size, n.Time, n.Size, m_options)) {
            ++m_result.counts.Same;
        } else {
            ++m_result.counts.Updated;
            if (m_options.DCompOut[2] != 0)
                report.reportUpdated(o, n);
        }
        progress(2);
        oldSide.Advance();
        newSide.Advance();
    }

    DirCompResult failed()
    {
        m_oldReader.close();
        m_newReader.close();
        if (m_reportOpen)
            m_file.discard();
        m_result.status = JobStatus::Failed;
        m_result.summary = oneLineSummary(m_result.counts);
        return m_result;
    }

    DirCompResult finish()
    {
        m_reportOpen = false;
        if (!m_file.commit()) {
            m_services.messageBox("List Write Error", m_file.error() + "\r\n" + m_job.OutputPath);
            m_result.status = JobStatus::Failed;
            m_result.summary = oneLineSummary(m_result.counts);
            return m_result;
        }
        m_result.summary = oneLineSummary(m_result.counts);
        m_services.AddResultEntry(m_job.OutputPath, m_result.summary);
        return m_result;
    }

    const core::CompareJob &m_job;
    const settings::CompareOptions &m_options;
    core::RunServices &m_services;
    const DirCompExtras &m_extras;
    FileTypeFilter m_filter;
    Side m_old;
    Side m_new;
    charset::LineReader m_oldReader;
    charset::LineReader m_newReader;
    charset::OutFile m_file;
    bool m_reportOpen = false;
    DirCompResult m_result;
    double m_step = 0;
    std::int64_t m_processed = 0;
};

} // namespace

DirCompResult DirComp(const core::CompareJob &job, const settings::CompareOptions &options,
                      core::RunServices &services, const DirCompExtras &extras)
{
    return DirCompRun(job, options, services, extras).run();
}

} // namespace dorvan::dircompare
