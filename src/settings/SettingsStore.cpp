#include "SettingsStore.h"

#include "IniFile.h"
#include "Locations.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace dorvan::settings {

namespace {

constexpr std::string_view kOption = "Option";
constexpr std::string_view kSettings = "Settings";

bool isInt16(long v)
{
    return v >= -32768 && v <= 32767;
}

} // namespace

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

static std::string documentsDirectory()
{
    // ~/.config/user-dirs.dirs holds a line XDG_DOCUMENTS_DIR="$HOME/Documents".
    std::ifstream in(configDirectory() + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        if (line.rfind(key, 0) != 0)
            continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
            v = v.substr(1, v.size() - 2);
        if (v.rfind("$HOME", 0) == 0)
            v = homeDirectory() + v.substr(5);
        return v;
    }
    return homeDirectory();
}

std::string ReadShellFolder(std::string_view name)
{
    if (equalsIgnoreAsciiCase(name, "Personal"))
        return documentsDirectory();
    if (equalsIgnoreAsciiCase(name, "SendTo"))
        return configDirectory() + "/Tenmarsh/SendTo/";
    return {};
}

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
    if (!std::isfinite(v) || std::fabs(v) > 1e15)
        return v < 0 ? -1000000000L : 1000000000L;
    return static_cast<long>(std::nearbyint(v)); // default rounding: halves to even
}

std::vector<OptionField> optionFields(CompareOptions &o)
{
    using K = OptionField::Kind;
    std::vector<OptionField> f = {
        {"OptSTCol", K::Int, &o.OptSTCol},
        {"OptEDCol", K::Int, &o.OptEDCol},
        {"OptMatch", K::Int, &o.OptMatch},
        {"OptBuff", K::Int, &o.OptBuff},
        {"OptSpData", K::Int, &o.OptSpData},
        {"OptTABtoSPACE", K::Flag, &o.OptTABtoSPACE},
        {"OptTABtoKETA", K::Int, &o.OptTABtoKETA},
        {"OptUpperCase", K::Flag, &o.OptUpperCase},
        {"ComboLstLst", K::Text, nullptr, &o.ComboLstLst},
        {"OptLstout", K::Int, &o.OptLstout},
        {"OptOutLineCnt", K::Flag, &o.OptOutLineCnt},
        {"PrintCompLen", K::Int, &o.PrintCompLen},
        {"LineNoAdd", K::Flag, &o.LineNoAdd},
        {"OptOutLineVar", K::Flag, &o.OptOutLineVar},
        {"NoCompList", K::Flag, &o.NoCompList},
        {"NTypeNextLine", K::Flag, &o.NTypeNextLine},
        {"OptSimple", K::Flag, &o.OptSimple},
        {"OptNoCngNoOut", K::Flag, &o.OptNoCngNoOut},
        {"NoPattern", K::Text, nullptr, &o.NoPattern},
        {"ContOutDir", K::Flag, &o.ContOutDir},
        {"ContOutDirPath", K::Text, nullptr, &o.ContOutDirPath},
        {"ComboLstSbn", K::Text, nullptr, &o.ComboLstSbn},
        {"ComboCSVName", K::Text, nullptr, &o.ComboCSVName},
        {"CsvStatus", K::Flag, &o.CsvStatus},
        {"MergeOld", K::Flag, &o.MergeOld},
        {"ComboDLst", K::Text, nullptr, &o.ComboDLst},
        {"PrintDCompLen", K::Int, &o.PrintDCompLen},
        {"DCompOut0", K::Flag, &o.DCompOut[0]},
        {"DCompOut1", K::Flag, &o.DCompOut[1]},
        {"DCompOut2", K::Flag, &o.DCompOut[2]},
        {"DCompSelect", K::Flag, &o.DCompSelect},
        {"DComp1s", K::Flag, &o.DComp1s},
        {"DComp9h", K::Flag, &o.DComp9h},
        {"DCompKana", K::Flag, &o.DCompKana},
        {"DCompBinary", K::Flag, &o.DCompBinary},
        {"ComboStp", K::Text, nullptr, &o.ComboStp},
        {"EndPath", K::Flag, &o.EndPath},
        {"VerDisp", K::Flag, &o.VerDisp},
        {"StartMsg", K::Flag, &o.StartMsg},
        {"OptDbClick", K::Int, &o.OptDbClick},
        {"SendToDRV", K::Flag, &o.SendToDRV},
        {"DELMenuVisible", K::Flag, &o.DELMenuVisible},
        {"DirBoxSClick", K::Flag, &o.DirBoxSClick},
        {"DirBoxSynchro", K::Flag, &o.DirBoxSynchro},
        {"OutListClear", K::Flag, &o.OutListClear},
        {"FontName", K::Text, nullptr, &o.FontName},
        {"FontSize", K::Int, &o.FontSize},
        {"FPatternTtl0", K::Text, nullptr, &o.FPatternTtl[0]},
        {"FPatternTtl1", K::Text, nullptr, &o.FPatternTtl[1]},
        {"FPatternTtl2", K::Text, nullptr, &o.FPatternTtl[2]},
        {"FPattern0", K::Text, nullptr, &o.FPattern[0]},
        {"FPattern1", K::Text, nullptr, &o.FPattern[1]},
        {"FPattern2", K::Text, nullptr, &o.FPattern[2]},
        {"Charset", K::Text, nullptr, &o.Charset},
        {"CharsetCode", K::Text, nullptr, &o.CharsetCode},
    };
    return f;
}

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

