#pragma once
// Reading an input in its character code for a compare. By CharsetCode:
// empty is the standard mode (the file is used unchanged as Shift_JIS);
// "FULLAUTO(遅め)" judges the code and converts to Shift_JIS unless it is
// Shift_JIS already; any other text names the charset to convert from
// (detection then only tells whether the lines are split as UTF-16: they are
// when the file is judged UTF-16, when the name begins with "UTF16" or
// "UTF-16", and whenever the charset is a 16-bit code).
//
// A converted input is never written anywhere: its lines are converted
// while the compare reads them, on threads of their own that run a few
// batches of lines ahead (up to three for a code whose lines convert each on
// its own, taking turns at segments of half a block), the input read in
// blocks, so memory stays bounded by the blocks, the batches and twice the
// longest line whatever the file's size. The
// compare still names the input by the path a Shift_JIS copy would have
// had, path + "_" + charset name (a "/" in the name becomes "_"), and dates
// it by the time its last line was converted. The lines are those of such a
// copy read back: one per input line, and a converted line that holds a CR
// or an LF (UTF-7 can encode them) splits there, as it would in the copy.
//
// Status texts go to LblBar: "文字コード判定中", the text it had before,
// NAME " 変換中"; then, as the lines are read, NAME " 変換中 ･･･ " percent
// "%" every 10,000 lines, the same with 100 at the end, then nothing.

#include "core/RunServices.h"
#include "settings/Options.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

namespace dorvan::charset {

// The CharsetCode of the automatic mode.
inline constexpr std::string_view kFullAuto = "FULLAUTO(遅め)";

struct ReadResult
{
    bool ok = true;
    std::string error; // the platform's description of the failure
};

// The block in which an input is read while it is converted.
inline constexpr size_t kConvertBlock = size_t{1} << 20;

// The Shift_JIS lines of an input being converted. Inactive (no lines)
// until ReadInCharset plans a conversion for it.
class ConvertedInput
{
public:
    ConvertedInput();
    ~ConvertedInput();
    ConvertedInput(const ConvertedInput &) = delete;
    ConvertedInput &operator=(const ConvertedInput &) = delete;

    bool active() const { return m_state != nullptr; }
    // The next line in Shift_JIS without its line end, valid until the next
    // call; false at the end of the input or when a read failed (error()).
    bool next(std::string_view &line);
    // The platform's description of a read failure, or empty.
    const std::string &error() const;
    // When the last line was converted; 0 until then.
    std::time_t endTime() const;
    // The input's size in bytes, and the bytes of it read so far (up to the
    // end of the line last returned).
    std::uint64_t size() const;
    std::uint64_t consumed() const;
    // Closes the input; the lines end.
    void close();

    // For lines taken on another thread than the one that owns the run's
    // services: from now on next() holds its status texts (and size() and
    // consumed() may be read from the services' thread), and
    // showHeldStatus(), called there, shows those held so far in order.
    void holdStatusTexts();
    void showHeldStatus();

private:
    struct State;
    friend ReadResult ReadInCharset(std::string &, const settings::CompareOptions &,
                                    core::RunServices &, ConvertedInput &, size_t, int *);
    std::unique_ptr<State> m_state;
};

// Reads path in the code CharsetCode selects, in three steps: detect (the
// judgement reads the head of the file, or on past a plain ASCII head until
// a telling byte), plan (the charset and the line splitting), and, when a
// conversion is needed, make input ready to deliver the converted lines
// (read in blocks of blockSize bytes) and replace path by the copy's name.
// A stop request ends the call with ok, the path unchanged and input
// inactive. An empty input reads as a Shift_JIS text without lines.
// When judgedFile is given and the judged file is to be read as it is (no
// conversion, no stop), *judgedFile is its descriptor, still open, for the
// caller to read from its start and close; else -1. (The caller reads the
// file that was judged, and opens it once.)
ReadResult ReadInCharset(std::string &path, const settings::CompareOptions &options,
                         core::RunServices &services, ConvertedInput &input,
                         size_t blockSize = kConvertBlock, int *judgedFile = nullptr);

} // namespace dorvan::charset
