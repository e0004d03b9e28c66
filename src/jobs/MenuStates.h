#pragma once
// The states of the main window's match-condition and character-code
// menus, computed from the options without a window.

#include "settings/Options.h"

#include <string>
#include <string_view>
#include <vector>

namespace dorvan::jobs {

// The match-condition menu for an OptMatch: the marked item (0-3 for
// " 3行", " 5行", " 8行", "10行", 4 for the last one) and the last item's
// caption "Else(n行)", shown only when it is the marked one.
struct MatchMenuState
{
    int marked = 4;
    bool elseVisible = true;
    std::string elseCaption;
};
MatchMenuState matchMenuState(int optMatch);
// The OptMatch of the first four items.
inline constexpr int kMatchLines[4] = {3, 5, 8, 10};

// A stored CharsetCode that is neither in the list nor the automatic
// detection was a direct entry, which lasts only until the program ends:
// it is cleared when the options are loaded.
void clearDirectCharsetCode(settings::CompareOptions &options);

// The character-code menu's captions after "標準": the non-empty names of
// CharsetList, then "直接指定" and "FULLAUTO(遅め)".
std::vector<std::string> charsetMenuNames(const settings::CompareOptions &options);

// True when a character code chosen from the menu or entered directly can
// be read on this system.
bool charsetUsable(std::string_view name);

} // namespace dorvan::jobs
