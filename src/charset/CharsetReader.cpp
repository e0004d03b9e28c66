#include "CharsetReader.h"

#include "BlockLineSplitter.h"
#include "FileBytes.h"
#include "JudgeCode.h"
#include "LineConverter.h"
#include "LineSplit.h"
#include "TextIO.h"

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

// Converted lines on their way from the converting thread to the compare:
// the lines' bytes one after another, where each ends, and the status texts
// due on the way (after every 10,000th input line).
struct Batch
{
    std::string text;
    std::vector<size_t> ends;
    std::vector<std::pair<size_t, std::string>> statuses; // after line i
    std::uint64_t consumed = 0;                           // input bytes read up to its last line
    bool last = false;                                    // the input ends with this batch
    int error = 0;                                        // the errno of a failed read, with last

    void clear()
    {
        text.clear();
        ends.clear();
        statuses.clear();
        last = false;
    }
};

// A batch is handed on once it holds this many bytes of text.
constexpr size_t kBatchText = size_t{1} << 18;
// Batches in flight per input: one read by the compare, the others filled.
constexpr size_t kBatches = 4;

// The conversion of one input runs on a thread of its own, a few batches
// ahead of the compare, so that converting costs the compare no time of
// its own on a machine with a core to spare. Memory stays bounded by the
// batches: a line longer than a block is converted only once the compare
// has taken every line before it, and its batch is given back in full.
struct ConvertedInput::State
{
    explicit State(core::RunServices &s) : services(s) {}
    ~State() { stopThread(); }

    void start()
    {
        worker = std::thread([this] { convertAll(); });
    }
    bool next(std::string_view &line);
    void end(const Batch &batch);

    core::RunServices &services;
    InputFile input;
    LineConverter converter;
    std::optional<BlockLineSplitter> lines;
    size_t block = kConvertBlock;
    std::string name;
    std::uint64_t size = 0;
    std::uint64_t consumed = 0;
    std::time_t endTime = 0;
    std::string error;
    bool done = false;

    // The compare's side.
    std::unique_ptr<Batch> current;
    size_t line = 0; // the next line of current

private:
    void convertAll();
    bool fill(Batch &batch, size_t &count);
    void convertLine(std::string_view bytes, Batch &batch);
    std::unique_ptr<Batch> spare();
    void waitUntilAllTaken();
    void stopThread();

    std::thread worker;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::unique_ptr<Batch>> full; // filled, in order
    std::vector<std::unique_ptr<Batch>> free;
    size_t made = 0;
    bool stopping = false;
    // A long line read but not yet converted, for the next batch.
    bool held = false;
    std::string_view heldBytes;

    void giveBack(std::unique_ptr<Batch> batch);
    std::unique_ptr<Batch> take();
};

std::unique_ptr<Batch> ConvertedInput::State::spare()
{
    std::unique_lock<std::mutex> lock(mutex);
    if (free.empty() && made < kBatches) {
        ++made;
        return std::make_unique<Batch>();
    }
    changed.wait(lock, [this] { return stopping || !free.empty(); });
    if (stopping)
        return nullptr;
    std::unique_ptr<Batch> batch = std::move(free.back());
    free.pop_back();
    return batch;
}

// Until every batch made is back: the compare has taken every line so far.
void ConvertedInput::State::waitUntilAllTaken()
{
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return stopping || free.size() + 1 == made; });
}

void ConvertedInput::State::giveBack(std::unique_ptr<Batch> batch)
{
    // The room of a long line goes back to the system, not to the next batch.
    if (batch->text.capacity() > 2 * kBatchText)
        std::string().swap(batch->text);
    batch->clear();
    std::lock_guard<std::mutex> lock(mutex);
    free.push_back(std::move(batch));
    changed.notify_all();
}

std::unique_ptr<Batch> ConvertedInput::State::take()
{
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return !full.empty(); });
    std::unique_ptr<Batch> batch = std::move(full.front());
    full.pop_front();
    changed.notify_all();
    return batch;
}

void ConvertedInput::State::stopThread()
{
    if (!worker.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    worker.join();
}

// The converting thread: batch after batch until the input ends.
void ConvertedInput::State::convertAll()
{
    size_t count = 0;
    for (;;) {
        std::unique_ptr<Batch> batch = spare();
        if (!batch)
            return;
        const bool more = fill(*batch, count);
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping)
            return;
        full.push_back(std::move(batch));
        changed.notify_all();
        if (!more)
            return;
    }
}

