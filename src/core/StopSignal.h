#pragma once
// SIGINT and SIGTERM stop the running job as the stop button does: the
// handler only records the signal, every run service's StopRequested reads
// it, and the job ends through its stop path (temporary outputs removed,
// previous files left as they were), and exitStatus (Outcome.h) gives 128 +
// the signal (130, 143), as a shell reports a command ended by it. A second
// such signal ends the program at once.

namespace dorvan::core {

// Installs the handlers for SIGINT and SIGTERM (for a run without a window).
void installStopSignals();
// The signal that asked the program to stop, or 0. Async-signal-safe.
int stopSignal();

} // namespace dorvan::core
