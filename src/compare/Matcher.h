#pragma once
// Line matching: walks the Old and the New file forward together and
// decides, one step at a time, whether the current lines are equal,
// whether New lines were added, Old lines deleted, or a line changed. Each
// side keeps a ring of OptBuff line entries as its lookahead window; a
// difference is resolved as an insertion or a deletion only when OptMatch
// consecutive lines agree again inside both windows, else the current
// lines become a changed pair. Rules that follow from the search:
//  - the nearest agreement wins (distances are tried in increasing order);
//  - at one distance the insertion is tried first, and a deletion is not
//    tried when the insertion's first line matched but its run failed;
//  - a changed pair is decided when the lines at the same distance have
//    agreed for OptMatch consecutive distances;
//  - the largest insertion or deletion found is OptBuff - OptMatch lines;
//  - the search gives up when both scans are past the end of their files
//    or both windows are full, and emits a changed pair.
// A window longer than 4000 lines weighs an agreement by its distance: in
// a window that long, OptMatch lines of repeated text (a licence header, a
// `break; default: BUG(); }`) agree again somewhere ahead of almost every
// changed block, and taken as the block's end they turn a few changed lines
// into thousands of lines deleted here and added back further on. There an
// insertion or a deletion of d lines ends the difference only when
// OptMatch x k lines agree, k being 1 up to 50 lines and one more for each
// doubling of d beyond (2 up to 100, 3 up to 200, ... 12 up to 102,400), or
// when at least OptMatch lines agree up to the end of a file; a run that
// does not fit in the windows is no agreement. Windows up to 4000 lines
// search exactly as the rules above read.
// Decisions are pushed to a MatchSink as they are made.
//
// The search is indexed: only a distance at which the OptMatch New lines
// from there equal the OptMatch Old lines from the current one (an
// insertion), or the other way round (a deletion), can end it with more
// than a changed pair. So each window keeps its lines ahead of the current
// one in a hash index by the keys of the run of OptMatch lines that starts
// there, in file order, and the search looks up just those distances,
// nearest first, confirming each by its keys. The index is grown outwards
// from the current lines only as far as a decision needs, and the run
// counter matters only below the nearest distance found. A long
// stretch without agreement thus costs two index look-ups per changed pair
// instead of a walk over the whole window, even where common lines (empty
// lines, braces) agree at many distances. The plain search, which walks
// every distance as the rules read, is kept as the reference the indexed
// one must equal.

#include "LineKeys.h"
#include "LineSupply.h"
#include "MatchSink.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace dorvan::compare {

// Called after every 20th line read from either side, with the bytes
// consumed so far (see LineKeyMaker::MakeLineEntry).
class ProgressHook
{
public:
    virtual ~ProgressHook() = default;
    virtual void linesRead(std::int64_t consumed) = 0;
};

// The lookahead window of one side: a ring of slots numbered 1 to size.
// Index 0 means "before the first slot" (nothing read yet). Line p of the
// file (1-based) lives in slot (p - 1) mod size + 1: the end of the file
// comes only after the last line.
//
// The run index holds the lines after the current one that have been
// indexed (the indexedAhead lines after it), each under the hash of the keys of the
// OptMatch lines from it (its run hash), chained per hash bucket in file
// order: a line enters when a search first sees its whole run and leaves
// when it becomes the current line, which is then the oldest of its
// bucket. Slot 0 ends a chain.
class LineWindow
{
public:
    void reset(int size, EntrySource *source);

    void indexSlot(int slot, std::uint64_t runHash);
    void unindexCurrent();
    std::uint64_t runHashAt(int slot) const { return m_runHash[static_cast<size_t>(slot)]; }
    // Distance of an indexed slot ahead of the current line (1 to size - 1).
    int distance(int slot) const
    {
        return slot > ReadIndex ? slot - ReadIndex : slot - ReadIndex + size;
    }
    // The slot d lines ahead of the current one.
    int ahead(int d) const { return (ReadIndex - 1 + d) % size + 1; }
    int bucketOf(std::uint64_t hash) const
    {
        return static_cast<int>((hash ^ (hash >> 32)) & m_mask);
    }
    int firstInBucket(int bucket) const { return m_head[static_cast<size_t>(bucket)]; }
    int nextInBucket(int slot) const { return m_next[static_cast<size_t>(slot)]; }

    std::vector<LineEntry> slots; // slots[i - 1] is slot i
    int size = 2;
    int ReadIndex = 0;
    int ScanIndex = 0;
    int WriteIndex = 0;
    std::int64_t Wraps = 0;
    bool AtEnd = false;
    bool sourceDone = false; // the file has delivered its last line
    std::int64_t lines = 0;  // lines read from the file so far
    int indexedAhead = 0;    // the lines after the current one in the run index
    EntrySource *source = nullptr;

