/*
 * Derives menu marks, captions and availability from the options, and clears a stored character
 * code that the menu could not show as one of its own entries.
 */
#include "MenuStates.h"

#include "charset/CharsetReader.h"
#include "charset/LineConverter.h"

namespace dorvan::jobs {

MatchMenuState matchMenuState(int optMatch)
{
    MatchMenuState s;
    // An OptMatch of 8 marks item 2 and hides the last item; 7 matches nothing, so the defaults
    // stand: item 4 marked and visible, with the caption "Else(7行)".
    for (int i = 0; i < 4; ++i) {
        if (kMatchLines[i] == optMatch) {
            s.marked = i;
            s.elseVisible = false;
            break;
        }
    }
    s.elseCaption = "Else(" + std::to_string(optMatch) + "行)";
    return s;
}

void clearDirectCharsetCode(settings::CompareOptions &options)
{
    const std::string &code = options.CharsetCode;
    if (code.empty() || code == charset::kFullAuto)
        return;
    for (const std::string &name : options.CharsetList)
        if (!name.empty() && name == code)
            return;
    options.CharsetCode.clear();
}

std::vector<std::string> charsetMenuNames(const settings::CompareOptions &options)
{
    std::vector<std::string> names;
    for (const std::string &name : options.CharsetList)
        if (!name.empty())
            names.push_back(name);
    names.emplace_back("直接指定");
    names.emplace_back(charset::kFullAuto);
    return names;
}

bool charsetUsable(std::string_view name)
{
    return charset::CharsetAvailable(name);
}

} // namespace dorvan::jobs
