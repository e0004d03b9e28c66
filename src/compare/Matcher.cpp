#include "Matcher.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

namespace dorvan::compare {

void LineWindow::reset(int slotCount, EntrySource *from)
{
    size = slotCount;
    if (slots.size() != static_cast<size_t>(slotCount))
        slots.resize(static_cast<size_t>(slotCount));
    ReadIndex = ScanIndex = WriteIndex = 0;
    Wraps = 0;
    AtEnd = false;
    sourceDone = false;
    lines = 0;
    indexedAhead = 0;
    source = from;
    // At least two buckets per slot keep the chains short.
    size_t buckets = 16;
    while (buckets < 2 * static_cast<size_t>(slotCount))
        buckets *= 2;
    m_mask = buckets - 1;
    m_head.assign(buckets, 0);
    m_tail.assign(buckets, 0);
    m_next.assign(static_cast<size_t>(slotCount) + 1, 0);
    m_runHash.assign(static_cast<size_t>(slotCount) + 1, 0);
}

void LineWindow::indexSlot(int slot, std::uint64_t runHash)
{
    const auto bucket = static_cast<size_t>(bucketOf(runHash));
    m_runHash[static_cast<size_t>(slot)] = runHash;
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
    const auto bucket = static_cast<size_t>(bucketOf(runHashAt(ReadIndex)));
    assert(m_head[bucket] == ReadIndex && "the current line heads its index chain");
    m_head[bucket] = m_next[static_cast<size_t>(ReadIndex)];
    if (m_head[bucket] == 0)
        m_tail[bucket] = 0;
}

namespace {

// The windows of the matchers that ended on this thread, for the next ones:
// a run over many pairs (a pool thread of the tree compare) then neither
// allocates a window's slots nor each slot's text again for every pair.
// Only windows of the usual sizes are kept, so that a thread holds little
// once its job is over.
class SpareWindows
{
public:
    ~SpareWindows()
    {
        m_kept.clear();
        m_ended = true;
    }