    int following(int slot) const { return slot == size ? 1 : slot + 1; }
    const LineEntry &at(int slot) const { return slots[static_cast<size_t>(slot - 1)]; }
    LineEntry &at(int slot) { return slots[static_cast<size_t>(slot - 1)]; }
    std::int64_t lineNumber() const { return Wraps * size + ReadIndex; }

private:
    std::vector<int> m_head;              // per bucket: first slot of its chain, or 0
    std::vector<int> m_tail;              // per bucket: last slot of its chain, or 0
    std::vector<int> m_next;              // per slot (1 to size): next slot of its chain
    std::vector<std::uint64_t> m_runHash; // per slot: the run hash it is indexed by
    std::uint64_t m_mask = 0;
};

// Plain walks every distance of a search; Indexed visits only the
// distances where a run of OptMatch lines agrees with the one from a
// current line. Both decide alike.
enum class SearchMethod { Indexed, Plain };

class Matcher
{
public:
    // A window of fewer than 2 slots could not hold the next line beside
    // the current one; it works as 2 slots.
    Matcher(const settings::CompareOptions &options, MatchSink &sink,
            SearchMethod method = SearchMethod::Indexed);
    // Leaves its windows to the next matcher of this thread.
    ~Matcher();
    Matcher(const Matcher &) = delete;
    Matcher &operator=(const Matcher &) = delete;

    // Each side's entries made from its lines on this thread, with the
    // matcher's own keys...
    void begin(LineSource &oldSource, LineSource &newSource, ProgressHook *progress = nullptr);
    // ... or taken from supplies that make them with keys of the same
    // options (LinesAhead).
    void begin(EntrySource &oldSource, EntrySource &newSource, ProgressHook *progress = nullptr);
    void PrimeWindows();
    void MatchStep();
    bool bothAtEnd() const { return m_old.AtEnd && m_new.AtEnd; }
    std::int64_t consumed() const { return m_consumed; }
    // Lines read so far from each file (OldLines, NewLines); all of them
    // once both sides are at their end.
    std::int64_t oldLines() const { return m_old.lines; }
    std::int64_t newLines() const { return m_new.lines; }
    int windowSize() const { return m_old.size; }
    // The Old line number at which a search first gave up because a window
    // was full (the two windows share no run of OptMatch lines, and a file
    // has lines beyond its window), or 0 when none did. The lines after it
    // may be paired wrongly.
    std::int64_t windowFullAt() const { return m_windowFullAt; }

private:
    void ReadAhead(LineWindow &side);
    void AdvanceSide(LineWindow &side);
    void equalRun();
    void ScanOne(LineWindow &side) { moveOn(side, side.ScanIndex); }
    void moveOn(LineWindow &side, int &position);
    bool MatchHolds(int o, int n, int need);
    void search();
    void plainSearch();
    void indexedSearch();
    void prepareWindow(LineWindow &side, int reach);
    void grow(int reach);
    bool runReachesMatch(int &run, int &runChecked, int to, int oldAvailable, int newAvailable);
    void resumeRunCounter(int &run, int &runChecked) const;
    int indexedReach(const LineWindow &side) const;
    int firstInsertion(int reach, int oldAvailable, int newAvailable);
    int firstDeletion(int below, int oldAvailable, int newAvailable);
    // The agreeing lines that end a difference of distance lines.
    int runNeeded(int distance) const;
    bool runHoldsAt(int oldDistance, int newDistance, int oldAvailable, int newAvailable);
    bool farRunHolds(int oldDistance, int newDistance, int need);
    void readTo(LineWindow &side, int distance);
    std::uint64_t runHash(const LineWindow &side, int distance) const;
    bool runHolds(int oldDistance, int newDistance, int oldAvailable, int newAvailable) const;

    void emitAddedUntil(int slot);
    void emitDeletedUntil(int slot);
    void emitChanged();
    void noteGiveUp();
    bool windowsShareARun();

    CurrentLine current(const LineWindow &side) const
    {
        return {side.at(side.ReadIndex), side.lineNumber()};
    }

    LineKeyMaker m_keys;
    KeyedLines m_keyedOld;
    KeyedLines m_keyedNew;
    MatchSink &m_sink;
    int m_match;
    SearchMethod m_method;
    LineWindow m_old;
    LineWindow m_new;
    ProgressHook *m_progress = nullptr;
    std::int64_t m_consumed = 0;
    std::int64_t m_windowFullAt = 0;
    // The run counter last known on a diagonal (see runReachesMatch).
    struct Diagonal
    {
        std::int64_t shift = 0;   // Old line number - New line number
        std::int64_t knownTo = 0; // the Old line up to which the counter is known
        int run = 0;              // its value there
        bool known = false;
    } m_diagonal;
};

} // namespace dorvan::compare
