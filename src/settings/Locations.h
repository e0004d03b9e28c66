#pragma once
// Where the program keeps its per-user files on Linux.
// The program directory (logs, condition patterns, the program's SendTo):
// $DORVAN_HOME, else $XDG_DATA_HOME/Dorvan, else ~/.local/share/Dorvan.
// The settings file: $XDG_CONFIG_HOME/Tenmarsh/Dorvan.conf, else
// ~/.config/Tenmarsh/Dorvan.conf. An XDG variable holding a relative path is
// ignored. The home directory is $HOME, else the account's entry; with
// neither, these paths are empty (nothing is made in the current
// directory). Paths returned end without "/".

#include <string>

namespace dorvan::settings {

// Whether the program directory and the settings file have a place (a home
// directory, or the variables that name both); creates nothing.
bool haveHomeForFiles();
// The program directory; created on first call when missing.
std::string programDirectory();
std::string settingsFilePath();
std::string configDirectory();
std::string homeDirectory();

// The directory of the running program, with a final "/", from the kernel's
// link to it (never from the environment or argv[0]); empty when unknown.
std::string runningProgramDirectory();
// A file installed with the program under share/ of its install prefix,
// found beside the running program (bin/../share/RELATIVE) whatever the
// prefix: installedShareFile("dorvan/Dorvan.html"). Empty when not there.
std::string installedShareFile(const std::string &relative);
// The documents directory ("Personal"): XDG_DOCUMENTS_DIR of
// user-dirs.dirs in the configuration directory, else the home directory.
std::string documentsDirectory();

} // namespace dorvan::settings
