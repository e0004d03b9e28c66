#include "DirComp.h"

#include "ContentCompare.h"
#include "DirWalk.h"
#include "Expand.h"
#include "Wildcard.h"

#include "charset/Sjis.h"
#include "charset/TextIO.h"
#include "core/Paths.h"
#include "core/Text.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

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

const char *const kInfoFileNotice =
    "内容で比較: ﾃﾞｨﾚｸﾄﾘ情報ﾌｧｲﾙには内容がないため、日時とｻｲｽﾞで判定します";
const std::string kUnreadableNotice = "内容で比較: 読めないﾌｧｲﾙは日時とｻｲｽﾞで判定しました: ";

// One side's cursor over its sorted list.
struct Cursor
{
    const Side *side = nullptr;
    size_t next = 0;
    const DirEntry *current = nullptr;
    EntryKey key{}; // of current
    bool ended = false;

    void Advance()
    {
        if (next >= side->entries.size()) {
            ended = true;
            return;
        }
        // The names lie in listing order, the entries in key order: the
        // names a few entries ahead are asked for now, so that the loads
        // overlap.
        constexpr size_t kAhead = 8;
        if (next + kAhead < side->entries.size())
            __builtin_prefetch(side->entries[next + kAhead].name);
        current = &side->entries[next++];
        key = side->key(*current);
    }
};

class DirCompRun
{
public:
    DirCompRun(const core::CompareJob &job, const settings::CompareOptions &options,
               core::RunServices &services, const DirCompExtras &extras)
        : m_job(job), m_options(options), m_services(services), m_extras(extras),
          m_filter(fileTypePattern(options.DCompSelect != 0, extras.oldPanePattern))
    {}

    DirCompResult run()
    {
        m_old.path = m_job.OldPath;
        m_new.path = m_job.NewPath;
        m_old.infoFile = isInfoFileSide(m_old.path, m_options);
        m_new.infoFile = isInfoFileSide(m_new.path, m_options);
        if (const char *which = inputThatIsTheOutput()) {
            m_services.messageBox("List Open Error",
                                  core::outputIsInputMessage(which, m_job.OutputPath));
            return failed();
        }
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
        noteContentMode();
        if (!expandSides())
            return m_stoppedEarly ? stopped() : failed();
        DirCompReport report(m_file, m_options.PrintDCompLen);
        report.writeHeader(createdTime(), header(m_old), header(m_new));
        // Each side was sorted as soon as it was expanded.
        m_services.setJobMessage("SORT処理中 ...");
        m_result.counts.OldCount = static_cast<std::int64_t>(m_old.entries.size());
        m_result.counts.NewCount = static_cast<std::int64_t>(m_new.entries.size());
        merge(report);
        if (m_result.status == JobStatus::Stopped)
            return stopped();
        report.writeSummary(m_result.counts, m_job.DirCompRange);
        return finish();
    }

private:
    // "OLD" or "NEW" when the report would replace that side's information
    // file (also through a link or another spelling of its path).
    const char *inputThatIsTheOutput() const
    {
        if (m_old.infoFile && core::sameFile(m_job.OutputPath, m_old.path))
            return "OLD";
        if (m_new.infoFile && core::sameFile(m_job.OutputPath, m_new.path))
            return "NEW";
        if (!m_old.infoFile && replacesAListedFile(m_old.path))
            return "OLD";
        if (!m_new.infoFile && replacesAListedFile(m_new.path))
            return "NEW";
        return nullptr;
    }

