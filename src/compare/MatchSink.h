#pragma once
// The consumers of the matcher's decisions. The matcher pushes each
// decision (equal, changed, added, deleted) to one sink, in file order; the
// report body and the side files are sinks of their own, and a fan-out sink
// hands every decision to several of them in turn, so that more consumers
// (live counts in a window) can join without touching the others.

#include "LineKeys.h"

#include <array>
#include <cassert>
#include <cstdint>

namespace dorvan::compare {

struct CurrentLine
{
    const LineEntry &entry;
    std::int64_t number; // 1-based line number in its file
};

// Receives the matcher's decisions in file order.
class MatchSink
{
public:
    virtual ~MatchSink() = default;
    virtual void EmitEqual(CurrentLine oldLine, CurrentLine newLine) = 0;
    virtual void EmitChanged(CurrentLine oldLine, CurrentLine newLine) = 0;
    virtual void EmitAdded(CurrentLine newLine) = 0;
    virtual void EmitDeleted(CurrentLine oldLine) = 0;
    // count equal pairs at once: the first count lines of oldLines and
    // newLines, Old lines from number oldFirst and New lines from newFirst
    // on. The same as count calls of EmitEqual, which it makes unless a sink
    // has a faster way.
    virtual void EmitEqualRun(const ReadyLines &oldLines, const ReadyLines &newLines, size_t count,
                              std::int64_t oldFirst, std::int64_t newFirst);
};

inline void MatchSink::EmitEqualRun(const ReadyLines &oldLines, const ReadyLines &newLines,
                                    size_t count, std::int64_t oldFirst, std::int64_t newFirst)
{
    LineEntry o, n;
    for (size_t i = 0; i < count; ++i) {
        o.show(oldLines.text, oldLines.lines[i].place);
        n.show(newLines.text, newLines.lines[i].place);
        const auto k = static_cast<std::int64_t>(i);
        EmitEqual({o, oldFirst + k}, {n, newFirst + k});
    }
}

// Hands every decision to its sinks in the order they were added (the
// report body first, so that a block's start line precedes the side files'
// lines of the block). Holds up to kMaxSinks sinks and never allocates.
class FanOutSink : public MatchSink
{
public:
    static constexpr int kMaxSinks = 4;

    void add(MatchSink &sink)
    {
        assert(m_count < kMaxSinks && "FanOutSink: too many sinks");
        m_sinks[static_cast<size_t>(m_count++)] = &sink;
    }

    void EmitEqual(CurrentLine oldLine, CurrentLine newLine) override
    {
        for (int i = 0; i < m_count; ++i)
            m_sinks[static_cast<size_t>(i)]->EmitEqual(oldLine, newLine);
    }
    void EmitChanged(CurrentLine oldLine, CurrentLine newLine) override
    {
        for (int i = 0; i < m_count; ++i)
            m_sinks[static_cast<size_t>(i)]->EmitChanged(oldLine, newLine);
    }
    void EmitAdded(CurrentLine newLine) override
    {
        for (int i = 0; i < m_count; ++i)
            m_sinks[static_cast<size_t>(i)]->EmitAdded(newLine);
    }
    void EmitDeleted(CurrentLine oldLine) override
    {
        for (int i = 0; i < m_count; ++i)
            m_sinks[static_cast<size_t>(i)]->EmitDeleted(oldLine);
    }
    // Each sink takes the whole run in turn: of equal lines the report body
    // writes the report and the difference file, the side files only the
    // merged file, so no file's lines change order.
    void EmitEqualRun(const ReadyLines &oldLines, const ReadyLines &newLines, size_t count,
                      std::int64_t oldFirst, std::int64_t newFirst) override
    {
        for (int i = 0; i < m_count; ++i)
            m_sinks[static_cast<size_t>(i)]->EmitEqualRun(oldLines, newLines, count, oldFirst,
                                                          newFirst);
    }

private:
    std::array<MatchSink *, kMaxSinks> m_sinks{};
    int m_count = 0;
};

} // namespace dorvan::compare
