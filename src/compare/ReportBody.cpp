#include "ReportBody.h"

#include "charset/Sjis.h"

#include <algorithm>

namespace dorvan::compare {

namespace {

constexpr int kMaxPasses = 10;       // a wrapped line shows at most 10 pieces
constexpr std::int64_t kStore = 200; // the held store's size

// True when byte position pos (0-based) of s begins a character, decoding
// Shift_JIS from the start of s.
bool startsCharAt(std::string_view s, size_t pos)
{
    size_t i = 0;
    while (i < pos)
        i += charset::isSjisLead(static_cast<unsigned char>(s[i])) ? 2 : 1;
    return i == pos;
}

} // namespace

SplitText SplitAtWidth(std::string_view s, size_t w, bool nextLine)
{
    if (nextLine && s.size() > w) {
        if (startsCharAt(s, w))
            return {s.substr(0, w), 0, s.substr(w)};
        return {s.substr(0, w - 1), 1, s.substr(w - 1)};
    }
    std::string_view head = s.substr(0, std::min(s.size(), w));
    return {head, w - head.size(), {}};
}

ReportBody::ReportBody(const settings::CompareOptions &options, const report::PairLayout &layout,
                       charset::OutFile &out, charset::OutFile *diff)
    : m_layout(layout), m_out(out), m_diff(diff), m_w(static_cast<size_t>(std::max(layout.w, 0))),
      m_nextLine(options.NTypeNextLine != 0), m_allLines(options.OptOutLineCnt != 0),
      m_context(options.OptLstout)
{
    m_held.resize(static_cast<size_t>(std::clamp<std::int64_t>(m_context, 0, kStore)));
    m_line.reserve(static_cast<size_t>(2 * layout.P + 64));
}

void ReportBody::appendNumber(std::int64_t number)
{
    if (!m_layout.lineNumbers)
        return;
    std::int64_t n = number % 10000;
    char text[5] = {static_cast<char>('0' + n / 1000), static_cast<char>('0' + n / 100 % 10),
                    static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10), ' '};
    m_line.append(text, 5);
}

void ReportBody::appendSide(SplitText piece)
{
    m_line.append(piece.head);
    m_line.append(piece.pad, ' ');
}

void ReportBody::assembleEqual(std::int64_t oldNo, std::string_view oldText, std::int64_t newNo,
                               std::string_view newText)
{
    m_line.clear();
    if (m_layout.vertical) {
        m_line.append(m_layout.marker(report::Marker::Equal));
        appendNumber(newNo);
        m_line.append(newText);
        return;
    }
    appendNumber(oldNo);
    appendSide(SplitAtWidth(oldText, m_w, m_nextLine));
    m_line.append(m_layout.marker(report::Marker::Equal));
    appendNumber(newNo);
    appendSide(SplitAtWidth(newText, m_w, m_nextLine));
}

void ReportBody::EmitEqual(CurrentLine o, CurrentLine n)
{
    WriteEqualLine(o.number, o.entry.display, n.number, n.entry.display);
}

// A changed, added or deleted line side by side: up to 10 report lines,
// each piece of the text(s) at the side's width, the line numbers repeated
// on every line, the first line with the first marker and the others with
// the continued one. A missing side is blank.
void ReportBody::writeSideBySide(SideText *oldSide, SideText *newSide, report::Marker first,
                                 report::Marker continued)
{
    auto appendPiece = [this](SideText *side) {
        if (side == nullptr) {
            m_line.append(m_layout.pad);
            return;
        }
        SplitText piece = SplitAtWidth(side->rest, m_w, m_nextLine);
        appendNumber(side->number);
        appendSide(piece);
        side->rest = piece.rest;
    };
    report::Marker marker = first;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        m_line.clear();
        appendPiece(oldSide);
        m_line.append(m_layout.marker(marker));
        appendPiece(newSide);
        WriteChangedLine();
        const bool oldDone = oldSide == nullptr || oldSide->rest.empty();
        const bool newDone = newSide == nullptr || newSide->rest.empty();
        if (oldDone && newDone)
            return;
        marker = continued;
    }
}

// One unwrapped line of the vertical form: marker, number, display text.
void ReportBody::writeVertical(report::Marker marker, CurrentLine line)
{
    m_line.assign(m_layout.marker(marker));
    appendNumber(line.number);
    m_line.append(line.entry.display);
    WriteChangedLine();
}

void ReportBody::EmitChanged(CurrentLine o, CurrentLine n)
{
    ++m_counts.Rep;
    if (m_layout.vertical) {
        writeVertical(report::Marker::Changed, o);
        writeVertical(report::Marker::ChangedCont, n);
        return;
    }
    SideText oldSide{o.number, o.entry.display}, newSide{n.number, n.entry.display};
    writeSideBySide(&oldSide, &newSide, report::Marker::Changed, report::Marker::ChangedCont);
}

void ReportBody::EmitAdded(CurrentLine n)
{
    ++m_counts.Add;
    if (m_layout.vertical) {
        writeVertical(report::Marker::Added, n);
        return;
    }
    SideText newSide{n.number, n.entry.display};
    writeSideBySide(nullptr, &newSide, report::Marker::Added, report::Marker::AddedCont);
}

