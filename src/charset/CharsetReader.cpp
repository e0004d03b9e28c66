#include "CharsetReader.h"

#include "BlockLineSplitter.h"
#include "FileBytes.h"
#include "JudgeCode.h"
#include "LineConverter.h"
#include "LineSplit.h"
#include "TextIO.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace dorvan::charset {

namespace {

constexpr size_t kLinesPerProgress = 10000;

// How the file is converted: from which charset, split how.
struct Plan
{
    std::string name;
    LineSplit split = LineSplit::Bytes;
};

Plan planFor(const std::string &charsetCode, std::string_view code)
{
    Plan plan;
    if (charsetCode == kFullAuto) {
        plan.name = std::string(charsetNameForCode(code));
        plan.split = code == kCodeUNICODE ? LineSplit::TwoByte : LineSplit::Bytes;
        return plan;
    }
    plan.name = charsetCode;
    bool utf16 = code == kCodeUNICODE || charsetCode.starts_with("UTF16") ||
                 charsetCode.starts_with("UTF-16");
    plan.split = utf16 ? LineSplit::TwoByte : LineSplit::Bytes;
    return plan;
}

// The name a Shift_JIS copy of the input would have had.
std::string copyName(const std::string &input, const std::string &charsetName)
{
    std::string suffix = "_" + charsetName;
    for (char &c : suffix)
        if (c == '/')
            c = '_';
    return input + suffix;
}

// NAME " 変換中 ･･･ " percent "%": how far into the bytes the line ending
// before lineEnd reached, rounded to a whole percent.
std::string progressText(const std::string &name, std::uint64_t lineEnd, std::uint64_t lastIndex)
{
    std::uint64_t lastByte = lineEnd > 0 ? lineEnd - 1 : 0;
    double percent =
        lastIndex > 0 ? static_cast<double>(lastByte) / static_cast<double>(lastIndex) * 100 : 100;
    long rounded = static_cast<long>(std::floor(percent + 0.5));
    return name + " 変換中 ･･･ " + std::to_string(rounded) + "%";
}

ReadResult failure(std::string error)
{
    return {false, std::move(error)};
}

// The input, open for reading while its lines are taken.
class InputFile
{
public:
    ~InputFile() { close(); }
    bool open(const std::string &path, std::string &error)
    {
        m_fd = openRegularFile(path, error); // a FIFO or device is refused
        return m_fd >= 0;
    }
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    int fd() const { return m_fd; }
    // Hands the descriptor on: the file stays open.
    int release() { return std::exchange(m_fd, -1); }
    // The size now, for the progress texts.
    std::uint64_t size() const
    {
        struct stat st
        {
        };
        return ::fstat(m_fd, &st) == 0 && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size)
                                                         : 0;
    }

private:
    int m_fd = -1;
};

// What the judgement saw: the code, and the file's first bytes (the
// converter looks there for a byte-order mark).
struct Detection
{
    std::string_view code;
    std::string head;
};

// Judges the code of the open input: "文字コード判定中", read what the
// judgement needs, yield; the remembered status text is put back after.
// False with ok when a stop request came, false with an error when the
// file could not be read.
bool detect(InputFile &input, const std::string &remembered, core::RunServices &services,
            Detection &detection, ReadResult &result)
{
    services.setStatusLine("文字コード判定中");
    std::string judged, error;
    // A long plain ASCII head is read on block by block: the window stays
    // responsive, and a stop request ends the search.
    auto keepGoing = [&services] {
        services.yield();
        return !services.StopRequested();
    };
    if (!readJudgedBytes(input.fd(), detection.head, judged, error, keepGoing)) {
        services.setStatusLine(remembered);
        result = failure(error);
        return false;
    }
    services.yield();
    if (services.StopRequested())
        return false;
    detection.code = JudgeCode(judged);
    services.setStatusLine(remembered);
    services.yield();
    return true;
}

} // namespace

