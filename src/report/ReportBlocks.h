#pragma once
// The header and the summary of a text compare report, in the full
// (box-drawn) and the simple form. The difference file, when one is written
// for the pair, gets its three head lines and its end line here too.

#include "Layout.h"

#include <ctime>
#include <string>

namespace dorvan::report {

struct HeaderInputs
{
    std::string oldPath; // UTF-8, as the driver holds it after reading
    std::string newPath;
    std::time_t oldStamp = 0; // last-modified times
    std::time_t newStamp = 0;
    std::time_t now = 0;      // run date and time
};

void WriteHeader(charset::OutFile &report, charset::OutFile *diff,
                 const settings::CompareOptions &options, const PairLayout &layout,
                 const HeaderInputs &in);
void WriteHeaderSimple(charset::OutFile &report, charset::OutFile *diff,
                       const settings::CompareOptions &options, const PairLayout &layout,
                       const HeaderInputs &in);

void WriteSummary(charset::OutFile &report, charset::OutFile *diff, const PairLayout &layout,
                  const PairCounts &counts, const BodyState &body);
void WriteSummarySimple(charset::OutFile &report, charset::OutFile *diff,
                        const PairLayout &layout, const PairCounts &counts,
                        const BodyState &body);

// "#,##0": 1234567 -> "1,234,567".
std::string formatThousands(std::int64_t v);

} // namespace dorvan::report
