/*
 * Reads and writes the settings file, as single values or as a whole options record. No copy is
 * cached: values come from a fresh load, and a change is saved with the whole document so that
 * other sections survive. LoadOptions fills the record row by row and then holds it to the rules;
 * SaveOptions writes the rows back. Charset is split into CharsetList on loading and joined again
 * on saving. applyOptionText sets one field by name and refuses a bad value instead of replacing
 * it.
 */
#include "SettingsStore.h"

#include "IniFile.h"
#include "Locations.h"
#include "OptionTable.h"
#include "WholeFile.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace dorvan::settings {

namespace {

constexpr std::string_view kOption = "Option";

} // namespace

// A value that is present but empty is returned as empty; def is used only for a missing one.
std::string ReadSetting(std::string_view section, std::string_view name, std::string_view def)
{
    IniFile ini = IniFile::load(settingsFilePath());
    std::optional<std::string> v = ini.value(section, name);
    return v ? *v : std::string(def);
}

bool WriteSetting(std::string_view section, std::string_view name, std::string_view value)
{
    const std::string path = settingsFilePath();
    IniFile ini = IniFile::load(path);
    ini.setValue(section, name, value);
    return ini.save(path);
}

bool WriteSetting(std::string_view section, std::string_view name, long value)
{
    return WriteSetting(section, name, std::to_string(value));
}

void DeleteSettingsKey(std::string_view section)
{
    const std::string path = settingsFilePath();
    std::error_code ec;
    // An empty section name means the whole settings file. ec takes up any error, so a file that
    // is not there passes quietly.
    if (section.empty()) {
        std::filesystem::remove(path, ec);
        return;
    }
    IniFile ini = IniFile::load(path);
    if (!ini.hasSection(section))
        return;
    ini.removeSection(section);
    ini.save(path);
}

std::string ReadShellFolder(std::string_view name)
{
    if (equalsIgnoreAsciiCase(name, "Personal"))
        return documentsDirectory();
    if (equalsIgnoreAsciiCase(name, "SendTo"))
        return configDirectory() + "/Tenmarsh/SendTo/";
    return {};
}

// Scans blanks, a sign, digits and a fraction, and hands just the number to strtod, so "1e3" gives
// 1. " 12.5abc" yields "12.5", which rounds to 12, while "13.5" gives 14. A text with no digits
// gives 0; a caller that must tell it from a real 0 has to look at the text itself, as
// setFromStoredText does for flags.
long leadingNumber(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    size_t start = i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    bool hasInt = i > digits;
    size_t fracEnd = i;
    if (i < text.size() && text[i] == '.') {
        fracEnd = i + 1;
        while (fracEnd < text.size() && text[fracEnd] >= '0' && text[fracEnd] <= '9')
            ++fracEnd;
        if (!hasInt && fracEnd == i + 1)
            return 0;
    } else if (!hasInt) {
        return 0;
    }
    std::string number(text.substr(start, fracEnd - start));
    double v = std::strtod(number.c_str(), nullptr);
    // A long run of digits can overflow to infinity, and casting that to long is undefined; a
    // fixed large value of the same sign is returned instead.
    if (!std::isfinite(v) || std::fabs(v) > 1e15)
        return v < 0 ? -1000000000L : 1000000000L;
    return static_cast<long>(std::nearbyint(v)); // default rounding: halves to even
}

// Two spaces in a row give an empty item, and an empty text gives one empty item, so joinCharsets
// restores the exact text: "a  b" becomes "a", "" and "b".
std::vector<std::string> CompareOptions::splitCharsets(const std::string &text)
{
    std::vector<std::string> list;
    size_t pos = 0;
    while (true) {
        size_t sp = text.find(' ', pos);
        list.push_back(text.substr(pos, sp == std::string::npos ? std::string::npos : sp - pos));
        if (sp == std::string::npos)
            break;
        pos = sp + 1;
    }
    return list;
}

std::string CompareOptions::joinCharsets(const std::vector<std::string> &list)
{
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i)
            out += ' ';
        out += list[i];
    }
    return out;
}

std::vector<std::string> LoadOptions(CompareOptions &options)
{
    IniFile ini = IniFile::load(settingsFilePath());
    std::vector<std::string> notes;
    if (!ini.problem().empty())
        notes.push_back(ini.problem() + "; the defaults are used and the file is left as it is");
    for (const OptionSpec &opt : optionTable()) {
        std::optional<std::string> stored = ini.value(opt.section(), opt.name);
        // A missing value leaves the field as the caller passed it; the defaults come from a newly
        // constructed record.
        if (!stored)
            continue;
        std::string note = setFromStoredText(opt, options, *stored);
        if (!note.empty())
            notes.push_back(std::move(note));
    }
    std::vector<std::string> more = holdToRanges(options, optionTable());
    notes.insert(notes.end(), more.begin(), more.end());
    // Comes after holdToRanges, which works on Charset alone and may have changed it.
    options.CharsetList = CompareOptions::splitCharsets(options.Charset);
    return notes;
}

void SaveOptions(CompareOptions &options, const std::string &endPathOld,
                 const std::string &endPathNew)
{
    // The list wins: a change made to Charset alone is overwritten here, before the loop writes it
    // out.
    options.Charset = CompareOptions::joinCharsets(options.CharsetList);
    const std::string path = settingsFilePath();
    IniFile ini = IniFile::load(path);
    for (const OptionSpec &opt : optionTable()) {
        // Leaves out VerDisp, whose section is Settings; its stored value stays as the file has
        // it.
        if (opt.section() != kOption)
            continue;
        ini.setValue(kOption, opt.name, opt.valueText(options));
    }
    ini.setValue(kOption, "EndPathOld", endPathOld);
    ini.setValue(kOption, "EndPathNew", endPathNew);
    ini.save(path);
}

std::string applyOptionText(CompareOptions &options, std::string_view name, std::string_view value)
{
    const OptionSpec *opt = findOption(name);
    if (!opt)
        return "unknown option name: " + std::string(name);
    const std::string field(opt->name);
    if (opt->kind == OptionKind::Text) {
        if (!textAllowed(*opt, value))
            return "the value of " + field + " must be " + rangeText(*opt) + ": " +
                   std::string(value);
        opt->text(options) = std::string(value);
        if (field == "Charset")
            options.CharsetList = CompareOptions::splitCharsets(options.Charset);
        return {};
    }
    long v = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    // from_chars takes no leading blank or "+", and the end test refuses trailing text, so " 5",
    // "+5" and "5x" all fail, as does a number too large for long.
    if (ec != std::errc() || end != value.data() + value.size() || value.empty())
        return "the value of " + field + " must be a whole number (" + rangeText(*opt) +
               "): " + std::string(value);
    if (!numberAllowed(*opt, v))
        return "the value of " + field + " must be " + rangeText(*opt) + ": " + std::string(value);
    opt->number(options) = static_cast<int>(v);
    return {};
}

} // namespace dorvan::settings
