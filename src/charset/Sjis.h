#pragma once
// Shift_JIS (Windows code page 932) as the program measures and writes text.
// Conversion goes through the one code page 932 table (Cp932.h, iconv's
// "CP932" forms): control codes map to themselves, characters the table
// holds twice take their IBM extension code, and a character without a code
// page 932 form becomes "?".

#include <string>
#include <string_view>

namespace dorvan::charset {

// True for a byte that starts a two-byte Shift_JIS character (81-9F, E0-FC).
constexpr bool isSjisLead(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// UTF-8 to code page 932; unrepresentable characters and invalid bytes give "?".
std::string toSjis(std::string_view utf8);
// Appends the conversion to out (no allocation when out has room).
void appendSjis(std::string &out, std::string_view utf8);
// Code page 932 to UTF-8; bytes that do not decode give U+FFFD.
std::string fromSjis(std::string_view sjis);

// The width of a UTF-8 text in code page 932 bytes.
size_t sjisWidth(std::string_view utf8);

// Unicode's simple upper-case mapping of every character of a Shift_JIS text
// (full-width letters included), written back in Shift_JIS, as the text
// would go to Unicode and back ("?" for bytes of no character). The text is
// rewritten where it stands, without allocating: a compare folds every key.
void upperSjisInPlace(std::string &sjis);

} // namespace dorvan::charset
