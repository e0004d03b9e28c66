#pragma once
// The counting kernel of the step counter: the number of lines of a byte
// stream fed in blocks of any size.
//
// A line ends at CR LF, at a lone CR or at a lone LF; a last line without a
// line end still counts, and an empty stream has no lines:
//   ""  -> 0    "a" -> 1    "a\r\n" -> 1    "\r\r\n" -> 2    "\n\r" -> 2
// A CR LF split across two blocks is one line end: the counter carries
// whether the previous block ended with CR.

#include <cstddef>
#include <cstdint>

namespace dorvan::stepcount {

// The number of line ends in [data, data + size): every CR, and every LF not
// directly after a CR. prevCr tells whether the byte before data was a CR.
std::uint64_t countLineEnds(const unsigned char *data, size_t size, bool prevCr);

class LineCounter
{
public:
    void feed(const char *data, size_t size);
    // The lines fed so far, the unterminated last line included.
    std::uint64_t lines() const { return m_ends + (m_open ? 1 : 0); }

private:
    std::uint64_t m_ends = 0;
    bool m_prevCr = false; // the last byte fed was CR
    bool m_open = false;   // bytes follow the last line end
};

} // namespace dorvan::stepcount
