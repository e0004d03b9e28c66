#include "Locations.h"

#include <cstdlib>
#include <filesystem>

namespace dorvan::settings {

static std::string envOrEmpty(const char *name)
{
    const char *v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string homeDirectory()
{
    std::string home = envOrEmpty("HOME");
    return home.empty() ? std::string(".") : home;
}

std::string programDirectory()
{
    std::string dir = envOrEmpty("DORVAN_HOME");
    if (dir.empty()) {
        std::string data = envOrEmpty("XDG_DATA_HOME");
        dir = data.empty() ? homeDirectory() + "/.local/share/Dorvan" : data + "/Dorvan";
    }
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

std::string configDirectory()
{
    std::string config = envOrEmpty("XDG_CONFIG_HOME");
    return config.empty() ? homeDirectory() + "/.config" : config;
}

std::string settingsFilePath()
{
    return configDirectory() + "/Tenmarsh/Dorvan.conf";
}

} // namespace dorvan::settings