// Converts lines into batch until it is full or the input ends (false).
// The hot loop: the input read in blocks, the text appended in place.
bool ConvertedInput::State::fill(Batch &batch, size_t &count)
{
    std::string_view bytes;
    while (batch.text.size() < kBatchText) {
        if (held) {
            bytes = heldBytes;
            held = false;
        } else if (!lines->next(bytes)) {
            batch.last = true;
            batch.error = lines->failed() ? lines->errorNumber() : 0;
            batch.consumed = size;
            return false;
        }
        if (lines->bufferSize() > block) {
            // A line longer than a block: hand on what is here, wait until
            // the compare has taken it, and convert the line on its own.
            if (!batch.ends.empty()) {
                held = true;
                heldBytes = bytes;
                return true;
            }
            waitUntilAllTaken();
        }
        if (lines->lineBegin() == 0)
            bytes.remove_prefix(converter.markLength(bytes));
        convertLine(bytes, batch);
        batch.consumed = lines->lineEnd();
        if (++count % kLinesPerProgress == 0)
            batch.statuses.emplace_back(
                batch.ends.size() - 1,
                progressText(name, lines->lineEnd(), size > 0 ? size - 1 : 0));
        if (lines->bufferSize() > block) {
            lines->shrink(); // its bytes are no longer needed
            return true;
        }
    }
    return true;
}

// Appends the Shift_JIS text of one input line to the batch; a text that
// holds line ends is split there.
void ConvertedInput::State::convertLine(std::string_view bytes, Batch &batch)
{
    std::string &text = batch.text;
    const size_t begin = text.size();
    if (!bytes.empty()) {
        // No code gives more Shift_JIS bytes than its own for common text:
        // the room is made once for the line instead of growing twice.
        text.reserve(begin + bytes.size() + LineConverter::kConvertSlack);
        converter.convert(bytes, text);
    }
    const char *p = text.data() + begin;
    const size_t n = text.size() - begin;
    if (std::memchr(p, '\n', n) == nullptr && std::memchr(p, '\r', n) == nullptr) {
        batch.ends.push_back(text.size());
        return;
    }
    std::string pieces = text.substr(begin) + "\r\n";
    text.resize(begin);
    LineSplitter split(pieces, LineSplit::Bytes);
    for (std::string_view piece; split.next(piece);) {
        text.append(piece);
        batch.ends.push_back(text.size());
    }
}

bool ConvertedInput::State::next(std::string_view &out)
{
    for (;;) {
        if (current && line < current->ends.size()) {
            const size_t begin = line == 0 ? 0 : current->ends[line - 1];
            out = std::string_view(current->text).substr(begin, current->ends[line] - begin);
            for (const auto &[after, status] : current->statuses)
                if (after == line)
                    services.setStatusLine(status);
            ++line;
            return true;
        }
        if (done)
            return false;
        if (current) {
            consumed = current->consumed;
            if (current->last) {
                end(*current);
                giveBack(std::move(current));
                return false;
            }
            giveBack(std::move(current));
        }
        current = take();
        line = 0;
    }
}

void ConvertedInput::State::end(const Batch &batch)
{
    done = true;
    if (batch.error != 0) {
        error = describeError(batch.error);
        services.setStatusLine("");
    } else {
        consumed = size;
        services.setStatusLine(name + " 変換中 ･･･ 100%");
        services.setStatusLine("");
    }
    endTime = std::time(nullptr);
    stopThread();
    input.close();
    lines.reset();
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
    return m_state ? m_state->endTime : 0;
}

std::uint64_t ConvertedInput::size() const
{
    return m_state ? m_state->size : 0;
}

std::uint64_t ConvertedInput::consumed() const
{
    return m_state ? m_state->consumed : 0;
}

void ConvertedInput::close()
{
    m_state.reset();
}

ReadResult ReadInCharset(std::string &path, const settings::CompareOptions &options,
                         core::RunServices &services, ConvertedInput &input, size_t blockSize)
{
    input.close();
    const std::string remembered = services.statusLine();
    if (options.CharsetCode.empty())
        return {};

    auto state = std::make_unique<ConvertedInput::State>(services);
    std::string error;
    if (!state->input.open(path, error)) {
        services.setStatusLine("文字コード判定中");
        services.setStatusLine(remembered);
        return failure(error);
    }
    Detection detection;
    ReadResult result;
    if (!detect(state->input, remembered, services, detection, result))
        return result;

    Plan plan = planFor(options.CharsetCode, detection.code);
    if (plan.name == "Shift_JIS")
        return {};
    services.setStatusLine(plan.name + " 変換中");
    services.yield();
    if (services.StopRequested())
        return {};

    LineConverter &converter = state->converter;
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

    state->block = blockSize;
    state->lines.emplace(plan.split, blockSize);
    state->lines->start(state->input.fd());
    state->size = state->input.size();
    state->name = plan.name;
    state->start();
    path = copyName(path, plan.name);
    input.m_state = std::move(state);
    return {};
}

} // namespace dorvan::charset
