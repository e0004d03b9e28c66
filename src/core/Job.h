#pragma once
// The current job and the process-wide start-up flags.

#include <string>

namespace dorvan::core {

// The five kinds of job.
enum class JobKind { Comp, StepCnt, StepCSV, DirEdit, DirComp };

struct CompareJob
{
    JobKind Kind = JobKind::Comp;
    std::string OldPath;
    std::string NewPath;
    std::string OutputPath; // Comp: the result file of the current pair
    std::string DiffPath;   // Comp: the difference file, empty when not wanted
    std::string MergePath;  // Comp: the merged source, empty when not wanted
    std::string CsvPath;    // Comp: the CSV list of the job
    int SelectedCount = 0;
    int DirCompRange = 0; // 0 full path, 1 current path, 2 no path
    int Pane = 0;
    int OutputLocation = 0; // 0 Old dir, 1 New dir, 2 ElseDir, 3 ContOutDirPath
    std::string ElseDir;    // with a final "/"
    bool OptSbnList = false;
    bool OptCsvList = false;
    bool OptMrgSrc = false;
    bool StartMsg = true;
};

struct StartupFlags
{
    bool InteractiveMode = true;
    bool MergeOriginPrefixes = false; // "/Dm"
    bool DebugLog = false;            // "/Dg"
    bool StartupComplete = false;
};

} // namespace dorvan::core
