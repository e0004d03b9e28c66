/*
 * Reads and writes single values of an INI file, converting between the caller's UTF-8 and the
 * file's Shift_JIS. Each call loads the file afresh, so no state but the path lasts between calls.
 * mGetInteger builds on mGetString.
 */
#include "clsIniFile.h"

#include "charset/Sjis.h"
#include "core/Text.h"
#include "settings/IniFile.h"
#include "settings/SettingsStore.h"

namespace dorvan::jobs {

namespace {

constexpr size_t kValueBytes = 255; // a value is read through a 256-byte buffer

} // namespace

std::string_view cutSjis(std::string_view sjis, size_t max)
{
    if (sjis.size() <= max)
        return sjis;
    size_t i = 0;
    while (i < max) {
        size_t step = charset::isSjisLead(static_cast<unsigned char>(sjis[i])) ? 2 : 1;
        // With max 3 and two double-byte characters, i reaches 2, the next step would give 4, and
        // the cut falls at 2 bytes.
        if (i + step > max)
            break;
        i += step;
    }
    return sjis.substr(0, i);
}

bool clsIniFile::mSetString(std::string_view section, std::string_view key,
                            std::string_view value) const
{
    settings::IniFile ini = settings::IniFile::load(pFileName);
    ini.setValue(charset::toSjis(section), charset::toSjis(key), charset::toSjis(value));
    return ini.save(pFileName);
}

std::string clsIniFile::mGetString(std::string_view section, std::string_view key,
                                   std::string_view def) const
{
    settings::IniFile ini = settings::IniFile::load(pFileName);
    std::optional<std::string> v = ini.value(charset::toSjis(section), charset::toSjis(key));
    if (!v)
        return std::string(def);
    // Blanks go first so that they use up none of the 255 bytes, and the cut comes before the
    // conversion because the limit counts Shift_JIS bytes.
    std::string_view value = cutSjis(core::trimBlanks(*v), kValueBytes);
    if (value.empty())
        return std::string(def);
    return charset::fromSjis(value);
}

int clsIniFile::mGetInteger(std::string_view section, std::string_view key, int def) const
{
    std::string text = mGetString(section, key);
    if (text.empty())
        return def;
    long v = settings::leadingNumber(text);
    // 32767 is kept, while 40000 gives def instead of being cut down.
    return v >= -32768 && v <= 32767 ? static_cast<int>(v) : def;
}

} // namespace dorvan::jobs
