#include "LineKeys.h"

#include "charset/Sjis.h"

#include <algorithm>

namespace dorvan::compare {

namespace {

constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;

std::uint64_t load8(const char *p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

std::uint64_t mix(std::uint64_t h, std::uint64_t v)
{
    h ^= v;
    h *= kMul;
    return h ^ (h >> 29);
}

size_t withoutTrailingSpaces(std::string_view s)
{
    size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ')
        --n;
    return n;
}

} // namespace

std::uint64_t hashKey(std::string_view key)
{
    const char *p = key.data();
    size_t n = key.size();
    std::uint64_t h = mix(kMul, n);
    while (n >= 8) {
        h = mix(h, load8(p));
        p += 8;
        n -= 8;
    }
    if (n > 0) {
        std::uint64_t tail = 0;
        std::memcpy(&tail, p, n);
        h = mix(h, tail);
    }
    return h;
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
      m_start(static_cast<size_t>(std::max(options.OptSTCol, 1) - 1)),
      m_width(static_cast<size_t>(std::max(options.compareWidth(), 0)))
{}

std::int64_t LineKeyMaker::MakeLineEntry(std::string_view line, LineEntry &e) const
{
    e.end = false;
    e.display.clear();
    const bool stripped = m_spaceMode == 1 || m_spaceMode == 2;
    std::int64_t weight = 0;
    if (m_expandTabs) {
        ExpandTabs(line, m_tabWidth, e.display);
        weight = static_cast<std::int64_t>(e.display.size()) + 2;
        if (stripped)
            e.display.resize(withoutTrailingSpaces(e.display));
    } else {
        // Without tabs to expand, the line is shown as it is read: its
        // trailing spaces are found in the reader's buffer, before the copy.
        weight = static_cast<std::int64_t>(line.size()) + 2;
        e.display.append(stripped ? line.substr(0, withoutTrailingSpaces(line)) : line);
    }

    std::string_view shown = e.display;
    std::string_view range;
    if (m_start < shown.size())
        range = shown.substr(m_start, m_width);
    if (m_spaceMode == 1)
        range = range.substr(0, withoutTrailingSpaces(range));

    if (m_spaceMode == 2) {
        e.ownKey.clear();
        RemoveAllSpaces(range, e.ownKey);
        e.keyOwned = true;
    } else if (m_upperCase) {
        e.ownKey.assign(range);
        e.keyOwned = true;
    } else {
        e.keyOff = static_cast<std::uint32_t>(range.empty() ? 0 : range.data() - shown.data());
        e.keyLen = static_cast<std::uint32_t>(range.size());
        e.keyOwned = false;
    }
    if (m_upperCase)
        charset::upperSjisInPlace(e.ownKey);
    e.hash = hashKey(e.key());
    return weight;
}

} // namespace dorvan::compare
