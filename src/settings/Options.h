#pragma once
// The options record: every user option of the program, named by the value
// names under which the settings store keeps them. Constructing a record
// yields the defaults; LoadOptions (SettingsStore.h) overwrites them from the
// store. Texts are UTF-8; widths and columns are Shift_JIS byte counts.
//
// The fields are declared from the one list in OptionList.inc, which also
// gives each field's range and its caption (OptionTable.h).

#include "Locations.h"

#include <array>
#include <string>
#include <vector>

namespace dorvan::settings {

struct CompareOptions
{
#define DORVAN_INT(name, def, lo, hi, tab, caption) int name = def;
#define DORVAN_FLAG(name, def, tab, caption) int name = def;
#define DORVAN_TEXT(name, def, rule, tab, caption) std::string name = def;
#define DORVAN_FLAGS3(name, d0, d1, d2, tab, c0, c1, c2) std::array<int, 3> name = {d0, d1, d2};
#define DORVAN_TEXTS3(name, d0, d1, d2, tab, caption)                                              \
    std::array<std::string, 3> name = {d0, d1, d2};
#include "OptionList.inc"
#undef DORVAN_INT
#undef DORVAN_FLAG
#undef DORVAN_TEXT
#undef DORVAN_FLAGS3
#undef DORVAN_TEXTS3

    // Charset split at single spaces; not stored (SaveOptions joins it back).
    std::vector<std::string> CharsetList = splitCharsets(Charset);

    // The compare range as a start column and a width.
    int compareWidth() const
    {
        return OptEDCol - OptSTCol + 1;
    }

    static std::vector<std::string> splitCharsets(const std::string &text);
    static std::string joinCharsets(const std::vector<std::string> &list);
};

} // namespace dorvan::settings
