#pragma once
// Where the program keeps its per-user files on Linux.
// The program directory (logs, condition patterns, the program's SendTo):
// $DORVAN_HOME, else $XDG_DATA_HOME/Dorvan, else ~/.local/share/Dorvan.
// The settings file: $XDG_CONFIG_HOME/Tenmarsh/Dorvan.conf, else
// ~/.config/Tenmarsh/Dorvan.conf. Paths returned end without "/".

#include <string>

namespace dorvan::settings {

// The program directory; created on first call when missing.
std::string programDirectory();
std::string settingsFilePath();
std::string configDirectory();
std::string homeDirectory();

} // namespace dorvan::settings
