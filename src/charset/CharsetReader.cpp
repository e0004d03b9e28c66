#include "CharsetReader.h"

#include "BlockLineSplitter.h"
#include "FileBytes.h"
#include "JudgeCode.h"
#include "LineConverter.h"
#include "LineSplit.h"
#include "TextIO.h"
#include "core/Paths.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvan::charset {

namespace {

constexpr size_t kLinesPerProgress = 10000;
constexpr int kMaxCopyNames = 1000;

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

// The copy being written, and the private directory it may live in.
struct Copy
{
    OutFile out;
    std::string path;
    std::string privateDir;

    // Closes and removes what was made.
    void discard()
    {
        out.discard();
        if (!path.empty())
            std::remove(path.c_str());
        if (!privateDir.empty())
            std::remove(privateDir.c_str());
    }
};

// Creates the first free name of base, base_1, base_2, ... with O_EXCL, so
// that no file that was there before is touched. Returns 0 or the errno of
// the failure.
int createFree(const std::string &base, Copy &copy)
{
    for (int n = 0; n < kMaxCopyNames; ++n) {
        std::string candidate = n == 0 ? base : base + "_" + std::to_string(n);
        if (copy.out.createNew(candidate)) {
            copy.path = std::move(candidate);
            return 0;
        }
        if (copy.out.errorNumber() != EEXIST)
            return copy.out.errorNumber();
    }
    return EEXIST;
}

bool unwritableDirectory(int err)
{
    return err == EACCES || err == EPERM || err == EROFS;
}

// Creates the copy beside the input, or in a private temporary directory
// when the input's directory cannot be written.
bool createCopy(const std::string &input, const std::string &charsetName, Copy &copy,
                std::string &error)
{
    std::string suffix = "_" + charsetName;
    for (char &c : suffix)
        if (c == '/')
            c = '_';
    int err = createFree(input + suffix, copy);
    if (err == 0)
        return true;
    if (!unwritableDirectory(err)) {
        error = describeError(err);
        return false;
    }
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = (tmp && *tmp ? std::string(tmp) : std::string("/tmp")) + "/dorvan-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        error = describeError(err);
        return false;
    }
    copy.privateDir = pattern;
    int tmpErr = createFree(core::DirWithSep(pattern) + core::FileNamePart(input) + suffix, copy);
    if (tmpErr == 0)
        return true;
    error = describeError(tmpErr);
    copy.discard();
    return false;
}

// NAME " 変換中 ･･･ " percent "%": how far into the bytes the line ending
// before lineEnd reached, rounded to a whole percent.
std::string progressText(const std::string &name, size_t lineEnd, size_t lastIndex)
{
    size_t lastByte = lineEnd > 0 ? lineEnd - 1 : 0;
    double percent = lastIndex > 0 ? static_cast<double>(lastByte) / lastIndex * 100 : 100;
    long rounded = static_cast<long>(std::floor(percent + 0.5));
    return name + " 変換中 ･･･ " + std::to_string(rounded) + "%";
}

ReadResult failure(std::string error)
{
    return {false, std::move(error)};
}

// The input, open for reading while the call runs.
class InputFile
{
public:
    ~InputFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool open(const std::string &path, std::string &error)
    {
        m_fd = openRegularFile(path, error); // a FIFO or device is refused
        return m_fd >= 0;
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

// Writes the Shift_JIS copy of the input, line by line as the input is
// read in blocks. On success the copy is closed and named in copy.path.
ReadResult convert(InputFile &input, const std::string &path, Plan plan, const Detection &detection,
                   core::RunServices &services, size_t blockSize, Copy &copy, bool &stopped)
{
    auto fail = [&services](const std::string &text) {
        services.setStatusLine("");
        services.yield();
        return failure(text);
    };
    LineConverter converter;
    if (!converter.open(plan.name, detection.head, detection.code))
        return fail(converter.error());
    // A 16-bit code split at single CR and LF bytes would lose its lines
    // whatever the name it goes by ("UNICODE", "UCS-2", ...).
    if (converter.unitSize() == 2)
        plan.split = LineSplit::TwoByte;
    if (plan.split == LineSplit::TwoByte && converter.bigEndian16())
        plan.split = LineSplit::TwoByteBigEndian;
    std::string error;
    if (!createCopy(path, plan.name, copy, error))
        return fail(error);

    // The hot loop: one reused text buffer, the input read in blocks, the
    // copy written through the OutFile buffer, status texts only every
    // 10,000 lines.
    const std::uint64_t size = input.size();
    const std::uint64_t lastIndex = size > 0 ? size - 1 : 0;
    BlockLineSplitter lines(plan.split, blockSize);
    lines.start(input.fd());
    std::string_view line;
    std::string text;
    size_t count = 0;
    while (lines.next(line)) {
        if (lines.lineBegin() == 0)
            line.remove_prefix(converter.markLength(line));
        text.clear();
        if (!line.empty())
            converter.convert(line, text);
        copy.out.writeLine(text);
        if (++count % kLinesPerProgress != 0)
            continue;
        services.setStatusLine(progressText(plan.name, lines.lineEnd(), lastIndex));
        services.yield();
        if (services.StopRequested()) {
            copy.discard();
            stopped = true;
            return {};
        }
    }
    if (lines.failed()) {
        copy.discard();
        return fail(describeError(lines.errorNumber()));
    }
    services.setStatusLine(plan.name + " 変換中 ･･･ 100%");
    services.yield();

    if (!copy.out.commit()) {
        std::string writeError = copy.out.error();
        copy.discard();
        return fail(writeError);
    }
    services.setStatusLine("");
    services.yield();
    return {};
}

} // namespace

ReadResult ReadInCharset(std::string &path, const settings::CompareOptions &options,
                         core::RunServices &services, std::vector<std::string> &tempCopies,
                         size_t blockSize)
{
    const std::string remembered = services.statusLine();
    if (options.CharsetCode.empty())
        return {};

    InputFile input;
    std::string error;
    if (!input.open(path, error)) {
        services.setStatusLine("文字コード判定中");
        services.setStatusLine(remembered);
        return failure(error);
    }
    Detection detection;
    ReadResult result;
    if (!detect(input, remembered, services, detection, result))
        return result;

    Plan plan = planFor(options.CharsetCode, detection.code);
    if (plan.name == "Shift_JIS")
        return {};
    services.setStatusLine(plan.name + " 変換中");
    services.yield();
    if (services.StopRequested())
        return {};

    Copy copy;
    bool stopped = false;
    result = convert(input, path, plan, detection, services, blockSize, copy, stopped);
    if (!result.ok || stopped)
        return result;
    path = copy.path;
    tempCopies.push_back(copy.path);
    if (!copy.privateDir.empty())
        tempCopies.push_back(copy.privateDir);
    return {};
}

void deleteTempCopies(std::vector<std::string> &tempCopies)
{
    for (const std::string &p : tempCopies)
        std::remove(p.c_str());
    tempCopies.clear();
}

} // namespace dorvan::charset
