/*
 * Finds the bytes to mark in a changed line by comparing two texts character by character.
 * changedSpans cuts one line into its halves, and verticalChangedSpans takes the text after the
 * marker from two lines. Both pass the pieces to diffChars, whose offsets count from the start of
 * each piece, and then shift the results to offsets of the whole line.
 */
#include "CharDiff.h"

#include <algorithm>
#include <cstdint>

namespace dorvan::view {

namespace {

constexpr size_t kMarkerWidth = 6;
constexpr size_t kNumberWidth = 5;

// Byte 20 is no trail byte in Shift_JIS, so cutting bytes here cannot split a double-byte
// character.
std::string_view trimRight(std::string_view s)
{
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// Appends [begin, end) to spans, joining it to the last run when they touch.
void addSpan(std::vector<ByteSpan> &spans, size_t begin, size_t end)
{
    // Relies on runs arriving in ascending order: [2,4) followed by [4,5) becomes [2,5).
    if (!spans.empty() && spans.back().end == begin)
        spans.back().end = end;
    else
        spans.push_back({begin, end});
}

// Marks the glyphs of one side that are not on the common subsequence.
void markUnmatched(const std::vector<Glyph> &glyphs, const std::vector<bool> &matched,
                   size_t offset, std::vector<ByteSpan> &spans)
{
    for (size_t i = 0; i < glyphs.size(); ++i)
        if (!matched[i])
            addSpan(spans, offset + glyphs[i].byte, offset + glyphs[i].byte + glyphs[i].bytes);
}

void shifted(std::vector<ByteSpan> &spans, size_t by)
{
    for (ByteSpan &s : spans) {
        s.begin += by;
        s.end += by;
    }
}

} // namespace

void diffChars(std::string_view a, std::string_view b, TextCode code, std::vector<ByteSpan> &inA,
               std::vector<ByteSpan> &inB)
{
    inA.clear();
    inB.clear();
    std::vector<Glyph> ga, gb;
    decodeLine(trimRight(a), code, ga);
    decodeLine(trimRight(b), code, gb);
    const size_t n = ga.size(), m = gb.size();
    // lcs[i][j]: the common subsequence of ga[i..] and gb[j..].
    std::vector<uint16_t> lcs((n + 1) * (m + 1), 0);
    // Row n and column m stay zero for an empty rest, so i + 1 and j + 1 need no bounds check. A
    // cell holds a length of up to 65535.
    auto at = [m1 = m + 1, &lcs](size_t i, size_t j) -> uint16_t & { return lcs[i * m1 + j]; };
    // Filled from the ends, because each cell needs its neighbours below and to the right.
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            at(i, j) = ga[i].cp == gb[j].cp ? static_cast<uint16_t>(at(i + 1, j + 1) + 1)
                                            : std::max(at(i + 1, j), at(i, j + 1));
    std::vector<bool> ma(n, false), mb(m, false);
    // Follows the larger remaining length, and a tie skips in a. For "abc" and "axc", a matches, b
    // is skipped on a tie of 1 and 1, x is skipped as 0 < 1, and c matches, so [1,2) is marked on
    // both sides. Characters left over when one side ends stay unmatched.
    for (size_t i = 0, j = 0; i < n && j < m;) {
        if (ga[i].cp == gb[j].cp) {
            ma[i++] = true;
            mb[j++] = true;
        } else if (at(i + 1, j) >= at(i, j + 1)) {
            ++i;
        } else {
            ++j;
        }
    }
    markUnmatched(ga, ma, 0, inA);
    markUnmatched(gb, mb, 0, inB);
}

bool sideBySideHalves(std::string_view line, int markerColumn, bool lineNumbers, ByteSpan &oldHalf,
                      ByteSpan &newHalf)
{
    if (markerColumn <= 0)
        return false;
    const size_t p = static_cast<size_t>(markerColumn);
    if (line.size() < p + kMarkerWidth)
        return false;
    const size_t skip = lineNumbers ? kNumberWidth : 0;
    oldHalf = {std::min(skip, p), p};
    // With marker column 40 and line numbers, an 86-byte line gives [5,40) and [51,86); a 48-byte
    // line gives an empty New half at 48.
    newHalf = {std::min(line.size(), p + kMarkerWidth + skip),
               std::min(line.size(), 2 * p + kMarkerWidth)};
    return true;
}

std::vector<ByteSpan> changedSpans(std::string_view line, int markerColumn, bool lineNumbers,
                                   TextCode code)
{
    ByteSpan o, n;
    if (!sideBySideHalves(line, markerColumn, lineNumbers, o, n))
        return {};
    std::vector<ByteSpan> inOld, inNew;
    diffChars(line.substr(o.begin, o.end - o.begin), line.substr(n.begin, n.end - n.begin), code,
              inOld, inNew);
    shifted(inOld, o.begin);
    shifted(inNew, n.begin);
    inOld.insert(inOld.end(), inNew.begin(), inNew.end());
    return inOld;
}

void verticalChangedSpans(std::string_view oldLine, std::string_view newLine, bool lineNumbers,
                          TextCode code, std::vector<ByteSpan> &inOld, std::vector<ByteSpan> &inNew)
{
    const size_t skip = kMarkerWidth + (lineNumbers ? kNumberWidth : 0);
    // substr throws when its start lies past the end, so a line shorter than the prefix is
    // compared as an empty text.
    const std::string_view a = oldLine.substr(std::min(skip, oldLine.size()));
    const std::string_view b = newLine.substr(std::min(skip, newLine.size()));
    diffChars(a, b, code, inOld, inNew);
    shifted(inOld, std::min(skip, oldLine.size()));
    shifted(inNew, std::min(skip, newLine.size()));
}

} // namespace dorvan::view
