#pragma once
// The job record and the process-wide start-up flags.
//
// A job is a value: the window or the command line fills one and hands it
// to an entry point of src/jobs, which never changes the caller's record.
// A Comp job's output paths are named per pair (compare::MakeResultPaths)
// in a copy of the record that the compare driver receives for that pair.

#include <string>

namespace dorvan::core {

// The five kinds of job.
enum class JobKind { Comp, StepCnt, StepCSV, DirEdit, DirComp };

// Where a text compare writes its results.
enum class ResultLocation {
    OldDir,        // the Old file's directory
    NewDir,        // the New file's directory
    ElseDir,       // the job's ElseDir
    ContOutDirPath // the fixed directory of the options
};

// How much of a path the directory compare keys and shows.
enum class PathRange {
    Full,    // side root + relative directory + name
    Current, // relative directory + name
    None     // name
};

struct CompareJob
{
    JobKind Kind = JobKind::Comp;
    std::string OldPath;
    std::string NewPath;
    std::string OutputPath; // Comp: the result file of the pair
    std::string DiffPath;   // Comp: the difference file, empty when not wanted
    std::string MergePath;  // Comp: the merged source, empty when not wanted
    std::string CsvPath;    // Comp: the CSV list of the job
    int SelectedCount = 0;
    PathRange DirCompRange = PathRange::Full;
    int Pane = 0;
    ResultLocation OutputLocation = ResultLocation::OldDir;
    std::string ElseDir; // with a final "/"
    bool OptSbnList = false;
    bool OptCsvList = false;
    bool OptMrgSrc = false;
    // Comp: OldPath and NewPath are two directories compared as whole trees,
    // every file paired with the same relative path.
    bool CompRecursive = false;
    bool StartMsg = true;
};

struct StartupFlags
{
    bool MergeOriginPrefixes = false; // "/Dm"
    bool DebugLog = false;            // "/Dg"
    bool StartupComplete = false;
};

} // namespace dorvan::core