// Converted lines on their way from a converting thread to the compare:
// the lines' bytes one after another, where each ends, and where in the
// input each input line ended (0 for a piece of a line that held line
// ends, but its last).
struct Batch
{
    struct End
    {
        size_t text;         // where the line's text ends
        std::uint64_t input; // where its input line ends, or 0
    };
    std::string text;
    std::vector<End> ends;
    std::uint64_t consumed = 0; // input bytes read up to its last line
    size_t worker = 0;          // whose batch it is
    bool segmentEnd = false;    // the last batch of its segment
    bool last = false;          // the input ends with this batch
    int error = 0;              // the errno of a failed read, with last

    void clear()
    {
        text.clear();
        ends.clear();
        segmentEnd = last = false;
        error = 0;
    }
};

// A batch is handed on once it holds this many bytes of text.
constexpr size_t kBatchText = size_t{1} << 17;
// The room a batch is made with: its text, the room a conversion may claim
// beyond a line's bytes, and a line of common length, so that its text is
// not moved as it fills.
constexpr size_t kBatchRoom = kBatchText + LineConverter::kConvertSlack + (size_t{1} << 12);
// A file is cut into segments of half a block, converted by the workers in
// turn. A worker holds batches enough for the text of a whole segment and
// the batch the compare reads, so that it converts its next segment while
// the compare reads the others' and never waits for the compare in
// between.
constexpr size_t kBatches = 6;
// Workers per input for a code whose lines convert each on its own: the
// compare of a pair reads twice a worker's pace, so three keep it fed with
// one to spare for a loaded machine; fewer when the cores are few.
constexpr size_t kMaxWorkers = 3;

size_t workersFor(std::uint64_t size, std::uint64_t segment)
{
    const unsigned cores = std::thread::hardware_concurrency();
    if (size <= segment || cores < 4)
        return 1;
    return cores >= 8 ? kMaxWorkers : 2;
}

