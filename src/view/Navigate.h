#pragma once
// Moving through a report and what the viewer's status bar says about a
// position: the next and previous difference, the block a line lies in,
// cells and bytes of a decoded line, and the text of a selection.

#include "ReportFile.h"
#include "view/Decode.h"

#include <cstddef>
#include <string>
#include <vector>

namespace dorvan::view {

// The index of the first difference that starts after line, or -1.
long nextDifference(const std::vector<Difference> &differences, size_t line);
// The index of the last difference that starts before line, or -1.
long previousDifference(const std::vector<Difference> &differences, size_t line);

// The number the status bar shows for line: the block (or item) it lies in
// or comes after, 0 before the first.
uint32_t blockNumberAt(const ReportFile &file, size_t line);

// The cell where the character holding byte begins (a byte past the end
// lies that many cells past the line's last cell).
size_t cellOfByte(const std::vector<Glyph> &glyphs, size_t byte);
// The byte offset of the character under cell (the line's length past its end).
size_t byteAtCell(const std::vector<Glyph> &glyphs, size_t cell, size_t lineBytes);

// A position in a file: a line and a byte offset in it.
struct Position
{
    size_t line = 0;
    size_t byte = 0;
    auto operator<=>(const Position &) const = default;
};

// The UTF-8 text from one position to the other (either order), lines
// joined by LF.
std::string selectedText(const ReportFile &file, Position a, Position b);

} // namespace dorvan::view
