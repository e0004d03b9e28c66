#include "Sjis.h"

#include "Cp932.h"
#include "Utf8.h"

#include <unicode/uchar.h>

#include <cstdint>
#include <cstring>

namespace dorvan::charset {

namespace {

constexpr char32_t kInvalidBase = 0x200000; // above every code point

bool isAscii(std::string_view s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Calls emit(form) for each character of a UTF-8 text, with an empty form
// for a byte that starts no valid sequence and for a character without a
// code page 932 form.
template <typename Emit> void forEachForm(std::string_view utf8, Emit emit)
{
    static const cp932::Form none;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            cp932::Form ascii;
            ascii.size = 1;
            ascii.bytes[0] = c;
            emit(ascii);
            ++i;
            continue;
        }
        char32_t cp = decodeUtf8(utf8, i, kInvalidBase);
        emit(isInvalidByte(cp, kInvalidBase) ? none : cp932::encode(cp));
    }
}

} // namespace

void appendSjis(std::string &out, std::string_view utf8)
{
    if (isAscii(utf8)) {
        out.append(utf8);
        return;
    }
    forEachForm(utf8, [&out](const cp932::Form &form) {
        if (form.size == 0)
            out.push_back('?');
        else
            out.append(reinterpret_cast<const char *>(form.bytes), form.size);
    });
}

std::string toSjis(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    appendSjis(out, utf8);
    return out;
}

std::string fromSjis(std::string_view sjis)
{
    if (isAscii(sjis))
        return std::string(sjis);
    std::string out;
    out.reserve(sjis.size() * 3 / 2);
    const auto *p = reinterpret_cast<const unsigned char *>(sjis.data());
    for (size_t i = 0; i < sjis.size();) {
        size_t length = 0;
        char32_t cp = cp932::decode(p + i, sjis.size() - i, length);
        if (cp == cp932::kNoChar)
            out.append("\xEF\xBF\xBD");
        else
            appendUtf8(out, cp);
        i += length;
    }
    return out;
}

size_t sjisWidth(std::string_view utf8)
{
    if (isAscii(utf8))
        return utf8.size();
    size_t width = 0;
    forEachForm(utf8,
                [&width](const cp932::Form &form) { width += form.size == 0 ? 1 : form.size; });
    return width;
}

namespace {

// The code page 932 form of the upper case of the character at p (length
// bytes taken), as the text would go to Unicode and back: bytes that stand
// for no character become U+FFFD, which has no form and comes back as "?".
cp932::Form upperForm(const unsigned char *p, size_t left, size_t &length)
{
    char32_t cp = cp932::decode(p, left, length);
    if (cp == cp932::kNoChar)
        cp = 0xFFFD;
    const auto up = static_cast<char32_t>(u_toupper(static_cast<UChar32>(cp)));
    cp932::Form form;
    if (up < 0x80) {
        form.size = 1;
        form.bytes[0] = static_cast<unsigned char>(up);
        return form;
    }
    form = cp932::encode(up);
    if (form.size == 0) {
        form.size = 1;
        form.bytes[0] = '?';
    }
    return form;
}

char upperAscii(unsigned char c)
{
    return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
}

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
constexpr std::uint64_t kEachByte = 0x0101010101010101ull;

// Eight ASCII bytes upper-cased at once: a byte's high bit is set by adding
// 0x80 - 'a' when it is 'a' or above, and by adding 0x80 - 'z' - 1 when it
// is above 'z' (no sum carries into the next byte, every byte being below
// 0x80); the letters lose 0x20.
std::uint64_t upperAscii8(std::uint64_t v)
{
    const std::uint64_t atLeastA = v + kEachByte * (0x80 - 'a');
    const std::uint64_t aboveZ = v + kEachByte * (0x80 - 'z' - 1);
    const std::uint64_t letters = atLeastA & ~aboveZ & kHighBits;
    return v ^ (letters >> 2);
}

} // namespace

void upperSjisInPlace(std::string &sjis)
{
    // Character by character: code page 932 is stateless, so each
    // character's upper-case form alone is its form in the whole text, and
    // ASCII reads as itself. No form seen is longer than its character, so
    // the text is rewritten where it stands, without allocating; should one
    // be longer, the rest of the text is built apart.
    auto *p = reinterpret_cast<unsigned char *>(sjis.data());
    const size_t n = sjis.size();
    size_t w = 0;
    for (size_t r = 0; r < n;) {
        if (r + 8 <= n) {
            std::uint64_t v;
            std::memcpy(&v, p + r, 8);
            if ((v & kHighBits) == 0) { // eight ASCII bytes at once
                v = upperAscii8(v);
                std::memcpy(p + w, &v, 8);
                r += 8;
                w += 8;
                continue;
            }
        }
        if (p[r] < 0x80) {
            p[w++] = static_cast<unsigned char>(upperAscii(p[r++]));
            continue;
        }
        size_t length = 0;
        const cp932::Form form = upperForm(p + r, n - r, length);
        if (w + form.size > r + length) {
            std::string rest;
            for (size_t i = r; i < n;) {
                if (p[i] < 0x80) {
                    rest.push_back(upperAscii(p[i++]));
                    continue;
                }
                const cp932::Form f = upperForm(p + i, n - i, length);
                rest.append(reinterpret_cast<const char *>(f.bytes), f.size);
                i += length;
            }
            sjis.resize(w);
            sjis += rest;
            return;
        }
        r += length;
        for (unsigned char k = 0; k < form.size; ++k)
            p[w++] = form.bytes[k];
    }
    sjis.resize(w);
}

} // namespace dorvan::charset