// The first line start at or after offset s of the file: 0, or the byte
// after a LF, or after a CR that no LF follows. size when none is left; -1
// on a read failure (errno set).
std::int64_t lineStartFrom(int fd, std::uint64_t s, std::uint64_t size)
{
    if (s == 0 || s >= size)
        return static_cast<std::int64_t>(std::min(s, size));
    // A line start is mostly a few bytes on: the first look reads little,
    // so a segment's edge costs no second read of its block.
    char buffer[1 << 16];
    size_t chunk = 1 << 10;
    std::uint64_t at = s - 1;
    bool afterCr = false;
    while (at < size) {
        ssize_t n = ::pread(fd, buffer, chunk, static_cast<off_t>(at));
        chunk = std::min(2 * chunk, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        for (ssize_t i = 0; i < n; ++i) {
            const char c = buffer[i];
            if (afterCr)
                return static_cast<std::int64_t>(at + static_cast<std::uint64_t>(i) +
                                                 (c == '\n' ? 1 : 0));
            if (c == '\n')
                return static_cast<std::int64_t>(at + static_cast<std::uint64_t>(i) + 1);
            afterCr = c == '\r';
        }
        at += static_cast<std::uint64_t>(n);
    }
    return static_cast<std::int64_t>(size);
}

// The conversion of one input runs on threads of its own, a few batches
// ahead of the compare, so that converting costs the compare little time
// of its own on a machine with cores to spare. A code whose lines convert
// each on its own and split at single bytes (UTF-8, EUC-JP, ...) is cut
// into segments at line starts, converted by the workers in turn; others
// by one worker from the first line to the last. Memory stays bounded by
// the batches: a line longer than a block is converted only once the
// compare has taken every line before it, and its batch is given back in
// full.
struct ConvertedInput::State
{
    explicit State(core::RunServices &s) : services(s) {}
    ~State() { stopWorkers(); }

    // One converting thread: its own descriptor, splitter, converter and
    // batches, and the lock over its batches, so that a hand-off wakes only
    // the two threads it concerns.
    struct Worker
    {
        std::mutex mutex;
        std::condition_variable changed;
        InputFile input;
        LineConverter converter;
        std::optional<BlockLineSplitter> lines;
        std::thread thread;
        std::deque<std::unique_ptr<Batch>> full; // filled, in order
        std::vector<std::unique_ptr<Batch>> free;
        size_t made = 0;
        std::uint64_t segment = 0; // the segment being converted
        // The last line start found, from which offset: no line starts
        // between the two, so a later look from there on ends at once
        // (the segments within a long line are not searched again).
        std::uint64_t lookedFrom = 0;
        std::int64_t foundStart = -1;
        std::int64_t lineStart(std::uint64_t from, std::uint64_t size)
        {
            if (foundStart >= 0 && from >= lookedFrom &&
                from <= static_cast<std::uint64_t>(foundStart))
                return foundStart;
            lookedFrom = from;
            foundStart = lineStartFrom(input.fd(), from, size);
            return foundStart;
        }
        // A long line read but not yet converted, for the next batch.
        bool held = false;
        std::string_view heldBytes;
    };

    bool open(const std::string &path, const Plan &plan, const Detection &detection,
              size_t blockSize, std::string &error);
    bool next(std::string_view &line);

    // The status texts of next(): shown at once, or held for
    // showHeldStatus() on the thread that owns the services.
    void status(std::string text);
    void showHeldStatus();

    core::RunServices &services;
    std::string name;
    std::uint64_t size = 0;
    std::atomic<std::uint64_t> consumed{0}; // read by the progress bar's thread
    std::atomic<std::time_t> endTime{0};
    std::string error;
    bool holdStatus = false;
    std::atomic<bool> statusHeld{false};
    std::mutex statusMutex;
    std::vector<std::string> heldTexts;

private:
    void run(size_t index);
    bool convertSegment(size_t index, std::uint64_t begin, std::uint64_t end, bool fileEnd);
    bool fill(size_t index, Batch &batch, std::uint64_t end);
    void convertLine(Worker &w, std::string_view bytes, std::uint64_t inputEnd, Batch &batch);
    std::unique_ptr<Batch> spare(size_t index);
    bool hand(size_t index, std::unique_ptr<Batch> batch);
    void waitUntilAllTaken(size_t index, std::uint64_t segment);
    void giveBack(std::unique_ptr<Batch> batch);
    std::unique_ptr<Batch> take();
    void end(const Batch &batch);
    void stopWorkers();
    void failBatch(size_t index, int err);

    std::vector<std::unique_ptr<Worker>> m_workers;
    size_t m_block = kConvertBlock;
    std::uint64_t m_segmentSize = 0; // 0: one segment
    LineSplit m_split = LineSplit::Bytes;
    std::atomic<bool> m_stopping{false};
    // The segment the compare reads; changed under the lock of the worker
    // whose segment it becomes.
    std::atomic<std::uint64_t> m_segment{0};

    // The compare's side, written line by line: on a cache line of its
    // own, away from what the workers read for every line.
    alignas(64) std::unique_ptr<Batch> m_current;
    size_t m_line = 0;  // the next line of m_current
    size_t m_count = 0; // input lines taken
    bool m_done = false;
};

bool ConvertedInput::State::open(const std::string &path, const Plan &plan,
                                 const Detection &detection, size_t blockSize,
                                 std::string &openError)
{
    m_block = blockSize;
    m_split = plan.split;
    auto makeWorker = [&]() -> bool {
        auto w = std::make_unique<Worker>();
        if (!w->input.open(path, openError))
            return false;
        if (!w->converter.open(plan.name, detection.head, detection.code)) {
            openError = w->converter.error();
            return false;
        }
        w->lines.emplace(plan.split, blockSize);
        m_workers.push_back(std::move(w));
        return true;
    };
    if (!makeWorker())
        return false;
    size = m_workers[0]->input.size();
    const bool independent =
        m_split == LineSplit::Bytes && m_workers[0]->converter.linesIndependent();
    const std::uint64_t segment = std::max<std::uint64_t>(blockSize / 2, 1);
    const size_t workers = independent ? workersFor(size, segment) : 1;
    if (workers > 1) {
        while (m_workers.size() < workers)
            if (!makeWorker())
                return false;
        m_segmentSize = segment;
    }
    for (size_t i = 0; i < m_workers.size(); ++i)
        m_workers[i]->thread = std::thread([this, i] { run(i); });
    return true;
}

std::unique_ptr<Batch> ConvertedInput::State::spare(size_t index)
{
    Worker &w = *m_workers[index];
    std::unique_lock<std::mutex> lock(w.mutex);
    if (w.free.empty() && w.made < kBatches) {
        ++w.made;
        auto batch = std::make_unique<Batch>();
        batch->text.reserve(kBatchRoom);
        batch->worker = index;
        return batch;
    }
    w.changed.wait(lock, [&] { return m_stopping || !w.free.empty(); });
    if (m_stopping)
        return nullptr;
    std::unique_ptr<Batch> batch = std::move(w.free.back());
    w.free.pop_back();
    return batch;
}

bool ConvertedInput::State::hand(size_t index, std::unique_ptr<Batch> batch)
{
    Worker &w = *m_workers[index];
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        if (m_stopping)
            return false;
        w.full.push_back(std::move(batch));
    }
    w.changed.notify_all();
    return true;
}

