/*
 * Turns a menu or button command into a job: check the panes, let the user choose an output file
 * where the job needs one, assemble the request and hand it to finish, which opens the job dialog.
 * Everything a command needs comes in through CommandEnv, whose state also remembers the last
 * output directory and the result location between commands. The lower functions set that result
 * location and show the choosers.
 */
#include "JobCommands.h"

#include "ConfirmDialog.h"
#include "QtText.h"

#include "core/Paths.h"
#include "settings/Locations.h"

#include <QFileDialog>
#include <QStringList>

namespace dorvan::ui {

namespace {

// Shows the message of a refused command, or runs its job.
bool finish(CommandEnv &env, jobs::Assembly assembly)
{
    // A message wins over a request, and an assembly with neither ends silently. True means that
    // the job dialog was shown, even when the user declined or stopped the job there.
    if (assembly.message) {
        showJobMessage(env.parent, *assembly.message);
        return false;
    }
    if (!assembly.request)
        return false;
    runJobDialog(env.parent, std::move(*assembly.request), env.options, env.flags, env.results);
    return true;
}

// The output dialog of a job, opening in LastOutputDir (else the Old pane's
// directory); a name that does not exist yet is taken only when the user
// confirms it (No shows the dialog again); a chosen file moves LastOutputDir
// to its directory.
std::optional<std::string> chooseOutput(CommandEnv &env, jobs::DialogSpec wanted)
{
    // Set once before the loop, so a dialog shown again after No opens in the same directory.
    wanted.directory =
        env.state.LastOutputDir.empty() ? env.oldPane.directory : env.state.LastOutputDir;
    for (;;) {
        // The environment's own chooser comes first, then the hook in force, then the real dialog.
        std::optional<std::string> chosen = env.chooseFile ? env.chooseFile(env.parent, wanted)
                                            : dialogHooks().outputFile
                                                ? dialogHooks().outputFile(env.parent, wanted)
                                                : fileDialog(env.parent, wanted);
        // Cancelling leaves LastOutputDir as it was.
        if (!chosen)
            return chosen;
        if (!core::PathExists(*chosen) &&
            !askYesNo(env.parent, jobs::createFileQuestion(wanted, *chosen), true))
            continue;
        env.state.LastOutputDir = core::DirPart(*chosen);
        return chosen;
    }
}

// Needs no file dialog: the place of the result comes from env.state.output.
bool runComp(CommandEnv &env)
{
    return finish(env, jobs::assembleComp(env.oldPane, env.newPane, env.state.output));
}

bool runDirComp(CommandEnv &env, core::PathRange range)
{
    // Checked before the file dialog, so the user is not asked for a name that a refused command
    // would throw away.
    if (auto message = jobs::checkDirComp(env.oldPane, env.newPane)) {
        showJobMessage(env.parent, *message);
        return false;
    }
    std::optional<std::string> chosen = chooseOutput(env, jobs::dirCompDialog({}));
    if (!chosen)
        return false;
    return finish(env,
                  jobs::assembleDirComp(env.oldPane, env.newPane, range, *chosen, env.options));
}

bool runDirEdit(CommandEnv &env, int pane, bool fromPopup)
{
    const jobs::PaneState &state = pane == 0 ? env.oldPane : env.newPane;
    // From the popup, a pane that does not allow the edit ends the command without a message; the
    // main menu skips this test.
    if (fromPopup && !jobs::dirEditAllowed(state))
        return false;
    for (;;) {
        std::optional<std::string> chosen = chooseOutput(env, jobs::dirEditDialog({}, env.options));
        if (!chosen)
            return false;
        // A refused name brings the file dialog back until the name passes or the user cancels.
        // chooseOutput has already moved LastOutputDir, so it reopens in the directory of the
        // refused name.
        if (auto message = jobs::checkDirEditName(*chosen, env.options)) {
            showJobMessage(env.parent, *message);
            continue;
        }
        return finish(env, jobs::assembleDirEdit(state, *chosen));
    }
}

bool runStepCsv(CommandEnv &env, int pane)
{
    const jobs::PaneState &state = pane == 0 ? env.oldPane : env.newPane;
    if (auto message = jobs::checkStepCsv(state)) {
        showJobMessage(env.parent, *message);
        return false;
    }
    std::optional<std::string> chosen = chooseOutput(env, jobs::stepCsvDialog({}));
    if (!chosen)
        return false;
    return finish(env, jobs::assembleStepCsv(state, pane, *chosen));
}

// A filter as Qt reads it: the caption's own "(...)" carries the pattern
// the dialog applies ("全てのﾌｧｲﾙ(*.*)" filters by "*").
QString filterText(const jobs::FileFilter &filter)
{
    std::string caption = filter.caption;
    // Only the last parenthesis is replaced: "A (B)(*.*)" with pattern "*" becomes "A (B)(*)". A
    // caption without a closing one at the end just gets the pattern added. back() is reached only
    // when "(" was found, so the caption is not empty there.
    const size_t open = caption.rfind('(');
    if (open != std::string::npos && caption.back() == ')')
        caption.erase(open);
    return fromUtf8(caption + "(" + filter.pattern + ")");
}

} // namespace

bool runCommand(Command command, CommandEnv &env)
{
    // Any value other than 1 counts as the Old pane.
    const int active = env.state.ActivePane == 1 ? 1 : 0;
    switch (command) {
    case Command::BtnRun:
        return runComp(env);
    case Command::MenuDirCompFullPath:
        return runDirComp(env, core::PathRange::Full);
    case Command::MenuDirCompCurentPath:
        return runDirComp(env, core::PathRange::Current);
    case Command::MenuDirCompNoPath:
        return runDirComp(env, core::PathRange::None);
    // The main menu's entry works on the Old pane whichever is active; the popup's entry follows
    // the active pane.
    case Command::MenuDirDatEdit:
        return runDirEdit(env, 0, false);
    case Command::MenuPopDirDatEdit:
        return runDirEdit(env, active, true);
    case Command::MenuPopStepCntFile:
        return finish(env,
                      jobs::assembleStepCnt(active == 0 ? env.oldPane : env.newPane, env.options));
    case Command::MenuPopStepCntDir:
        return runStepCsv(env, active);
    }
    return false;
}

bool chooseOutputLocation(CommandEnv &env, settings::CompareOptions &options, int i)
{
    // A fixed output directory has to be released before another location can be chosen; answering
    // No leaves the options and the location unchanged.
    if (options.ContOutDir != 0) {
        if (!askYesNo(env.parent, jobs::releaseFixedOutputQuestion(), true))
            return false;
        options.ContOutDir = 0;
    }
    env.state.output.OutputLocation = i == 0   ? core::ResultLocation::OldDir
                                      : i == 1 ? core::ResultLocation::NewDir
                                               : core::ResultLocation::ElseDir;
    // The program directory is filled in first, so the folder dialog has a place to start and
    // cancelling it still leaves a usable directory. The location therefore stays changed, and the
    // result of chooseElseDir is not needed.
    if (i == 2) {
        if (env.state.output.ElseDir.empty())
            env.state.output.ElseDir = core::DirWithSep(settings::programDirectory());
        chooseElseDir(env);
    }
    return true;
}

bool chooseElseDir(CommandEnv &env)
{
    const QString title = QStringLiteral("結果ﾘｽﾄﾌｧｲﾙ出力先の選択");
    std::optional<std::string> folder;
    if (env.chooseFolder) {
        folder = env.chooseFolder(env.parent, title, env.state.output.ElseDir);
    } else {
        const QString dir = QFileDialog::getExistingDirectory(env.parent, title,
                                                              fromUtf8(env.state.output.ElseDir));
        // Qt returns an empty string on cancel; leaving folder unset makes both ways of choosing
        // report a cancel alike.
        if (!dir.isEmpty())
            folder = utf8(dir);
    }
    if (!folder)
        return false;
    env.state.output.ElseDir = core::DirWithSep(*folder);
    return true;
}

std::optional<std::string> fileDialog(QWidget *parent, const jobs::DialogSpec &wanted)
{
    QFileDialog dialog(parent, fromUtf8(wanted.title), fromUtf8(wanted.directory));
    // Save mode with AnyFile lets the user type a name that does not exist yet, which chooseOutput
    // then asks about.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const jobs::FileFilter &f : wanted.filters)
        filters << filterText(f);
    dialog.setNameFilters(filters);
    // Qt adds the suffix to a name typed without one: with "txt", "out" becomes "out.txt".
    if (!wanted.defaultSuffix.empty())
        dialog.setDefaultSuffix(fromUtf8(wanted.defaultSuffix));
    if (!wanted.proposedName.empty())
        dialog.selectFile(fromUtf8(wanted.proposedName));
    // Replacing an existing file is asked by the dialog (its default).
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return utf8(dialog.selectedFiles().front());
}

} // namespace dorvan::ui
