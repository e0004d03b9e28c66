#pragma once
// Splitting bytes held in memory into the lines of a conversion. These are
// the rules; BlockLineSplitter.h applies them to a file read in blocks.
//
// Byte mode: a line ends at the first CR (0D) or LF (0A); CR LF counts as
// one line end.  "a\r\r\nb" -> "a", "", "b";  "a\n\rb" -> "a", "", "b".
// Two-byte mode (UTF-16 little-endian): a line ends at the byte pair 0D 00
// or 0A 00, and 0D 00 0A 00 counts as one. The search moves one byte at a
// time, so a pair is recognised at an odd offset too. For a big-endian
// 16-bit code the pairs are 00 0D and 00 0A (and 00 0D 00 0A).
// In every mode a last line without a line end runs to the end of the file,
// and a line end at the very end of the file starts no further line.

#include <cstddef>
#include <string_view>

namespace dorvan::charset {

enum class LineSplit { Bytes, TwoByte, TwoByteBigEndian };

class LineSplitter
{
public:
    LineSplitter(std::string_view bytes, LineSplit mode) : m_bytes(bytes), m_mode(mode) {}

    // The next line's bytes (without its line end), or false when no byte
    // is left.
    bool next(std::string_view &line)
    {
        if (m_pos >= m_bytes.size())
            return false;
        size_t begin = m_pos;
        size_t end = 0;
        switch (m_mode) {
        case LineSplit::Bytes:
            end = endBytes(begin);
            break;
        case LineSplit::TwoByte:
            end = endTwoByte(begin, false);
            break;
        case LineSplit::TwoByteBigEndian:
            end = endTwoByte(begin, true);
            break;
        }
        m_lineBegin = begin;
        m_lineEnd = end;
        line = m_bytes.substr(begin, end - begin);
        return true;
    }

    // Offsets of the line last returned: its first byte and one past its
    // last byte (where its line end begins).
    size_t lineBegin() const { return m_lineBegin; }
    size_t lineEnd() const { return m_lineEnd; }

private:
    unsigned at(size_t i) const { return static_cast<unsigned char>(m_bytes[i]); }

    // Finds the line end from begin; sets m_pos past it.
    size_t endBytes(size_t begin)
    {
        const size_t n = m_bytes.size();
        for (size_t i = begin; i < n; ++i) {
            unsigned c = at(i);
            if (c > 0x0D || (c != 0x0D && c != 0x0A))
                continue;
            m_pos = (c == 0x0D && i + 1 < n && at(i + 1) == 0x0A) ? i + 2 : i + 1;
            return i;
        }
        m_pos = n;
        return n;
    }

    size_t endTwoByte(size_t begin, bool bigEndian)
    {
        const size_t n = m_bytes.size();
        const size_t lo = bigEndian ? 1 : 0; // offset of the code byte in a pair
        const size_t hi = 1 - lo;
        for (size_t i = begin; i + 1 < n; ++i) {
            unsigned c = at(i + lo);
            if ((c != 0x0D && c != 0x0A) || at(i + hi) != 0)
                continue;
            bool crlf = c == 0x0D && i + 3 < n && at(i + 2 + lo) == 0x0A && at(i + 2 + hi) == 0;
            m_pos = i + (crlf ? 4 : 2);
            return i;
        }
        m_pos = n;
        return n;
    }

    std::string_view m_bytes;
    LineSplit m_mode;
    size_t m_pos = 0;
    size_t m_lineBegin = 0;
    size_t m_lineEnd = 0;
};

} // namespace dorvan::charset