// Until the compare reads the worker's segment and has taken every line
// of it so far.
void ConvertedInput::State::waitUntilAllTaken(size_t index, std::uint64_t segment)
{
    Worker &w = *m_workers[index];
    std::unique_lock<std::mutex> lock(w.mutex);
    w.changed.wait(
        lock, [&] { return m_stopping || (m_segment == segment && w.free.size() + 1 == w.made); });
}

void ConvertedInput::State::giveBack(std::unique_ptr<Batch> batch)
{
    // The room of a long line goes back to the system, not to the next batch.
    if (batch->text.capacity() > 2 * kBatchRoom) {
        std::string().swap(batch->text);
        batch->text.reserve(kBatchRoom);
    }
    batch->clear();
    Worker &w = *m_workers[batch->worker];
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        w.free.push_back(std::move(batch));
    }
    w.changed.notify_all();
}

std::unique_ptr<Batch> ConvertedInput::State::take()
{
    Worker &w = *m_workers[m_segment % m_workers.size()];
    std::unique_lock<std::mutex> lock(w.mutex);
    w.changed.wait(lock, [&] { return !w.full.empty(); });
    std::unique_ptr<Batch> batch = std::move(w.full.front());
    w.full.pop_front();
    return batch;
}

void ConvertedInput::State::stopWorkers()
{
    m_stopping = true;
    for (auto &w : m_workers) {
        // Under the worker's lock: a worker that has just found no reason
        // to wake is waiting by the time of the notice.
        {
            std::lock_guard<std::mutex> lock(w->mutex);
        }
        w->changed.notify_all();
    }
    for (auto &w : m_workers)
        if (w->thread.joinable())
            w->thread.join();
}

// Hands on a batch that ends the input with a read failure.
void ConvertedInput::State::failBatch(size_t index, int err)
{
    std::unique_ptr<Batch> batch = spare(index);
    if (!batch)
        return;
    batch->last = batch->segmentEnd = true;
    batch->error = err != 0 ? err : EIO;
    hand(index, std::move(batch));
}

// A worker: its segments (every n-th from its own), in order, until the
// input ends.
void ConvertedInput::State::run(size_t index)
{
    Worker &w = *m_workers[index];
    const size_t n = m_workers.size();
    for (std::uint64_t k = index;; k += n) {
        w.segment = k;
        std::uint64_t begin = 0, end = size;
        if (m_segmentSize > 0) {
            std::int64_t b = w.lineStart(k * m_segmentSize, size);
            std::int64_t e = w.lineStart((k + 1) * m_segmentSize, size);
            if (b < 0 || e < 0) {
                failBatch(index, errno);
                return;
            }
            begin = static_cast<std::uint64_t>(b);
            end = static_cast<std::uint64_t>(e);
        }
        if (!convertSegment(index, begin, end, end >= size))
            return;
        if (end >= size)
            return;
    }
}

