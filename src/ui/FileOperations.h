#pragma once
// The file operations of the panes' and the result list's popups, handed to
// the desktop: open with the associated application, send to a send-to
// entry, copy into the other pane's directory, delete to the trash, open the
// file manager, and put the pane list texts on the clipboard. Each asks and
// reports through the window's message boxes.

#include "jobs/FileOps.h"

#include <QString>

#include <string>
#include <vector>

class QWidget;

namespace dorvan::ui {

// Opens an existing file with its associated application; when the desktop
// has none, says so with the file's name and extension.
void openWithApplication(QWidget *parent, const std::string &file);

// The send-to folder: the program's own SendTo when sendToProgramDir is
// set, else the user's.
std::string sendToFolder(bool sendToProgramDir, const std::string &programDir,
                         const std::string &userSendTo);

// Runs a send-to entry with an existing file as one argument, directly,
// never through a shell. A program that cannot be started is reported.
void sendTo(QWidget *parent, const jobs::SendToItem &item, const std::string &file);

// Copies an existing file into targetDir, asking before it replaces a file
// there; a copy onto the file itself is refused, a failure reported with the
// system's reason. True when the file was copied.
bool copyToDirectory(QWidget *parent, const std::string &file, const std::string &targetDir);

// Moves an existing file to the trash after asking. A trash that refuses the
// file is reported and never turned into a permanent delete. True when the
// file is gone.
bool deleteToTrash(QWidget *parent, const std::string &file);

// Opens the desktop's file manager on an existing directory.
void openFileManager(const std::string &directory);

// Puts the list text of one directory, or the compare text of two, on the
// clipboard with the busy pointer shown meanwhile. A directory that cannot
// be read lists no names.
void copyListText(QWidget *parent, const std::string &directory);
void copyCompareText(QWidget *parent, const std::string &oldDir, const std::string &newDir);

} // namespace dorvan::ui
