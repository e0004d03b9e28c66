#include "JudgeCode.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace dorvan::charset {

namespace {

// The bytes as unsigned values, with the scan range. "i ≤ U − k" (k more
// bytes exist after i) is has(i, k).
class Bytes
{
public:
    explicit Bytes(std::string_view s)
        : m_p(reinterpret_cast<const unsigned char *>(s.data())), m_size(s.size()),
          m_scan(std::min(s.size(), kJudgeRange))
    {}
    unsigned operator[](size_t i) const { return m_p[i]; }
    bool has(size_t i, size_t k) const { return i + k < m_size; }
    size_t scan() const { return m_scan; } // N; the range is 0 .. N - 1
    double normalised(double s) const { return s * 100 / (2 * static_cast<double>(m_scan)); }

private:
    const unsigned char *m_p;
    size_t m_size;
    size_t m_scan;
};

bool inRange(unsigned c, unsigned lo, unsigned hi)
{
    return c >= lo && c <= hi;
}

// Base64 value of a byte, or -1 when it is not in the alphabet.
int base64Value(unsigned c)
{
    if (inRange(c, 'A', 'Z'))
        return static_cast<int>(c - 'A');
    if (inRange(c, 'a', 'z'))
        return static_cast<int>(c - 'a' + 26);
    if (inRange(c, '0', '9'))
        return static_cast<int>(c - '0' + 52);
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Continuation bytes a UTF-8 lead byte needs and the points of a valid
// sequence; {0, 0} for a byte that leads nothing.
struct Utf8Lead
{
    size_t count;
    double points;
};

Utf8Lead utf8Lead(unsigned c)
{
    if (c >= 0xFC)
        return {5, 12};
    if (c >= 0xF8)
        return {4, 10};
    if (c >= 0xF0)
        return {3, 8};
    if (c >= 0xE0)
        return {2, 6};
    if (c >= 0xC0)
        return {1, 4};
    return {0, 0};
}

} // namespace

double ScoreJIS(std::string_view bytes)
{
    Bytes b(bytes);
    if (b.scan() == 0)
        return 0;
    double s = 0;
    for (size_t i = 0; i < b.scan(); ++i) {
        if (b[i] == 0x1B) {
            if (b.has(i, 2) && (b[i + 1] == '(' || b[i + 1] == '$'))
                return kCertain;
            continue;
        }
        if (b[i] < 0x80)
            s += 1;
    }
    return b.normalised(s);
}

double ScoreUnicode(std::string_view bytes)
{
    Bytes b(bytes);
    if (b.scan() == 0)
        return 0;
    double s = 0;
    for (size_t i = 0; i < b.scan(); i += 2) {
        if (b[i] == 0xFF && b.has(i, 1) && b[i + 1] == 0xFE)
            return kCertain;
        if (!b.has(i, 1))
            continue;
        unsigned h = b[i + 1];
        if (inRange(h, 0x34, 0x4D) || inRange(h, 0xA0, 0xD7) || inRange(h, 0xE0, 0xF7))
            return 0;
        s += 4;
    }
    return b.normalised(s);
}

double ScoreUTF8(std::string_view bytes)
{
    Bytes b(bytes);
    if (b.scan() == 0)
        return 0;
    double s = 0;
    for (size_t i = 0; i < b.scan(); ++i) {
        unsigned c = b[i];
        if (c == 0xEF && b.has(i, 2) && b[i + 1] == 0xBB && b[i + 2] == 0xBF)
            return kCertain;
        Utf8Lead lead = utf8Lead(c);
        if (lead.count > 0) {
            if (!b.has(i, lead.count))
                continue;
            bool valid = true;
            for (size_t k = 1; k <= lead.count && valid; ++k)
                valid = inRange(b[i + k], 0x80, 0xBF);
            if (valid) {
                s += lead.points;
                i += lead.count;
            }
            continue;
        }
        if (c < 0x80)
            s += 1;
    }
    return b.normalised(s);
}

double ScoreUTF7(std::string_view bytes)
{
    Bytes b(bytes);
    if (b.scan() == 0)
        return 0;
    double s = 0;
    bool inSection = false;
    unsigned k = 0;    // bytes of the open section, "+" included
    unsigned r = 0;    // bits left over after the last Base64 character
    unsigned mask = 0; // 2^r - 1
    for (size_t i = 0; i < b.scan(); ++i) {
        unsigned c = b[i];
        if (c == '+' && !inSection) {
            k = 1;
            inSection = true;
            continue;
        }
        if (c == '-') {
            if (k == 0) {
                s += 1;
            } else if (k == 1) {
                s += 4;
            } else {
                unsigned v = static_cast<unsigned>(base64Value(b[i - 1]));
                if (r < 6 && k >= 4 && (v & mask) == 0)
                    s += 2.0 * (k + 1);
            }
            k = 0;
            inSection = false;
            continue;
        }
        if (inSection) {
            if (base64Value(c) >= 0) {
                r = (6 * k) % 8;
                mask = (1u << r) - 1;
                ++k;
            } else {
                k = 0;
                inSection = false;
            }
            continue;
        }
        if (c < 0x80)
            s += 1;
    }
    return b.normalised(s);
}

double ScoreSJIS(std::string_view bytes)
{
    Bytes b(bytes);
    if (b.scan() == 0)
        return 0;
    double s = 0;
    for (size_t i = 0; i < b.scan(); ++i) {
        unsigned c = b[i];
        if (inRange(c, 0x81, 0x9F) || inRange(c, 0xE0, 0xEF)) {
            if (b.has(i, 1) && (inRange(b[i + 1], 0x40, 0x7E) || inRange(b[i + 1], 0x80, 0xFC))) {
                s += 4;
                ++i;
            }
            continue;
        }
        if (c < 0x80 || inRange(c, 0xA1, 0xDF))
            s += 1;
    }
    return b.normalised(s);
}

double ScoreEUC(std::string_view bytes)
{
    Bytes b(bytes);
    if (b.scan() == 0)
        return 0;
    double s = 0;
    for (size_t i = 0; i < b.scan(); ++i) {
        unsigned c = b[i];
        if (c == 0x8E) {
            if (b.has(i, 1) && inRange(b[i + 1], 0xA1, 0xDF)) {
                s += 4;
                i += 1;
            }
        } else if (c == 0x8F) {
            if (b.has(i, 2) && inRange(b[i + 1], 0xA1, 0xFE) && inRange(b[i + 2], 0xA1, 0xFE)) {
                s += 6;
                i += 2;
            }
        } else if (inRange(c, 0xA1, 0xFE)) {
            if (b.has(i, 1) && inRange(b[i + 1], 0xA1, 0xFE)) {
                s += 4;
                i += 1;
            }
        } else if (c < 0x80) {
            s += 1;
        }
    }
    return b.normalised(s);
}

bool impossibleInEUC(std::string_view bytes)
{
    Bytes b(bytes);
    for (size_t i = 0; i < b.scan(); ++i) {
        const unsigned c = b[i];
        if (c < 0x80)
            continue;
        if (c == 0x8E) {
            if (!b.has(i, 1) || !inRange(b[i + 1], 0xA1, 0xDF))
                return true;
            i += 1;
        } else if (c == 0x8F) {
            if (!b.has(i, 2) || !inRange(b[i + 1], 0xA1, 0xFE) || !inRange(b[i + 2], 0xA1, 0xFE))
                return true;
            i += 2;
        } else if (inRange(c, 0xA1, 0xFE)) {
            if (!b.has(i, 1) || !inRange(b[i + 1], 0xA1, 0xFE))
                return true;
            i += 1;
        } else {
            return true; // 80-8D, 90-A0, FF: no EUC-JP byte at all
        }
    }
    return false;
}

// Whether any of the eight bytes of w is a telling byte: a high bit set, a
// zero byte, or a zero byte once ESC is subtracted away by XOR.
static bool wordTells(std::uint64_t w)
{
    constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
    const std::uint64_t esc = w ^ (ones * 0x1B);
    return ((w | ((w - ones) & ~w) | ((esc - ones) & ~esc)) & highs) != 0;
}

// Eight bytes at a time: a plain ASCII text (a source file's head, a whole
// ASCII file) is scanned through here before every converted compare.
size_t findTellingByte(std::string_view bytes, size_t from)
{
    size_t i = from;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, bytes.data() + i, 8);
        if (wordTells(w))
            break;
    }
    for (; i < bytes.size(); ++i)
        if (isTellingByte(static_cast<unsigned char>(bytes[i])))
            return i;
    return std::string_view::npos;
}

