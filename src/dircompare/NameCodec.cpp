#include "NameCodec.h"

#include "charset/Cp932.h"
#include "charset/Sjis.h"
#include "charset/Utf8.h"

#include <unicode/uchar.h>

#include <array>
#include <cstdint>
#include <vector>

namespace dorvan::dircompare {

namespace {

// An undecodable byte b travels as the lone surrogate U+DC00 + b: no valid
// UTF-8 text holds one, and it has no code page 932 form, so it is always
// written as a reference.
constexpr char32_t kRawByteBase = 0xDC00;

char32_t decodeUtf8(std::string_view s, size_t &i)
{
    return charset::decodeUtf8(s, i, kRawByteBase);
}

using charset::appendUtf8;

// Appends the code page 932 form of a character and returns true, or returns
// false when it has none here: the code page 932 table one way and back,
// kept only when the way back gives the same character (U+301C, for one,
// becomes 81 60, which reads back as U+FF5E, so U+301C has no form of its
// own here).
bool appendSjisForm(std::string &out, char32_t cp)
{
    if (cp >= 0x10000 || cp < 0x20 || cp == 0x7F || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    const charset::cp932::Form &f = charset::cp932::encode(cp);
    size_t length = 0;
    if (f.size == 0 || charset::cp932::decode(f.bytes, f.size, length) != cp)
        return false;
    out.append(reinterpret_cast<const char *>(f.bytes), f.size);
    return true;
}

void appendReference(std::string &out, char32_t cp)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    out.append("&#x");
    int shift = 20;
    while (shift > 0 && ((cp >> shift) & 0xF) == 0)
        shift -= 4;
    for (; shift >= 0; shift -= 4)
        out.push_back(kHex[(cp >> shift) & 0xF]);
    out.push_back(';');
}

// Appends the code page 932 form of a decoded text.
void appendEncodedChars(std::string &out, const std::vector<char32_t> &chars)
{
    for (size_t i = 0; i < chars.size(); ++i) {
        char32_t cp = chars[i];
        if (cp == '&') {
            bool beforeHashX = i + 2 < chars.size() && chars[i + 1] == '#' && chars[i + 2] == 'x';
            if (beforeHashX)
                appendReference(out, cp);
            else
                out.push_back('&');
            continue;
        }
        if (cp >= 0x20 && cp < 0x7F) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        if (!appendSjisForm(out, cp))
            appendReference(out, cp);
    }
}

// Printable ASCII without "&": the text is its own code page 932 form.
bool isPlainAscii(std::string_view s)
{
    for (char ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c >= 0x7F || c == '&')
            return false;
    }
    return true;
}

void decodeInto(std::vector<char32_t> &chars, std::string_view text)
{
    chars.clear();
    size_t i = 0;
    while (i < text.size())
        chars.push_back(decodeUtf8(text, i));
}

char32_t upperOf(char32_t cp)
{
    if (cp < 0x80)
        return cp >= 'a' && cp <= 'z' ? cp - 32 : cp;
    if (cp >= 0xD800 && cp <= 0xDFFF)
        return cp;
    return static_cast<char32_t>(u_toupper(static_cast<UChar32>(cp)));
}

// Full-width forms of the half-width katakana and punctuation U+FF61-U+FF9F.
constexpr char16_t kWideKana[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB,
    0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1,
    0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5,
    0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9,
    0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C,
};
static_assert(sizeof kWideKana / sizeof kWideKana[0] == 0xFF9F - 0xFF61 + 1);

constexpr char32_t kVoicedMark = 0xFF9E;
constexpr char32_t kSemiVoicedMark = 0xFF9F;

// The precomposed form of a half-width kana and a following sound mark, or 0
// when code page 932 has none (ﾜﾞ stays two characters).
char32_t joinedKana(char32_t kana, char32_t mark)
{
    char32_t wide = kWideKana[kana - 0xFF61];
    if (mark == kVoicedMark) {
        if (kana == 0xFF73) // ｳﾞ
            return 0x30F4;
        if ((kana >= 0xFF76 && kana <= 0xFF84) || (kana >= 0xFF8A && kana <= 0xFF8E))
            return wide + 1;
    }
    if (mark == kSemiVoicedMark && kana >= 0xFF8A && kana <= 0xFF8E)
        return wide + 2;
    return 0;
}

// Narrow characters to wide, in place: printable ASCII to U+FF01-U+FF5E,
// space to U+3000, half-width kana to full-width, joining sound marks.
void widen(std::vector<char32_t> &chars)
{
    size_t out = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        char32_t cp = chars[i];
        if (cp == 0x20) {
            cp = 0x3000;
        } else if (cp > 0x20 && cp < 0x7F) {
            cp += 0xFEE0;
        } else if (cp >= 0xFF61 && cp <= 0xFF9F) {
            char32_t joined =
                i + 1 < chars.size() && cp < kVoicedMark ? joinedKana(cp, chars[i + 1]) : 0;
            if (joined != 0) {
                cp = joined;
                ++i;
            } else {
                cp = kWideKana[cp - 0xFF61];
            }
        }
        chars[out++] = cp;
    }
    chars.resize(out);
}

