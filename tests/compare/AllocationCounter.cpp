/*
 * Replaces the global operator new and delete with malloc and free, counting allocations while
 * g_countAllocations is set.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace dorvan::compare::test {
std::atomic<bool> g_countAllocations = false;
std::atomic<long> g_allocations = 0;
} // namespace dorvan::compare::test

void *operator new(std::size_t n)
{
    if (dorvan::compare::test::g_countAllocations)
        ++dorvan::compare::test::g_allocations;
    // malloc(0) may return null, which would look like a failure here.
    if (void *p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
