#pragma once
// Job assembly: the rules that turn the two panes' selections into one job,
// without any window. The main window describes each pane as a PaneState;
// each command's function answers either the job to run or the message box
// to show (and no job). What the output dialogs are and the status-bar
// preview are in OutputChoice.h; the texts of a job (result list rows,
// DorvanF1, the debug timing log) in JobTexts.h.
//
// Names are UTF-8; the texts returned are UTF-8 with "\n" as line break.

#include "core/Job.h"
#include "settings/Options.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dorvan::jobs {

// One pane as the window shows it.
struct PaneState
{
    std::string directory;            // the directory box's path
    std::string highlightedDirectory; // the directory box's entry at its current position
    std::vector<std::string> names;   // the file list's rows, in list order
    std::vector<size_t> selectedRows; // the selected rows (indices into names)
    long currentRow = -1;             // the list's current row, -1 for none
    std::string fileTypePattern;      // the file-type row's own pattern ("*.c;*.h")
};

// The output location settings of the main window, copied into every job.
struct OutputState
{
    core::ResultLocation OutputLocation = core::ResultLocation::OldDir;
    std::string ElseDir; // ends in "/"
    bool OptSbnList = false;
    bool OptCsvList = false;
    bool OptMrgSrc = false;
    bool CompRecursive = false; // the text compare takes the panes' whole trees
};

enum class MessageIcon { Exclamation, Information, Question };

struct JobMessage
{
    std::string text;
    std::string title = "Dorvan";
    MessageIcon icon = MessageIcon::Exclamation;
};

// A text compare pair of a multi-file job: the Old name and the New pane's
// name that matched it (case aside, the two may differ on Linux).
struct NamePair
{
    std::string oldName;
    std::string newName;
};

// The job to run, as DorvanF1 receives it.
struct JobRequest
{
    core::CompareJob job;
    std::vector<NamePair> pairs;        // Comp: every selected pair, in the Old list's order
    std::vector<std::string> rows;      // StepCSV: the rows of the counted pane
    std::string oldPaneFileTypePattern; // DirComp: the Old pane's file-type pattern
};

// What a command came to: a job, a message (no job), or neither (nothing to do).
struct Assembly
{
    std::optional<JobRequest> request;
    std::optional<JobMessage> message;
};

// ---- Common definitions ----

std::uint64_t selectedCount(const PaneState &pane);
// The current row's name when it is selected, else the first selected row's
// in list order, else empty.
std::string selectedName(const PaneState &pane);
// The path box inTextFile: the one selected file's full path, otherwise the
// directory.
std::string pathBoxText(const PaneState &pane);
// Letter case aside (Unicode simple upper case), are the two names equal?
bool sameNameIgnoringCase(std::string_view a, std::string_view b);
// A file of the pane's directory.
std::string paneFile(const PaneState &pane, const std::string &name);
// A job record carrying the window's output settings and nothing else yet.
core::CompareJob jobWithOutput(const OutputState &output);
// Is the file's name one of a directory information file (ComboDLst, case aside)?
bool isInfoFileName(const std::string &path, const settings::CompareOptions &options);
// A message box of the given text and icon, titled "Dorvan".
JobMessage message(std::string text, MessageIcon icon = MessageIcon::Exclamation);

// ---- Commands ----

// BtnRun: the text compare. With output.CompRecursive the two panes'
// directories as whole trees (CompTree.h), whatever is selected, under the
// Old pane's file type.
Assembly assembleComp(const PaneState &oldPane, const PaneState &newPane,
                      const OutputState &output);

// The checks before a directory compare's output dialog; a message or nothing.
std::optional<JobMessage> checkDirComp(const PaneState &oldPane, const PaneState &newPane);
// The directory compare once its output file was chosen. An output that is
// the selected information file of either side is refused; a side that is
// not an information file is compared as its directory.
Assembly assembleDirComp(const PaneState &oldPane, const PaneState &newPane, core::PathRange range,
                         const std::string &chosenPath, const settings::CompareOptions &options);

// MenuPopDirDatEdit: false when the pane's directory is gone (no dialog, no job).
bool dirEditAllowed(const PaneState &pane);
// The extension message for a chosen information file name that does not
// match ComboDLst, or nothing when it matches.
std::optional<JobMessage> checkDirEditName(const std::string &chosenPath,
                                           const settings::CompareOptions &options);
// The DirEdit job of the pane's directory (the one shown, which is also the
// one checked) into the chosen file.
Assembly assembleDirEdit(const PaneState &pane, const std::string &chosenPath);

// MenuPopStepCnt in the file list: counts the list's current row. No current
// row: nothing. A report name that names the counted file is refused.
Assembly assembleStepCnt(const PaneState &pane, const settings::CompareOptions &options);

// MenuPopStepCnt in the directory box, before the output dialog.
std::optional<JobMessage> checkStepCsv(const PaneState &pane);
// The StepCSV job of the pane's directory (the one whose rows are listed)
// into the chosen file; an output that is one of the counted files is refused.
Assembly assembleStepCsv(const PaneState &pane, int paneIndex, const std::string &chosenPath);

} // namespace dorvan::jobs
