#include "LineConverter.h"
#include "CharsetReader.h"

#include "Cp932.h"
#include "JudgeCode.h"
#include "TextIO.h"
#include "Utf8.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>

namespace dorvan::charset {

namespace {

bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    for (std::string_view n : names)
        if (equalsIgnoreCase(name, n))
            return true;
    return false;
}

bool startsWithIgnoreCase(std::string_view name, std::string_view prefix)
{
    return name.size() >= prefix.size() && equalsIgnoreCase(name.substr(0, prefix.size()), prefix);
}

bool startsWithAny(std::string_view name, std::initializer_list<std::string_view> prefixes)
{
    for (std::string_view p : prefixes)
        if (startsWithIgnoreCase(name, p))
            return true;
    return false;
}

// The length of the well-formed UTF-8 sequence at p, or 0 when the bytes
// there form none.
size_t wellFormedLength(const unsigned char *p, size_t left)
{
    auto in = [](unsigned c, unsigned lo, unsigned hi) { return c >= lo && c <= hi; };
    unsigned c = p[0];
    if (c < 0x80)
        return 1;
    size_t n;
    unsigned lo = 0x80, hi = 0xBF; // range of the second byte
    if (in(c, 0xC2, 0xDF)) {
        n = 2;
    } else if (in(c, 0xE0, 0xEF)) {
        n = 3;
        if (c == 0xE0)
            lo = 0xA0;
        else if (c == 0xED)
            hi = 0x9F;
    } else if (in(c, 0xF0, 0xF4)) {
        n = 4;
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    if (left < n || !in(p[1], lo, hi))
        return 0;
    for (size_t i = 2; i < n; ++i)
        if (!in(p[i], 0x80, 0xBF))
            return 0;
    return n;
}

bool startsWith(std::string_view bytes, std::string_view mark)
{
    return !mark.empty() && bytes.substr(0, mark.size()) == mark;
}

// The byte-order mark that the source code may begin with.
std::string_view markOf(std::string_view source)
{
    using namespace std::string_view_literals;
    if (isOneOf(source, {"UTF-8", "UTF8"}))
        return "\xEF\xBB\xBF"sv;
    if (isOneOf(source, {"UTF-16LE", "UTF16LE", "UNICODELITTLE", "UCS-2LE"}))
        return "\xFF\xFE"sv;
    if (isOneOf(source, {"UTF-16BE", "UTF16BE", "UNICODEBIG", "UCS-2BE"}))
        return "\xFE\xFF"sv;
    if (isOneOf(source, {"UTF-32LE", "UTF32LE"}))
        return "\xFF\xFE\x00\x00"sv;
    if (isOneOf(source, {"UTF-32BE", "UTF32BE"}))
        return "\x00\x00\xFE\xFF"sv;
    return {};
}

} // namespace

std::string_view charsetNameForCode(std::string_view code)
{
    if (code == kCodeJIS)
        return "ISO-2022-JP";
    if (code == kCodeEUC)
        return "EUC-JP";
    if (code == kCodeUNICODE)
        return "UNICODE";
    if (code == kCodeUTF7)
        return "UTF-7";
    if (code == kCodeUTF8)
        return "UTF-8";
    if (code == kCodeUTF16BE)
        return "UTF-16BE";
    return "Shift_JIS";
}

std::string iconvSourceName(std::string_view charset, std::string_view fileStart,
                            std::string_view judgedCode)
{
    using namespace std::string_view_literals;
    if (equalsIgnoreCase(charset, "_autodetect"))
        charset = charsetNameForCode(
            judgedCode.empty() ? JudgeCode(fileStart.substr(0, kJudgeBytes)) : judgedCode);
    if (equalsIgnoreCase(charset, "Shift_JIS"))
        return "CP932";
    if (equalsIgnoreCase(charset, "UNICODE"))
        return "UTF-16LE";
    // iconv reads the mark of these only at the start of a conversion; each
    // line is a conversion of its own, so the file's mark fixes the order.
    if (isOneOf(charset, {"UTF-16", "UTF16"}))
        return startsWith(fileStart, "\xFF\xFE"sv) ? "UTF-16LE" : "UTF-16BE";
    if (isOneOf(charset, {"UTF-32", "UTF32"}))
        return startsWith(fileStart, "\xFF\xFE\x00\x00"sv) ? "UTF-32LE" : "UTF-32BE";
    return std::string(charset);
}

LineConverter::~LineConverter()
{
    close();
}

void LineConverter::close()
{
    if (m_decode != none())
        iconv_close(m_decode);
    m_decode = none();
    m_open = false;
    m_name.clear();
    m_source.clear();
}

bool LineConverter::open(std::string_view charset, std::string_view fileStart,
                         std::string_view judgedCode)
{
    close();
    m_error.clear();
    if (charset.empty()) {
        // iconv would take an empty name for the locale's charset.
        m_error = describeError(EINVAL);
        return false;
    }
    std::string source = iconvSourceName(charset, fileStart, judgedCode);
    bool utf8 = isOneOf(source, {"UTF-8", "UTF8"});
    if (!utf8) {
        m_decode = iconv_open("UTF-8", source.c_str());
        if (m_decode == none()) {
            m_error = describeError(errno);
            return false;
        }
    }
    if (!cp932::available()) {
        m_error = describeError(EINVAL);
        close();
        return false;
    }
    m_open = true;
    m_name = std::string(charset);
    m_source = std::move(source);
    m_unit = startsWithAny(m_source, {"UTF-16", "UTF16", "UCS-2", "UCS2", "UNICODE"}) ? 2
             : startsWithAny(m_source, {"UTF-32", "UTF32", "UCS-4", "UCS4"})          ? 4
                                                                                      : 1;
    m_bigEndian16 = isOneOf(m_source, {"UTF-16BE", "UTF16BE", "UNICODEBIG", "UCS-2BE"});
    m_jis = isOneOf(m_source, {"ISO-2022-JP", "ISO2022JP", "CSISO2022JP"});
    m_jisSet = JisSet::Ascii;
    m_shiftOut = false;
    return true;
}

size_t LineConverter::markLength(std::string_view bytes) const
{
    std::string_view mark = markOf(m_source);
    return startsWith(bytes, mark) ? mark.size() : 0;
}

void LineConverter::convert(std::string_view bytes, std::string &out)
{
    if (!m_open)
        return;
    if (m_jis) {
        decodeJis(bytes, out);
        return;
    }
    if (m_decode == none()) {
        encodeUtf8(bytes, out);
        return;
    }
    m_utf8.clear();
    decode(bytes, out);
    handOn(out);
}

// The UTF-8 decoded so far, written on in code page 932: a line is decoded
// a piece at a time, so that a long line never holds its UTF-8 form whole
// beside its bytes and its Shift_JIS text. iconv writes whole characters
// only, so a piece never ends inside one.
void LineConverter::handOn(std::string &out)
{
    encodeUtf8(m_utf8, out);
    m_utf8.clear();
}

// The escape sequence at the start of rest (rest[0] is ESC): sets the
// character set it selects and returns its length, or 0 for an escape
// that selects nothing known. ESC & @ (the 1990 revision of JIS X 0208)
// only announces the ESC $ B after it.
size_t LineConverter::jisEscape(std::string_view rest)
{
    struct Escape
    {
        std::string_view bytes;
        JisSet set;
    };
    static constexpr Escape escapes[] = {
        {"\x1B(B", JisSet::Ascii},   {"\x1B(J", JisSet::Ascii},    {"\x1B(I", JisSet::Kana},
        {"\x1B$@", JisSet::Kanji},   {"\x1B$B", JisSet::Kanji},    {"\x1B$(B", JisSet::Kanji},
        {"\x1B$(Q", JisSet::Kanji},  {"\x1B$(O", JisSet::Kanji},   {"\x1B$(D", JisSet::Foreign},
        {"\x1B$A", JisSet::Foreign}, {"\x1B$(C", JisSet::Foreign},
    };
    if (startsWith(rest, "\x1B&@"))
        return 3;
    for (const Escape &e : escapes) {
        if (startsWith(rest, e.bytes)) {
            m_jisSet = e.set;
            return e.bytes.size();
        }
    }
    return 0;
}

// ISO-2022-JP to code page 932 in one pass, no table but the check that a
// pair stands for a character: a JIS X 0208 pair (j1, j2) maps to its
// Shift_JIS pair arithmetically. Control bytes and spaces pass in every
// set; a byte of 80 or more, an unknown escape and a lone first byte of a
// pair are "?". This is a hot loop of a converted compare.
void LineConverter::decodeJis(std::string_view bytes, std::string &out)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const size_t n = bytes.size();
    size_t used = out.size();
    out.resize(used + n); // no character takes more bytes than its input
    char *dst = out.data();
    for (size_t i = 0; i < n; ++i) {
        const unsigned c = p[i];
        if (c == 0x1B) {
            const size_t length = jisEscape(bytes.substr(i));
            if (length > 0)
                i += length - 1;
            else
                dst[used++] = '?';
            continue;
        }
        if (c == 0x0E || c == 0x0F) {
            m_shiftOut = c == 0x0E;
            continue;
        }
        if (c >= 0x80) {
            dst[used++] = '?';
            continue;
        }
        if (c <= 0x20 || c == 0x7F || (m_jisSet == JisSet::Ascii && !m_shiftOut)) {
            dst[used++] = static_cast<char>(c);
            continue;
        }
        if (m_shiftOut || m_jisSet == JisSet::Kana) {
            dst[used++] = c <= 0x5F ? static_cast<char>(c + 0x80) : '?';
            continue;
        }
        if (i + 1 >= n || p[i + 1] < 0x21 || p[i + 1] > 0x7E) {
            dst[used++] = '?';
            continue;
        }
        const unsigned j2 = p[++i];
        if (m_jisSet == JisSet::Foreign) {
            dst[used++] = '?';
            continue;
        }
        const unsigned char pair[2] = {
            static_cast<unsigned char>((c + 1) / 2 + (c <= 0x5E ? 0x70 : 0xB0)),
            static_cast<unsigned char>((c & 1) ? j2 + (j2 >= 0x60 ? 0x20 : 0x1F) : j2 + 0x7E)};
        size_t length = 0;
        if (cp932::decode(pair, 2, length) == cp932::kNoChar) {
            dst[used++] = '?';
            continue;
        }
        dst[used++] = static_cast<char>(pair[0]);
        dst[used++] = static_cast<char>(pair[1]);
    }
    out.resize(used);
}

