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
};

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

private:
    std::array<MatchSink *, kMaxSinks> m_sinks{};
    int m_count = 0;
};

} // namespace dorvan::compare
