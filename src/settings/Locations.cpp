#include "Locations.h"

#include "WholeFile.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <pwd.h>
#include <unistd.h>

namespace dorvan::settings {

namespace {

std::string envOrEmpty(const char *name)
{
    const char *v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// An XDG base directory variable counts only when it holds an absolute
// path; a relative one is ignored, as the base directory rules require.
std::string xdgDirectory(const char *name)
{
    std::string dir = envOrEmpty(name);
    return !dir.empty() && dir.front() == '/' ? dir : std::string();
}

} // namespace

std::string runningProgramDirectory()
{
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    std::string path(buffer, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/') + 1);
}

std::string installedShareFile(const std::string &relative)
{
    const std::string dir = runningProgramDirectory();
    if (dir.empty())
        return {};
    const std::string path =
        std::filesystem::path(dir + "../share/" + relative).lexically_normal().string();
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) ? path : std::string();
}

std::string homeDirectory()
{
    std::string home = envOrEmpty("HOME");
    if (!home.empty())
        return home;
    // Without HOME the account's entry names the home directory; never the
    // current directory, where the program's files would land unnoticed.
    if (const passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return pw->pw_dir;
    return {};
}

bool haveHomeForFiles()
{
    const bool data = !envOrEmpty("DORVAN_HOME").empty() || !xdgDirectory("XDG_DATA_HOME").empty();
    const bool config = !xdgDirectory("XDG_CONFIG_HOME").empty();
    return (data && config) || !homeDirectory().empty();
}

std::string programDirectory()
{
    std::string dir = envOrEmpty("DORVAN_HOME");
    if (dir.empty()) {
        const std::string data = xdgDirectory("XDG_DATA_HOME");
        const std::string home = homeDirectory();
        if (!data.empty())
            dir = data + "/Dorvan";
        else if (!home.empty())
            dir = home + "/.local/share/Dorvan";
        else
            return {}; // no home: nothing is created, every file of ours fails to open
    }
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

std::string configDirectory()
{
    const std::string config = xdgDirectory("XDG_CONFIG_HOME");
    if (!config.empty())
        return config;
    const std::string home = homeDirectory();
    return home.empty() ? std::string() : home + "/.config";
}

std::string settingsFilePath()
{
    const std::string config = configDirectory();
    return config.empty() ? std::string() : config + "/Tenmarsh/Dorvan.conf";
}

std::string documentsDirectory()
{
    // user-dirs.dirs holds a line XDG_DOCUMENTS_DIR="$HOME/Documents" (or an
    // absolute path).
    // The file is read as the program's own files are: a FIFO or a device
    // in its place never makes a command wait.
    const std::string config = configDirectory();
    std::string text;
    if (!config.empty())
        readOwnFile(config + "/user-dirs.dirs", kSettingsFileLimit, text);
    std::istringstream in(text);
    const std::string key = "XDG_DOCUMENTS_DIR=";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key, 0) != 0)
            continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
            v = v.substr(1, v.size() - 2);
        if (v.rfind("$HOME", 0) == 0)
            v = homeDirectory() + v.substr(5);
        if (!v.empty() && v.front() == '/')
            return v;
    }
    return homeDirectory();
}

} // namespace dorvan::settings
