#include "Driver.h"

#include "Matcher.h"
#include "ReportBody.h"
#include "charset/CharsetReader.h"
#include "charset/TextIO.h"
#include "core/Cores.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "report/FixedWidth.h"
#include "report/ReportBlocks.h"

#include <cerrno>
#include <iterator>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace dorvan::compare {

namespace {

constexpr const char *kSkipStatus = "ﾌｧｲﾙ日時ｻｲｽﾞ変更なし(SKIP)";
constexpr const char *kStopStatus = "中止";
constexpr const char *kRetryHint = "文字コード標準(無変換)でリトライしてください";
constexpr double kProgressUnits = 5655;

// A number right-aligned in 5 characters; a wider one is written whole.
std::string field5(std::int64_t v)
{
    return report::alignRight(std::to_string(v), 5);
}

// One side's lines: the file itself, or its lines converted to Shift_JIS
// as they are read.
class ReaderSource : public LineSource, private ByteSource
{
public:
    bool next(std::string_view &line) override
    {
        if (!converted.active())
            return reader.next(line);
        return converted.next(line);
    }
    ByteSource *bytes() override { return converted.active() ? nullptr : this; }
    bool isConverted() const { return converted.active(); }
    void close()
    {
        reader.close();
        converted.close();
    }
    charset::LineReader reader;
    charset::ConvertedInput converted;

private:
    size_t read(char *to, size_t room) override { return reader.readBytes(to, room); }
};

// The progress bar counts the bytes of the lines read, as the matcher
// weighs them; a converted side counts the bytes of its input read so far
// against its input's size instead, as its Shift_JIS size is known only at
// its end.
class DriverProgress : public ProgressHook
{
public:
    DriverProgress(core::RunServices &services, double step, const ReaderSource *converted)
        : m_services(services), m_step(step), m_converted(converted)
    {}
    void linesRead(std::int64_t consumed) override
    {
        double count = static_cast<double>(consumed);
        if (m_converted)
            count = static_cast<double>(m_converted[0].converted.consumed() +
                                        m_converted[1].converted.consumed());
        m_services.ShowProgress(m_step, count);
    }

private:
    core::RunServices &m_services;
    double m_step;
    const ReaderSource *m_converted; // both sides, when one is converted
};

// The batches that the threads of a side read by two may make ahead, on a
// side of at least kAheadRoomFrom bytes.
constexpr size_t kAheadOfTwoMakers = 32;
constexpr std::uint64_t kAheadRoomFrom = 16 << 20;

// The threads that read and key a large side read as it is: two where the
// process may use four cores or more (with the matcher's, the other side's
// and the writer's), else one.
size_t sideMakers()
{
    static const size_t makers = core::usableCores() >= 4 ? 2 : 1;
    return makers;
}

// One side's entries for the matcher. A side large enough to pay for a
// thread is read and keyed ahead on one or more (LinesAhead); a small side
// is keyed on the matcher's thread. A converted side read ahead holds the
// status texts of its reading for the matcher's thread to show
// (showStatus()).
class SideEntries
{
public:
    // makers: the threads of a side read ahead as it is.
    SideEntries(const settings::CompareOptions &options, size_t makers)
        : m_options(options), m_keys(options), m_makers(makers)
    {}
    EntrySource &begin(ReaderSource &side, bool ahead, int window)
    {
        if (ahead && startAhead(side, window))
            return *m_ahead;
        m_keyed = KeyedLines(m_keys, side);
        return m_keyed;
    }
    void stop()
    {
        if (m_ahead)
            m_ahead->stop();
    }

private:
    bool startAhead(ReaderSource &side, int window)
    {
        // Held before the thread can read: texts held while the matcher's
        // thread reads are shown by it all the same.
        if (side.isConverted())
            side.converted.holdStatusTexts();
        try {
            LinesAhead::Shape shape;
            shape.makers = m_makers;
            // Two threads a side make batches faster than the matcher takes
            // them, and sleep once they are far enough ahead, until it has
            // taken half. A sleep and its wake-up can take most of a
            // millisecond where idle cores sleep (a virtual machine), in
            // which the matcher may run out of batches: room for 32 ahead
            // instead of 8 makes a quarter of the sleeps and keeps 16 ready
            // at each wake-up, for some 11 MB more a pair. A converted side
            // keeps the 8 of one thread, as does a side whose forms are not
            // pieces of its lines (one thread too), and a side too short for
            // the room to pay for its making.
            if (m_makers > 1 && !side.isConverted() && m_keys.placesInLine() &&
                side.reader.fileSize() >= kAheadRoomFrom)
                shape.ahead = kAheadOfTwoMakers;
            m_ahead.emplace(m_options, static_cast<size_t>(window), shape);
            m_ahead->start(side);
            return true;
        } catch (const std::system_error &) {
            // No thread to be had (many pairs at once): the matcher's
            // thread reads the side.
            m_ahead.reset();
            return false;
        }
    }