void ReportBody::EmitDeleted(CurrentLine o)
{
    ++m_counts.Del;
    if (m_layout.vertical) {
        writeVertical(report::Marker::Deleted, o);
        return;
    }
    SideText oldSide{o.number, o.entry.display};
    writeSideBySide(&oldSide, nullptr, report::Marker::Deleted, report::Marker::DeletedCont);
}

void ReportBody::writeBlockLine(char kind)
{
    m_block.clear();
    report::appendBlockLine(m_block, m_layout, kind, m_BlockNo);
    m_out.writeLine(m_block);
    if (m_diff) {
        m_block.clear();
        report::appendDiffBlockLine(m_block, m_layout, kind, m_BlockNo);
        m_diff->writeLine(m_block);
    }
}

// Writes the line in m_line as part of a block of changes, opening the
// block (with its leading context) when none is open.
void ReportBody::WriteChangedLine()
{
    if (m_BlockState != 'S') {
        if (!m_allLines)
            writeHeldContext();
        ++m_BlockNo;
        writeBlockLine('S');
        m_BlockState = 'S';
        m_TrailCount = 0;
    }
    writeLine();
    m_HeldCount = 0;
}

// The held equal lines before a new block: all of them, or the omission
// line and the last OptLstout when more are held.
void ReportBody::writeHeldContext()
{
    std::int64_t count = m_HeldCount;
    if (m_HeldCount > m_context) {
        m_out.writeLine(m_layout.omission);
        count = m_context;
    }
    if (count <= 0)
        return;
    // m_line holds the changed line: the held lines use it only after it
    // has been saved.
    m_saved.swap(m_line);
    const auto capacity = static_cast<std::int64_t>(m_held.size());
    for (std::int64_t i = count; i >= 1; --i) {
        std::int64_t slot = (static_cast<std::int64_t>(m_heldNext) - i) % capacity;
        if (slot < 0)
            slot += capacity;
        const Held &h = m_held[static_cast<size_t>(slot)];
        assembleEqual(h.oldNo, h.oldText, h.newNo, h.newText);
        writeLine();
    }
    m_line.swap(m_saved);
}

void ReportBody::WriteEqualLine(std::int64_t oldNo, std::string_view oldText, std::int64_t newNo,
                                std::string_view newText)
{
    if (m_BlockState != ' ') {
        m_BlockState = 'E';
        ++m_TrailCount;
        if (m_TrailCount <= m_context) {
            if (m_TrailCount == 1)
                writeBlockLine('E');
            assembleEqual(oldNo, oldText, newNo, newText);
            writeLine();
            m_HeldCount = 0;
            if (m_allLines && m_TrailCount == 1)
                m_TrailCount = 100;
            return;
        }
        m_BlockState = ' ';
        m_TrailCount = 0;
    }
    if (m_allLines) {
        assembleEqual(oldNo, oldText, newNo, newText);
        writeLine();
        return;
    }
    holdLine(oldNo, oldText, newNo, newText);
}

void ReportBody::countHeld()
{
    ++m_HeldCount;
    if (m_HeldCount > kStore)
        m_HeldCount = kStore / 2 + 1; // the oldest 100 are dropped
}

void ReportBody::holdLine(std::int64_t oldNo, std::string_view oldText, std::int64_t newNo,
                          std::string_view newText)
{
    countHeld();
    if (m_held.empty())
        return;
    Held &h = m_held[m_heldNext];
    m_heldNext = m_heldNext + 1 == m_held.size() ? 0 : m_heldNext + 1;
    h.oldNo = oldNo;
    h.newNo = newNo;
    if (m_layout.vertical) {
        h.newText.assign(newText);
        return;
    }
    // Cutting to w bytes looks at no more than w + 1 bytes.
    h.oldText.assign(oldText.substr(0, std::min(oldText.size(), m_w + 1)));
    h.newText.assign(newText.substr(0, std::min(newText.size(), m_w + 1)));
}

// A run of equal lines: those that end a block, or that are all written,
// go one by one; the rest are held, and as the store keeps only the last
// of them, only the lines that stay in it are copied there (the others
// are only counted).
void ReportBody::EmitEqualRun(const ReadyLines &oldLines, const ReadyLines &newLines, size_t count,
                              std::int64_t oldFirst, std::int64_t newFirst)
{
    size_t i = 0;
    for (; i < count && (m_BlockState != ' ' || m_allLines); ++i) {
        const auto k = static_cast<std::int64_t>(i);
        const EntryPlace &o = oldLines.lines[i].place;
        const EntryPlace &n = newLines.lines[i].place;
        WriteEqualLine(oldFirst + k, oldLines.text.substr(o.displayOff, o.displayLen), newFirst + k,
                       newLines.text.substr(n.displayOff, n.displayLen));
    }
    const size_t kept = std::min(count - i, m_held.size());
    for (; i < count - kept; ++i)
        countHeld();
    for (; i < count; ++i) {
        const auto k = static_cast<std::int64_t>(i);
        const EntryPlace &o = oldLines.lines[i].place;
        const EntryPlace &n = newLines.lines[i].place;
        holdLine(oldFirst + k, oldLines.text.substr(o.displayOff, o.displayLen), newFirst + k,
                 newLines.text.substr(n.displayOff, n.displayLen));
    }
}

} // namespace dorvan::compare
