#pragma once
// The output choice of a job, without any window: what each output file
// dialog is (the window shows it and judges nothing itself), the question
// of a fixed output directory, and the status-bar preview of the result
// file of a text compare.

#include "JobAssembly.h"

#include <string>
#include <vector>

namespace dorvan::jobs {

// ---- Output file dialogs ----

struct FileFilter
{
    std::string caption; // "結果ﾌｧｲﾙ(*.lst)"
    std::string pattern; // "*.lst"
};

struct DialogSpec
{
    std::string title;
    std::vector<FileFilter> filters;
    std::string proposedName;
    std::string defaultSuffix; // without the dot
    std::string directory;     // where it opens
};

// The directory a dialog opens in: LastOutputDir, else the Old pane's directory.
DialogSpec dirCompDialog(const std::string &openIn);
DialogSpec dirEditDialog(const std::string &openIn, const settings::CompareOptions &options);
DialogSpec stepCsvDialog(const std::string &openIn);

// The question (Yes/No) that an output dialog asks before it accepts a name
// that does not exist yet, titled as the dialog; No returns to the dialog.
JobMessage createFileQuestion(const DialogSpec &dialog, const std::string &path);

// ---- Output location and the status-bar preview ----

// The question asked when a location button is clicked while ContOutDir is on.
JobMessage releaseFixedOutputQuestion();

struct Preview
{
    std::string text;    // " LIST=..." with " / Sbn List", " / Csv List", " / Mrg Src"
    std::string elseDir; // ElseDir after the preview (locations 0 and 1 move it)
};
Preview statusPreview(const OutputState &output, const PaneState &oldPane, const PaneState &newPane,
                      const settings::CompareOptions &options);

} // namespace dorvan::jobs
