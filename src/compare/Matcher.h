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
// Decisions are pushed to a MatchSink as they are made.

#include "LineKeys.h"
#include "MatchSink.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace dorvan::compare {

// One side's line supply: lines without their line ends, in file order.
class LineSource
{
public:
    virtual ~LineSource() = default;
    // The next line (valid until the next call), or false at the end.
    virtual bool next(std::string_view &line) = 0;
};

// Called after every 20th line read from either side, with the bytes
// consumed so far (see LineKeyMaker::MakeLineEntry).
class ProgressHook
{
public:
    virtual ~ProgressHook() = default;
    virtual void linesRead(std::int64_t consumed) = 0;
};

// The lookahead window of one side: a ring of slots numbered 1 to size.
// Index 0 means "before the first slot" (nothing read yet).
class LineWindow
{
public:
    void reset(int size, LineSource *source);

    std::vector<LineEntry> slots; // slots[i - 1] is slot i
    int size = 2;
    int ReadIndex = 0;
    int ScanIndex = 0;
    int WriteIndex = 0;
    std::int64_t Wraps = 0;
    bool AtEnd = false;
    bool sourceDone = false; // the file has delivered its last line
    std::int64_t lines = 0;  // lines read from the file so far
    LineSource *source = nullptr;

    int following(int slot) const { return slot == size ? 1 : slot + 1; }
    const LineEntry &at(int slot) const { return slots[static_cast<size_t>(slot - 1)]; }
    LineEntry &at(int slot) { return slots[static_cast<size_t>(slot - 1)]; }
    std::int64_t lineNumber() const { return Wraps * size + ReadIndex; }
};

class Matcher
{
public:
    // A window of fewer than 2 slots could not hold the next line beside
    // the current one; it works as 2 slots.
    Matcher(const settings::CompareOptions &options, MatchSink &sink);

    void begin(LineSource &oldSource, LineSource &newSource, ProgressHook *progress = nullptr);
    void PrimeWindows();
    void MatchStep();
    bool bothAtEnd() const { return m_old.AtEnd && m_new.AtEnd; }
    std::int64_t consumed() const { return m_consumed; }
    // Lines read so far from each file (OldLines, NewLines); all of them
    // once both sides are at their end.
    std::int64_t oldLines() const { return m_old.lines; }
    std::int64_t newLines() const { return m_new.lines; }
    int windowSize() const { return m_old.size; }

private:
    void ReadAhead(LineWindow &side);
    void AdvanceSide(LineWindow &side);
    void ScanOne(LineWindow &side) { moveOn(side, side.ScanIndex); }
    void moveOn(LineWindow &side, int &position);
    bool MatchHolds(int o, int n);
    void search();

    CurrentLine current(const LineWindow &side) const
    {
        return {side.at(side.ReadIndex), side.lineNumber()};
    }

    LineKeyMaker m_keys;
    MatchSink &m_sink;
    int m_match;
    LineWindow m_old;
    LineWindow m_new;
    ProgressHook *m_progress = nullptr;
    std::int64_t m_consumed = 0;
};

} // namespace dorvan::compare
