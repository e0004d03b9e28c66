/*
 * Lays out Shift_JIS text in columns measured in bytes. PrintFixedWidth breaks a long text into
 * lines, asking CutSplitsChar at each break, and the other functions fill or cut single fields.
 */
#include "FixedWidth.h"

#include "charset/Sjis.h"

namespace dorvan::report {

bool CutSplitsChar(std::string_view sjis, size_t n)
{
    // A width of 0 must leave here, as n - 1 below would wrap around.
    if (n == 0 || sjis.size() <= n)
        return false;
    // Walk whole characters up to byte n; a lead byte takes its trail byte
    // with it, whatever that byte is.
    size_t i = 0;
    while (i < n - 1)
        i += charset::isSjisLead(static_cast<unsigned char>(sjis[i])) ? 2 : 1;
    // The walk ends on n - 1 only if a character starts at byte n; a two-byte character that ends
    // there carries i to n.
    return i == n - 1 && charset::isSjisLead(static_cast<unsigned char>(sjis[i]));
}

namespace {

void writeSpaces(charset::OutFile &file, size_t count)
{
    static const std::string spaces(256, ' ');
    for (; count > spaces.size(); count -= spaces.size())
        file.write(spaces);
    file.write(std::string_view(spaces).substr(0, count));
}

} // namespace

void PrintFixedWidth(charset::OutFile &file, std::string_view sjis, size_t n)
{
    if (n == 0) { // no width to keep: the text as one line
        file.writeLine(sjis);
        return;
    }
    while (sjis.size() > n) {
        // With n of 1 the split branch would remove no bytes and the loop would never end. With n
        // 4, "abc" and a two-byte character give "abc " and then the character on the next line.
        if (n > 1 && CutSplitsChar(sjis, n)) {
            file.write(sjis.substr(0, n - 1));
            file.writeLine(" ");
            sjis.remove_prefix(n - 1);
        } else {
            file.writeLine(sjis.substr(0, n));
            sjis.remove_prefix(n);
        }
    }
    file.write(sjis);
    // The loop leaves at most n bytes, so the subtraction cannot wrap; an empty text gives one
    // line of n spaces.
    writeSpaces(file, n - sjis.size());
    file.write("\r\n");
}

std::string padRight(std::string_view s, size_t n)
{
    std::string out(s.substr(0, n));
    out.resize(n, ' ');
    return out;
}

std::string padLeft(std::string_view s, size_t n)
{
    if (s.size() >= n)
        return std::string(s.substr(0, n));
    std::string out(n - s.size(), ' ');
    out.append(s);
    return out;
}

std::string alignRight(std::string_view number, size_t n)
{
    // The sizes are unsigned, so the test keeps a number wider than n from asking for a huge
    // padding.
    std::string out(n > number.size() ? n - number.size() : 0, ' ');
    out.append(number);
    return out;
}

std::string alignLeft(std::string_view number, size_t n)
{
    std::string out(number);
    if (out.size() < n)
        out.resize(n, ' ');
    return out;
}

} // namespace dorvan::report
