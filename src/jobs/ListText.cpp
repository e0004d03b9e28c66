/*
 * Turns directory listings into sorted name lists, splits two such lists into added, deleted and
 * matching names, and lays the results out as text. ListFileNames supplies the byte order that the
 * merge in compareNames depends on, and compareText formats a NameCompare that is already filled.
 */
#include "ListText.h"

#include "PaneList.h"

#include <algorithm>

namespace dorvan::jobs {

namespace {

void appendSection(std::string &text, const char *heading, const std::vector<std::string> &names)
{
    // The leading line break makes the blank line above each heading. A section without names
    // still gets its heading.
    text += "\n";
    text += heading;
    text += "\n";
    for (const std::string &name : names) {
        if (name.empty())
            continue;
        text += name;
        text += "\n";
    }
}

} // namespace

std::optional<std::vector<std::string>> ListFileNames(const std::string &directory)
{
    DirListing listing = listDirectory(directory);
    if (listing.error != 0)
        return std::nullopt;
    // The listing arrives ordered without regard to case ("a" before "B"), while compareNames
    // compares bytes ("B" before "a"), so the names have to be sorted again.
    std::vector<std::string> names;
    names.reserve(listing.files.size());
    for (ListedFile &f : listing.files)
        names.push_back(std::move(f.name));
    // std::string compares bytes as unsigned char: UTF-8 in code-point order.
    std::sort(names.begin(), names.end());
    return names;
}

std::string listText(const std::vector<std::string> &names)
{
    std::string text;
    for (const std::string &name : names) {
        if (!text.empty())
            text += "\n";
        text += name;
    }
    return text;
}

NameCompare compareNames(const std::vector<std::string> &oldNames,
                         const std::vector<std::string> &newNames)
{
    NameCompare out;
    // Old {a, b} against new {b, c}: a is smaller and goes to deleted, b meets b, and c is left
    // for the tail copy below.
    size_t i = 0, j = 0;
    while (i < oldNames.size() && j < newNames.size()) {
        int c = oldNames[i].compare(newNames[j]);
        if (c == 0) {
            out.matching.push_back(newNames[j]);
            ++i;
            ++j;
        } else if (c < 0) {
            out.deleted.push_back(oldNames[i++]);
        } else {
            out.added.push_back(newNames[j++]);
        }
    }
    // The loop ends once either list is used up, so at most one of these two tails holds names.
    out.deleted.insert(out.deleted.end(), oldNames.begin() + static_cast<std::ptrdiff_t>(i),
                       oldNames.end());
    out.added.insert(out.added.end(), newNames.begin() + static_cast<std::ptrdiff_t>(j),
                     newNames.end());
    return out;
}

std::string compareText(const std::string &oldDir, const std::string &newDir,
                        const NameCompare &names)
{
    std::string text = "OLD : " + oldDir + "\nNEW : " + newDir + "\n";
    appendSection(text, "追加されたファイル", names.added);
    appendSection(text, "削除されたファイル", names.deleted);
    appendSection(text, "一致するファイル", names.matching);
    return text;
}

} // namespace dorvan::jobs