    void take(LineWindow &window, int size)
    {
        for (size_t i = m_kept.size(); i-- > 0;) {
            if (m_kept[i].slots.size() != static_cast<size_t>(size))
                continue;
            window = std::move(m_kept[i]);
            m_kept.erase(m_kept.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }

    void giveBack(LineWindow &window)
    {
        if (m_ended || m_kept.size() >= kKept || window.slots.size() > kLargestKept)
            return;
        window.source = nullptr;
        m_kept.push_back(std::move(window));
    }

private:
    static constexpr size_t kKept = 2;           // the two sides of a pair
    static constexpr size_t kLargestKept = 4096; // slots
    std::vector<LineWindow> m_kept;
    bool m_ended = false;
};

thread_local SpareWindows t_spareWindows;

} // namespace

Matcher::Matcher(const settings::CompareOptions &options, MatchSink &sink, SearchMethod method)
    : m_keys(options), m_sink(sink), m_match(options.OptMatch), m_method(method)
{
    int slots = std::max(options.OptBuff, 2);
    t_spareWindows.take(m_old, slots);
    t_spareWindows.take(m_new, slots);
    m_old.reset(slots, nullptr);
    m_new.reset(slots, nullptr);
}

Matcher::~Matcher()
{
    t_spareWindows.giveBack(m_old);
    t_spareWindows.giveBack(m_new);
}

void Matcher::begin(LineSource &oldSource, LineSource &newSource, ProgressHook *progress)
{
    m_keyedOld = KeyedLines(m_keys, oldSource);
    m_keyedNew = KeyedLines(m_keys, newSource);
    begin(m_keyedOld, m_keyedNew, progress);
}

void Matcher::begin(EntrySource &oldSource, EntrySource &newSource, ProgressHook *progress)
{
    m_old.reset(m_old.size, &oldSource);
    m_new.reset(m_new.size, &newSource);
    m_progress = progress;
    m_consumed = 0;
    m_windowFullAt = 0;
    m_diagonal = {};
}

namespace {

// Lines of a long window have left the caches by the time they become
// current (a window of 30,000 lines holds some 5 MB a side); they are used
// in file order, so in a window of at least kFetchWindow lines the lines
// kFetchAhead steps ahead are fetched early: the entries first, then, once
// those are in, their keys.
constexpr int kFetchWindow = 4096;
constexpr int kFetchAhead = 16;

void fetchAhead(const LineWindow &side)
{
    if (side.size < kFetchWindow)
        return;
    const LineEntry &entry = side.at(side.ahead(2 * kFetchAhead));
    __builtin_prefetch(&entry);
    const LineEntry &nearer = side.at(side.ahead(kFetchAhead));
    __builtin_prefetch(nearer.key().data());
}

// The same for the slots that the next lines read will fill (the slots of
// lines a window back), their buffers to be written.
void fetchForWriting(const LineWindow &side, int slot)
{
    if (side.size < kFetchWindow)
        return;
    const LineEntry &entry = side.at((slot - 1 + 2 * kFetchAhead) % side.size + 1);
    __builtin_prefetch(&entry, 1);
    const LineEntry &nearer = side.at((slot - 1 + kFetchAhead) % side.size + 1);
    __builtin_prefetch(nearer.text.data(), 1);
}

} // namespace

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
    fetchForWriting(side, next);
    LineEntry &slot = side.at(next);
    std::int64_t weight = 0;
    if (side.sourceDone || !side.source->next(slot, weight)) {
        side.sourceDone = true;
        slot.setEnd();
        side.AtEnd = true;
        return;
    }
    m_consumed += weight;
    ++side.lines;
    if (side.lines % 20 == 0 && m_progress)
        m_progress->linesRead(m_consumed);
}

inline void Matcher::AdvanceSide(LineWindow &side)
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
    fetchAhead(side);
    if (side.at(side.ReadIndex).end)
        side.AtEnd = true;
    else if (side.indexedAhead > 0) {
        --side.indexedAhead;
        side.unindexCurrent();
    }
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
bool Matcher::MatchHolds(int o, int n, int need)
{
    m_old.AtEnd = false;
    m_new.AtEnd = false;
    for (int k = 1; k < need; ++k) {
        moveOn(m_old, o);
        moveOn(m_new, n);
        if (m_old.AtEnd || m_new.AtEnd) {
            // A far run may end with a file once it holds OptMatch lines.
            const bool heldToAnEnd = k >= m_match && (m_old.at(o).end || m_new.at(n).end);
            if (heldToAnEnd)
                m_old.AtEnd = m_new.AtEnd = false;
            return heldToAnEnd;
        }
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
        equalRun();
        AdvanceSide(m_old);
        AdvanceSide(m_new);
        return;
    }
    search();
}

namespace {

// Moves the current line count lines on, as count steps that read one line
// each would: the window's slots in between keep what they held, which no
// step reads again.
void passLines(LineWindow &side, size_t count)
{
    const std::int64_t at = side.ReadIndex - 1 + static_cast<std::int64_t>(count);
    side.Wraps += at / side.size;
    side.ReadIndex = static_cast<int>(at % side.size) + 1;
    side.WriteIndex = side.ReadIndex;
    side.lines += static_cast<std::int64_t>(count);
}

bool placedKeysEqual(const ReadyLines &a, const ReadyLines &b, size_t i)
{
    const EntryPlace &pa = a.lines[i].place;
    const EntryPlace &pb = b.lines[i].place;
    return sameKey(pa.hash, {a.text.data() + pa.keyOff, pa.keyLen}, pb.hash,
                   {b.text.data() + pb.keyOff, pb.keyLen});
}

} // namespace

// The equal lines after a pair of equal current lines, taken straight from
// the supplies that made them ahead. While neither window holds a line
// beyond its current one, the steps that follow would read one line a side
// into the windows, find them equal and emit them; the run does the same
// for every pair at hand that is equal, without the windows: it emits the
// pairs, counts their weights as reading them would, and moves both
// current lines onto its last pair, whose lines no search needs. The first
// pair that differs, and whatever lies beyond the lines at hand, is left to
// the steps. (The progress of a run is told before its pairs are emitted.)
void Matcher::equalRun()
{
    if (m_old.WriteIndex != m_old.ReadIndex || m_new.WriteIndex != m_new.ReadIndex ||
        m_old.sourceDone || m_new.sourceDone)
        return;
    const ReadyLines a = m_old.source->ready();
    if (a.count == 0)
        return;
    const ReadyLines b = m_new.source->ready();
    const size_t most = std::min(a.count, b.count);
    std::int64_t oldRead = m_old.lines;
    std::int64_t newRead = m_new.lines;
    size_t run = 0;
    for (; run < most && placedKeysEqual(a, b, run); ++run) {
        m_consumed += a.lines[run].weight;
        if (++oldRead % 20 == 0 && m_progress)
            m_progress->linesRead(m_consumed);
        m_consumed += b.lines[run].weight;
        if (++newRead % 20 == 0 && m_progress)
            m_progress->linesRead(m_consumed);
    }
    if (run == 0)
        return;
    m_sink.EmitEqualRun(a, b, run, m_old.lineNumber() + 1, m_new.lineNumber() + 1);
    m_old.source->skip(run);
    m_new.source->skip(run);
    passLines(m_old, run);
    passLines(m_new, run);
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

namespace {

// The window holds no room for another line and its file has lines beyond
// the ones it holds (as far as has been read).
bool windowFull(const LineWindow &side)
{
    return side.following(side.WriteIndex) == side.ReadIndex && !side.at(side.WriteIndex).end &&
           !side.sourceDone;
}

} // namespace

// A search found no agreement before both scans stopped. It gave up for a
// full window when a full window stopped one of the scans (not the ends of
// both files) and no run of OptMatch lines ahead of the current Old line
// equals one ahead of the current New line at any two distances: the sides
// are out of step over the whole window. (Where such a run exists, as next
// to a line changed beside one deleted, no window would resolve the
// difference as an insertion or a deletion.) The first such Old line of
// the pair is kept.
void Matcher::noteGiveUp()
{
    if (m_windowFullAt != 0 || !(windowFull(m_old) || windowFull(m_new)))
        return;
    if (!windowsShareARun())
        m_windowFullAt = m_old.lineNumber();
}

bool Matcher::windowsShareARun()
{
    // Both windows are read as far as they go: indexing them reads no more.
    grow(m_old.size - 1);
    const int oldAvailable = static_cast<int>(m_old.lines - m_old.lineNumber() + 1);
    const int newAvailable = static_cast<int>(m_new.lines - m_new.lineNumber() + 1);
    for (int d = 1; d <= m_old.indexedAhead; ++d) {
        const int slot = m_old.ahead(d);
        const std::uint64_t h = m_old.runHashAt(slot);
        for (int other = m_new.firstInBucket(m_new.bucketOf(h)); other != 0;
             other = m_new.nextInBucket(other)) {
            if (m_new.runHashAt(other) == h && keysEqual(m_old.at(slot), m_new.at(other)) &&
                runHoldsAt(d, m_new.distance(other), oldAvailable, newAvailable))
                return true;
        }
    }
    return false;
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
    for (int distance = 1;; ++distance) {
        if (run >= m_match)
            break;
        ScanOne(m_old);
        ScanOne(m_new);
        if (m_old.AtEnd && m_new.AtEnd)
            break;
        const LineEntry &scanOld = m_old.at(m_old.ScanIndex);
        const LineEntry &scanNew = m_new.at(m_new.ScanIndex);
        if (keysEqual(scanNew, o)) {
            if (MatchHolds(m_old.ReadIndex, m_new.ScanIndex, runNeeded(distance))) {
                emitAddedUntil(m_new.ScanIndex);
                return;
            }
        } else if (keysEqual(scanOld, n) &&
                   MatchHolds(m_old.ScanIndex, m_new.ReadIndex, runNeeded(distance))) {
            emitDeletedUntil(m_old.ScanIndex);
            return;
        }
        run = keysEqual(scanOld, scanNew) ? run + 1 : 0;
    }
    if (run < m_match)
        noteGiveUp();
    emitChanged();
}

// The hash of the keys of the OptMatch lines from the one at distance
// (which must all be read).
std::uint64_t Matcher::runHash(const LineWindow &side, int distance) const
{
    std::uint64_t h = 0x243F6A8885A308D3ull;
    for (int k = 0, slot = side.ahead(distance); k < m_match; ++k, slot = side.following(slot)) {
        h ^= side.at(slot).hash;
        h *= 0x9E3779B97F4A7C15ull;
        h ^= h >> 31;
    }
    return h;
}

// Makes every run of OptMatch lines that starts within reach of the
// current line known to the index: reads ahead as far as those runs go
// (or until the window is full or holds the end of its file) and indexes
// the lines whose runs are read.
void Matcher::prepareWindow(LineWindow &side, int reach)
{
    const std::int64_t current = side.lineNumber();
    const std::int64_t wanted = current + reach + m_match - 1;
    while (side.lines < wanted && side.following(side.WriteIndex) != side.ReadIndex &&
           !side.at(side.WriteIndex).end)
        ReadAhead(side);
    const std::int64_t last = std::min(current + reach, side.lines - m_match + 1);
    for (std::int64_t p = current + side.indexedAhead + 1; p <= last; ++p) {
        const int slot = static_cast<int>((p - 1) % side.size) + 1;
        side.indexSlot(slot, runHash(side, static_cast<int>(p - current)));
    }
    side.indexedAhead = static_cast<int>(std::max<std::int64_t>(side.indexedAhead, last - current));
}

// The distances up to which the index knows every run that could hold: all
// of them when the window is read to its bound or its file's end and every
// read run is indexed.
int Matcher::indexedReach(const LineWindow &side) const
{
    const bool read =
        side.following(side.WriteIndex) == side.ReadIndex || side.at(side.WriteIndex).end;
    if (read && side.lineNumber() + side.indexedAhead >= side.lines - m_match + 1)
        return side.size;
    return side.indexedAhead;
}

// MatchHolds over read windows: the OptMatch - 1 lines after the Old line
// at oldDistance and the New line at newDistance agree pairwise, all of
// them real lines inside both windows (a side has available lines at the
// distances 0 to available - 1).
bool Matcher::runHolds(int oldDistance, int newDistance, int oldAvailable, int newAvailable) const
{
    if (oldDistance + m_match - 1 >= oldAvailable || newDistance + m_match - 1 >= newAvailable)
        return false;
    int o = m_old.ahead(oldDistance), n = m_new.ahead(newDistance);
    for (int k = 1; k < m_match; ++k) {
        o = m_old.following(o);
        n = m_new.following(n);
        if (!keysEqual(m_old.at(o), m_new.at(n)))
            return false;
    }
    return true;
}

// Windows up to this size search as they always have: OptMatch agreeing
// lines end a difference at any distance.
constexpr int kClassicWindow = 4000;
// In a longer window OptMatch agreeing lines end a difference only up to
// this distance; each doubling of the distance beyond it asks for OptMatch
// lines more.
constexpr int kNearDistance = 50;

int Matcher::runNeeded(int distance) const
{
    if (m_old.size <= kClassicWindow || distance <= kNearDistance)
        return m_match;
    std::int64_t need = m_match;
    for (std::int64_t reach = kNearDistance; reach < distance; reach *= 2)
        need += m_match;
    // No run longer than a window fits in it.
    return static_cast<int>(std::min<std::int64_t>(need, m_old.size));
}

// The run from the Old line at oldDistance and the New line at newDistance
// agrees for the lines a difference of their shift needs (the line at each
// start is known to agree).
bool Matcher::runHoldsAt(int oldDistance, int newDistance, int oldAvailable, int newAvailable)
{
    const int need = runNeeded(std::abs(oldDistance - newDistance));
    if (need == m_match)
        return runHolds(oldDistance, newDistance, oldAvailable, newAvailable);
    return farRunHolds(oldDistance, newDistance, need);
}

namespace {

enum class LineAt { Line, End, Beyond };

// What a side holds at a distance from its current line once read as far
// as its window allows: a line, its file's end, or nothing (beyond the
// window).
LineAt lineAt(const LineWindow &side, int distance)
{
    if (distance >= side.size)
        return LineAt::Beyond;
    if (distance < side.lines - side.lineNumber() + 1)
        return LineAt::Line;
    return side.sourceDone ? LineAt::End : LineAt::Beyond;
}

} // namespace

// Reads the side as far as the line at distance, or to its window's bound
// or its file's end.
void Matcher::readTo(LineWindow &side, int distance)
{
    const std::int64_t wanted = side.lineNumber() + std::min(distance, side.size - 1);
    while (side.lines < wanted && !side.sourceDone &&
           side.following(side.WriteIndex) != side.ReadIndex)
        ReadAhead(side);
    side.AtEnd = false;
}

// MatchHolds of a far run over the windows, reading ahead as it goes: need
// lines agree pairwise inside both windows, or at least OptMatch lines agree
// up to the end of a file.
bool Matcher::farRunHolds(int oldDistance, int newDistance, int need)
{
    int o = m_old.ahead(oldDistance), n = m_new.ahead(newDistance);
    for (int k = 1; k < need; ++k) {
        readTo(m_old, oldDistance + k);
        readTo(m_new, newDistance + k);
        const LineAt oldAt = lineAt(m_old, oldDistance + k);
        const LineAt newAt = lineAt(m_new, newDistance + k);
        if (oldAt != LineAt::Line || newAt != LineAt::Line)
            return k >= m_match && (oldAt == LineAt::End || newAt == LineAt::End);
        o = m_old.following(o);
        n = m_new.following(n);
        if (!keysEqual(m_old.at(o), m_new.at(n)))
            return false;
    }
    return true;
}

constexpr int kNoDistance = 1 << 30;
// Distances from the window's bound within which a search indexes the rest
// of both windows at once.
constexpr int kNearBound = 64;

// The nearest distance up to reach at which the New run equals the Old run
// from the current line, or kNoDistance.
int Matcher::firstInsertion(int reach, int oldAvailable, int newAvailable)
{
    if (oldAvailable < m_match)
        return kNoDistance;
    const LineEntry &o = m_old.at(m_old.ReadIndex);
    const std::uint64_t h = runHash(m_old, 0);
    for (int slot = m_new.firstInBucket(m_new.bucketOf(h)); slot != 0;
         slot = m_new.nextInBucket(slot)) {
        const int d = m_new.distance(slot);
        if (d > reach)
            break;
        if (m_new.runHashAt(slot) == h && keysEqual(m_new.at(slot), o) &&
            runHoldsAt(0, d, oldAvailable, newAvailable))
            return d;
    }
    return kNoDistance;
}

// The nearest distance below `below` at which the Old run equals the New
// run from the current line and the New line there differs from the
// current Old line (else the insertion was tried there), or kNoDistance.
int Matcher::firstDeletion(int below, int oldAvailable, int newAvailable)
{
    if (newAvailable < m_match)
        return kNoDistance;
    const LineEntry &o = m_old.at(m_old.ReadIndex);
    const LineEntry &n = m_new.at(m_new.ReadIndex);
    const std::uint64_t h = runHash(m_new, 0);
    for (int slot = m_old.firstInBucket(m_old.bucketOf(h)); slot != 0;
         slot = m_old.nextInBucket(slot)) {
        const int d = m_old.distance(slot);
        if (d >= below)
            break;
        const bool insertionTried = d < newAvailable && keysEqual(m_new.at(m_new.ahead(d)), o);
        if (m_old.runHashAt(slot) == h && !insertionTried && keysEqual(m_old.at(slot), n) &&
            runHoldsAt(d, 0, oldAvailable, newAvailable))
            return d;
    }
    return kNoDistance;
}

// Indexes both windows to reach distances.
void Matcher::grow(int reach)
{
    prepareWindow(m_old, reach);
    prepareWindow(m_new, reach);
    // Reading ahead marks a full window or the end; the current lines are
    // neither.
    m_old.AtEnd = false;
    m_new.AtEnd = false;
}

// Carries the run counter from the distance after runChecked up to `to`
// (only real lines of both windows agree): true when it reaches OptMatch.
//
// The counter at a distance is the number of lines up to there along the
// diagonal of the current lines (Old and New lines the same distance
// ahead) that agree, back to the nearest that do not; the current lines
// themselves never agree. What a search learnt of a diagonal thus holds for
// every later search on it: a changed pair or equal lines keep the
// diagonal, so a stretch without agreement is walked once, not once per
// changed pair.
bool Matcher::runReachesMatch(int &run, int &runChecked, int to, int oldAvailable, int newAvailable)
{
    to = std::min({to, oldAvailable - 1, newAvailable - 1});
    int o = m_old.ahead(runChecked), n = m_new.ahead(runChecked);
    bool reached = false;
    int d = runChecked + 1;
    for (; d <= to; ++d) {
        o = m_old.following(o);
        n = m_new.following(n);
        run = keysEqual(m_old.at(o), m_new.at(n)) ? run + 1 : 0;
        if (run >= m_match) {
            reached = true;
            break;
        }
    }
    // Known up to the line before the one that reached OptMatch, so that
    // a later search on the diagonal reaches it there again.
    m_diagonal = {m_old.lineNumber() - m_new.lineNumber(), m_old.lineNumber() + d - 1,
                  reached ? run - 1 : run, true};
    if (!reached)
        runChecked = std::max(runChecked, to);
    return reached;
}

// Starts the run counter of a search where an earlier search on the same
// diagonal left it.
void Matcher::resumeRunCounter(int &run, int &runChecked) const
{
    const std::int64_t current = m_old.lineNumber();
    if (!m_diagonal.known || m_diagonal.shift != current - m_new.lineNumber() ||
        m_diagonal.knownTo <= current)
        return;
    runChecked = static_cast<int>(m_diagonal.knownTo - current);
    run = m_diagonal.run;
}

// The plain search's decision from the run index. An insertion at distance
// d needs the OptMatch New lines from d to equal the OptMatch Old lines
// from the current one, a deletion the other way round; the index yields
// the distances whose run hash matches, nearest first, and the keys confirm
// them. The nearer of the first insertion and the first deletion wins, the
// insertion at equal distances, unless the run counter has reached OptMatch
// below it. The index is grown from the current lines outwards only as far
// as the decision needs: to the first candidate, to the point where the run
// counter decides a changed pair, or to the window's bound and the files'
// ends, where the search ends with a changed pair.
void Matcher::indexedSearch()
{
    int run = 0;
    int runChecked = 0; // the run counter is known for distances 1 to runChecked
    resumeRunCounter(run, runChecked);
    for (;;) {
        // Every run within reach is indexed on both sides; a side read to
        // its bound or its end with every run indexed has no bound.
        const int reach = std::min(indexedReach(m_old), indexedReach(m_new));
        const int oldAvailable = static_cast<int>(m_old.lines - m_old.lineNumber() + 1);
        const int newAvailable = static_cast<int>(m_new.lines - m_new.lineNumber() + 1);
        int insertion = kNoDistance, deletion = kNoDistance;
        if (reach >= 1) {
            insertion = firstInsertion(reach, oldAvailable, newAvailable);
            deletion = firstDeletion(std::min(insertion, reach + 1), oldAvailable, newAvailable);
        }
        const int found = std::min(insertion, deletion);
        if (found != kNoDistance) {
            if (runReachesMatch(run, runChecked, found - 1, oldAvailable, newAvailable))
                emitChanged();
            else if (insertion <= deletion)
                emitAddedUntil(m_new.ahead(insertion));
            else
                emitDeletedUntil(m_old.ahead(deletion));
            return;
        }
        if (reach >= m_old.size) { // both sides (their windows are of one size)
            // (A changed pair that the run counter would decide over the
            // rest of the windows is no give-up: its run is shared.)
            noteGiveUp();
            emitChanged();
            return;
        }
        // Near the window's bound the rest is indexed at once: the run
        // counter is then checked only below a candidate, never over a
        // window that a stretch without agreement has already covered.
        if (reach + kNearBound >= m_old.size - 1) {
            grow(m_old.size - 1);
            continue;
        }
        if (runReachesMatch(run, runChecked, reach, oldAvailable, newAvailable)) {
            emitChanged();
            return;
        }
        grow(std::min(std::max(2 * reach, 16), m_old.size - 1));
    }
}

} // namespace dorvan::compare
