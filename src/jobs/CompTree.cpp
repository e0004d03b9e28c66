#include "CompTree.h"

#include "PaneList.h"
#include "RunJob.h"
#include "RunOutputs.h"
#include "compare/SideFiles.h"
#include "core/Cores.h"
#include "core/Paths.h"
#include "core/Text.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace dorvan::jobs {

namespace {

constexpr const char *kOldOnly = "OLDのみ";
constexpr const char *kNewOnly = "NEWのみ";
// How far the pool's threads grow their heaps at a time (M_TOP_PAD).
constexpr int kHeapStep = 4 << 20;

// ---- The threads ----

// The threads of the tree jobs of this process: made once, as the first
// job needs them, parked between jobs and ended after a minute unused.
// Each thread that a process makes or ends while its others run has the
// kernel interrupt every core they run on, to drop the thread's stack from
// their address caches (a call that waits on every one of those cores, and
// on a loaded machine for each of them to be scheduled); kept, the threads
// cost nothing between runs, and the exit of the process ends them at once.
class ParkedThreads
{
public:
    // Work for up to `room` threads: each that takes it runs body once.
    class Crew
    {
    public:
        ~Crew() { finish(); }
        Crew(const Crew &) = delete;
        Crew &operator=(const Crew &) = delete;

        // Waits until every thread that took the work has returned; no
        // thread takes it any more.
        void finish()
        {
            std::unique_lock<std::mutex> lock(m_threads.m_mutex);
            m_room = 0;
            m_threads.m_finished.wait(lock, [this] { return m_running == 0; });
            std::erase(m_threads.m_crews, this);
        }
        // Runs the work here when no thread has taken it (true), else
        // finishes the crew (false).
        bool runHereUnlessTaken()
        {
            bool untaken;
            {
                std::lock_guard<std::mutex> lock(m_threads.m_mutex);
                untaken = m_taken == 0;
                m_room = 0;
            }
            if (untaken)
                m_body();
            finish();
            return untaken;
        }

    private:
        friend class ParkedThreads;
        Crew(ParkedThreads &threads, size_t room, std::function<void()> body)
            : m_threads(threads), m_body(std::move(body)), m_room(room)
        {}
        ParkedThreads &m_threads;
        std::function<void()> m_body;
        // Under the threads' lock:
        size_t m_room;        // threads that may still take the work
        size_t m_taken = 0;   // threads that took it
        size_t m_running = 0; // threads in m_body
    };

    static ParkedThreads &instance()
    {
        // Never destroyed: threads parked at the process's exit end with it.
        static ParkedThreads *threads = new ParkedThreads;
        return *threads;
    }

    // Offers body to up to room threads, making those missing on a thread
    // of their own meanwhile. The crew must be finished (finish(),
    // runHereUnlessTaken()) before it goes. Null when not one thread
    // could be had: the caller does the work.
    std::unique_ptr<Crew> offer(size_t room, std::function<void()> body)
    {
        std::unique_ptr<Crew> crew(new Crew(*this, room, std::move(body)));
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_count < room && !grow(room))
            return nullptr;
        m_crews.push_back(crew.get());
        m_wake.notify_all();
        return crew;
    }

    // Has count threads made (on a thread of their own, the caller going
    // on at once), unless there are.
    void prepare(size_t count)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_count < count)
            grow(count);
    }

