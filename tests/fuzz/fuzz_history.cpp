// The readers of the program directory's hand-editable files: the input is
// the directory history log, and also a condition pattern file. After a
// tidy the history holds at most 50 entries, each directory once and
// existing; a pattern reads back to values its fields allow, and the same
// values after it is saved and read again.

#include "jobs/History.h"
#include "jobs/Patterns.h"
#include "settings/OptionTable.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

using namespace dorvan;

namespace {

std::string g_dir;

void writeAs(const std::string &path, const uint8_t *data, size_t size)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    char tmpl[] = "/tmp/dorvan-fuzz-home-XXXXXX";
    if (!::mkdtemp(tmpl))
        std::abort();
    g_dir = tmpl;
    ::setenv("DORVAN_HOME", g_dir.c_str(), 1);
    ::setenv("TZ", "Asia/Tokyo", 1);
    // Directories the log may name: the home itself, "/" and /tmp.
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_dir, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::time_t now = 1714521600; // 2024-05-01
    writeAs(jobs::historyLogPath(), data, size);
    jobs::ReadHistory(now);
    jobs::TidyHistory(now);
    std::vector<jobs::HistoryRow> rows = jobs::ReadHistory(now);
    std::set<std::string> seen;
    for (const jobs::HistoryRow &row : rows)
        if (!seen.insert(row.Directory).second || !std::filesystem::is_directory(row.Directory))
            std::abort();
    if (rows.size() > 50)
        std::abort();

    writeAs(jobs::patternFilePath(0), data, size);
    jobs::PatternSlot slot;
    jobs::LoadPattern(slot, 0);
    if (slot.Name.empty())
        return 0;
    for (const settings::OptionSpec &opt : settings::patternFields())
        if (opt.kind != settings::OptionKind::Text &&
            !settings::numberAllowed(opt, opt.numberOf(slot.Values)))
            std::abort();
    jobs::PatternSlot saved = slot;
    if (!jobs::SavePattern(saved, 0).empty())
        return 0;
    jobs::PatternSlot back;
    jobs::LoadPattern(back, 0);
    for (const settings::OptionSpec &opt : settings::patternFields())
        if (opt.kind != settings::OptionKind::Text &&
            opt.numberOf(back.Values) != opt.numberOf(slot.Values))
            std::abort();
    return 0;
}
