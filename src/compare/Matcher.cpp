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
    indexedTo = 0;
    source = from;
    // At least two buckets per slot keep the chains short.
    size_t buckets = 16;
    while (buckets < 2 * static_cast<size_t>(slotCount))
        buckets *= 2;
    m_mask = buckets - 1;
    m_head.assign(buckets, 0);
    m_tail.assign(buckets, 0);
    m_next.assign(static_cast<size_t>(slotCount) + 1, 0);
}

void LineWindow::indexSlot(int slot)
{
    const auto bucket = static_cast<size_t>(bucketOf(at(slot).hash));
    m_next[static_cast<size_t>(slot)] = 0;
    if (m_tail[bucket] != 0)
        m_next[static_cast<size_t>(m_tail[bucket])] = slot;
    else
        m_head[bucket] = slot;
    m_tail[bucket] = slot;
}

// The current line leaves the index: lines become current in file order,
// so it is the first of its chain.
void LineWindow::unindexCurrent()
{
    const auto bucket = static_cast<size_t>(bucketOf(at(ReadIndex).hash));
    assert(m_head[bucket] == ReadIndex && "the current line heads its index chain");
    m_head[bucket] = m_next[static_cast<size_t>(ReadIndex)];
    if (m_head[bucket] == 0)
        m_tail[bucket] = 0;
}

Matcher::Matcher(const settings::CompareOptions &options, MatchSink &sink, SearchMethod method)
    : m_keys(options), m_sink(sink), m_match(options.OptMatch), m_method(method)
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
    else if (side.lineNumber() <= side.indexedTo)
        side.unindexCurrent();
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

void Matcher::search()
{
    // OptMatch below 1 is met by the empty run: a changed pair at once.
    if (m_match < 1) {
        emitChanged();
        return;
    }
    if (m_method == SearchMethod::Plain)
        plainSearch();
    else
        indexedSearch();
}

void Matcher::emitChanged()
{
    m_sink.EmitChanged(current(m_old), current(m_new));
    AdvanceSide(m_old);
    AdvanceSide(m_new);
}

// The New lines from the current one up to the slot until were added.
void Matcher::emitAddedUntil(int until)
{
    while (m_new.ReadIndex != until) {
        m_sink.EmitAdded(current(m_new));
        AdvanceSide(m_new);
    }
}

void Matcher::emitDeletedUntil(int until)
{
    while (m_old.ReadIndex != until) {
        m_sink.EmitDeleted(current(m_old));
        AdvanceSide(m_old);
    }
}

// The search for the nearest point where Old and New agree again, at
// distances 1, 2, ... from the current lines O and N, walking every
// distance.
void Matcher::plainSearch()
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
                emitAddedUntil(m_new.ScanIndex);
                return;
            }
        } else if (keysEqual(scanOld, n) && MatchHolds(m_old.ScanIndex, m_new.ReadIndex)) {
            emitDeletedUntil(m_old.ScanIndex);
            return;
        }
        run = keysEqual(scanOld, scanNew) ? run + 1 : 0;
    }
    emitChanged();
}

// Reads ahead until the window is full or holds the end of its file, so
// that every distance a search can reach is read and indexed.
void Matcher::fillWindow(LineWindow &side)
{
    while (side.following(side.WriteIndex) != side.ReadIndex && !side.at(side.WriteIndex).end)
        ReadAhead(side);
}

void Matcher::indexWindow(LineWindow &side)
{
    for (std::int64_t p = std::max(side.indexedTo, side.lineNumber()) + 1; p <= side.lines; ++p)
        side.indexSlot(static_cast<int>((p - 1) % side.size) + 1);
    side.indexedTo = side.lines;
}

// MatchHolds over filled windows: the OptMatch - 1 lines after the Old line
// at oldDistance and the New line at newDistance agree pairwise, all of
// them real lines inside both windows (a side has available lines at the
// distances 0 to available - 1).
bool Matcher::runHolds(int oldDistance, int newDistance, int oldAvailable, int newAvailable) const
{
    for (int k = 1; k < m_match; ++k) {
        const int od = oldDistance + k, nd = newDistance + k;
        if (od >= oldAvailable || nd >= newAvailable)
            return false;
        if (!keysEqual(m_old.at(m_old.ahead(od)), m_new.at(m_new.ahead(nd))))
            return false;
    }
    return true;
}

// True when the run counter reaches OptMatch at a distance below the given
// one: the lines at equal distances agree for OptMatch distances in a row.
bool Matcher::parallelRunBefore(int distance, int oldAvailable, int newAvailable) const
{
    const int reach = std::min({distance, oldAvailable, newAvailable});
    int run = 0;
    for (int d = 1; d < reach; ++d) {
        run = keysEqual(m_old.at(m_old.ahead(d)), m_new.at(m_new.ahead(d))) ? run + 1 : 0;
        if (run >= m_match)
            return true;
    }
    return false;
}

// The plain search's decision from the key index. The candidates are the
// New lines equal to O (insertions) and the Old lines equal to N
// (deletions), both in increasing distance; at one distance the insertion
// comes first and, when its first line matched, the deletion there is not
// tried. The first candidate whose match run holds wins unless the run
// counter has reached OptMatch before its distance; without one the search
// ends, at the window's bound or the files' ends, with a changed pair.
void Matcher::indexedSearch()
{
    fillWindow(m_old);
    fillWindow(m_new);
    // Reading ahead marks a full window or the end; the current lines are
    // neither.
    m_old.AtEnd = false;
    m_new.AtEnd = false;
    indexWindow(m_old);
    indexWindow(m_new);

    const LineEntry &o = m_old.at(m_old.ReadIndex);
    const LineEntry &n = m_new.at(m_new.ReadIndex);
    const int oldAvailable = static_cast<int>(m_old.lines - m_old.lineNumber() + 1);
    const int newAvailable = static_cast<int>(m_new.lines - m_new.lineNumber() + 1);

    // The next slot at or after slot (in the chain) whose key equals key.
    auto nextEqual = [](const LineWindow &side, int slot, const LineEntry &key) {
        while (slot != 0 && !keysEqual(side.at(slot), key))
            slot = side.nextInBucket(slot);
        return slot;
    };
    constexpr int kNone = 1 << 30;
    int ins = nextEqual(m_new, m_new.firstInBucket(m_new.bucketOf(o.hash)), o);
    int del = nextEqual(m_old, m_old.firstInBucket(m_old.bucketOf(n.hash)), n);
    while (ins != 0 || del != 0) {
        const int insDistance = ins != 0 ? m_new.distance(ins) : kNone;
        const int delDistance = del != 0 ? m_old.distance(del) : kNone;
        if (insDistance <= delDistance) {
            if (runHolds(0, insDistance, oldAvailable, newAvailable)) {
                if (parallelRunBefore(insDistance, oldAvailable, newAvailable))
                    break;
                emitAddedUntil(ins);
                return;
            }
            if (delDistance == insDistance)
                del = nextEqual(m_old, m_old.nextInBucket(del), n);
            ins = nextEqual(m_new, m_new.nextInBucket(ins), o);
            continue;
        }
        if (runHolds(delDistance, 0, oldAvailable, newAvailable)) {
            if (parallelRunBefore(delDistance, oldAvailable, newAvailable))
                break;
            emitDeletedUntil(del);
            return;
        }
        del = nextEqual(m_old, m_old.nextInBucket(del), n);
    }
    emitChanged();
}

} // namespace dorvan::compare