private:
    // Starts one thread that makes the others up to count, so that the
    // caller goes on at once; false when not even it can be made.
    bool grow(size_t count)
    {
        const size_t missing = count - m_count;
        try {
            std::thread([this, missing] { makeThenServe(missing - 1); }).detach();
        } catch (const std::system_error &) {
            return m_count > 0;
        }
        m_count += missing; // a thread that cannot be made takes its count back
        return true;
    }

    void makeThenServe(size_t others)
    {
        for (size_t i = 0; i < others; ++i) {
            try {
                std::thread([this] { serve(); }).detach();
            } catch (const std::system_error &) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_count -= others - i; // the threads there are do the work
                break;
            }
        }
        serve();
    }

    void serve()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            Crew *crew = nullptr;
            for (Crew *c : m_crews) {
                if (c->m_room > 0) {
                    crew = c;
                    break;
                }
            }
            if (!crew) {
                if (!m_wake.wait_for(lock, kIdleEnd, [this] { return anyRoom(); })) {
                    --m_count;
                    return;
                }
                continue;
            }
            --crew->m_room;
            ++crew->m_taken;
            ++crew->m_running;
            lock.unlock();
            crew->m_body();
            lock.lock();
            if (--crew->m_running == 0)
                m_finished.notify_all();
        }
    }

    bool anyRoom() const
    {
        return std::any_of(m_crews.begin(), m_crews.end(),
                           [](const Crew *c) { return c->m_room > 0; });
    }

    static constexpr std::chrono::seconds kIdleEnd{60};

    std::mutex m_mutex;
    std::condition_variable m_wake;     // work offered
    std::condition_variable m_finished; // a crew's last thread returned
    std::vector<Crew *> m_crews;        // offered, in order
    size_t m_count = 0;                 // threads made or on their way
};

// ---- The walk ----

// One tree's directories, read depth first in the order in which the walk
// of both trees visits them, so that a directory reached twice (mounted
// twice in the tree) is read where the walk of both would read it. The two
// trees are read at once, each on a thread of its own.
class SideWalk
{
public:
    struct Dir
    {
        std::vector<std::string> files;    // those the filter passes, pane order
        std::vector<std::string> subdirs;  // real directories (no links), pane order
        std::vector<std::string> problems; // "path: reason" of what could not be read
    };

    SideWalk(std::string root, const std::string &filter)
        : m_root(std::move(root)), m_filter(filter)
    {}

    void run() { visit(""); }

    // The directory at relative, or null when it was not read here (one
    // read before under another path).
    Dir *find(const std::string &relative)
    {
        auto found = m_dirs.find(relative);
        return found == m_dirs.end() ? nullptr : &found->second;
    }

private:
    void visit(const std::string &relative)
    {
        const std::string dir = m_root + relative;
        Dir out;
        struct stat st;
        if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            out.problems.push_back(dir + ": " + std::strerror(errno));
        } else if (!m_seen.insert({st.st_dev, st.st_ino}).second) {
            return;
        } else if (DirListing listing = listDirectory(dir, false); listing.error != 0) {
            out.problems.push_back(dir + ": " + std::strerror(listing.error));
        } else {
            out.files = filteredNames(listing, m_filter);
            for (std::string &name : listing.subdirs) {
                struct stat link;
                if (::lstat((dir + name).c_str(), &link) != 0)
                    out.problems.push_back(dir + name + ": " + std::strerror(errno));
                else if (S_ISDIR(link.st_mode))
                    out.subdirs.push_back(std::move(name));
            }
        }
        Dir &kept = m_dirs.emplace(relative, std::move(out)).first->second;
        for (const std::string &name : kept.subdirs)
            visit(relative + name + "/");
    }

    const std::string m_root;
    const std::string &m_filter;
    std::set<std::pair<dev_t, ino_t>> m_seen;
    std::unordered_map<std::string, Dir> m_dirs; // by relative path
};

class TreeWalk
{
public:
    TreeWalk(std::string oldRoot, std::string newRoot, const std::string &filter)
        : m_sides{SideWalk(std::move(oldRoot), filter), SideWalk(std::move(newRoot), filter)}
    {}

