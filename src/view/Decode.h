#pragma once
// Decoding of the text the viewer and --cat show.
//
// Shift_JIS (code page 932) decodes through the process's one code page 932
// table (charset/Cp932.h), so that the UTF-8 written is what iconv's "CP932"
// gives for every byte the table holds; bytes that stand for no character
// give U+FFFD. UTF-8 decodes as it stands (an invalid byte gives U+FFFD).
//
// A shown character takes cells of a fixed-pitch grid: a Shift_JIS character
// as many cells as it has bytes (a double-byte character two, box-drawing
// characters included), so the report's byte columns line up; a character of
// a UTF-8 file as many as its code page 932 form would take (two for a wide
// character without one). A TAB reaches the next multiple of eight cells.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dorvan::view {

enum class TextCode { ShiftJis, Utf8 };

// One shown character of a line.
struct Glyph
{
    char32_t cp = 0;    // U+FFFD for bytes of no character
    uint32_t byte = 0;  // offset of its first byte in the line
    uint16_t bytes = 1; // bytes it takes in the line
    uint16_t cells = 1; // cells it takes on screen
};

// The characters of one line (without its line end), appended to out.
void decodeLine(std::string_view line, TextCode code, std::vector<Glyph> &out);

// Appends the UTF-8 form of a code page 932 text to out, exactly as iconv
// -f CP932 -t UTF-8 writes it for every byte the table holds (control codes,
// CR and LF included, map to themselves).
void appendUtf8FromSjis(std::string_view sjis, std::string &out);

// The UTF-8 text of glyphs [first, last) of a decoded line.
std::string glyphText(const std::vector<Glyph> &glyphs, size_t first, size_t last);

} // namespace dorvan::view
