/*
 * Turns positions in a report into what a viewer shows. The difference searches are binary and
 * rely on the list being in file order, as ReportFile's index pass appends it. The cell and byte
 * conversions walk a line's glyphs from the left.
 */
#include "Navigate.h"

#include <algorithm>

namespace dorvan::view {

long nextDifference(const std::vector<Difference> &differences, size_t line)
{
    auto it = std::upper_bound(differences.begin(), differences.end(), line,
                               [](size_t l, const Difference &d) { return l < d.line; });
    return it == differences.end() ? -1 : static_cast<long>(it - differences.begin());
}

long previousDifference(const std::vector<Difference> &differences, size_t line)
{
    auto it = std::lower_bound(differences.begin(), differences.end(), line,
                               [](const Difference &d, size_t l) { return d.line < l; });
    return static_cast<long>(it - differences.begin()) - 1;
}

uint32_t blockNumberAt(const ReportFile &file, size_t line)
{
    const long d = file.differenceAt(line);
    return d < 0 ? 0 : file.differences()[static_cast<size_t>(d)].number;
}

size_t cellOfByte(const std::vector<Glyph> &glyphs, size_t byte)
{
    size_t cell = 0, end = 0;
    for (const Glyph &g : glyphs) {
        if (byte < g.byte + g.bytes)
            return cell;
        cell += g.cells;
        end = g.byte + g.bytes;
    }
    // With 3 cells over 3 bytes, byte 5 gives 3 + 2 = 5.
    return cell + (byte - std::min(byte, end));
}

size_t byteAtCell(const std::vector<Glyph> &glyphs, size_t cell, size_t lineBytes)
{
    size_t at = 0;
    for (const Glyph &g : glyphs) {
        // Both cells of a two-cell glyph give its first byte.
        if (cell < at + g.cells)
            return g.byte;
        at += g.cells;
    }
    return lineBytes;
}

std::string selectedText(const ReportFile &file, Position a, Position b)
{
    if (b < a)
        std::swap(a, b);
    std::string text;
    std::vector<Glyph> glyphs;
    for (size_t n = a.line; n <= b.line && n < file.lineCount(); ++n) {
        const std::string bytes = file.line(n);
        const size_t from = n == a.line ? std::min(a.byte, bytes.size()) : 0;
        const size_t to = n == b.line ? std::min(b.byte, bytes.size()) : bytes.size();
        glyphs.clear();
        decodeLine(std::string_view(bytes).substr(from, to > from ? to - from : 0), file.textCode(),
                   glyphs);
        text += glyphText(glyphs, 0, glyphs.size());
        if (n != b.line)
            text.push_back('\n');
    }
    return text;
}

} // namespace dorvan::view