    const settings::CompareOptions &m_options;
    LineKeyMaker m_keys;
    const size_t m_makers;
    KeyedLines m_keyed;
    std::optional<LinesAhead> m_ahead;
};

// An input's status, looked up once for all the checks of its pair.
struct InputStatus
{
    bool found = false;
    int error = ENOENT; // why not found
    struct stat st = {};

    void lookUp(const std::string &path)
    {
        found = !path.empty() && ::stat(path.c_str(), &st) == 0;
        error = found ? 0 : path.empty() ? ENOENT : errno;
    }
};

// Whether path names the file of an input that was found (core::sameFile
// with the input's status known).
bool sameFileAs(const struct stat *path, const InputStatus &input)
{
    return path && input.found && path->st_dev == input.st.st_dev &&
           path->st_ino == input.st.st_ino;
}

// Everything one pair works on; the early ends of the run return from its
// steps with the pair's result.
class PairRun
{
public:
    PairRun(PairEnv &env, PairOutcome &outcome)
        : oldPath(env.job.OldPath), newPath(env.job.NewPath), m_env(env), m_options(env.options),
          m_job(env.job), m_services(env.services), m_outcome(outcome),
          m_report(env.report ? *env.report : m_ownReport)
    {
        if (env.writeOnThisThread) {
            m_report.writeOnThisThread();
            m_diff.writeOnThisThread();
            m_merge.writeOnThisThread();
        }
    }
    ~PairRun() { closeInputs(); }

    PairResult run();

    std::string oldPath; // as held after reading (a converted copy's path)
    std::string newPath;

private:
    PairResult fail(const char *title, const std::string &text);
    bool outputIsInput();
    bool outputsShareAFile();
    bool skipUnchanged();
    bool readInputs(PairResult &result);
    bool openFiles(PairResult &result);
    PairResult compare();
    PairResult finish();
    void closeInputs();
    static std::uint64_t inputSize(const ReaderSource &side);

