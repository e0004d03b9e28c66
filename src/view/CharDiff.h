#pragma once
// The characters in which the two halves of a changed report line differ:
// a longest common subsequence of the two halves' characters (whole
// Shift_JIS characters, a double-byte one as one unit); what lies outside
// it is marked. The halves of a line are at most a few hundred bytes, so a
// table of their lengths' product is small.
//
// Where the halves lie: in the side by side form a changed line holds the
// Old half before the marker column and the New half after the 6-byte
// marker; in the vertical form the Old line (" 変更 ") and the New line
// ("  --  ") follow each other, each text after its marker. The line
// numbers of a report with them ("0012 ") are no part of a half.

#include "view/Decode.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace dorvan::view {

// A run of bytes [begin, end) of a line.
struct ByteSpan
{
    size_t begin = 0;
    size_t end = 0;
    bool operator==(const ByteSpan &) const = default;
};

// The differing runs of a and of b (byte offsets within each); trailing
// blanks of a half are padding and take no part.
void diffChars(std::string_view a, std::string_view b, TextCode code, std::vector<ByteSpan> &inA,
               std::vector<ByteSpan> &inB);

// Where a side by side changed line's halves lie, as byte runs of the line:
// false when the line is too short to hold both.
bool sideBySideHalves(std::string_view line, int markerColumn, bool lineNumbers, ByteSpan &oldHalf,
                      ByteSpan &newHalf);

// The differing runs of a side by side changed line, as byte offsets of the
// line.
std::vector<ByteSpan> changedSpans(std::string_view line, int markerColumn, bool lineNumbers,
                                   TextCode code);

// The differing runs of the vertical form's Old line and New line, as byte
// offsets of each line.
void verticalChangedSpans(std::string_view oldLine, std::string_view newLine, bool lineNumbers,
                          TextCode code, std::vector<ByteSpan> &inOld,
                          std::vector<ByteSpan> &inNew);

} // namespace dorvan::view
