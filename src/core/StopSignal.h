#pragma once
// SIGINT and SIGTERM stop the running job as the stop button does: the
// handler only records the signal, every run service's StopRequested reads
// it, and the job ends through its stop path (temporary outputs removed,
// previous files left as they were), and exitStatus (Outcome.h) gives 128 +
// the signal (130, 143), as a shell reports a command ended by it.
//
// The handlers interrupt a blocked system call (no SA_RESTART): an open or
// read that waits on a FIFO, or a write into a pipe whose reader does not
// read, returns EINTR, and a loop that retries such a call first asks
// stopSignal(). A second such signal ends the program at once, after it has
// removed the unfinished files noted with holdUnfinishedFile (and the
// private directories noted with holdUnfinishedDirectory).

namespace dorvan::core {

// Installs the handlers for SIGINT and SIGTERM (for a run without a window),
// and ignores SIGPIPE, so that a write to a pipe whose reader has gone fails
// with EPIPE and the job ends through its failure path.
void installStopSignals();
// The signal that asked the program to stop, or 0. Async-signal-safe.
int stopSignal();

// Notes a file that is being written and must not outlive the program
// unfinished (a temporary output): the second signal removes it. Returns
// the note's handle, or -1 when the path cannot be noted (too long, or too
// many files at once), which only leaves the file to a later run's clean-up.
int holdUnfinishedFile(const char *path);
// Notes a private directory that must not outlive the program either: the
// second signal removes it after the noted files, so it must then hold
// only noted files. Same handles as holdUnfinishedFile.
int holdUnfinishedDirectory(const char *path);
// Forgets a note once the file is in place or removed; -1 is ignored.
void releaseUnfinishedFile(int handle);

} // namespace dorvan::core