    PairEnv &m_env;
    const settings::CompareOptions &m_options;
    const core::CompareJob &m_job;
    core::RunServices &m_services;
    PairOutcome &m_outcome;
    report::PairLayout m_layout;
    ReaderSource m_sides[2]; // Old, New
    ReaderSource &m_old = m_sides[0];
    ReaderSource &m_new = m_sides[1];
    InputStatus m_oldStatus; // of job.OldPath and job.NewPath
    InputStatus m_newStatus;
    charset::OutFile m_ownReport;
    charset::OutFile &m_report; // m_ownReport, or the one the caller began
    charset::OutFile m_diff;
    charset::OutFile m_merge;
    report::BodyState m_body;
    report::StampPlaces m_stamps;
};

PairResult PairRun::fail(const char *title, const std::string &text)
{
    m_services.messageBox(title, text);
    m_outcome.status = title;
    return PairResult::Failed;
}

// An output that names the Old or the New file is refused before anything
// is created, emptied or deleted; the message box has the title of that
// output's open failure.
bool PairRun::outputIsInput()
{
    struct Output
    {
        bool on;
        const std::string &path;
        const char *title;
    };
    const Output outputs[] = {
        {true, m_job.OutputPath, "List Open Error"},
        {m_job.OptSbnList, m_job.DiffPath, "Sbn List Open Error"},
        {m_job.OptMrgSrc, m_job.MergePath, "Merge Source Open Error"},
    };
    for (const Output &out : outputs) {
        if (!out.on)
            continue;
        struct stat st;
        const bool found = !out.path.empty() && ::stat(out.path.c_str(), &st) == 0;
        const struct stat *at = found ? &st : nullptr;
        const char *which = sameFileAs(at, m_oldStatus)   ? "OLD"
                            : sameFileAs(at, m_newStatus) ? "NEW"
                                                          : nullptr;
        if (!which)
            continue;
        fail(out.title, core::outputIsInputMessage(which, out.path));
        return true;
    }
    return false;
}

// Nor may two outputs be one file (name patterns that give the same name,
// or the job's CSV list): the later would garble the earlier. Checked
// before anything is created or deleted; the message box has the title of
// the later output's open failure.
bool PairRun::outputsShareAFile()
{
    struct Output
    {
        bool on;
        const std::string &path;
        const char *title;
        const char *label;
    };
    static const std::string noCsv;
    const std::string &csvPath = m_env.csv && m_env.csv->isOpen() ? m_env.csv->path() : noCsv;
    const Output outputs[] = {
        {!csvPath.empty(), csvPath, "", "CSV"},
        {true, m_job.OutputPath, "List Open Error", "結果"},
        {m_job.OptSbnList, m_job.DiffPath, "Sbn List Open Error", "差分"},
        {m_job.OptMrgSrc, m_job.MergePath, "Merge Source Open Error", "マージ"},
    };
    for (size_t i = 1; i < std::size(outputs); ++i) {
        if (!outputs[i].on)
            continue;
        for (size_t j = 0; j < i; ++j) {
            if (!outputs[j].on || !core::samePath(outputs[i].path, outputs[j].path))
                continue;
            fail(outputs[i].title, core::outputIsInputMessage(outputs[j].label, outputs[i].path));
            return true;
        }
    }
    return false;
}

// Same size and same modification time: nothing can have changed, the
// pair is skipped and an older report removed. The times are compared at
// the file system's full resolution: two files written within one second
// are told apart by their nanoseconds. One file given as both Old and New
// is compared all the same, so that the result entry names a report that
// is there (saying that nothing changed).
bool PairRun::skipUnchanged()
{
    if (m_options.OptNoCngNoOut != 1)
        return false;
    if (!m_oldStatus.found || !m_newStatus.found)
        return false;
    const struct stat &so = m_oldStatus.st;
    const struct stat &sn = m_newStatus.st;
    if (so.st_dev == sn.st_dev && so.st_ino == sn.st_ino)
        return false;
    if (so.st_size != sn.st_size || so.st_mtim.tv_sec != sn.st_mtim.tv_sec ||
        so.st_mtim.tv_nsec != sn.st_mtim.tv_nsec)
        return false;
    m_outcome.status = kSkipStatus;
    core::removeOutputFile(m_job.OutputPath);
    return true;
}

bool PairRun::readInputs(PairResult &result)
{
    struct Input
    {
        std::string &path;
        const InputStatus &status;
        ReaderSource &side;
        const char *title;
        const char *openTitle;
    };
    const Input inputs[] = {{oldPath, m_oldStatus, m_old, "OLD Error", "OLD Open Error"},
                            {newPath, m_newStatus, m_new, "NEW Error", "NEW Open Error"}};
    for (const Input &in : inputs) {
        // A missing input is no question of its character code: it fails as
        // it does without conversion, with its reason and path, not with
        // advice to retry without conversion.
        if (!in.status.found) {
            result = fail(in.openTitle,
                          "INFILE:" + charset::describeError(in.status.error) + "\r\n" + in.path);
            return false;
        }
        // A file read as it is stays open from its judgement: it is read
        // through the descriptor that was judged.
        int judged = -1;
        charset::ReadResult read = charset::ReadInCharset(
            in.path, m_options, m_services, in.side.converted, charset::kConvertBlock, &judged);
        if (judged >= 0 && !in.side.reader.adopt(judged)) {
            result = fail(in.openTitle, "INFILE:" + in.side.reader.error() + "\r\n" + in.path);
            return false;
        }
        if (!read.ok) {
            result = fail(in.title, "Chrcode ERR:" + read.error + "\r\n" + kRetryHint);
            return false;
        }
        m_services.yield();
        if (m_services.StopRequested()) {
            result = PairResult::Stopped;
            return false;
        }
    }
    return true;
}

bool PairRun::openFiles(PairResult &result)
{
    struct Input
    {
        ReaderSource &side;
        const std::string &path;
        const InputStatus &status;
        const char *title;
    };
    const Input inputs[] = {{m_old, oldPath, m_oldStatus, "OLD Open Error"},
                            {m_new, newPath, m_newStatus, "NEW Open Error"}};
    for (const Input &in : inputs) {
        if (in.side.isConverted())
            continue; // open since it was read in its code
        charset::LineReader &reader = in.side.reader;
        // A directory opens but cannot be read as lines.
        const bool directory = in.status.found && S_ISDIR(in.status.st.st_mode);
        std::string error = directory ? charset::describeError(EISDIR) : "";
        if (error.empty() && !reader.isOpen() && !reader.open(in.path))
            error = reader.error();
        if (!error.empty()) {
            result = fail(in.title, "INFILE:" + error + "\r\n" + in.path);
            return false;
        }
    }
    if (!m_report.isOpen() && !m_report.create(m_job.OutputPath)) {
        result = fail("List Open Error", "OUTPUT:" + m_report.error() + "\r\n" + m_job.OutputPath);
        return false;
    }
    if (m_job.OptSbnList && !m_diff.create(m_job.DiffPath)) {
        result = fail("Sbn List Open Error", "OUTPUT:" + m_diff.error() + "\r\n" + m_job.DiffPath);
        return false;
    }
    if (m_job.OptMrgSrc && !m_merge.create(m_job.MergePath)) {
        result =
            fail("Merge Source Open Error", "OUTPUT:" + m_merge.error() + "\r\n" + m_job.MergePath);
        return false;
    }
    return true;
}

PairResult PairRun::run()
{
    m_layout = report::PairLayout::build(m_options);
    m_oldStatus.lookUp(oldPath);
    m_newStatus.lookUp(newPath);
    if (outputIsInput() || outputsShareAFile())
        return PairResult::Failed;
    if (skipUnchanged())
        return PairResult::Skipped;
    if (m_services.interactive()) {
        m_services.ShowProgress(0, 0);
        m_services.setStatusLine("");
    }
    m_services.yield();
    PairResult result = PairResult::Failed;
    if (!readInputs(result))
        return result;
    if (!openFiles(result))
        return result;
    return compare();
}

PairResult PairRun::compare()
{
    report::PairCounts &counts = m_outcome.counts;
    charset::OutFile *diff = m_job.OptSbnList ? &m_diff : nullptr;
    charset::OutFile *merge = m_job.OptMrgSrc ? &m_merge : nullptr;

    report::HeaderInputs header;
    header.oldPath = oldPath;
    header.newPath = newPath;
    header.now = m_env.now != 0 ? m_env.now : std::time(nullptr);
    // A converted side is dated by the end of its conversion; until then
    // the header shows the time of writing it, and it is dated again when
    // the side's last line is in.
    header.oldStamp = m_old.isConverted() ? header.now : m_old.reader.modificationTime();
    header.newStamp = m_new.isConverted() ? header.now : m_new.reader.modificationTime();
    header.places = &m_stamps;
    if (m_options.OptSimple)
        report::WriteHeaderSimple(m_report, diff, m_options, m_layout, header);
    else
        report::WriteHeader(m_report, diff, m_options, m_layout, header);
    m_services.yield();
    if (m_services.StopRequested())
        return PairResult::Stopped;

    ReportBody body(m_options, m_layout, m_report, diff);
    SideWriter side;
    side.begin(diff, merge, m_options.MergeOld == 1,
               SetMergePrefixes(m_env.flags.MergeOriginPrefixes, m_options.MergeOld == 1));
    // Without side files the body is the matcher's only sink: no fan-out on
    // the hot path.
    FanOutSink sinks;
    sinks.add(body);
    sinks.add(side);
    MatchSink &sink = diff || merge ? static_cast<MatchSink &>(sinks) : body;
    Matcher matcher(m_options, sink);

    const double total =
        static_cast<double>(inputSize(m_old)) + static_cast<double>(inputSize(m_new));
    const bool converting = m_old.isConverted() || m_new.isConverted();
    DriverProgress progress(m_services, total > 0 ? kProgressUnits / total : 0,
                            converting ? m_sides : nullptr);
    // A caller that runs pairs on many threads at once gets one thread a
    // side.
    const size_t makers = m_env.writeOnThisThread ? 1 : sideMakers();
    SideEntries oldEntries(m_options, makers), newEntries(m_options, makers);
    const int window = matcher.windowSize();
    const bool oldAhead = inputSize(m_old) >= m_env.readAheadFrom;
    const bool newAhead = inputSize(m_new) >= m_env.readAheadFrom;
    matcher.begin(oldEntries.begin(m_old, oldAhead, window),
                  newEntries.begin(m_new, newAhead, window),
                  m_services.interactive() ? &progress : nullptr);

    auto showStatus = [this] {
        m_old.converted.showHeldStatus();
        m_new.converted.showHeldStatus();
    };
    matcher.PrimeWindows();
    while (!matcher.bothAtEnd() && !m_services.StopRequested()) {
        matcher.MatchStep();
        // Only a converted side holds texts: two calls a step would cost an
        // unconverted pair a tenth of its loop.
        if (converting)
            showStatus();
        m_services.yield();
    }
    // The readers are this thread's again: their errors are read below.
    oldEntries.stop();
    newEntries.stop();
    if (!m_services.StopRequested())
        showStatus();
    m_body = body.state();
    counts.OldLines = matcher.oldLines();
    counts.NewLines = matcher.newLines();
    counts.Rep = body.counts().Rep;
    counts.Add = body.counts().Add;
    counts.Del = body.counts().Del;
    m_outcome.windowFullAt = matcher.windowFullAt();
    return finish();
}

PairResult PairRun::finish()
{
    if (m_services.interactive()) {
        m_services.ShowProgress(1, kProgressUnits);
        m_services.setStatusLine("");
    }
    m_services.yield();
    if (m_services.StopRequested())
        return PairResult::Stopped;
    if (!m_old.reader.error().empty())
        return fail("OLD Open Error", "INFILE:" + m_old.reader.error() + "\r\n" + oldPath);
    if (!m_new.reader.error().empty())
        return fail("NEW Open Error", "INFILE:" + m_new.reader.error() + "\r\n" + newPath);
    if (!m_old.converted.error().empty())
        return fail("OLD Error", "Chrcode ERR:" + m_old.converted.error() + "\r\n" + kRetryHint);
    if (!m_new.converted.error().empty())
        return fail("NEW Error", "Chrcode ERR:" + m_new.converted.error() + "\r\n" + kRetryHint);

    charset::OutFile *diff = m_job.OptSbnList ? &m_diff : nullptr;
    const report::PairCounts &counts = m_outcome.counts;
    if (m_options.OptSimple)
        report::WriteSummarySimple(m_report, diff, m_layout, counts, m_body);
    else
        report::WriteSummary(m_report, diff, m_layout, counts, m_body);
    if (m_old.isConverted())
        report::RedateStamp(m_report, m_stamps.oldAt, m_old.converted.endTime());
    if (m_new.isConverted())
        report::RedateStamp(m_report, m_stamps.newAt, m_new.converted.endTime());

    closeInputs();
    // A write that failed (a full disk) must not pass for a finished report.
    if (!m_report.commit())
        return fail("List Write Error", "OUTPUT:" + m_report.error() + "\r\n" + m_job.OutputPath);
    if (m_job.OptSbnList && !m_diff.commit())
        return fail("Sbn List Write Error", "OUTPUT:" + m_diff.error() + "\r\n" + m_job.DiffPath);
    if (m_job.OptMrgSrc && !m_merge.commit())
        return fail("Merge Source Write Error",
                    "OUTPUT:" + m_merge.error() + "\r\n" + m_job.MergePath);

    if (counts.total() > 0)
        return PairResult::Differences;
    if (m_options.NoCompList == 1) {
        core::removeOutputFile(m_job.OutputPath);
        if (m_job.OptSbnList)
            core::removeOutputFile(m_job.DiffPath);
    }
    return PairResult::NoChange;
}

void PairRun::closeInputs()
{
    m_old.close();
    m_new.close();
}

// The bytes of a side's input: the size of the file opened, or, for a
// converted side, the size of the input read (its path names the copy it
// stands for).
std::uint64_t PairRun::inputSize(const ReaderSource &side)
{
    return side.isConverted() ? side.converted.size() : side.reader.fileSize();
}

void RecordPairOutcome(PairEnv &env, const std::string &oldPath, const std::string &newPath,
                       PairOutcome &outcome)
{
    const report::PairCounts &c = outcome.counts;
    if (outcome.result == PairResult::Stopped)
        outcome.status = kStopStatus;
    if (outcome.status.empty() && c.total() == 0)
        outcome.status = "変更なし  " + std::string(" Old(New)=") + field5(c.OldLines);
    if (env.job.OptCsvList && env.csv)
        env.csv->WriteCsvRecord(oldPath, newPath, c, outcome.status, env.options.CsvStatus == 1);
    env.services.AddResultEntry(env.job.OutputPath,
                                outcome.status.empty() ? resultMessage(c) : outcome.status);
    if (outcome.result == PairResult::Differences && outcome.windowFullAt > 0)
        env.services.resultNotice(
            env.job.OutputPath,
            windowFullNotice(env.job.OldPath, env.options.OptBuff, outcome.windowFullAt));
}

} // namespace

