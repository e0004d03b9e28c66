#include "Layout.h"

#include "charset/Sjis.h"

#include <cstdio>

namespace dorvan::report {

namespace {

using charset::toSjis;

std::string repeat(std::string_view piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out.append(piece);
    return out;
}

// The marker sets in Shift_JIS, built once: full form, simple side by side,
// simple vertical; each indexed by Marker.
const std::array<std::string, 7> &markerSet(bool simple, bool vertical)
{
    static const std::array<std::string, 7> full = {
        toSjis(" 変更 "), "  --  ", toSjis(" 追加 "), "  --  ",
        toSjis(" 削除 "), "  --  ", "      "};
    static const std::array<std::string, 7> simpleSide = {" <--> ", "  --  ", " ---> ", "  --  ",
                                                          " <--- ", "  --  ", "      "};
    static const std::array<std::string, 7> simpleVertical = {
        " UPD> ", "  --  ", " ADD> ", "  --  ", " DEL< ", "  --  ", "      "};
    if (!simple)
        return full;
    return vertical ? simpleVertical : simpleSide;
}

// q diamonds (or "=="), the middle label, q again; side by side framed by
// 2q + r spaces on each side so that it is 2P + 6 bytes wide.
std::string omissionLine(int P, bool simple, bool vertical)
{
    static const std::string diamond = toSjis("◇");
    static const std::string middle = toSjis(" 中略 ");
    const int q = P / 4, r = P % 4;
    const std::string piece = repeat(simple ? std::string_view("==") : diamond, q);
    std::string core = piece + (simple ? std::string("======") : middle) + piece;
    if (vertical)
        return core;
    const std::string side(static_cast<size_t>(2 * q + r), ' ');
    return side + core + side;
}

} // namespace

std::string ruler(int n)
{
    std::string out;
    if (n <= 0)
        return out;
    out.reserve(static_cast<size_t>(n));
    for (int i = 1; i <= n / 10; ++i) {
        out.append("----+----");
        out.push_back(static_cast<char>('0' + i % 10));
    }
    for (int i = 1; i <= n % 10; ++i)
        out.push_back(i == 5 ? '+' : '-');
    return out;
}

PairLayout PairLayout::build(const settings::CompareOptions &options)
{
    PairLayout l;
    l.P = options.PrintCompLen;
    l.lineNumbers = options.LineNoAdd != 0;
    l.vertical = options.OptOutLineVar != 0;
    l.simple = options.OptSimple != 0;
    l.w = l.lineNumbers ? l.P - 5 : l.P;
    l.pad.assign(static_cast<size_t>(l.P > 0 ? l.P : 0), ' ');
    l.markers = markerSet(l.simple, l.vertical);
    l.omission = omissionLine(l.P, l.simple, l.vertical);
    const std::string lineLabel = l.lineNumbers ? "LINE " : "";
    if (l.vertical) {
        l.oldRuler.clear();
        l.newRuler = lineLabel + ruler(l.lineNumbers ? 2 * l.P - 5 : 2 * l.P);
    } else {
        l.oldRuler = lineLabel + ruler(l.w);
        l.newRuler = l.oldRuler;
    }
    return l;
}

namespace {

// "(S001)": the kind and the block number in at least three digits.
std::string_view blockLabel(char (&buffer)[24], char kind, int blockNo)
{
    const int n = std::snprintf(buffer, sizeof buffer, "(%c%03d)", kind, blockNo);
    return std::string_view(buffer, static_cast<size_t>(n));
}

} // namespace

void appendBlockLine(std::string &out, const PairLayout &layout, char kind, int blockNo)
{
    // From block 1000 on the label is wider than its 6 bytes; the New ruler
    // gives up the bytes it takes, so the line keeps the report's width.
    char buffer[24];
    const std::string_view label = blockLabel(buffer, kind, blockNo);
    const size_t extra = label.size() - static_cast<size_t>(kMarkerWidth);
    const size_t keep = layout.newRuler.size() > extra ? layout.newRuler.size() - extra : 0;
    out.append(layout.oldRuler).append(label).append(layout.newRuler, 0, keep);
}

void appendDiffBlockLine(std::string &out, const PairLayout &layout, char kind, int blockNo)
{
    char buffer[24];
    out.append(layout.newRuler).append(blockLabel(buffer, kind, blockNo));
}

std::string blockLine(const PairLayout &layout, char kind, int blockNo)
{
    std::string line;
    appendBlockLine(line, layout, kind, blockNo);
    return line;
}

std::string diffBlockLine(const PairLayout &layout, char kind, int blockNo)
{
    std::string line;
    appendDiffBlockLine(line, layout, kind, blockNo);
    return line;
}

void appendLineNumber(std::string &out, std::int64_t line)
{
    if (line >= 0) { // every report line has one: no formatting call
        const auto v = static_cast<unsigned>(line % 10000);
        const char text[5] = {
            static_cast<char>('0' + v / 1000), static_cast<char>('0' + v / 100 % 10),
            static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10), ' '};
        out.append(text, 5);
        return;
    }
    char buffer[32];
    const int n = std::snprintf(buffer, sizeof buffer, "%04lld", static_cast<long long>(line));
    out.append(buffer + (n > 4 ? n - 4 : 0), buffer + n);
    out.push_back(' ');
}

} // namespace dorvan::report