void LoadOptions(CompareOptions &options)
{
    IniFile ini = IniFile::load(settingsFilePath());
    CompareOptions defaults;
    std::vector<OptionField> fields = optionFields(options);
    std::vector<OptionField> defaultFields = optionFields(defaults);
    for (size_t i = 0; i < fields.size(); ++i) {
        const OptionField &f = fields[i];
        std::string_view section = f.name == "VerDisp" ? kSettings : kOption;
        std::optional<std::string> stored = ini.value(section, f.name);
        if (!stored)
            continue;
        if (f.kind == OptionField::Kind::Text) {
            *f.text = *stored;
            continue;
        }
        long v = leadingNumber(*stored);
        *f.number = isInt16(v) ? static_cast<int>(v) : *defaultFields[i].number;
    }
    options.CharsetList = CompareOptions::splitCharsets(options.Charset);
}

void SaveOptions(CompareOptions &options, const std::string &endPathOld,
                 const std::string &endPathNew)
{
    options.Charset = CompareOptions::joinCharsets(options.CharsetList);
    const std::string path = settingsFilePath();
    IniFile ini = IniFile::load(path);
    for (const OptionField &f : optionFields(options)) {
        if (f.name == "VerDisp")
            continue;
        ini.setValue(kOption, f.name,
                     f.kind == OptionField::Kind::Text ? *f.text : std::to_string(*f.number));
    }
    ini.setValue(kOption, "EndPathOld", endPathOld);
    ini.setValue(kOption, "EndPathNew", endPathNew);
    ini.save(path);
}

std::string applyOptionText(CompareOptions &options, std::string_view name, std::string_view value)
{
    for (const OptionField &f : optionFields(options)) {
        if (!equalsIgnoreAsciiCase(f.name, name))
            continue;
        if (f.kind == OptionField::Kind::Text) {
            *f.text = std::string(value);
            if (f.name == "Charset")
                options.CharsetList = CompareOptions::splitCharsets(options.Charset);
            return {};
        }
        long v = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        if (ec != std::errc() || end != value.data() + value.size() || value.empty())
            return "the value of " + f.name + " must be a whole number: " + std::string(value);
        if (f.kind == OptionField::Kind::Flag && v != 0 && v != 1)
            return "the value of " + f.name + " must be 0 or 1: " + std::string(value);
        if (!isInt16(v))
            return "the value of " + f.name + " is outside -32768..32767: " + std::string(value);
        *f.number = static_cast<int>(v);
        return {};
    }
    return "unknown option name: " + std::string(name);
}

} // namespace dorvan::settings