    TreeListing run()
    {
        {
            const std::unique_ptr<ParkedThreads::Crew> newSide =
                ParkedThreads::instance().offer(1, [this] { m_sides[1].run(); });
            m_sides[0].run();
            if (!newSide)
                m_sides[1].run(); // no thread to be had: one tree after the other
            else
                newSide->runHereUnlessTaken();
        }
        walk("", true, true);
        return std::move(m_out);
    }

private:
    void walk(const std::string &relative, bool hasOld, bool hasNew)
    {
        static const SideWalk::Dir none;
        const SideWalk::Dir *sides[2] = {&none, &none};
        for (int s = 0; s < 2; ++s) {
            if (!(s == 0 ? hasOld : hasNew))
                continue;
            if (SideWalk::Dir *dir = m_sides[s].find(relative)) {
                sides[s] = dir;
                for (std::string &problem : dir->problems)
                    m_out.unreadable.push_back(std::move(problem));
            }
        }
        std::vector<std::string> names;
        std::unordered_set<std::string> members[2][2]; // [side][0 files, 1 subdirs]
        for (int s = 0; s < 2; ++s) {
            for (const std::string &name : sides[s]->files) {
                members[s][0].insert(name);
                names.push_back(name);
            }
            for (const std::string &name : sides[s]->subdirs) {
                members[s][1].insert(name);
                names.push_back(name);
            }
        }
        std::sort(names.begin(), names.end(), paneNameBefore);
        names.erase(std::unique(names.begin(), names.end()), names.end());
        for (const std::string &name : names) {
            const bool oldFile = members[0][0].count(name) != 0;
            const bool newFile = members[1][0].count(name) != 0;
            if (oldFile || newFile)
                m_out.files.push_back({relative + name, !newFile   ? TreeSide::OldOnly
                                                        : !oldFile ? TreeSide::NewOnly
                                                                   : TreeSide::Both});
            const bool oldDir = members[0][1].count(name) != 0;
            const bool newDir = members[1][1].count(name) != 0;
            if (oldDir || newDir)
                walk(relative + name + "/", oldDir, newDir);
        }
    }

    SideWalk m_sides[2];
    TreeListing m_out;
};

// ---- The pairs ----

// The services of a pair compared on a thread of the pool: everything it
// reports is kept, in order, and handed to the job's services when the pair's
// turn comes. Only the stop request is shared.
class KeptServices : public core::RunServices
{
public:
    explicit KeptServices(const std::atomic<bool> &stop) : m_stop(stop) {}

    bool interactive() const override { return false; }
    bool StopRequested() const override { return m_stop.load(std::memory_order_relaxed); }
    void requestStop() override {}
    void clearStop() override {}
    void ShowProgress(double, double) override {}
    void setJobMessage(std::string_view) override {}
    void setStatusLine(std::string_view text) override { m_status = std::string(text); }
    std::string statusLine() const override { return m_status; }
    void yield() override {}
    void AddResultEntry(std::string_view path, std::string_view info) override
    {
        keep(Kind::Entry, path, info);
    }
    void messageBox(std::string_view title, std::string_view text) override
    {
        keep(Kind::Box, title, text);
    }
    void notice(std::string_view text) override { keep(Kind::Notice, {}, text); }
    void resultNotice(std::string_view path, std::string_view text) override
    {
        keep(Kind::ResultNotice, path, text);
    }

    void handTo(core::RunServices &to) const
    {
        for (const Kept &k : m_kept) {
            switch (k.kind) {
            case Kind::Entry:
                to.AddResultEntry(k.first, k.second);
                break;
            case Kind::Box:
                to.messageBox(k.first, k.second);
                break;
            case Kind::Notice:
                to.notice(k.second);
                break;
            case Kind::ResultNotice:
                to.resultNotice(k.first, k.second);
                break;
            }
        }
    }

private:
    enum class Kind { Entry, Box, Notice, ResultNotice };
    struct Kept
    {
        Kind kind;
        std::string first, second;
    };

    void keep(Kind kind, std::string_view first, std::string_view second)
    {
        m_kept.push_back({kind, std::string(first), std::string(second)});
    }

    const std::atomic<bool> &m_stop;
    std::string m_status;
    std::vector<Kept> m_kept;
};

struct TreeEntry
{
    TreeFile file;
    RunPair run;
    bool excluded = false;
};

