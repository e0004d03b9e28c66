#pragma once
// The cores this process may run on (taskset, a container's cpuset), which
// may be fewer than the machine has; more threads than those only take
// turns. At least 1.

namespace dorvan::core {

int usableCores();

} // namespace dorvan::core