// Converts the lines that begin in [begin, end) into batches; false when
// the work ends (a stop, the input's end, a failure).
bool ConvertedInput::State::convertSegment(size_t index, std::uint64_t begin, std::uint64_t end,
                                           bool fileEnd)
{
    Worker &w = *m_workers[index];
    if (::lseek(w.input.fd(), static_cast<off_t>(begin), SEEK_SET) < 0) {
        failBatch(index, errno);
        return false;
    }
    w.lines->start(w.input.fd(), begin, end);
    w.held = false;
    for (;;) {
        std::unique_ptr<Batch> batch = spare(index);
        if (!batch)
            return false;
        const bool more = fill(index, *batch, end);
        batch->segmentEnd = !more;
        batch->last = !more && (fileEnd || batch->error != 0);
        const bool failed = batch->error != 0;
        if (!hand(index, std::move(batch)) || failed)
            return false;
        if (!more)
            return true;
    }
}

// Converts lines into batch until it is full (true) or the segment ends.
// The hot loop: the input read in blocks, the text appended in place.
bool ConvertedInput::State::fill(size_t index, Batch &batch, std::uint64_t end)
{
    Worker &w = *m_workers[index];
    BlockLineSplitter &lines = *w.lines;
    std::string_view bytes;
    while (batch.text.size() < kBatchText) {
        if (w.held) {
            bytes = w.heldBytes;
            w.held = false;
        } else if (!lines.next(bytes) || lines.lineBegin() >= end) {
            batch.error = lines.failed() ? lines.errorNumber() : 0;
            batch.consumed = std::min(end, size);
            return false;
        }
        if (lines.bufferSize() > m_block) {
            // A line longer than a block: hand on what is here, wait until
            // the compare has taken it, and convert the line on its own.
            if (!batch.ends.empty()) {
                w.held = true;
                w.heldBytes = bytes;
                return true;
            }
            waitUntilAllTaken(index, w.segment);
        }
        if (lines.lineBegin() == 0)
            bytes.remove_prefix(w.converter.markLength(bytes));
        convertLine(w, bytes, lines.lineEnd(), batch);
        batch.consumed = lines.lineEnd();
        if (lines.bufferSize() > m_block) {
            lines.shrink(); // its bytes are no longer needed
            return true;
        }
    }
    return true;
}
// Appends the Shift_JIS text of one input line to the batch; a text that
// holds line ends is split there.
void ConvertedInput::State::convertLine(Worker &w, std::string_view bytes, std::uint64_t inputEnd,
                                        Batch &batch)
{
    std::string &text = batch.text;
    const size_t begin = text.size();
    if (!bytes.empty()) {
        // No code gives more Shift_JIS bytes than its own for common text:
        // the room is made once for the line instead of growing twice.
        text.reserve(begin + bytes.size() + LineConverter::kConvertSlack);
        w.converter.convert(bytes, text);
    }
    const char *p = text.data() + begin;
    const size_t n = text.size() - begin;
    // Lines split at single bytes hold no CR and no LF; most codes cannot
    // make one of other bytes.
    if ((m_split == LineSplit::Bytes && !w.converter.mayMakeLineEnds()) ||
        (std::memchr(p, '\n', n) == nullptr && std::memchr(p, '\r', n) == nullptr)) {
        batch.ends.push_back({text.size(), inputEnd});
        return;
    }
    std::string pieces = text.substr(begin) + "\r\n";
    text.resize(begin);
    LineSplitter split(pieces, LineSplit::Bytes);
    for (std::string_view piece; split.next(piece);) {
        text.append(piece);
        batch.ends.push_back({text.size(), 0});
    }
    batch.ends.back().input = inputEnd;
}

bool ConvertedInput::State::next(std::string_view &out)
{
    for (;;) {
        if (m_current && m_line < m_current->ends.size()) {
            const size_t i = m_line++;
            const size_t begin = i == 0 ? 0 : m_current->ends[i - 1].text;
            const Batch::End &end = m_current->ends[i];
            out = std::string_view(m_current->text.data() + begin, end.text - begin);
            const std::uint64_t inputEnd = end.input;
            if (inputEnd != 0 && ++m_count % kLinesPerProgress == 0)
                status(progressText(name, inputEnd, size > 0 ? size - 1 : 0));
            return true;
        }
        if (m_done)
            return false;
        if (m_current) {
            consumed = m_current->consumed;
            if (m_current->last) {
                end(*m_current);
                giveBack(std::move(m_current));
                return false;
            }
            if (m_current->segmentEnd) {
                Worker &w = *m_workers[(m_segment + 1) % m_workers.size()];
                {
                    std::lock_guard<std::mutex> lock(w.mutex);
                    ++m_segment;
                }
                w.changed.notify_all();
            }
            giveBack(std::move(m_current));
        }
        m_current = take();
        m_line = 0;
    }
}