// Source to UTF-8 in m_utf8, handed on to out whenever a piece of
// kDecodePiece bytes is full.
void LineConverter::decode(std::string_view bytes, std::string &out)
{
    if (bytes.empty())
        return;
    iconv(m_decode, nullptr, nullptr, nullptr, nullptr);
    char *src = const_cast<char *>(bytes.data());
    size_t left = bytes.size();
    size_t used = m_utf8.size();
    // A UTF-8 character is at most 4 bytes and takes at least one input
    // byte: a short line decodes in one go.
    m_utf8.resize(used + std::min(4 * left + 16, kDecodePiece));
    for (;;) {
        char *dst = m_utf8.data() + used;
        size_t room = m_utf8.size() - used;
        size_t r = left > 0 ? iconv(m_decode, &src, &left, &dst, &room)
                            : iconv(m_decode, nullptr, nullptr, &dst, &room);
        int err = errno;
        used = static_cast<size_t>(dst - m_utf8.data());
        if (r != static_cast<size_t>(-1)) {
            if (left == 0 && src != nullptr) {
                // All input taken: write out a pending shift state.
                src = nullptr;
                continue;
            }
            break;
        }
        if (err == E2BIG) {
            makeRoom(used, out);
            continue;
        }
        if (left == 0)
            break;
        // An undecodable unit (or an incomplete one at the end of the line).
        if (used == m_utf8.size())
            makeRoom(used, out);
        m_utf8[used++] = '?';
        size_t skip = std::min(m_unit, left);
        src += skip;
        left -= skip;
    }
    m_utf8.resize(used);
}

