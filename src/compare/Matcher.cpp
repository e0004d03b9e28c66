#include "Matcher.h"

#include <algorithm>
#include <cassert>

namespace dorvan::compare {

void LineWindow::reset(int slotCount, LineSource *from)
{
    size = slotCount;
    if (slots.size() != static_cast<size_t>(slotCount))
        slots.resize(static_cast<size_t>(slotCount));
    ReadIndex = ScanIndex = WriteIndex = 0;
    Wraps = 0;
    AtEnd = false;
    sourceDone = false;
    lines = 0;
    source = from;
}

Matcher::Matcher(const settings::CompareOptions &options, MatchSink &sink)
    : m_keys(options), m_sink(sink), m_match(options.OptMatch)
{
    int slots = std::max(options.OptBuff, 2);
    m_old.reset(slots, nullptr);
    m_new.reset(slots, nullptr);
}

void Matcher::begin(LineSource &oldSource, LineSource &newSource, ProgressHook *progress)
{
    m_old.reset(m_old.size, &oldSource);
    m_new.reset(m_new.size, &newSource);
    m_progress = progress;
    m_consumed = 0;
}

// Fills the slot after WriteIndex with the side's next line, or with the
// end when the file has no more lines. A full window (the next slot is the
// current line's) is reported through AtEnd and reads nothing.
void Matcher::ReadAhead(LineWindow &side)
{
    int next = side.following(side.WriteIndex);
    if (next == side.ReadIndex) {
        side.AtEnd = true;
        return;
    }
    side.WriteIndex = next;
    LineEntry &slot = side.at(next);
    std::string_view line;
    if (side.sourceDone || !side.source->next(line)) {
        side.sourceDone = true;
        slot.setEnd();
        side.AtEnd = true;
        return;
    }
    m_consumed += m_keys.MakeLineEntry(line, slot);
    ++side.lines;
    if (side.lines % 20 == 0 && m_progress)
        m_progress->linesRead(m_consumed);
}

void Matcher::AdvanceSide(LineWindow &side)
{
    side.AtEnd = false;
    if (side.ReadIndex == side.WriteIndex)
        ReadAhead(side);
    if (side.ReadIndex == side.size) {
        side.ReadIndex = 1;
        ++side.Wraps;
    } else {
        ++side.ReadIndex;
    }
    if (side.at(side.ReadIndex).end)
        side.AtEnd = true;
}

// One slot on from position, reading ahead when position is the last
// filled slot. AtEnd is set when the new slot holds the end, or when the
// window was full (position then wraps onto the current line).
void Matcher::moveOn(LineWindow &side, int &position)
{
    side.AtEnd = false;
    if (position == side.WriteIndex)
        ReadAhead(side);
    position = side.following(position);
    if (side.at(position).end)
        side.AtEnd = true;
}

// Called when the keys at o and n are equal: true when the OptMatch - 1
// lines after them agree pairwise, all before the end of both files and
// inside both windows.
bool Matcher::MatchHolds(int o, int n)
{
    m_old.AtEnd = false;
    m_new.AtEnd = false;
    for (int k = 1; k < m_match; ++k) {
        moveOn(m_old, o);
        moveOn(m_new, n);
        if (m_old.AtEnd || m_new.AtEnd)
            return false;
        if (!keysEqual(m_old.at(o), m_new.at(n)))
            return false;
    }
    return true;
}

void Matcher::PrimeWindows()
{
    AdvanceSide(m_old);
    AdvanceSide(m_new);
}

void Matcher::MatchStep()
{
    assert(m_old.ReadIndex > 0 && m_new.ReadIndex > 0 && "MatchStep before PrimeWindows");
    if (m_old.AtEnd) {
        m_sink.EmitAdded(current(m_new));
        AdvanceSide(m_new);
        return;
    }
    if (m_new.AtEnd) {
        m_sink.EmitDeleted(current(m_old));
        AdvanceSide(m_old);
        return;
    }
    if (keysEqual(m_old.at(m_old.ReadIndex), m_new.at(m_new.ReadIndex))) {
        m_sink.EmitEqual(current(m_old), current(m_new));
        AdvanceSide(m_old);
        AdvanceSide(m_new);
        return;
    }
    search();
}

// The search for the nearest point where Old and New agree again, at
// distances 1, 2, ... from the current lines O and N.
void Matcher::search()
{
    const LineEntry &o = m_old.at(m_old.ReadIndex);
    const LineEntry &n = m_new.at(m_new.ReadIndex);
    m_old.ScanIndex = m_old.ReadIndex;
    m_new.ScanIndex = m_new.ReadIndex;
    int run = 0;
    for (;;) {
        if (run >= m_match)
            break;
        ScanOne(m_old);
        ScanOne(m_new);
        if (m_old.AtEnd && m_new.AtEnd)
            break;
        const LineEntry &scanOld = m_old.at(m_old.ScanIndex);
        const LineEntry &scanNew = m_new.at(m_new.ScanIndex);
        if (keysEqual(scanNew, o)) {
            if (MatchHolds(m_old.ReadIndex, m_new.ScanIndex)) {
                int until = m_new.ScanIndex;
                while (m_new.ReadIndex != until) {
                    m_sink.EmitAdded(current(m_new));
                    AdvanceSide(m_new);
                }
                return;
            }
        } else if (keysEqual(scanOld, n) && MatchHolds(m_old.ScanIndex, m_new.ReadIndex)) {
            int until = m_old.ScanIndex;
            while (m_old.ReadIndex != until) {
                m_sink.EmitDeleted(current(m_old));
                AdvanceSide(m_old);
            }
            return;
        }
        run = keysEqual(scanOld, scanNew) ? run + 1 : 0;
    }
    m_sink.EmitChanged(current(m_old), current(m_new));
    AdvanceSide(m_old);
    AdvanceSide(m_new);
}

} // namespace dorvan::compare
