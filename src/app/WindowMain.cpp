// dorvan-window: the window of Dorvan. dorvan hands it every run that opens
// the window; given a job on its command line, it runs the job as dorvan does.

#include "CommandLine.h"

#include "ui/MainWindow.h"
#include "ui/ReportViewer.h"

namespace {

int showWindow(int argc, char **argv, const dorvan::app::WindowArgs &args)
{
    if (!args.ViewFile.empty())
        return dorvan::ui::runReportViewer(argc, argv, args.ViewFile);
    dorvan::ui::WindowStart start;
    start.OldDir = args.OldDir;
    start.NewDir = args.NewDir;
    start.OldFile = args.OldFile;
    start.NewFile = args.NewFile;
    start.MergeOriginPrefixes = args.MergeOriginPrefixes;
    start.DebugLog = args.DebugLog;
    return dorvan::ui::runMainWindow(argc, argv, start);
}

} // namespace

int main(int argc, char **argv)
{
    return dorvan::app::runCommandLine(argc, argv, showWindow);
}
