#include "Sjis.h"

#include "Cp932.h"
#include "Utf8.h"

#include <unicode/uchar.h>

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

void upperSjisInPlace(std::string &sjis)
{
    if (isAscii(sjis)) {
        for (char &c : sjis)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 32);
        return;
    }
    // fromSjis gives valid UTF-8 (U+FFFD for what does not decode), so no
    // byte here fails to decode.
    std::string utf8 = fromSjis(sjis);
    std::string upper;
    upper.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        UChar32 cp = static_cast<UChar32>(decodeUtf8(utf8, i, 0));
        appendUtf8(upper, static_cast<char32_t>(u_toupper(cp)));
    }
    sjis = toSjis(upper);
}

} // namespace dorvan::charset