struct PairSlot
{
    explicit PairSlot(const std::atomic<bool> &stop) : services(stop) {}
    KeptServices services;
    compare::CsvList csv;
    compare::PairResult result = compare::PairResult::NoChange;
};

// The directory at the top of the job's output location.
std::string outputRoot(const core::CompareJob &job, const settings::CompareOptions &options)
{
    switch (job.OutputLocation) {
    case core::ResultLocation::OldDir:
        return core::DirWithSep(job.OldPath);
    case core::ResultLocation::NewDir:
        return core::DirWithSep(job.NewPath);
    case core::ResultLocation::ElseDir:
        return core::DirWithSep(job.ElseDir);
    case core::ResultLocation::ContOutDirPath:
        break;
    }
    return core::DirWithSep(options.ContOutDirPath);
}

// The record of the pair at a relative path: the outputs of an output
// directory go into the same subdirectory of it.
core::CompareJob treePairJob(const core::CompareJob &job, const settings::CompareOptions &options,
                             const std::string &relative)
{
    const std::string oldPath = core::DirWithSep(job.OldPath) + relative;
    const std::string newPath = core::DirWithSep(job.NewPath) + relative;
    if (job.OutputLocation == core::ResultLocation::OldDir ||
        job.OutputLocation == core::ResultLocation::NewDir)
        return compare::pairJob(job, options, oldPath, newPath);
    core::CompareJob placed = job;
    placed.OutputLocation = core::ResultLocation::ElseDir;
    const size_t slash = relative.rfind('/');
    placed.ElseDir = outputRoot(job, options);
    if (slash != std::string::npos)
        placed.ElseDir.append(relative, 0, slash + 1);
    compare::ResultPaths paths = compare::MakeResultPaths(placed, options, oldPath, newPath);
    placed.OldPath = oldPath;
    placed.NewPath = newPath;
    placed.OutputPath = std::move(paths.OutputPath);
    placed.DiffPath = std::move(paths.DiffPath);
    placed.MergePath = std::move(paths.MergePath);
    return placed;
}

// "OLD" or "NEW" when the CSV list would be a file of the top directories.
const char *csvIsAnInput(const std::vector<TreeEntry> &entries, const std::string &csvPath)
{
    const SamePathAs isCsvPath(csvPath);
    for (const TreeEntry &e : entries) {
        if (e.run.hasOld && isCsvPath(e.run.pair.OldPath))
            return "OLD";
        if (e.run.hasNew && isCsvPath(e.run.pair.NewPath))
            return "NEW";
    }
    return nullptr;
}

class TreeRun
{
public:
    TreeRun(CompJobEnv &env, std::vector<TreeEntry> entries, const std::string &csvPath)
        : m_env(env), m_entries(std::move(entries)), m_csvPath(csvPath)
    {}

    // Runs every entry; false when a stop request ended the run.
    bool run(compare::CsvList *csv, CompRunSummary &summary)
    {
        std::vector<size_t> work; // the entries the pool compares, in order
        m_slots.resize(m_entries.size());
        m_done.assign(m_entries.size(), 0);
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (compared(m_entries[i]))
                work.push_back(i);
        }
        makeOutputDirectories(work);
        // Each pair allocates and frees its buffers afresh; by default the
        // allocator grows and shrinks a thread's heap a few pages at a time
        // for them, each step a call that makes every other thread of the
        // pool wait on the process's memory map. Grown and kept 4 MB at a
        // time, a thread's heap settles after its first pairs (only the
        // pages touched take memory).
        ::mallopt(M_TOP_PAD, kHeapStep);
        const size_t threads = std::min<size_t>(comparePoolSize(), work.size());
        const std::unique_ptr<ParkedThreads::Crew> crew =
            ParkedThreads::instance().offer(threads, [this, &work] { compareLoop(work); });
        if (!crew)
            compareLoop(work); // no thread at all: this one does the work
        size_t next = 0;
        for (; next < m_entries.size(); ++next) {
            if (!waitFor(next))
                break;
            handOn(next, csv, summary);
        }
        m_stop = true;
        if (crew)
            crew->finish();
        // After a stop: what the running pairs wrote and said, in order.
        for (; next < m_entries.size(); ++next)
            if (m_done[next])
                handOn(next, csv, summary);
        return next == m_entries.size() && !summary.stopped;
    }

