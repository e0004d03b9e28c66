#include "Sjis.h"

#include "Utf8.h"

#include <unicode/uchar.h>

#include <cerrno>
#include <iconv.h>

namespace dorvan::charset {

namespace {

// One converter per direction for the life of the process; the program runs
// its engines on one thread.
class Converter
{
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // Converts in to out; on an unconvertible or invalid input sequence calls
    // skip(in, left) which returns the number of input bytes to drop and
    // appends a replacement.
    template <typename Skip> void run(std::string &out, std::string_view in, Skip skip)
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char *src = const_cast<char *>(in.data());
        size_t left = in.size();
        char buffer[4096];
        while (left > 0) {
            char *dst = buffer;
            size_t room = sizeof buffer;
            size_t r = iconv(m_cd, &src, &left, &dst, &room);
            out.append(buffer, static_cast<size_t>(dst - buffer));
            if (r != static_cast<size_t>(-1))
                continue;
            if (errno == E2BIG)
                continue;
            size_t drop = skip(out, src, left);
            src += drop;
            left -= drop;
        }
        char *dst = buffer;
        size_t room = sizeof buffer;
        iconv(m_cd, nullptr, nullptr, &dst, &room);
        out.append(buffer, static_cast<size_t>(dst - buffer));
    }

private:
    iconv_t m_cd;
};

Converter &toSjisConverter()
{
    static Converter c("CP932", "UTF-8");
    return c;
}

Converter &fromSjisConverter()
{
    static Converter c("UTF-8", "CP932");
    return c;
}

// The bytes of the UTF-8 character (or the one invalid byte) at p.
size_t utf8SequenceLength(const char *p, size_t left)
{
    size_t length = 0;
    decodeUtf8(std::string_view(p, left), length, 0);
    return length;
}

bool isAscii(std::string_view s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

void appendSjis(std::string &out, std::string_view utf8)
{
    if (isAscii(utf8)) {
        out.append(utf8);
        return;
    }
    toSjisConverter().run(out, utf8, [](std::string &o, const char *p, size_t left) {
        o.push_back('?');
        return utf8SequenceLength(p, left);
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
    fromSjisConverter().run(out, sjis, [](std::string &o, const char *p, size_t left) {
        o.append("\xEF\xBF\xBD");
        unsigned char c = static_cast<unsigned char>(*p);
        return isSjisLead(c) && left >= 2 ? size_t{2} : size_t{1};
    });
    return out;
}

size_t sjisWidth(std::string_view utf8)
{
    if (isAscii(utf8))
        return utf8.size();
    return toSjis(utf8).size();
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
