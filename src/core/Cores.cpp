/*
 * Counts the CPUs in the scheduler's affinity mask, or the hardware threads if that call fails.
 */
#include "Cores.h"

#include <algorithm>
#include <sched.h>
#include <thread>

namespace dorvan::core {

int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    // hardware_concurrency may return 0 for unknown, which becomes 1.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace dorvan::core
