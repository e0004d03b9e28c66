#pragma once
// The header and the summary of a text compare report, in the full
// (box-drawn) and the simple form. The difference file, when one is written
// for the pair, gets its three head lines and its end line here too.

#include "Layout.h"
#include "core/Text.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace dorvan::report {

// Where a header put the two files' stamps: their byte offsets in the
// report, or kNoStamp when a stamp lies where it cannot be rewritten.
struct StampPlaces
{
    static constexpr std::uint64_t kNoStamp = UINT64_MAX;
    std::uint64_t oldAt = kNoStamp;
    std::uint64_t newAt = kNoStamp;
};

struct HeaderInputs
{
    std::string oldPath; // UTF-8, as the driver holds it after reading
    std::string newPath;
    std::time_t oldStamp = 0; // last-modified times
    std::time_t newStamp = 0;
    std::time_t now = 0;           // run date and time
    StampPlaces *places = nullptr; // filled when given
};

// Dates a file of the header again: writes the stamp of t over the one at
// `at` (from StampPlaces) before the report is committed. The stamp has a
// fixed width, so nothing else moves. False when it cannot be rewritten.
bool RedateStamp(charset::OutFile &report, std::uint64_t at, std::time_t t);

// A file path and its 16-byte stamp laid out in a column of n bytes: line 1
// is the path padded or cut to n bytes (a double-byte character at the cut
// moves to line 2, line 1 ending in a space); line 2 is what is left of the
// path in n - 17 bytes, a space and the stamp. A path wider than 2n - 17
// bytes loses its tail. path is Shift_JIS.
struct NameLines
{
    std::string line1;
    std::string line2;
};
NameLines LayoutNameAndDate(std::string_view path, int n, const std::string &stamp);

void WriteHeader(charset::OutFile &report, charset::OutFile *diff,
                 const settings::CompareOptions &options, const PairLayout &layout,
                 const HeaderInputs &in);
void WriteHeaderSimple(charset::OutFile &report, charset::OutFile *diff,
                       const settings::CompareOptions &options, const PairLayout &layout,
                       const HeaderInputs &in);

void WriteSummary(charset::OutFile &report, charset::OutFile *diff, const PairLayout &layout,
                  const PairCounts &counts, const BodyState &body);
void WriteSummarySimple(charset::OutFile &report, charset::OutFile *diff, const PairLayout &layout,
                        const PairCounts &counts, const BodyState &body);

// "#,##0" (one home for every layer).
using core::formatThousands;

} // namespace dorvan::report
