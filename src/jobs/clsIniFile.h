#pragma once
// clsIniFile: access to one Shift_JIS INI file (the condition pattern
// files), one object per file access. Texts given and returned are UTF-8;
// the file holds them in code page 932. Sections and keys are looked up
// without regard to ASCII case; a value is read with the blanks around it
// removed and cut to 255 bytes of its Shift_JIS form (never inside a
// double-byte character). Writing a key rewrites the whole file through a
// temporary file and a rename.

#include <string>
#include <string_view>

namespace dorvan::jobs {

class clsIniFile
{
public:
    std::string pFileName; // path of the INI file

    // Writes the key with its value into the section, creating the file, the
    // section and the key as needed. True when written.
    bool mSetString(std::string_view section, std::string_view key, std::string_view value) const;
    // The value, or def when it is missing or empty.
    std::string mGetString(std::string_view section, std::string_view key,
                           std::string_view def = {}) const;
    // The value's leading decimal number as a 16-bit integer, or def when
    // the value is missing, empty or does not fit.
    int mGetInteger(std::string_view section, std::string_view key, int def = 0) const;
};

// The longest start of a Shift_JIS text that fits in max bytes without
// splitting a double-byte character.
std::string_view cutSjis(std::string_view sjis, size_t max);

} // namespace dorvan::jobs