// m_utf8 holds used decoded bytes and no room: hand them on when they
// fill a piece, else grow (an exotic code may take more than 4 bytes of
// UTF-8 per input byte).
void LineConverter::makeRoom(size_t &used, std::string &out)
{
    const size_t size = m_utf8.size();
    if (used < kDecodePiece) {
        m_utf8.resize(std::max(2 * size, used + 16));
        return;
    }
    m_utf8.resize(used);
    handOn(out);
    used = 0;
    m_utf8.resize(size);
}

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// How a lead byte is decoded without a branch on its kind: the length of
// the sequence it leads and the top bits its next two bytes must have
// (mask and value over byte 1 | byte 2 << 8). Length 0 sends the byte to
// wellFormedLength: E0, ED and the four-byte leads limit their second byte,
// and the other bytes lead nothing.
struct Lead
{
    unsigned char length = 0;
    unsigned char bits = 0;  // the lead's own bits of the code point
    unsigned char shift = 0; // see step() in encodeUtf8
    std::uint16_t mask = 0;
    std::uint16_t value = 1; // no pair of bytes matches: the general path
};

constexpr std::array<Lead, 256> kLeads = [] {
    std::array<Lead, 256> leads{};
    for (unsigned c = 0; c < 0x80; ++c)
        leads[c] = {1, 0x7F, 12, 0, 0};
    for (unsigned c = 0xC2; c <= 0xDF; ++c)
        leads[c] = {2, 0x1F, 6, 0x00C0, 0x0080};
    for (unsigned c = 0xE1; c <= 0xEF; ++c)
        if (c != 0xED)
            leads[c] = {3, 0x0F, 0, 0xC0C0, 0x8080};
    return leads;
}();