void ConvertedInput::State::end(const Batch &batch)
{
    m_done = true;
    if (batch.error != 0) {
        error = describeError(batch.error);
        status("");
    } else {
        consumed = size;
        status(name + " 変換中 ･･･ 100%");
        status("");
    }
    endTime = std::time(nullptr);
}

void ConvertedInput::State::status(std::string text)
{
    if (!holdStatus) {
        services.setStatusLine(text);
        return;
    }
    std::lock_guard<std::mutex> lock(statusMutex);
    heldTexts.push_back(std::move(text));
    statusHeld.store(true, std::memory_order_release);
}

void ConvertedInput::State::showHeldStatus()
{
    if (!statusHeld.load(std::memory_order_acquire))
        return;
    std::vector<std::string> texts;
    {
        std::lock_guard<std::mutex> lock(statusMutex);
        texts.swap(heldTexts);
        statusHeld.store(false, std::memory_order_relaxed);
    }
    for (const std::string &text : texts)
        services.setStatusLine(text);
}

ConvertedInput::ConvertedInput() = default;
ConvertedInput::~ConvertedInput() = default;

bool ConvertedInput::next(std::string_view &line)
{
    return m_state && m_state->next(line);
}

const std::string &ConvertedInput::error() const
{
    static const std::string none;
    return m_state ? m_state->error : none;
}

std::time_t ConvertedInput::endTime() const
{
    return m_state ? m_state->endTime.load() : 0;
}

std::uint64_t ConvertedInput::size() const
{
    return m_state ? m_state->size : 0;
}

std::uint64_t ConvertedInput::consumed() const
{
    return m_state ? m_state->consumed.load() : 0;
}

void ConvertedInput::holdStatusTexts()
{
    if (m_state)
        m_state->holdStatus = true;
}

void ConvertedInput::showHeldStatus()
{
    if (m_state)
        m_state->showHeldStatus();
}

void ConvertedInput::close()
{
    m_state.reset();
}

ReadResult ReadInCharset(std::string &path, const settings::CompareOptions &options,
                         core::RunServices &services, ConvertedInput &input, size_t blockSize,
                         int *judgedFile)
{
    if (judgedFile)
        *judgedFile = -1;
    input.close();
    const std::string remembered = services.statusLine();
    if (options.CharsetCode.empty())
        return {};

    InputFile file;
    std::string error;
    if (!file.open(path, error)) {
        services.setStatusLine("文字コード判定中");
        services.setStatusLine(remembered);
        return failure(error);
    }
    Detection detection;
    ReadResult result;
    if (!detect(file, remembered, services, detection, result))
        return result;

    Plan plan = planFor(options.CharsetCode, detection.code);
    if (plan.name == "Shift_JIS") {
        if (judgedFile)
            *judgedFile = file.release();
        return {};
    }
    file.close();
    services.setStatusLine(plan.name + " 変換中");
    services.yield();
    if (services.StopRequested())
        return {};

    LineConverter converter;
    if (!converter.open(plan.name, detection.head, detection.code)) {
        services.setStatusLine("");
        services.yield();
        return failure(converter.error());
    }
    // A 16-bit code split at single CR and LF bytes would lose its lines
    // whatever the name it goes by ("UNICODE", "UCS-2", ...).
    if (converter.unitSize() == 2)
        plan.split = LineSplit::TwoByte;
    if (plan.split == LineSplit::TwoByte && converter.bigEndian16())
        plan.split = LineSplit::TwoByteBigEndian;

    auto state = std::make_unique<ConvertedInput::State>(services);
    state->name = plan.name;
    if (!state->open(path, plan, detection, blockSize, error)) {
        services.setStatusLine("");
        services.yield();
        return failure(error);
    }
    path = copyName(path, plan.name);
    input.m_state = std::move(state);
    return {};
}

} // namespace dorvan::charset