void normalize(std::vector<char32_t> &chars, KeyOptions options)
{
    if (!options.binary)
        for (char32_t &cp : chars)
            cp = upperOf(cp);
    if (!options.kana)
        widen(chars);
}

// Code page 932 forms of the full-width ASCII characters, for the ASCII path
// of appendKey: index c - 0x20 holds the form of wide(c).
const std::array<std::string, 0x5F> &wideAsciiForms()
{
    static const std::array<std::string, 0x5F> forms = [] {
        std::array<std::string, 0x5F> f;
        std::vector<char32_t> one(1);
        for (char32_t c = 0x20; c < 0x7F; ++c) {
            one.assign(1, c);
            widen(one);
            appendEncodedChars(f[c - 0x20], one);
        }
        return f;
    }();
    return forms;
}

} // namespace

void appendEncodedName(std::string &out, std::string_view name)
{
    if (isPlainAscii(name)) {
        out.append(name);
        return;
    }
    static thread_local std::vector<char32_t> chars;
    decodeInto(chars, name);
    appendEncodedChars(out, chars);
}

std::string encodeName(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    appendEncodedName(out, name);
    return out;
}

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A reference "&#xHEX;" at text[i]: its value and length, or 0.
size_t referenceAt(std::string_view text, size_t i, char32_t &value)
{
    if (text.compare(i, 3, "&#x") != 0)
        return 0;
    size_t j = i + 3;
    char32_t v = 0;
    while (j < text.size() && j - i - 3 < 6 && hexValue(text[j]) >= 0)
        v = (v << 4) | static_cast<char32_t>(hexValue(text[j++]));
    if (j == i + 3 || j >= text.size() || text[j] != ';' || v > 0x10FFFF)
        return 0;
    value = v;
    return j + 1 - i;
}

} // namespace

std::string decodeName(std::string_view sjis)
{
    if (isPlainAscii(sjis))
        return std::string(sjis);
    std::string utf8 = charset::fromSjis(sjis);
    if (utf8.find("&#x") == std::string::npos)
        return utf8;
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t value = 0;
        size_t length = referenceAt(utf8, i, value);
        if (length == 0) {
            out.push_back(utf8[i++]);
            continue;
        }
        if (value >= kRawByteBase + 0x80 && value <= kRawByteBase + 0xFF)
            out.push_back(static_cast<char>(value - kRawByteBase));
        else
            appendUtf8(out, value);
        i += length;
    }
    return out;
}

std::string NormalizeKey(std::string_view text, KeyOptions options)
{
    std::vector<char32_t> chars;
    decodeInto(chars, text);
    normalize(chars, options);
    std::string out;
    for (char32_t cp : chars) {
        if (cp >= kRawByteBase + 0x80 && cp <= kRawByteBase + 0xFF)
            out.push_back(static_cast<char>(cp - kRawByteBase));
        else
            appendUtf8(out, cp);
    }
    return out;
}

void appendKey(std::string &out, std::string_view text, KeyOptions options)
{
    if (isPlainAscii(text)) {
        if (options.kana) {
            size_t start = out.size();
            out.append(text);
            if (!options.binary)
                for (size_t i = start; i < out.size(); ++i)
                    if (out[i] >= 'a' && out[i] <= 'z')
                        out[i] = static_cast<char>(out[i] - 32);
            return;
        }
        const auto &wide = wideAsciiForms();
        for (char ch : text) {
            char c = !options.binary && ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch;
            out.append(wide[static_cast<unsigned char>(c) - 0x20]);
        }
        return;
    }
    static thread_local std::vector<char32_t> chars;
    decodeInto(chars, text);
    normalize(chars, options);
    appendEncodedChars(out, chars);
}

} // namespace dorvan::dircompare
