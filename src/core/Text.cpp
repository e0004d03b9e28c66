/*
 * Trims, compares, formats and escapes short texts without any shared state. Letter folding
 * touches only a to z, so the bytes of multi-byte UTF-8 characters pass unchanged. Both
 * formatThousands overloads hand a magnitude and a sign to grouped, which does the digit work.
 */
#include "Text.h"

#include <algorithm>

namespace dorvan::core {

namespace {

char asciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// For 1234 and negative the characters gather as "432,1-" and are reversed to "-1,234". The loop
// body runs once even for 0, which gives "0".
std::string grouped(std::uint64_t m, bool negative)
{
    // Built from the right, so the magnitude of INT64_MIN is safe.
    std::string digits;
    int count = 0;
    do {
        if (count > 0 && count % 3 == 0)
            digits.push_back(',');
        digits.push_back(static_cast<char>('0' + m % 10));
        m /= 10;
        ++count;
    } while (m > 0);
    if (negative)
        digits.push_back('-');
    return std::string(digits.rbegin(), digits.rend());
}

} // namespace

std::string trimSpaces(std::string_view s)
{
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    // A non-space was found from the front, so the search from the back finds one too.
    return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

// The result is a view into the caller's text, which must outlive it.
std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool isBlank(std::string_view s)
{
    return s.find_first_not_of(' ') == std::string_view::npos;
}

bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (asciiUpper(a[i]) != asciiUpper(b[i]))
            return false;
    return true;
}

int compareIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Unsigned, so that bytes from 0x80 up sort after ASCII even where char is signed.
        const auto x = static_cast<unsigned char>(asciiUpper(a[i]));
        const auto y = static_cast<unsigned char>(asciiUpper(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string formatThousands(std::int64_t v)
{
    const bool negative = v < 0;
    // Negating in unsigned arithmetic avoids the signed overflow of INT64_MIN, whose magnitude is
    // 2^63.
    return grouped(negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v),
                   negative);
}

std::string formatThousands(std::uint64_t v)
{
    return grouped(v, false);
}

std::string localTimeText(std::time_t t, const char *format)
{
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char text[64];
    // strftime returns 0 when the text and its final NUL do not fit in the 64 bytes, and the
    // result is then empty.
    const size_t n = std::strftime(text, sizeof text, format, &tm);
    return std::string(text, n);
}

std::string outputIsInputMessage(std::string_view which, std::string_view path)
{
    std::string text = "OUTPUT:出力先が";
    text.append(which).append("ファイルと同じため作成しません\r\n").append(path);
    return text;
}

std::string escapeLineText(std::string_view s)
{
    if (s.find_first_of("\n\r\t\\") == std::string_view::npos)
        return std::string(s);
    std::string out;
    out.reserve(s.size() + 8);
    for (char c : s) {
        switch (c) {
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        // The backslash is doubled so that a backslash followed by "n" in the text cannot be taken
        // for an escaped line feed.
        case '\\':
            out += "\\\\";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace dorvan::core