// The bytes of a code page 932 form (first | second << 8, a second byte of
// 0 for a form of one byte), put first in memory when stored as a word.
inline std::uint64_t inMemoryOrder(std::uint16_t form)
{
    if constexpr (std::endian::native == std::endian::little)
        return form;
    else
        return (std::uint64_t{form & 0xFFu} << 56) | (std::uint64_t{form} >> 8 << 48);
}

inline size_t formSize(std::uint16_t form)
{
    return form > 0xFF ? 2 : 1;
}

// The number of ASCII bytes word begins with (in memory order), 8 for all.
inline size_t leadingAscii(std::uint64_t word)
{
    const std::uint64_t high = word & kHighBits;
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<size_t>(std::countr_zero(high)) >> 3;
    else
        return static_cast<size_t>(std::countl_zero(high)) >> 3;
}

} // namespace

// UTF-8 to code page 932 into out: ASCII as it is, every well-formed
// sequence through the table, "?" for a character without a code page 932
// form (none outside the BMP has one) and for each byte that starts no
// well-formed sequence. No output is longer than its input, so the input's
// length (and a word of slack for the stores below) is room enough.
//
// This is the conversion's hot loop. A Japanese text switches between
// ASCII and other characters every few bytes, which a branch on the kind
// of each character mispredicts, so each step takes either the run of
// ASCII at the front of the next eight bytes or one two- or three-byte
// character, chosen by selects, and stores eight bytes of which it keeps
// what it wrote. Only the rare sequences (E0, ED, four bytes, ill-formed)
// and a page of forms met for the first time branch away.
void LineConverter::encodeUtf8(std::string_view utf8, std::string &out)
{
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    const size_t n = utf8.size();
    const size_t begin = out.size();
    out.resize(begin + n + 8);
    if (m_forms.empty()) {
        m_forms.assign(size_t{1} << 16, kFormUnknown);
        fillForms(0); // the steps look ASCII up too, though they copy it
    }
    char *dst = out.data() + begin;
    const std::uint16_t *forms = m_forms.data(); // filled in place, never moved
    size_t i = 0;
    while (i + 8 <= n) {
        const Step s = step<false>(p + i, n - i, dst, forms);
        i += s.in;
        dst += s.out;
    }
    if (i < n) {
        // The last few bytes, from a copy with room to read eight.
        unsigned char tail[16] = {};
        const size_t rest = n - i;
        std::memcpy(tail, p + i, rest);
        for (size_t j = 0; j < rest;) {
            const Step s = step<true>(tail + j, rest - j, dst, forms);
            j += s.in;
            dst += s.out;
        }
    }
    out.resize(static_cast<size_t>(dst - out.data()));
}

