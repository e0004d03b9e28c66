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

struct HeaderInputs
{
    std::string oldPath; // UTF-8, as the driver holds it after reading
    std::string newPath;
    std::time_t oldStamp = 0; // last-modified times
    std::time_t newStamp = 0;
    std::time_t now = 0; // run date and time
};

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
