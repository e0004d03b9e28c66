#pragma once
// The plain way from UTF-8 to code page 932, one character at a time, that
// the converter's fast path must agree with byte for byte, and random
// UTF-8 made of the pieces that path treats apart.

#include "charset/Cp932.h"
#include "charset/Utf8.h"

#include <initializer_list>
#include <random>
#include <string>
#include <string_view>

namespace dorvan::test {

using charset::appendUtf8;
using charset::decodeUtf8;
using charset::isInvalidByte;
namespace cp932 = charset::cp932;

// ASCII as it is; a strictly decoded character by its code page 932 form,
// "?" without one; "?" for each byte that begins no character.
inline std::string plainCp932(std::string_view utf8)
{
    constexpr char32_t kInvalid = 0x200000;
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const char32_t cp = decodeUtf8(utf8, i, kInvalid);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
            continue;
        }
        const cp932::Form &form = isInvalidByte(cp, kInvalid) ? cp932::Form{} : cp932::encode(cp);
        if (form.size == 0)
            out += '?';
        else
            out.append(reinterpret_cast<const char *>(form.bytes), form.size);
    }
    return out;
}

// One piece of random UTF-8 text: runs of ASCII (NUL, CR, LF and DEL
// among them), characters of two, three and four bytes (every lead range,
// the edges next to the surrogates, half-width katakana, characters code
// page 932 lacks), and ill-formed bytes (stray and missing continuation
// bytes, overlong forms, surrogates, values past U+10FFFF, bytes that lead
// nothing).
inline std::string randomUtf8Piece(std::mt19937 &rng)
{
    auto pick = [&rng](std::initializer_list<const char *> list) {
        return std::string(list.begin()[rng() % list.size()]);
    };
    auto encoded = [](char32_t cp) {
        std::string s;
        appendUtf8(s, cp);
        return s;
    };
    switch (rng() % 9) {
    case 0: { // ASCII of any length, for every alignment of a run of eight
        std::string s(rng() % 20, 'a');
        for (char &c : s)
            c = static_cast<char>(rng() % 4 == 0 ? "\0\r\n\x7F\t "[rng() % 6] : 0x20 + rng() % 95);
        return s;
    }
    case 1:
        return encoded(0x80 + rng() % (0x800 - 0x80));
    case 2: {
        char32_t cp = 0x800 + rng() % (0x10000 - 0x800);
        return encoded(cp >= 0xD800 && cp <= 0xDFFF ? cp - 0x800 : cp);
    }
    case 3:
        return encoded(0x10000 + rng() % (0x110000 - 0x10000));
    case 4:
        return pick({"日本語", "ひらがな", "ｶﾀｶﾅ", "ＡＢＣ", "①", "ⅰ", "〜", "−", "¥", "\u0800",
                     "\uD7FF", "\uE000", "\uFFFF", "\u07FF", "\u0080"});
    case 5: // no code page 932 form
        return pick({"€", "é", "😀", "\u0100", "\uFFFD", "\U0010FFFF"});
    case 6: // ill-formed
        return pick({"\x80", "\xBF", "\xC0\x80", "\xC1\xBF", "\xE0\x80\x80", "\xE0\x9F\xBF",
                     "\xED\xA0\x80", "\xED\xBF\xBF", "\xF0\x80\x80\x80", "\xF4\x90\x80\x80",
                     "\xF5\x80\x80\x80", "\xF8", "\xFE", "\xFF", "\xE3\x81", "\xE3", "\xC3",
                     "\xF0\x9F\x98", "\xE3\x81\xE3\x81\x82"});
    case 7: // a lead cut by a line end
        return pick({"\xE3\r", "\xE3\x81\n", "\xC3\r\n", "\xF0\x9F\r"});
    default:
        return pick({"\r\n", "\r", "\n", "\r\r\n", "\n\r"});
    }
}

inline std::string randomUtf8(std::mt19937 &rng, size_t pieces)
{
    std::string s;
    for (size_t i = 0; i < pieces; ++i)
        s += randomUtf8Piece(rng);
    return s;
}

} // namespace dorvan::test
