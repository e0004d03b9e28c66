#pragma once
// The window's modal dialogs that a test answers in their place: the
// message and input boxes, the output file dialog, and the options dialog's
// folder and font choosers. One object holds the answers; ScopedDialogHooks
// puts it in force for its lifetime and brings back the hooks before it (the
// real dialogs when there were none) when it ends. An empty member shows the
// real dialog.

#include "jobs/JobAssembly.h"
#include "jobs/OutputChoice.h"

#include <QFont>
#include <QMessageBox>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace dorvan::ui {

struct MessageRequest
{
    QMessageBox::Icon icon = QMessageBox::Information;
    QString title; // "Dorvan" when the design gives none
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};
using MessageHandler = std::function<QMessageBox::StandardButton(const MessageRequest &)>;

// An input box; the handler returns the answer, or nothing when cancelled.
struct InputRequest
{
    QString title;
    QString prompt;
    QString proposed;
};
using InputHandler = std::function<std::optional<QString>(const InputRequest &)>;

// Asks for an output file as the dialog description says; nothing when cancelled.
using FileChooser = std::function<std::optional<std::string>(QWidget *, const jobs::DialogSpec &)>;
// The options dialog's folder choice: the chosen folder, empty when cancelled.
using OptionsFolderChooser =
    std::function<QString(QWidget *, const QString &title, const QString &start)>;
// The options dialog's font choice; nothing when cancelled.
using OptionsFontChooser = std::function<std::optional<QFont>(QWidget *, const QFont &current)>;

struct DialogHooks
{
    MessageHandler message;
    InputHandler input;
    FileChooser outputFile;
    OptionsFolderChooser optionsFolder;
    OptionsFontChooser optionsFont;
};

// The hooks in force.
const DialogHooks &dialogHooks();

class ScopedDialogHooks
{
public:
    explicit ScopedDialogHooks(DialogHooks hooks = {});
    ~ScopedDialogHooks();
    ScopedDialogHooks(const ScopedDialogHooks &) = delete;
    ScopedDialogHooks &operator=(const ScopedDialogHooks &) = delete;

    // The hooks in force, to change while the guard lives.
    DialogHooks &hooks();

private:
    DialogHooks m_previous;
};

} // namespace dorvan::ui