    // A file of a walked tree would be listed and then replaced by the
    // report; an earlier report (its first line is the header's creation
    // line) may be replaced there.
    bool replacesAListedFile(const std::string &dir) const
    {
        if (!fileInsideTree(m_job.OutputPath, dir))
            return false;
        static const std::string created = charset::toSjis("作成  ");
        std::string first = firstLine(m_job.OutputPath);
        size_t text = first.find_first_not_of(' ');
        return text == std::string::npos || first.compare(text, created.size(), created) != 0;
    }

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
        // A report inside a walked tree is not an entry of the compare.
        skipOpenFile(settings.walk, m_file.descriptor());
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
            sortEntries(side);
        return ok;
    }

    const char *readErrorTitle(const Side &side, bool old) const
    {
        if (side.infoFile)
            return old ? "Old File Read Error" : "New File Read Error";
        return old ? "Old Directory Read Error" : "New Directory Read Error";
    }

    // Lets window events run and reads the stop flag; called on this thread
    // only, at every directory of the Old side and while New is awaited.
    bool keepExpanding()
    {
        m_services.yield();
        if (m_services.StopRequested())
            m_stoppedEarly = true;
        return !m_stoppedEarly;
    }

    // The New side is expanded on a thread of its own while this thread
    // expands the Old side; the messages come in the order of a one-side-
    // after-the-other run, and an Old side that fails reports alone, as if
    // New had not begun. Two information files are read one after the
    // other: their decoding shares one converter. A stop ends the job here,
    // before the report is written.
    bool expandSides()
    {
        std::string message = "旧ﾃﾞｨﾚｸﾄﾘ情報 展開中...";
        m_services.setJobMessage(message);
        ExpandSettings oldSettings = expandSettings();
        oldSettings.goOn = [this] { return keepExpanding(); };
        ExpandSettings newSettings = expandSettings();
        std::atomic<bool> abandonNew{false};
        std::atomic<bool> newDone{false};
        newSettings.goOn = [&abandonNew] { return !abandonNew.load(std::memory_order_relaxed); };
        std::string newError;
        bool newOk = false;
        std::thread newThread;
        if (!(m_old.infoFile && m_new.infoFile))
            newThread = std::thread([&] {
                newOk = expandSide(m_new, m_newReader, newSettings, newError);
                newDone = true;
            });
        std::string oldError;
        bool oldOk = expandSide(m_old, m_oldReader, oldSettings, oldError);
        if (!oldOk) {
            abandonNew = true;
            if (newThread.joinable())
                newThread.join();
            if (!m_stoppedEarly)
                m_services.messageBox(readErrorTitle(m_old, true), oldError);
            return false;
        }
        message += "\r\n新ﾃﾞｨﾚｸﾄﾘ情報 展開中...";
        m_services.setJobMessage(message);
        if (newThread.joinable()) {
            while (!newDone && keepExpanding())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            abandonNew = m_stoppedEarly;
            newThread.join();
        } else {
            newSettings.goOn = oldSettings.goOn;
            newOk = expandSide(m_new, m_newReader, newSettings, newError);
        }
        if (m_stoppedEarly)
            return false;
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
        Cursor oldSide{&m_old};
        Cursor newSide{&m_new};
        oldSide.Advance();
        newSide.Advance();
        m_services.setJobMessage("SORT処理中 ...\r\nﾃﾞｨﾚｸﾄﾘｺﾝﾍﾟｱ 処理中...");
        m_step = 5635.0 / static_cast<double>(m_old.entries.size() + m_new.entries.size() + 2);
        if (contentOfLiveSides() && !judgeContents(report)) {
            m_result.status = JobStatus::Stopped;
            return;
        }
        while (!oldSide.ended || !newSide.ended) {
            if (m_services.StopRequested()) {
                m_result.status = JobStatus::Stopped;
                return;
            }
            mergeStep(report, oldSide, newSide);
            m_services.yield();
        }
    }

    // With DCompContent on and both sides live directories: the bytes of
    // every pair of equal sizes are compared ahead of the merge, on every
    // core, and the merge reads the verdicts.
    bool contentOfLiveSides() const
    {
        return m_options.DCompContent != 0 && !m_old.infoFile && !m_new.infoFile;
    }

    // An information file holds no contents: its pairs are judged by time
    // and size, and the user is told so once.
    void noteContentMode()
    {
        if (m_options.DCompContent != 0 && (m_old.infoFile || m_new.infoFile))
            m_services.notice(kInfoFileNotice);
    }

    // Runs the merge once without reporting to collect the pairs it will
    // judge, then compares their bytes. False when a stop ended it.
    bool judgeContents(DirCompReport &report)
    {
        m_collecting = true;
        Cursor oldSide{&m_old};
        Cursor newSide{&m_new};
        oldSide.Advance();
        newSide.Advance();
        while (!oldSide.ended || !newSide.ended)
            mergeStep(report, oldSide, newSide);
        m_collecting = false;
        // The files' paths, each followed by a NUL, for the pairs only.
        TextStore paths;
        std::string path;
        auto fileOf = [&path, &paths](const Side &side, std::uint32_t entry) {
            path.clear();
            side.appendFile(path, side.entries[entry]);
            path.push_back('\0');
            std::string_view stored = paths.add(path);
            return stored.substr(0, stored.size() - 1);
        };
        std::vector<ContentPair> pairs;
        pairs.reserve(m_contentPairs.size());
        for (auto [o, n] : m_contentPairs)
            pairs.push_back({fileOf(m_old, o), fileOf(m_new, n)});
        ContentRun run = compareContents(m_old.path, m_new.path, pairs, [this] {
            m_services.yield();
            return !m_services.StopRequested();
        });
        if (!run.finished && run.rootError.empty())
            return false;
        m_verdict.assign(m_old.entries.size(), kNoVerdict);
        for (size_t i = 0; i < m_contentPairs.size(); ++i)
            m_verdict[m_contentPairs[i].first] =
                run.finished ? static_cast<std::uint8_t>(run.verdicts[i]) : kNoVerdict;
        noteUnreadable(run);
        return true;
    }

    void noteUnreadable(const ContentRun &run)
    {
        if (!run.rootError.empty()) {
            m_services.notice(kUnreadableNotice + run.rootError);
            return;
        }
        if (run.unreadable == 0)
            return;
        m_services.notice(kUnreadableNotice + std::to_string(run.unreadable) + " 件 (" +
                          run.firstProblem.path + ": " +
                          charset::describeError(run.firstProblem.error) + " ほか)");
    }

    void addedEntry(DirCompReport &report, const DirEntry &e)
    {
        if (m_collecting)
            return;
        ++m_result.counts.Added;
        if (m_options.DCompOut[0] != 0)
            report.reportAdded(m_new, e);
        progress(1);
    }

    void deletedEntry(DirCompReport &report, const DirEntry &e)
    {
        if (m_collecting)
            return;
        ++m_result.counts.Deleted;
        if (m_options.DCompOut[1] != 0)
            report.reportDeleted(m_old, e);
        progress(1);
    }

    void added(DirCompReport &report, Cursor &newSide)
    {
        addedEntry(report, *newSide.current);
        newSide.Advance();
    }

    void deleted(DirCompReport &report, Cursor &oldSide)
    {
        deletedEntry(report, *oldSide.current);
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
        int order = compareKeys(oldSide.key, newSide.key);
        if (order < 0) {
            do
                deleted(report, oldSide);
            while (!oldSide.ended && compareKeys(oldSide.key, newSide.key) < 0);
            return;
        }
        if (order > 0) {
            do
                added(report, newSide);
            while (!newSide.ended && compareKeys(oldSide.key, newSide.key) > 0);
            return;
        }
        mergeEqualKeys(report, oldSide, newSide);
    }

    // True when unchanged: by the bytes where they were compared, else by
    // time and size.
    bool unchanged(const DirEntry &o, const DirEntry &n) const
    {
        if (!m_verdict.empty() && o.Size == n.Size) {
            switch (m_verdict[static_cast<size_t>(&o - m_old.entries.data())]) {
            case static_cast<std::uint8_t>(ContentVerdict::Same):
                return true;
            case static_cast<std::uint8_t>(ContentVerdict::Differ):
                return false;
            }
        }
        return samePair(o.Time, o.Size, n.Time, n.Size, m_options);
    }

    void judge(DirCompReport &report, const DirEntry &o, const DirEntry &n)
    {
        if (m_collecting) {
            if (o.Size == n.Size)
                m_contentPairs.emplace_back(static_cast<std::uint32_t>(&o - m_old.entries.data()),
                                            static_cast<std::uint32_t>(&n - m_new.entries.data()));
            return;
        }
        if (unchanged(o, n)) {
            ++m_result.counts.Same;
        } else {
            ++m_result.counts.Updated;
            if (m_options.DCompOut[2] != 0)
                report.reportUpdated(m_old, o, m_new, n);
        }
        progress(2);
    }

    // The end of the run of entries that share the key of entries[first].
    static size_t runEnd(const Side &side, size_t first)
    {
        const EntryKey key = side.key(side.entries[first]);
        size_t end = first + 1;
        while (end < side.entries.size() && compareKeys(side.key(side.entries[end]), key) == 0)
            ++end;
        return end;
    }

    // The part of an entry's path that its raw key is made of, before any
    // folding of case or width.
    std::string exactName(const Side &side, const DirEntry &e) const
    {
        std::string name;
        if (m_job.DirCompRange != core::PathRange::None)
            name = side.dirOf(e).path;
        name += e.Name();
        return name;
    }

    bool keysFold() const { return m_options.DCompBinary == 0 || m_options.DCompKana == 0; }

    // Both cursors stand on one key. Where a side holds several entries of
    // it, entries whose names are equal before the folding of case and
    // width pair first (xt_RATEEST.h with xt_RATEEST.h, not with
    // xt_rateest.h), the rest pair in listing order; what is left is deleted
    // or added. Pairs are reported first, in Old order, then the deleted,
    // then the added entries.
    void mergeEqualKeys(DirCompReport &report, Cursor &oldSide, Cursor &newSide)
    {
        const std::vector<DirEntry> &olds = m_old.entries;
        const std::vector<DirEntry> &news = m_new.entries;
        const size_t o0 = oldSide.next - 1;
        const size_t n0 = newSide.next - 1;
        const size_t oldCount = runEnd(m_old, o0) - o0;
        const size_t newCount = runEnd(m_new, n0) - n0;
        if (oldCount == 1 && newCount == 1) {
            judge(report, olds[o0], news[n0]);
        } else {
            constexpr size_t kNone = static_cast<size_t>(-1);
            std::vector<size_t> partner(oldCount, kNone);
            std::vector<char> taken(newCount, 0);
            if (keysFold())
                pairExactNames(o0, oldCount, n0, newCount, partner, taken);
            size_t j = 0;
            for (size_t i = 0; i < oldCount; ++i) {
                if (partner[i] != kNone)
                    continue;
                while (j < newCount && taken[j])
                    ++j;
                if (j == newCount)
                    break;
                partner[i] = j;
                taken[j] = 1;
            }
            for (size_t i = 0; i < oldCount; ++i)
                if (partner[i] != kNone)
                    judge(report, olds[o0 + i], news[n0 + partner[i]]);
            for (size_t i = 0; i < oldCount; ++i)
                if (partner[i] == kNone)
                    deletedEntry(report, olds[o0 + i]);
            for (size_t k = 0; k < newCount; ++k)
                if (!taken[k])
                    addedEntry(report, news[n0 + k]);
        }
        oldSide.next = o0 + oldCount;
        oldSide.Advance();
        newSide.next = n0 + newCount;
        newSide.Advance();
    }

    void pairExactNames(size_t o0, size_t oldCount, size_t n0, size_t newCount,
                        std::vector<size_t> &partner, std::vector<char> &taken) const
    {
        struct Waiting
        {
            std::vector<size_t> indexes; // New entries of one name, in order
            size_t used = 0;
        };
        std::unordered_map<std::string, Waiting> byName;
        for (size_t k = 0; k < newCount; ++k)
            byName[exactName(m_new, m_new.entries[n0 + k])].indexes.push_back(k);
        for (size_t i = 0; i < oldCount; ++i) {
            auto it = byName.find(exactName(m_old, m_old.entries[o0 + i]));
            if (it == byName.end() || it->second.used == it->second.indexes.size())
                continue;
            size_t k = it->second.indexes[it->second.used++];
            partner[i] = k;
            taken[k] = 1;
        }
    }

    // The job ends without a report; the previous one stays as it was.
    DirCompResult failed(JobStatus status = JobStatus::Failed)
    {
        m_oldReader.close();
        m_newReader.close();
        if (m_reportOpen)
            m_file.discard();
        m_result.status = status;
        m_result.summary = oneLineSummary(m_result.counts);
        return m_result;
    }

    // A stopped compare leaves the previous report as it was.
    DirCompResult stopped() { return failed(JobStatus::Stopped); }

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
    bool m_stoppedEarly = false; // a stop while the sides were expanded
    DirCompResult m_result;
    double m_step = 0;
    std::int64_t m_processed = 0;
    // The compare by content: the pairs (Old, New entry index) of equal
    // sizes, collected by a merge that reports nothing, and the verdict of
    // each Old entry's pair (a ContentVerdict, or kNoVerdict).
    bool m_collecting = false;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_contentPairs;
    std::vector<std::uint8_t> m_verdict;
    static constexpr std::uint8_t kNoVerdict = 0xFF;
};

} // namespace

DirCompResult DirComp(const core::CompareJob &job, const settings::CompareOptions &options,
                      core::RunServices &services, const DirCompExtras &extras)
{
    return DirCompRun(job, options, services, extras).run();
}

} // namespace dorvan::dircompare
