#pragma once
// The program's entry: reads the command line once and picks the batch
// compare of the design's switches ("/old" "/new" "/out" "/Dm" "/Dg"), one
// of the command-line jobs, or the window (no job, or two directories).
//
// The window lives in a program of its own, dorvan-window beside dorvan, so
// that a command-line run loads no Qt: dorvan hands a window run to it
// (execWindowProgram), and dorvan-window shows the window for the same
// command line.

#include <string>

namespace dorvan::app {

// What a run with no job opens the window on (or, with ViewFile, the
// report viewer alone).
struct WindowArgs
{
    std::string ViewFile; // --view FILE: that file in the report viewer
    std::string OldDir;   // both empty, or both absolute directories
    std::string NewDir;
    bool MergeOriginPrefixes = false; // "/Dm"
    bool DebugLog = false;            // "/Dg"
    std::string OldFile;              // with --window and two files: the file to select
    std::string NewFile;              // in each pane, else empty
};

// Runs the window for argv; returns the exit status.
using WindowRunner = int (*)(int argc, char **argv, const WindowArgs &args);

int runCommandLine(int argc, char **argv, WindowRunner runWindow);

// The window runner of dorvan: replaces the process by dorvan-window (the
// program beside this one) with the same arguments. Returns only when that
// fails, with the message on standard error and exit status 2.
int execWindowProgram(int argc, char **argv, const WindowArgs &args);

} // namespace dorvan::app
