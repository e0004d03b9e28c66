#include "LineCount.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dorvan::stepcount {

namespace {

std::uint64_t countTail(const unsigned char *p, size_t n, bool prevCr)
{
    std::uint64_t ends = 0;
    for (size_t i = 0; i < n; ++i) {
        const bool cr = p[i] == '\r';
        ends += static_cast<unsigned>(cr || (p[i] == '\n' && !prevCr));
        prevCr = cr;
    }
    return ends;
}

} // namespace

// The hot loop of the step counter, kept in one piece for speed: 16 bytes at
// a time, a byte lane of `acc` counting the line ends seen in it. A lane
// holds at most 255, so the lanes are summed every 255 rounds. The CR mask is
// shifted one byte up, carrying the top lane of the previous round in, to
// tell which LFs follow a CR.
std::uint64_t countLineEnds(const unsigned char *data, size_t size, bool prevCr)
{
    std::uint64_t total = 0;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i vcr = _mm_set1_epi8('\r');
    const __m128i vlf = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    __m128i crBefore = _mm_set_epi8(prevCr ? -1 : 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    while (size - i >= 16) {
        const size_t rounds = std::min<size_t>((size - i) / 16, 255);
        __m128i acc = zero;
        for (size_t r = 0; r < rounds; ++r, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
            const __m128i cr = _mm_cmpeq_epi8(v, vcr);
            const __m128i lf = _mm_cmpeq_epi8(v, vlf);
            const __m128i afterCr =
                _mm_or_si128(_mm_slli_si128(cr, 1), _mm_srli_si128(crBefore, 15));
            acc = _mm_sub_epi8(acc, _mm_or_si128(cr, _mm_andnot_si128(afterCr, lf)));
            crBefore = cr;
        }
        const __m128i sums = _mm_sad_epu8(acc, zero);
        total += static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::uint64_t>(_mm_extract_epi16(sums, 4));
    }
    if (i > 0)
        prevCr = data[i - 1] == '\r';
#endif
    return total + countTail(data + i, size - i, prevCr);
}

void LineCounter::feed(const char *data, size_t size)
{
    if (size == 0)
        return;
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    m_ends += countLineEnds(bytes, size, m_prevCr);
    const unsigned char last = bytes[size - 1];
    m_prevCr = last == '\r';
    m_open = last != '\r' && last != '\n';
}

} // namespace dorvan::stepcount