private:
    static bool compared(const TreeEntry &e)
    {
        return e.file.side == TreeSide::Both && !e.excluded;
    }

    // The subdirectories of an output directory that the pairs write into.
    void makeOutputDirectories(const std::vector<size_t> &work)
    {
        if (m_env.job.OutputLocation == core::ResultLocation::OldDir ||
            m_env.job.OutputLocation == core::ResultLocation::NewDir)
            return;
        std::set<std::string> made;
        for (size_t i : work) {
            const std::string dir = core::DirPart(m_entries[i].run.pair.OutputPath);
            if (!made.insert(dir).second)
                continue;
            std::error_code ignored; // a pair that cannot create its report says so
            std::filesystem::create_directories(dir, ignored);
        }
    }

    void compareLoop(const std::vector<size_t> &work)
    {
        for (;;) {
            const size_t w = m_nextWork.fetch_add(1);
            if (w >= work.size() || m_stop)
                return;
            const size_t i = work[w];
            // Made here and freed once handed on: a tree of many files
            // holds only the pairs on their way.
            auto made = std::make_unique<PairSlot>(m_stop);
            PairSlot &slot = *made;
            const core::CompareJob &pair = m_entries[i].run.pair;
            if (pair.OptCsvList)
                slot.csv.keepFor(m_csvPath);
            compare::PairEnv pairEnv{m_env.options, pair, m_env.flags, slot.services,
                                     pair.OptCsvList ? &slot.csv : nullptr};
            pairEnv.writeOnThisThread = true; // the pool keeps the cores busy
            try {
                slot.result = compare::ComparePair(pairEnv).result;
            } catch (const std::exception &e) {
                slot.services.messageBox(kOwnMessageTitle, pair.OldPath + ": " + e.what());
                slot.result = compare::PairResult::Failed;
            }
            bool awaited;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_slots[i] = std::move(made);
                m_done[i] = 1;
                awaited = i == m_awaited;
            }
            // Only the pair handed on next wakes the job's thread: the
            // others would wake it to find its pair still running.
            if (awaited)
                m_doneChanged.notify_all();
        }
    }

    // Waits until entry i is ready to hand on, letting the window's events
    // run; false when a stop request came first.
    bool waitFor(size_t i)
    {
        if (!compared(m_entries[i]))
            return !m_env.services.StopRequested();
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_awaited = i;
                if (m_doneChanged.wait_for(lock, std::chrono::milliseconds(20),
                                           [&] { return m_done[i] != 0; }))
                    return true;
            }
            m_env.services.yield();
            if (m_env.services.StopRequested())
                return false;
        }
    }

    // Hands entry i's results on to the job's services and CSV list.
    void handOn(size_t i, compare::CsvList *csv, CompRunSummary &summary)
    {
        const TreeEntry &e = m_entries[i];
        const core::CompareJob &pair = e.run.pair;
        m_env.services.setJobMessage(runningMessage(static_cast<int>(m_entries.size()),
                                                    static_cast<int>(i + 1), e.file.relative));
        if (m_env.services.interactive())
            m_env.services.ShowProgress(kProgressUnits / static_cast<double>(m_entries.size()),
                                        static_cast<double>(i + 1));
        if (e.excluded) {
            ++summary.excluded;
            compare::CsvList none;
            recordExcludedPair(m_env, pair, csv ? *csv : none, e.file.relative);
        } else if (e.file.side != TreeSide::Both) {
            const bool oldOnly = e.file.side == TreeSide::OldOnly;
            const char *text = oldOnly ? kOldOnly : kNewOnly;
            ++summary.oneSided;
            if (csv)
                csv->WriteCsvOneSideRecord(oldOnly ? pair.OldPath : std::string(),
                                           oldOnly ? std::string() : pair.NewPath, text);
            m_env.services.AddResultEntry(oldOnly ? pair.OldPath : pair.NewPath, text);
        } else {
            const std::unique_ptr<PairSlot> slot = std::move(m_slots[i]);
            slot->services.handTo(m_env.services);
            if (csv)
                csv->appendKept(slot->csv);
            summary.results.push_back(slot->result);
            if (slot->result == compare::PairResult::Stopped)
                summary.stopped = true;
        }
    }

    static constexpr double kProgressUnits = 5655;

    CompJobEnv &m_env;
    std::vector<TreeEntry> m_entries;
    const std::string &m_csvPath;
    std::vector<std::unique_ptr<PairSlot>> m_slots; // a finished pair's, until handed on
    std::vector<char> m_done;                       // under m_mutex
    size_t m_awaited = 0; // the entry the job's thread waits for, under m_mutex
    std::atomic<bool> m_stop{false};
    std::atomic<size_t> m_nextWork{0};
    std::mutex m_mutex;
    std::condition_variable m_doneChanged;
};

} // namespace