size_t judgedStart(std::string_view bytes)
{
    size_t first = findTellingByte(bytes);
    if (first == std::string_view::npos || first < kJudgeRange)
        return 0;
    return first;
}

namespace {

// Whether ScoreUTF7 of plain ASCII exceeds 50, found from its "+"
// sections alone: outside them every byte earns 1 point as in the other
// scorers; a section's bytes (from "+" to the byte that ends it) earn
// nothing but the points of a closing "-". So the score exceeds 50 exactly
// when the sections earn more points than they hold bytes.
bool utf7ScoresAbovePlain(std::string_view scanned)
{
    const auto *p = reinterpret_cast<const unsigned char *>(scanned.data());
    const size_t n = scanned.size();
    long excess = 0; // points earned minus bytes consumed by the sections
    size_t i = scanned.find('+');
    while (i != std::string_view::npos) {
        unsigned k = 1, r = 0, mask = 0;
        long points = 0;
        size_t j = i + 1;
        for (; j < n; ++j) {
            const unsigned c = p[j];
            if (c == '-') {
                if (k == 1)
                    points = 4;
                else if (r < 6 && k >= 4 &&
                         (static_cast<unsigned>(base64Value(p[j - 1])) & mask) == 0)
                    points = 2 * (static_cast<long>(k) + 1);
                ++j;
                break;
            }
            if (base64Value(c) < 0) {
                ++j; // the byte that ends the section earns nothing either
                break;
            }
            r = (6 * k) % 8;
            mask = (1u << r) - 1;
            ++k;
        }
        excess += points - static_cast<long>(j - i);
        i = j < n ? scanned.find('+', j) : std::string_view::npos;
    }
    return excess > 0;
}

// The judgement of bytes whose scanned range holds no telling byte, as the
// scorers give it: no certainty can occur, UTF-16 does not count (no NUL),
// and JIS, UTF-8, Shift_JIS and EUC-JP all score 50, so Shift_JIS wins the
// tie unless UTF-7 scores higher, which needs a "+" ("+-", or a Base64
// section closed by "-").
std::string_view judgePlainAscii(std::string_view bytes)
{
    return utf7ScoresAbovePlain(bytes.substr(0, kJudgeRange)) ? kCodeUTF7 : kCodeSJIS;
}

} // namespace

