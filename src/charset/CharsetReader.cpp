#include "CharsetReader.h"

#include "BlockLineSplitter.h"
#include "FileBytes.h"
#include "JudgeCode.h"
#include "LineConverter.h"
#include "LineSplit.h"
#include "TextIO.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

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
    if (!readJudgedBytes(input.fd(), detection.head, judged, error)) {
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

bool holdsLineEnd(const std::string &text)
{
    return std::memchr(text.data(), '\n', text.size()) != nullptr ||
           std::memchr(text.data(), '\r', text.size()) != nullptr;
}

} // namespace

struct ConvertedInput::State
{
    explicit State(core::RunServices &s) : services(s) {}

    bool next(std::string_view &line);
    bool nextPiece(std::string_view &line);
    void end();

    core::RunServices &services;
    InputFile input;
    LineConverter converter;
    std::optional<BlockLineSplitter> lines;
    size_t block = kConvertBlock;
    std::string name;
    std::uint64_t size = 0;
    std::uint64_t consumed = 0;
    size_t count = 0;
    std::string text; // the line last converted
    // A converted line that holds line ends, and the pieces it splits into.
    std::string pieces;
    std::optional<LineSplitter> piece;
    bool done = false;
    std::time_t endTime = 0;
    std::string error;
};

// The conversion's loop: one reused text buffer, the input read in blocks,
// status texts only every 10,000 lines.
bool ConvertedInput::State::next(std::string_view &line)
{
    if (piece && nextPiece(line))
        return true;
    if (done)
        return false;
    std::string_view bytes;
    if (!lines->next(bytes)) {
        end();
        return false;
    }
    if (lines->lineBegin() == 0)
        bytes.remove_prefix(converter.markLength(bytes));
    text.clear();
    if (!bytes.empty()) {
        // No code gives more Shift_JIS bytes than its own for common text:
        // the buffer is sized once for the line instead of growing twice.
        text.reserve(bytes.size());
        converter.convert(bytes, text);
    }
    // The raw bytes of a line longer than a block are no longer needed.
    if (lines->bufferSize() > block)
        lines->shrink();
    consumed = lines->lineEnd();
    if (++count % kLinesPerProgress == 0)
        services.setStatusLine(progressText(name, lines->lineEnd(), size > 0 ? size - 1 : 0));
    if (holdsLineEnd(text)) {
        pieces = text + "\r\n";
        piece.emplace(pieces, LineSplit::Bytes);
        return nextPiece(line);
    }
    line = text;
    return true;
}

bool ConvertedInput::State::nextPiece(std::string_view &line)
{
    if (piece->next(line))
        return true;
    piece.reset();
    return false;
}

void ConvertedInput::State::end()
{
    done = true;
    if (lines->failed()) {
        error = describeError(lines->errorNumber());
        services.setStatusLine("");
    } else {
        consumed = size;
        services.setStatusLine(name + " 変換中 ･･･ 100%");
        services.setStatusLine("");
    }
    endTime = std::time(nullptr);
    input.close();
    lines.reset();
    std::string().swap(text);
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
    path = copyName(path, plan.name);
    input.m_state = std::move(state);
    return {};
}

} // namespace dorvan::charset
