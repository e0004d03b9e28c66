#pragma once
// The program's entry: reads the command line once and picks the batch
// compare of the design's switches ("/old" "/new" "/out" "/Dm" "/Dg"), one
// of the command-line jobs, or the window (no job, or two directories).

namespace dorvan::app {

int runCommandLine(int argc, char **argv);

} // namespace dorvan::app