std::string_view JudgeCode(std::string_view bytes)
{
    if (bytes.empty())
        return kCodeSJIS;
    // Most files of a source tree are plain ASCII: their answer needs one
    // scorer at most, not six.
    const size_t first = findTellingByte(bytes);
    if (first == std::string_view::npos)
        return judgePlainAscii(bytes);
    return JudgeCodeByScores(bytes);
}

std::string_view JudgeCodeByScores(std::string_view bytes)
{
    if (bytes.empty())
        return kCodeSJIS;
    bytes.remove_prefix(judgedStart(bytes));
    if (bytes.starts_with("\xFE\xFF"))
        return kCodeUTF16BE;
    struct Scored
    {
        std::string_view code;
        double score;
    };
    const double jis = ScoreJIS(bytes);
    if (jis >= kCertain)
        return kCodeJIS;
    double unicode = ScoreUnicode(bytes);
    if (unicode >= kCertain)
        return kCodeUNICODE;
    if (bytes.substr(0, kJudgeRange).find('\0') == std::string_view::npos)
        unicode = 0;
    const double utf8 = ScoreUTF8(bytes);
    if (utf8 >= kCertain)
        return kCodeUTF8;
    const double utf7 = ScoreUTF7(bytes);
    const double sjis = ScoreSJIS(bytes);
    // A text that EUC-JP cannot hold is never judged EUC-JP, however well
    // its pairs score: Shift_JIS half-width katakana pair up as EUC kanji.
    const double euc = impossibleInEUC(bytes) ? 0 : ScoreEUC(bytes);
    // The tie order: the first code whose score is not below any other.
    const std::array<Scored, 6> order = {{{kCodeSJIS, sjis},
                                          {kCodeUNICODE, unicode},
                                          {kCodeJIS, jis},
                                          {kCodeUTF7, utf7},
                                          {kCodeUTF8, utf8},
                                          {kCodeEUC, euc}}};
    double best = 0;
    for (const Scored &s : order)
        best = std::max(best, s.score);
    for (const Scored &s : order)
        if (s.score >= best)
            return s.code;
    return kCodeSJIS;
}

} // namespace dorvan::charset
