#include "LineKeys.h"

#include "charset/Sjis.h"

#include <algorithm>

namespace dorvan::compare {

namespace {

constexpr std::uint64_t kSeed0 = 0xa0761d6478bd642full;
constexpr std::uint64_t kSeed1 = 0xe7037ed1a0b428dbull;
constexpr std::uint64_t kSeed2 = 0x8ebc6af09c88c6e3ull;

std::uint64_t load8(const char *p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

std::uint64_t load4(const char *p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The 128-bit product of a and b, its halves folded into one.
std::uint64_t fold(std::uint64_t a, std::uint64_t b)
{
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

} // namespace

// Sixteen bytes a step, each step one multiplication; the last (or only)
// sixteen are read as two words that may overlap the bytes before them,
// which the key's length, mixed in first, tells apart.
std::uint64_t hashKey(std::string_view key)
{
    const char *p = key.data();
    size_t n = key.size();
    std::uint64_t h = kSeed0 ^ (n * kSeed2);
    std::uint64_t a = 0, b = 0;
    if (n > 16) {
        do {
            h = fold(load8(p) ^ kSeed1, load8(p + 8) ^ h);
            p += 16;
            n -= 16;
        } while (n > 16);
        a = load8(p + n - 16);
        b = load8(p + n - 8);
    } else if (n >= 8) {
        a = load8(p);
        b = load8(p + n - 8);
    } else if (n >= 4) {
        a = load4(p);
        b = load4(p + n - 4);
    } else if (n > 0) {
        const auto byte = [p](size_t i) {
            return static_cast<std::uint64_t>(static_cast<unsigned char>(p[i]));
        };
        a = byte(0) << 16 | byte(n >> 1) << 8 | byte(n - 1);
    }
    h = fold(a ^ kSeed1, b ^ h);
    return fold(h ^ kSeed2, key.size() ^ kSeed0);
}

void ExpandTabs(std::string_view line, int width, std::string &out)
{
    // Output column of a TAB is out.size() + 1 (1-based, in bytes) at the
    // moment it is met, which is the TAB's column in the partly replaced
    // text: the left-to-right replacement gives the same text.
    size_t base = out.size();
    size_t w = static_cast<size_t>(width < 1 ? 1 : width);
    size_t from = 0;
    for (;;) {
        size_t tab = line.find('\t', from);
        if (tab == std::string_view::npos) {
            out.append(line.substr(from));
            return;
        }
        out.append(line.substr(from, tab - from));
        size_t column = out.size() - base + 1;
        size_t m = column % w;
        if (m == 0)
            m = w;
        out.append(w + 1 - m, ' ');
        from = tab + 1;
    }
}

void RemoveAllSpaces(std::string_view range, std::string &out)
{
    // Characters are decoded from the start of the range, so a full-width
    // space is recognised only where a character begins.
    size_t i = 0;
    while (i < range.size()) {
        unsigned char c = static_cast<unsigned char>(range[i]);
        if (charset::isSjisLead(c) && i + 1 < range.size()) {
            if (!(c == 0x81 && range[i + 1] == 0x40))
                out.append(range.substr(i, 2));
            i += 2;
            continue;
        }
        if (c != ' ')
            out.push_back(static_cast<char>(c));
        ++i;
    }
}

LineKeyMaker::LineKeyMaker(const settings::CompareOptions &options)
    : m_expandTabs(options.OptTABtoSPACE != 0), m_tabWidth(options.OptTABtoKETA),
      m_spaceMode(options.OptSpData), m_upperCase(options.OptUpperCase == 0),
      m_ownKeys(m_spaceMode == 2 || m_upperCase),
      m_start(static_cast<size_t>(std::max(options.OptSTCol, 1) - 1)),
      m_width(static_cast<size_t>(std::max(options.compareWidth(), 0)))
{}

std::int64_t LineKeyMaker::MakeLineEntry(std::string_view line, LineEntry &e)
{
    EntryPlace place;
    e.text.clear();
    const std::int64_t weight = MakeLine(line, e.text, place);
    e.show(e.text, place);
    return weight;
}

std::int64_t LineKeyMaker::MakeLine(std::string_view line, std::string &text, EntryPlace &place)
{
    const size_t base = text.size();
    const bool stripped = m_spaceMode == 1 || m_spaceMode == 2;
    std::int64_t weight = 0;
    if (m_expandTabs) {
        ExpandTabs(line, m_tabWidth, text);
        weight = static_cast<std::int64_t>(text.size() - base) + 2;
        if (stripped)
            text.resize(base + withoutTrailingSpaces(std::string_view(text).substr(base)));
    } else {
        // Without tabs to expand, the line is shown as it is read: its
        // trailing spaces are found in the reader's buffer, before the copy.
        weight = static_cast<std::int64_t>(line.size()) + 2;
        text.append(stripped ? line.substr(0, withoutTrailingSpaces(line)) : line);
    }
    place.displayOff = base;
    place.displayLen = text.size() - base;

    // The display's bytes are read where they were before the copy: a
    // load of bytes just copied waits for the copy's wide stores.
    placeKey(m_expandTabs ? std::string_view(text).substr(base) : line.substr(0, place.displayLen),
             text, place);
    return weight;
}

// The expanded form is appended to the text that holds the line: the line
// is read from a copy when the text might move meanwhile (a TAB widens to
// at most m_tabWidth spaces).
std::int64_t LineKeyMaker::placeExpanded(std::string &text, size_t at, size_t length,
                                         EntryPlace &place)
{
    std::string_view line(text.data() + at, length);
    const size_t widest = length * static_cast<size_t>(std::max(m_tabWidth, 1));
    if (text.capacity() - text.size() < widest) {
        m_line.reserve(std::max<size_t>(length, 4096));
        m_line.assign(line);
        line = m_line;
    }
    return MakeLine(line, text, place);
}

void LineKeyMaker::placeOwnKey(std::string_view range, std::string &text, EntryPlace &place)
{
    m_ownKey.clear();
    if (m_spaceMode == 2)
        RemoveAllSpaces(range, m_ownKey);
    else
        m_ownKey.assign(range);
    if (m_upperCase)
        charset::upperSjisInPlace(m_ownKey);
    place.keyOff = text.size();
    place.keyLen = m_ownKey.size();
    place.hash = hashKey(m_ownKey);
    text.append(m_ownKey);
}

LineEntry &LineEntry::operator=(const LineEntry &other)
{
    if (this == &other)
        return *this;
    text = other.text;
    // Views of the other entry's own text become views of this one's.
    const auto from = reinterpret_cast<std::uintptr_t>(other.text.data());
    auto rebase = [&](std::string_view v) {
        const auto at = reinterpret_cast<std::uintptr_t>(v.data());
        if (v.empty() || at < from || at + v.size() > from + other.text.size())
            return v;
        return std::string_view(text).substr(at - from, v.size());
    };
    display = rebase(other.display);
    m_key = rebase(other.m_key);
    end = other.end;
    hash = other.hash;
    return *this;
}

} // namespace dorvan::compare