ResultPaths MakeResultPaths(const core::CompareJob &job, const settings::CompareOptions &options,
                            const std::string &oldPath, const std::string &newPath)
{
    std::string dir;
    switch (job.OutputLocation) {
    case core::ResultLocation::OldDir:
        dir = core::DirPart(oldPath);
        break;
    case core::ResultLocation::NewDir:
        dir = core::DirPart(newPath);
        break;
    case core::ResultLocation::ElseDir:
        dir = job.ElseDir;
        break;
    case core::ResultLocation::ContOutDirPath:
        dir = options.ContOutDirPath;
        break;
    }
    dir = core::DirWithSep(dir);
    const bool byNew = job.OutputLocation == core::ResultLocation::NewDir;
    const std::string token = core::ResultBaseName(byNew ? newPath : oldPath);
    ResultPaths paths;
    paths.OutputPath = dir + core::expandPattern(options.ComboLstLst, token);
    if (job.OptSbnList)
        paths.DiffPath = dir + core::expandPattern(options.ComboLstSbn, token);
    if (job.OptMrgSrc)
        paths.MergePath = dir + core::BaseNamePart(oldPath) + "_MRG" + core::ExtPart(oldPath);
    return paths;
}

core::CompareJob pairJob(const core::CompareJob &job, const settings::CompareOptions &options,
                         const std::string &oldPath, const std::string &newPath)
{
    core::CompareJob pair = job;
    pair.OldPath = oldPath;
    pair.NewPath = newPath;
    ResultPaths paths = MakeResultPaths(job, options, oldPath, newPath);
    pair.OutputPath = std::move(paths.OutputPath);
    pair.DiffPath = std::move(paths.DiffPath);
    pair.MergePath = std::move(paths.MergePath);
    return pair;
}

std::string resultMessage(const report::PairCounts &c)
{
    return "UnMatch=" + field5(c.total()) + " OLD=" + field5(c.OldLines) +
           " NEW=" + field5(c.NewLines) + " Rep=" + field5(c.Rep) + " Add=" + field5(c.Add) +
           " Del=" + field5(c.Del);
}

std::string windowFullNotice(const std::string &oldPath, int optBuff, std::int64_t line)
{
    return oldPath + ": a difference longer than OptBuff (" + std::to_string(optBuff) +
           ") lines at Old line " + std::to_string(line) +
           ": the lines after it may be paired wrongly; raise OptBuff";
}

PairOutcome ComparePair(PairEnv &env)
{
    PairOutcome outcome;
    std::string oldPath, newPath;
    {
        PairRun run(env, outcome);
        outcome.result = run.run();
        oldPath = run.oldPath;
        newPath = run.newPath;
    }
    RecordPairOutcome(env, oldPath, newPath, outcome);
    return outcome;
}

} // namespace dorvan::compare
