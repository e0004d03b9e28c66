#pragma once
// Line keys: every line read for a compare becomes a line entry with two
// forms, the display form that the report and the side files print and the
// key that the matcher compares.
//  - display: the line after TAB expansion (OptTABtoSPACE), without
//    trailing half-width spaces in space modes 1 and 2 (OptSpData);
//  - key: the byte columns OptSTCol for the compare width of the display,
//    without trailing spaces (mode 1) or without any half-width or
//    full-width space (mode 2), upper-cased when OptUpperCase is off.
// Columns and widths are Shift_JIS bytes counted from 1; a double-byte
// character that straddles an edge of the range keeps only its byte inside.
//
// The entry's buffers are reused from line to line, so building an entry
// allocates nothing once the buffers have grown to the longest line. Keys
// carry a hash so that most unequal keys are told apart without touching
// their bytes. A key maker keeps a buffer of its own: one thread uses it at
// a time.

#include "settings/Options.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace dorvan::compare {

// Where the display form and the key of a line lie in the text they were
// written to (offsets from the text's start).
struct EntryPlace
{
    size_t displayOff = 0;
    size_t displayLen = 0;
    size_t keyOff = 0;
    size_t keyLen = 0;
    std::uint64_t hash = 0;
};

// A line made ahead of its use: where its display form and key lie in the
// text it was written to, and its progress weight.
struct PlacedLine
{
    EntryPlace place;
    std::int64_t weight;
};

// Lines made ahead, one after another: lines[i] is placed in text.
struct ReadyLines
{
    const PlacedLine *lines = nullptr;
    size_t count = 0;
    std::string_view text;
};

// A line as the matcher and the report see it: views of its display form
// and its key, in the entry's own text (MakeLineEntry) or in a text that
// the line's supply keeps while the entry is in use (LinesAhead).
struct LineEntry
{
    LineEntry() = default;
    LineEntry(const LineEntry &other) { *this = other; }
    LineEntry &operator=(const LineEntry &other);

    std::string_view display;
    // The end of a file is a state of its own, not a line: a real line may
    // hold any bytes (even a single 0xFF), and no key equals the end.
    bool end = false;
    std::uint64_t hash = 0;
    std::string text; // the entry's own text, reused from line to line

    std::string_view key() const { return m_key; }
    // Shows the line placed in text.
    void show(std::string_view in, const EntryPlace &place)
    {
        display = in.substr(place.displayOff, place.displayLen);
        m_key = in.substr(place.keyOff, place.keyLen);
        hash = place.hash;
        end = false;
    }
    void setEnd()
    {
        end = true;
        display = {};
        m_key = {};
        hash = 0;
    }

private:
    std::string_view m_key;
};

// True when both entries are lines (not the end) with the same key bytes.
// True when two keys, each with its hash, hold the same bytes: most
// unequal keys are told apart by their hashes alone.
inline bool sameKey(std::uint64_t hashA, std::string_view a, std::uint64_t hashB,
                    std::string_view b)
{
    return hashA == hashB && a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

inline bool keysEqual(const LineEntry &a, const LineEntry &b)
{
    return !a.end && !b.end && sameKey(a.hash, a.key(), b.hash, b.key());
}

std::uint64_t hashKey(std::string_view key);

// Replaces every TAB by spaces so that the character after it starts in
// the column after the next multiple of width: with width 8, "a\tb" becomes
// "a" + 7 spaces + "b". Appends the result of line to out.
void ExpandTabs(std::string_view line, int width, std::string &out);

// The key of space mode 2: the compare range of display with every
// half-width space and every full-width space (0x81 0x40) dropped.
void RemoveAllSpaces(std::string_view range, std::string &out);

class LineKeyMaker
{
public:
    explicit LineKeyMaker(const settings::CompareOptions &options);

    // Fills entry from one line (Shift_JIS bytes without the line end), in
    // the entry's own text. Returns the line's progress weight: its byte
    // length after TAB expansion, plus 2.
    std::int64_t MakeLineEntry(std::string_view line, LineEntry &entry);
    // Appends the line's display form to text, then its key unless that is
    // a piece of the display, and says where they are; returns the weight.
    std::int64_t MakeLine(std::string_view line, std::string &text, EntryPlace &place);
    // The same for a line that lies in text itself, length bytes from
    // offset at: a display form that is a piece of the line is placed
    // there, not copied, and only the forms that are no piece of it (TABs
    // expanded, a key of its own) are appended to text. Display, key, hash
    // and weight are those that MakeLine gives.
    // True when PlaceLine appends nothing: every display form and key is a
    // piece of its line (no TABs expanded, no key of its own).
    bool placesInLine() const { return !m_expandTabs && !m_ownKeys; }
    // Inline: it is the reading thread's step for every line.
    std::int64_t PlaceLine(std::string &text, size_t at, size_t length, EntryPlace &place)
    {
        if (m_expandTabs)
            return placeExpanded(text, at, length, place);
        const std::string_view line(text.data() + at, length);
        place.displayOff = at;
        const bool stripped = m_spaceMode == 1 || m_spaceMode == 2;
        place.displayLen = stripped ? withoutTrailingSpaces(line) : length;
        placeKey(line.substr(0, place.displayLen), text, place);
        return static_cast<std::int64_t>(length) + 2;
    }

private:
    static size_t withoutTrailingSpaces(std::string_view s)
    {
        size_t n = s.size();
        while (n > 0 && s[n - 1] == ' ')
            --n;
        return n;
    }
    // Places the key of the display shown, which lies in text from
    // place.displayOff on (or is a copy of it, at the line read); a key of
    // its own is appended to text.
    void placeKey(std::string_view shown, std::string &text, EntryPlace &place)
    {
        std::string_view range;
        if (m_start < shown.size())
            range = shown.substr(m_start, m_width);
        // A range that ends with the display has lost its trailing spaces
        // with it.
        if (m_spaceMode == 1 && range.data() + range.size() != shown.data() + shown.size())
            range = range.substr(0, withoutTrailingSpaces(range));
        if (m_ownKeys) {
            placeOwnKey(range, text, place);
            return;
        }
        place.keyOff = place.displayOff;
        if (!range.empty())
            place.keyOff += static_cast<size_t>(range.data() - shown.data());
        place.keyLen = range.size();
        place.hash = hashKey(range);
    }
    void placeOwnKey(std::string_view range, std::string &text, EntryPlace &place);
    std::int64_t placeExpanded(std::string &text, size_t at, size_t length, EntryPlace &place);

    std::string m_ownKey; // a key that is no piece of the display, being built
    std::string m_line;   // a line copied out of the text it is placed in
    bool m_expandTabs;
    int m_tabWidth;
    int m_spaceMode;
    bool m_upperCase; // fold the key to upper case (OptUpperCase off)
    bool m_ownKeys;   // no key is a piece of its display (space mode 2, folded)
    size_t m_start;   // 0-based first byte of the compare range
    size_t m_width;   // bytes of the compare range
};

} // namespace dorvan::compare
