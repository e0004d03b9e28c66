#pragma once
// Fixed-width text in Shift_JIS bytes: every report line has an exact width
// counted in code page 932 bytes, so that columns line up in a fixed-pitch
// font. Texts here are Shift_JIS bytes.

#include "charset/TextIO.h"

#include <string>
#include <string_view>

namespace dorvan::report {

inline size_t ByteWidth(std::string_view sjis)
{
    return sjis.size();
}

// True when sjis is wider than n bytes and byte n (1-based) starts a
// two-byte character, decoding from the start of the text.
bool CutSplitsChar(std::string_view sjis, size_t n);

// Writes sjis as lines of exactly n bytes, each ended by CR LF; a two-byte
// character never splits (it moves to the next line, the line left ends in
// a space); the last line is padded with spaces.
void PrintFixedWidth(charset::OutFile &file, std::string_view sjis, size_t n);

// Text padded on the right with spaces, or cut, to exactly n bytes.
std::string padRight(std::string_view s, size_t n);
// Text padded on the left with spaces to n bytes; a longer text keeps its
// leftmost n bytes.
std::string padLeft(std::string_view s, size_t n);

// A number's text right-aligned (padded on the left) or left-aligned
// (padded on the right) in a field of n bytes. A wider number is written
// whole: the field widens rather than lose digits.
std::string alignRight(std::string_view number, size_t n);
std::string alignLeft(std::string_view number, size_t n);

} // namespace dorvan::report
