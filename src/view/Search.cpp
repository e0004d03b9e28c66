#include "Search.h"

#include "charset/Sjis.h"

#include <algorithm>

namespace dorvan::view {

namespace {

constexpr size_t kRun = 4096;

bool isUtf8Continuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// True when offset at of the line begins a character.
bool startsCharacter(std::string_view line, size_t at, TextCode code)
{
    if (code == TextCode::Utf8)
        return at >= line.size() || !isUtf8Continuation(static_cast<unsigned char>(line[at]));
    size_t i = 0;
    while (i < at)
        i +=
            charset::isSjisLead(static_cast<unsigned char>(line[i])) && i + 1 < line.size() ? 2 : 1;
    return i == at;
}

// Code page 932 full-width letters: Ａ-Ｚ 8260-8279 / ａ-ｚ 8281-829A,
// Greek Α-Ω 839F-83B6 / α-ω 83BF-83D6.
void foldSjisPair(unsigned char lead, unsigned char &trail)
{
    if (lead == 0x82 && trail >= 0x60 && trail <= 0x79)
        trail = static_cast<unsigned char>(trail + 0x21);
    else if (lead == 0x83 && trail >= 0x9F && trail <= 0xB6)
        trail = static_cast<unsigned char>(trail + 0x20);
}

// UTF-8 full-width Ａ-Ｚ: EF BC A1-BA; ａ-ｚ: EF BD 81-9A.
void foldUtf8(std::string &text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 'A' && c <= 'Z') {
            text[i] = static_cast<char>(c + 32);
        } else if (c == 0xEF && i + 2 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) == 0xBC) {
            const auto t = static_cast<unsigned char>(text[i + 2]);
            if (t >= 0xA1 && t <= 0xBA) {
                text[i + 1] = static_cast<char>(0xBD);
                text[i + 2] = static_cast<char>(t - 0x20);
            }
            i += 2;
        }
    }
}

} // namespace

void foldCase(std::string &text, TextCode code)
{
    if (code == TextCode::Utf8) {
        foldUtf8(text);
        return;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (charset::isSjisLead(c) && i + 1 < text.size()) {
            auto t = static_cast<unsigned char>(text[i + 1]);
            foldSjisPair(c, t);
            text[i + 1] = static_cast<char>(t);
            ++i;
        } else if (c >= 'A' && c <= 'Z') {
            text[i] = static_cast<char>(c + 32);
        }
    }
}

size_t findInLine(std::string_view hay, std::string_view needle, TextCode code, size_t from)
{
    if (needle.empty())
        return std::string_view::npos;
    for (size_t at = hay.find(needle, from); at != std::string_view::npos;
         at = hay.find(needle, at + 1))
        if (startsCharacter(hay, at, code))
            return at;
    return std::string_view::npos;
}

namespace {

// The last match in hay that begins before limit.
size_t findLastBefore(std::string_view hay, std::string_view needle, TextCode code, size_t limit)
{
    size_t last = std::string_view::npos;
    for (size_t at = findInLine(hay, needle, code, 0); at != std::string_view::npos && at < limit;
         at = findInLine(hay, needle, code, at + 1))
        last = at;
    return last;
}

class Searcher
{
public:
    Searcher(ReportFile &file, const FindRequest &request) : m_file(file), m_request(request)
    {
        m_needle =
            file.textCode() == TextCode::ShiftJis ? charset::toSjis(request.text) : request.text;
        if (request.caseBlind)
            foldCase(m_needle, file.textCode());
    }

    // The match in line n within [from, limit) of its bytes (forward: the
    // first at or after from; backward: the last before limit).
    std::optional<Match> inLine(std::string_view bytes, size_t n, size_t from, size_t limit)
    {
        std::string_view hay = bytes;
        if (m_request.caseBlind) {
            m_folded.assign(bytes);
            foldCase(m_folded, m_file.textCode());
            hay = m_folded;
        }
        const size_t at = m_request.forward
                              ? findInLine(hay, m_needle, m_file.textCode(), from)
                              : findLastBefore(hay, m_needle, m_file.textCode(), limit);
        if (at == std::string_view::npos || at >= limit || at < from)
            return std::nullopt;
        return Match{n, at, m_needle.size()};
    }

    // count lines in the search's direction from line start on, wrapping
    // round, read a run at a time; the start line is searched only from
    // (or before) firstFrom when that is not npos.
    std::optional<Match> scan(size_t start, size_t count, size_t firstFrom)
    {
        const size_t total = m_file.lineCount();
        size_t pos = start;
        bool first = true;
        while (count > 0) {
            const size_t room = m_request.forward ? total - pos : pos + 1;
            const size_t n = std::min({kRun, count, room});
            const size_t low = m_request.forward ? pos : pos + 1 - n;
            if (!m_file.read(low, n))
                return std::nullopt;
            if (auto m = scanRun(low, n, first ? firstFrom : std::string_view::npos))
                return m;
            first = false;
            count -= n;
            pos = m_request.forward ? (low + n) % total : (low == 0 ? total - 1 : low - 1);
        }
        return std::nullopt;
    }

private:
    // The lines of the run just read, in the search's direction; the run's
    // first line in that direction is limited by firstFrom.
    std::optional<Match> scanRun(size_t low, size_t n, size_t firstFrom)
    {
        const auto &lines = m_file.lines();
        for (size_t k = 0; k < n; ++k) {
            const size_t i = m_request.forward ? k : n - 1 - k;
            size_t from = 0, limit = lines[i].size() + 1;
            if (k == 0 && firstFrom != std::string_view::npos) {
                if (m_request.forward)
                    from = firstFrom;
                else
                    limit = firstFrom;
            }
            if (from > lines[i].size())
                continue;
            if (auto m = inLine(lines[i], low + i, from, limit))
                return m;
        }
        return std::nullopt;
    }

    ReportFile &m_file;
    const FindRequest &m_request;
    std::string m_needle;
    std::string m_folded;
};

} // namespace

std::optional<Match> find(ReportFile &file, const FindRequest &request, size_t line, size_t byte)
{
    const size_t total = file.lineCount();
    if (request.text.empty() || total == 0)
        return std::nullopt;
    line = std::min(line, total - 1);
    Searcher searcher(file, request);
    // The rest of the starting line in the search's direction, then every
    // other line once round the file, then the starting line's other part.
    const size_t from = request.forward ? byte + 1 : byte;
    if (auto m = searcher.scan(line, 1, from))
        return m;
    const size_t next = request.forward ? (line + 1) % total : (line + total - 1) % total;
    if (total > 1)
        if (auto m = searcher.scan(next, total - 1, std::string_view::npos))
            return m;
    return searcher.scan(line, 1, std::string_view::npos);
}

} // namespace dorvan::view