// One step at q, with left > 0 bytes of the text there and at least eight
// readable (in the tail, zeros after the text); writes at dst. The bytes
// taken decide where the next step reads, so they are worked out on a
// short path: the ASCII run from the word, the length of a sequence from
// its lead's top bits, the larger of the two (a run is 0 when the lead is
// not ASCII, a lead in a run counts 1). Nothing here takes the address of
// the caller's positions, so they stay in registers across the stores.
template <bool Tail>
inline LineConverter::Step LineConverter::step(const unsigned char *q, size_t left, char *dst,
                                               const std::uint16_t *forms)
{
    std::uint64_t word;
    std::memcpy(&word, q, 8);
    const unsigned c = q[0];
    const Lead &lead = kLeads[c];
    const unsigned next = q[1] | (static_cast<unsigned>(q[2]) << 8);
    if ((next & lead.mask) != lead.value) [[unlikely]]
        return rareStep(q, left, dst);
    // The bits of three bytes, of which a shorter sequence keeps the top.
    const char32_t bits = ((c & lead.bits) << 12) | ((q[1] & 0x3Fu) << 6) | (q[2] & 0x3Fu);
    const char32_t cp = bits >> lead.shift;
    std::uint16_t form = forms[cp];
    if (form == kFormUnknown) [[unlikely]]
        form = fillForms(cp);
    size_t ascii = leadingAscii(word);
    if constexpr (Tail)
        ascii = std::min(ascii, left); // the zeros after the text are not taken
    const std::uint64_t stored = ascii > 0 ? word : inMemoryOrder(form);
    std::memcpy(dst, &stored, 8);
    return {std::max(ascii, size_t{1} + (c >= 0xC0) + (c >= 0xE0)),
            std::max(ascii, formSize(form))};
}

// A step at a sequence the common path does not check: E0, ED, four
// bytes, or bytes that form none.
LineConverter::Step LineConverter::rareStep(const unsigned char *q, size_t left, char *dst)
{
    const size_t len = wellFormedLength(q, left);
    if (len == 0 || len == 4) {
        *dst = '?';
        return {len == 0 ? size_t{1} : size_t{4}, 1};
    }
    const unsigned c = q[0];
    const char32_t cp = len == 2 ? ((c & 0x1F) << 6) | (q[1] & 0x3F)
                                 : ((c & 0x0F) << 12) | ((q[1] & 0x3F) << 6) | (q[2] & 0x3F);
    std::uint16_t form = m_forms[cp];
    if (form == kFormUnknown)
        form = fillForms(cp);
    dst[0] = static_cast<char>(form & 0xFF);
    dst[1] = static_cast<char>(form >> 8);
    return {len, formSize(form)};
}

// Fills the forms of the page of cp from the code page 932 table, "?" for
// a character without a form.
std::uint16_t LineConverter::fillForms(char32_t cp)
{
    const unsigned high = static_cast<unsigned>(cp >> 8);
    const cp932::Form *page = cp932::formPage(high);
    for (unsigned low = 0; low < 256; ++low) {
        const cp932::Form &f = page[low];
        // A second byte is never 0, so a form's value tells its size.
        std::uint16_t form = f.size == 2 ? static_cast<std::uint16_t>(f.bytes[0] | f.bytes[1] << 8)
                             : f.size == 1 ? f.bytes[0]
                                           : '?';
        if (high == 0 && low < 0x80)
            form = static_cast<std::uint16_t>(low); // ASCII is copied as it is
        else if ((form & 0xFF) == '\r' || (form & 0xFF) == '\n' || (form >> 8) == '\r' ||
                 (form >> 8) == '\n')
            m_formLineEnds = true;
        m_forms[(high << 8) | low] = form;
    }
    return m_forms[cp];
}

std::string ConvertLine(LineConverter &converter, std::string_view charset, std::string_view bytes)
{
    if (!converter.isOpen() || converter.name() != charset) {
        if (!converter.open(charset, bytes))
            return {};
    }
    std::string text;
    converter.convert(bytes, text);
    return text;
}

bool CharsetAvailable(std::string_view charset)
{
    LineConverter converter;
    return converter.open(charset);
}

bool CharsetCodeKnown(std::string_view code)
{
    return code.empty() || code == kFullAuto || CharsetAvailable(code);
}

} // namespace dorvan::charset
