#pragma once
// UTF-8 one character at a time, for the places that work on the
// characters of a name or a key (case mapping, wildcards, name forms).

#include <string>
#include <string_view>

namespace dorvan::charset {

// Decodes the character at s[i] and moves i past it. Strict: a byte that
// starts no valid sequence (a stray trail byte, a cut sequence, an overlong
// form, a surrogate, a value past U+10FFFF) is not a character; then i moves
// on by that one byte and the result is invalidBase + the byte.
char32_t decodeUtf8(std::string_view s, size_t &i, char32_t invalidBase);

// True when a decoded value is a byte that decodeUtf8 could not decode.
constexpr bool isInvalidByte(char32_t c, char32_t invalidBase)
{
    return c >= invalidBase + 0x80 && c <= invalidBase + 0xFF;
}

void appendUtf8(std::string &out, char32_t cp);

} // namespace dorvan::charset
