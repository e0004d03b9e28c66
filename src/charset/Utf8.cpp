/*
 * Converts between UTF-8 bytes and code points by bit shifts, one character a call, keeping no
 * state between calls.
 */
#include "Utf8.h"

namespace dorvan::charset {

// The caller must keep i below s.size(): s[i] is read unchecked.
char32_t decodeUtf8(std::string_view s, size_t &i, char32_t invalidBase)
{
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    size_t n = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    const char32_t invalid = invalidBase + c;
    // Checked before the loop, so that s[i + k] stays inside s.
    if (n == 0 || i + n > s.size()) {
        ++i;
        return invalid;
    }
    // Drops the length bits: for E3, n is 3 and the mask 0x0F leaves 3.
    char32_t cp = c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        unsigned char t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xC0) != 0x80) {
            ++i;
            return invalid;
        }
        cp = (cp << 6) | (t & 0x3F);
    }
    // The smallest value needing each length: C0 80 gives 0, below 0x80, and is refused.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return invalid;
    }
    i += n;
    return cp;
}

// The range picks the shortest form, so U+3042 becomes E3 81 82; cp itself is not checked.
void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace dorvan::charset