unsigned comparePoolSize()
{
    // Each pair holds up to three unfinished outputs (core/StopSignal.h
    // notes a few hundred at once).
    constexpr int kMostThreads = 64;
    return static_cast<unsigned>(std::min(kMostThreads, core::usableCores()));
}

TreeListing listTrees(const std::string &oldRoot, const std::string &newRoot,
                      const std::string &filter)
{
    return TreeWalk(core::DirWithSep(oldRoot), core::DirWithSep(newRoot), filter).run();
}

CompRunSummary compareTrees(CompJobEnv &env, const std::string &filter)
{
    const core::CompareJob &job = env.job;
    CompRunSummary summary;
    // Made while the trees are read.
    ParkedThreads::instance().prepare(comparePoolSize());
    TreeListing listing = listTrees(job.OldPath, job.NewPath, filter);
    for (const std::string &problem : listing.unreadable)
        env.services.messageBox(kOwnMessageTitle, problem);
    summary.unreadable = static_cast<int>(listing.unreadable.size());

    std::vector<RunPair> runs(listing.files.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        const TreeFile &file = listing.files[i];
        runs[i].pair = treePairJob(job, env.options, file.relative);
        runs[i].hasOld = file.side != TreeSide::NewOnly;
        runs[i].hasNew = file.side != TreeSide::OldOnly;
    }
    const std::string csvPath = outputRoot(job, env.options) + env.options.ComboCSVName;
    const std::vector<bool> taken =
        inputsThatAreOutputs(runs, job.OptCsvList ? csvPath : std::string());
    std::vector<TreeEntry> entries;
    entries.reserve(runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        if (taken[i])
            continue;
        TreeEntry &e = entries.emplace_back();
        e.file = std::move(listing.files[i]);
        e.run = std::move(runs[i]);
        e.excluded = IsExcludedType(core::FileNamePart(e.run.pair.OldPath), env.options.NoPattern);
    }
    if (entries.empty())
        return summary;

    compare::CsvList csv;
    if (job.OptCsvList) {
        summary.csvPath = csvPath;
        if (const char *which = csvIsAnInput(entries, csvPath)) {
            env.services.messageBox("CSV File Open Error",
                                    core::outputIsInputMessage(which, csvPath));
            summary.csvFailed = true;
            return summary;
        }
        if (!csv.OpenCsvList(csvPath, env.services)) {
            summary.csvFailed = true;
            return summary;
        }
    }
    const int count = static_cast<int>(entries.size());
    TreeRun run(env, std::move(entries), csvPath);
    if (!run.run(job.OptCsvList ? &csv : nullptr, summary)) {
        // The CSV list is discarded (the previous one stays) and gets no
        // result entry.
        summary.stopped = true;
        return summary;
    }
    if (job.OptCsvList)
        summary.csvFailed = !csv.CloseCsvList(count, env.services);
    return summary;
}

} // namespace dorvan::jobs
