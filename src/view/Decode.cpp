#include "Decode.h"

#include "charset/Cp932.h"
#include "charset/Utf8.h"

namespace dorvan::view {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Cells of a character of a UTF-8 file: the bytes of its code page 932
// form; a character without one is taken as wide from U+1100 on.
uint16_t utf8Cells(char32_t cp)
{
    const charset::cp932::Form &form = charset::cp932::encode(cp);
    if (form.size != 0)
        return form.size;
    return cp >= 0x1100 ? 2 : 1;
}

// Decodes the UTF-8 sequence at s[i]; sets length (1 for an invalid byte).
char32_t decodeUtf8At(std::string_view s, size_t i, size_t &length)
{
    const auto c = static_cast<unsigned char>(s[i]);
    length = 1;
    if (c < 0x80)
        return c;
    size_t need = 0;
    char32_t cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3;
        cp = c & 0x07;
    } else {
        return kReplacement;
    }
    if (i + need >= s.size())
        return kReplacement;
    for (size_t k = 1; k <= need; ++k) {
        const auto t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xC0) != 0x80)
            return kReplacement;
        cp = (cp << 6) | (t & 0x3F);
    }
    const char32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (cp < least[need] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kReplacement;
    length = need + 1;
    return cp;
}

} // namespace

// The hot loop of --cat: a report is mostly ASCII (spaces above all), so a
// run of bytes below 80 is copied in one append.
void appendUtf8FromSjis(std::string_view sjis, std::string &out)
{
    const auto *p = reinterpret_cast<const unsigned char *>(sjis.data());
    const size_t n = sjis.size();
    size_t i = 0;
    while (i < n) {
        size_t run = i;
        while (run < n && p[run] < 0x80)
            ++run;
        if (run > i) {
            out.append(sjis.data() + i, run - i);
            i = run;
            if (i == n)
                break;
        }
        size_t length = 1;
        const char32_t cp = charset::cp932::decode(p + i, n - i, length);
        charset::appendUtf8(out, cp == charset::cp932::kNoChar ? kReplacement : cp);
        i += length;
    }
}

void decodeLine(std::string_view line, TextCode code, std::vector<Glyph> &out)
{
    const auto *p = reinterpret_cast<const unsigned char *>(line.data());
    uint32_t cell = 0;
    for (size_t i = 0; i < line.size();) {
        Glyph g;
        g.byte = static_cast<uint32_t>(i);
        size_t length = 1;
        if (code == TextCode::ShiftJis) {
            const char32_t cp = charset::cp932::decode(p + i, line.size() - i, length);
            g.cp = cp == charset::cp932::kNoChar ? kReplacement : cp;
            g.cells = static_cast<uint16_t>(length);
        } else {
            g.cp = decodeUtf8At(line, i, length);
            g.cells = g.cp < 0x80 ? 1 : utf8Cells(g.cp);
        }
        if (g.cp == U'\t')
            g.cells = static_cast<uint16_t>(8 - cell % 8);
        g.bytes = static_cast<uint16_t>(length);
        cell += g.cells;
        out.push_back(g);
        i += length;
    }
}

std::string glyphText(const std::vector<Glyph> &glyphs, size_t first, size_t last)
{
    std::string text;
    for (size_t i = first; i < last && i < glyphs.size(); ++i)
        charset::appendUtf8(text, glyphs[i].cp);
    return text;
}

} // namespace dorvan::view
