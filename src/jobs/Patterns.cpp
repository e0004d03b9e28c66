/*
 * Stores a named set of compare options in one INI file per slot and copies it back into the live
 * options. Saving builds the whole text in memory and writes it once, while loading asks
 * clsIniFile for one key at a time. The list from settings::patternFields() drives loading, saving
 * and applying alike, so all three handle the same fields in the same order. An empty Name is the
 * mark of a free slot on both the reading and the writing side.
 */
#include "Patterns.h"

#include "clsIniFile.h"

#include "charset/Sjis.h"
#include "core/Text.h"
#include "settings/IniFile.h"
#include "settings/Locations.h"
#include "settings/OptionTable.h"
#include "settings/WholeFile.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace dorvan::jobs {

namespace {

constexpr std::string_view kPattern = "Pattern";
constexpr std::string_view kOption = "Option";

std::string removeFile(const std::string &path)
{
    // A missing file counts as removed, so freeing a slot that was never saved gives no error.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT)
        return {};
    return std::strerror(errno);
}

} // namespace

std::string patternFilePath(int n)
{
    return settings::programDirectory() + "/DorvanPtn" + std::to_string(n + 1) + ".ini";
}

std::vector<std::string> LoadPattern(PatternSlot &slot, int n)
{
    clsIniFile ini;
    ini.pFileName = patternFilePath(n);
    // A file that is no regular file or too large reads as a free slot.
    if (const std::string problem = settings::IniFile::load(ini.pFileName).problem();
        !problem.empty()) {
        slot.Name.clear();
        return {problem + "; the pattern is not read"};
    }
    slot.Name = ini.mGetString(kPattern, "Name");
    // Returns before any field is touched, so slot.Values keeps what it held.
    if (slot.Name.empty())
        return {};
    const settings::CompareOptions defaults;
    std::vector<std::string> notes;
    for (const settings::OptionSpec &opt : settings::patternFields()) {
        // The default's own text stands in for a missing or empty value and takes the same path
        // through setFromStoredText as a stored one.
        std::string text = ini.mGetString(kOption, opt.name, opt.valueText(defaults));
        std::string note = settings::setFromStoredText(opt, slot.Values, text);
        if (!note.empty())
            notes.push_back(std::move(note));
    }
    // Runs after the loop, once every field has been read from the file.
    std::vector<std::string> more = settings::holdToRanges(slot.Values, settings::patternFields());
    notes.insert(notes.end(), more.begin(), more.end());
    return notes;
}

std::string SavePattern(PatternSlot &slot, int n)
{
    // The trimmed name goes back into the caller's slot, and the tests below work on it.
    slot.Name = std::string(core::trimBlanks(slot.Name));
    const std::string path = patternFilePath(n);
    if (slot.Name.empty())
        return removeFile(path);
    // A line break would end the Name line and start lines of its own.
    if (slot.Name.find_first_of("\r\n") != std::string::npos)
        return "a pattern name is one line";
    std::string text = "[Pattern]\r\nName=" + slot.Name + "\r\n[Option]\r\n";
    for (const settings::OptionSpec &opt : settings::patternFields())
        text += std::string(opt.name) + "=" + opt.valueText(slot.Values) + "\r\n";
    // The text is converted in one piece, so the name and the values end up in the same encoding.
    return settings::replaceWholeFile(path, charset::toSjis(text));
}

std::string deletePattern(PatternSlot &slot, int n)
{
    slot.Name.clear();
    return removeFile(patternFilePath(n));
}

void ApplyPattern(const PatternSlot &slot, settings::CompareOptions &options)
{
    for (const settings::OptionSpec &opt : settings::patternFields()) {
        // The kind selects the accessor pair: a Text field is reached through text and textOf,
        // every other kind through number and numberOf.
        if (opt.kind == settings::OptionKind::Text)
            opt.text(options) = opt.textOf(slot.Values);
        else
            opt.number(options) = opt.numberOf(slot.Values);
    }
}

std::string noPatternMessage(int n)
{
    return "読み込むﾊﾟﾀｰﾝ番号" + std::to_string(n + 1) + "の情報がありません";
}

std::string deletePatternQuestion(int n, const std::string &name)
{
    return "ﾊﾟﾀｰﾝ番号" + std::to_string(n + 1) + "[ " + name + " ]を削除します。よろしいですか？";
}

std::string proposedPatternName(int n)
{
    return "ﾊﾟﾀｰﾝ" + std::to_string(n + 1);
}

} // namespace dorvan::jobs
