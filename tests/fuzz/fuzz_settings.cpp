// The settings reader over any settings file: the input is the file that
// LoadOptions reads. Every value it leaves must lie in its option's range,
// and the INI text written back must read back to the same values.

#include "settings/IniFile.h"
#include "settings/Locations.h"
#include "settings/OptionTable.h"
#include "settings/SettingsStore.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace dorvan::settings;

namespace {

std::string g_dir;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    char tmpl[] = "/tmp/dorvan-fuzz-conf-XXXXXX";
    if (!::mkdtemp(tmpl))
        std::abort();
    g_dir = tmpl;
    ::setenv("XDG_CONFIG_HOME", g_dir.c_str(), 1);
    ::setenv("DORVAN_HOME", g_dir.c_str(), 1);
    std::filesystem::create_directories(g_dir + "/Tenmarsh");
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_dir, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view text(reinterpret_cast<const char *>(data), size);
    FILE *f = std::fopen(settingsFilePath().c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    CompareOptions options;
    LoadOptions(options);
    for (const OptionSpec &opt : optionTable()) {
        bool ok = opt.kind == OptionKind::Text ? textAllowed(opt, opt.textOf(options))
                                               : numberAllowed(opt, opt.numberOf(options));
        if (!ok || !crossFieldProblem(options).empty())
            std::abort();
    }

    IniFile ini = IniFile::parse(text);
    IniFile again = IniFile::parse(ini.text());
    for (const OptionSpec &opt : optionTable())
        if (ini.value(opt.section(), opt.name) != again.value(opt.section(), opt.name))
            std::abort();
    return 0;
}
