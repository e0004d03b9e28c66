#pragma once
// Counts the program's allocations (operator new) while a counter lives.
// The replacement operators live in AllocationCounter.cpp. Allocations of
// every thread count.

#include <atomic>

namespace dorvan::compare::test {

extern std::atomic<bool> g_countAllocations;
extern std::atomic<long> g_allocations;

class AllocationCounter
{
public:
    AllocationCounter()
    {
        g_allocations = 0;
        g_countAllocations = true;
    }
    ~AllocationCounter() { g_countAllocations = false; }
    long count() const { return g_allocations; }
};

} // namespace dorvan::compare::test
