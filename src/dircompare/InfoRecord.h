#pragma once
// A directory information file: a snapshot of a directory tree as text in
// code page 932, every line ended by CR LF.
//
//   line 1      the walked directory without its final "/" ("" for "/")
//   line 2...   relative directory "," name "," date text "," size
//               e.g.  /sub/,a.txt,2024/01/02 03:04:05,1234
//
// The relative directory begins and ends with "/", the name holds no "/",
// the date text (DateText.h) and the size (decimal digits, 64-bit) hold no
// ",". A reader can therefore take the size and the date from the right and
// find the end of the relative directory at its last "/", so names and
// directories with commas read back unchanged. Names are written in the form
// of NameCodec.h. A record with exactly one comma before the date is split
// there, which also reads files whose relative directories use another
// separator.

#include <string>
#include <string_view>

namespace dorvan::dircompare {

struct InfoRecord
{
    std::string_view relativeDir; // code page 932, as stored
    std::string_view name;
    std::string_view dateText;
    std::string_view sizeText;
};

bool splitInfoRecord(std::string_view line, InfoRecord &record);

// The size field: decimal digits only, at most 18 of them.
bool parseSize(std::string_view text, long long &size);

} // namespace dorvan::dircompare
