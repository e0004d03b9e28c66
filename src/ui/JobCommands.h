#pragma once
// The commands of the main window that start a job: each checks the panes
// (jobs/JobAssembly.h), shows the check's message or asks for the output
// file, and runs the accepted job in DorvanF1. Also the output location
// commands (OptListDir, BtnListElse).
//
// The main window describes its panes as jobs::PaneState and keeps the
// window-level state (WindowJobState) for as long as it lives.

#include "DialogHooks.h"
#include "WindowServices.h"

#include "core/Job.h"
#include "jobs/JobAssembly.h"
#include "jobs/OutputChoice.h"
#include "settings/Options.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace dorvan::ui {

enum class Command {
    BtnRun,                // and MenuTextCompStart
    MenuDirCompFullPath,   // DirComp, full path
    MenuDirCompCurentPath, // DirComp, current path (BtnDirRun too)
    MenuDirCompNoPath,     // DirComp, no path
    MenuDirDatEdit,        // DirEdit of the Old pane
    MenuPopDirDatEdit,     // DirEdit of ActivePane
    MenuPopStepCntFile,    // MenuPopStepCnt in the file list: StepCnt
    MenuPopStepCntDir,     // MenuPopStepCnt in the directory box: StepCSV
};

// Window-level state of the job commands, held by the main window.
struct WindowJobState
{
    jobs::OutputState output;
    std::string LastOutputDir; // where the output file dialogs open; empty at start
    int ActivePane = 0;        // 0 Old, 1 New: the pane of the last popup or double click
};

// Asks for a folder starting at a directory; nothing when cancelled.
using FolderChooser = std::function<std::optional<std::string>(QWidget *, const QString &title,
                                                               const std::string &start)>;

struct CommandEnv
{
    QWidget *parent;
    const jobs::PaneState &oldPane;
    const jobs::PaneState &newPane;
    const settings::CompareOptions &options;
    const core::StartupFlags &flags;
    WindowJobState &state;
    ResultSink &results;
    FileChooser chooseFile = {};     // empty: the file dialog
    FolderChooser chooseFolder = {}; // empty: the folder dialog
};

// True when a job ran (DorvanF1 was shown), false when a check refused it
// or the user cancelled its output dialog.
bool runCommand(Command command, CommandEnv &env);

// OptListDir clicked on button i (0 Old Dir, 1 New Dir, 2 Else). While the
// output directory is fixed (ContOutDir) it asks to release it first; false
// when the user keeps it (the location stays ContOutDirPath). options is the
// window's options record (ContOutDir is turned off on Yes). "Else" opens
// the folder dialog on every click, starting at ElseDir (the program
// directory when none is set yet).
bool chooseOutputLocation(CommandEnv &env, settings::CompareOptions &options, int i);
// BtnListElse: the folder dialog for ElseDir; false when cancelled.
bool chooseElseDir(CommandEnv &env);

// The default file chooser: a QFileDialog for saving with the described title,
// filters, proposed name and default suffix, asking before it replaces a file.
std::optional<std::string> fileDialog(QWidget *parent, const jobs::DialogSpec &wanted);

} // namespace dorvan::ui
