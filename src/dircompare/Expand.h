#pragma once
// The two sides of a directory compare as sorted entry lists.
//
// A side is a live directory (a path ending in "/") or a directory
// information file (a name matching ComboDLst, see DirInfoFile.h). Each file
// that passes the file-type filter becomes a DirEntry with a comparison key:
//   range 0 (full path):    side root + relative directory + name
//   range 1 (current path): relative directory + name
//   range 2 (no path):      name
// normalised and encoded as NameCodec.h says. Keys order by their bytes as
// unsigned values, a proper prefix first (CompareKey); both lists are sorted
// by key with the stable sort of SortKeyed (entries of equal keys stay in
// listing order) so that the compare can walk them side by side.

#include "DateText.h"
#include "DirWalk.h"
#include "NameCodec.h"
#include "core/Job.h"

#include "charset/TextIO.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dorvan::dircompare {

// The texts of a side's entries, kept one after another in blocks that
// never move and are let go all at once: no allocation per entry, and the
// keys of one directory lie side by side for the sort.
class TextStore
{
public:
    std::string_view add(std::string_view text);

private:
    static constexpr size_t kBlock = 1 << 20;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_used = 0;
    size_t m_capacity = 0;
};

// Key and Path point into the side's TextStore (or, in tests, any text that
// outlives the entry).
struct DirEntry
{
    std::string_view Key; // code page 932 bytes
    // Below the side root, beginning with "/" ("/sub/a.txt"), code page
    // 932; the report shows a live side's root before it. Keeping the root
    // apart saves its length on every entry of a large tree.
    std::string_view Path;
    CivilTime Time = 0;
    std::int64_t Size = 0;
};

// The file-type pattern of a compare: with DCompSelect on, the pattern of
// the Old pane's file-type row ("*.OLD;*.BAK" for "旧ﾌｧｲﾙ (*.OLD;*.BAK)"),
// kept with the row so that a title holding "(" cannot change it;
// otherwise "*.*".
std::string fileTypePattern(bool select, std::string_view oldPanePattern);

class FileTypeFilter
{
public:
    explicit FileTypeFilter(std::string pattern);
    // "*.*" takes every name; otherwise the name must match one of the
    // ";"-separated pieces (untrimmed, case-sensitive); "" takes none.
    bool IsTargetFile(std::string_view name) const;

private:
    bool m_all = false;
    std::vector<std::string> m_pieces;
};

struct ExpandSettings
{
    core::PathRange range = core::PathRange::Current;
    KeyOptions key;
    const FileTypeFilter *filter = nullptr;
    // Asked at every directory and every few thousand records: false ends
    // the expansion early (it then fails with an empty error, and its
    // entries are thrown away).
    std::function<bool()> goOn;
    WalkOptions walk; // for a directory side
    // A directory side keeps each entry's file path (Side::files), for the
    // compare by content.
    bool keepFiles = false;
};

struct Side
{
    std::string path; // the side path as the job gives it (UTF-8)
    bool infoFile = false;
    std::string root;        // the side root (UTF-8): path less its final "/", or the root line
    std::string rootDisplay; // root + "/", code page 932
    TextStore texts;         // of the entries
    std::vector<DirEntry> entries;
    // With ExpandSettings::keepFiles, files[i] is the path of entries[i]
    // relative to root (UTF-8, a NUL after it in the store); else empty.
    std::vector<std::string_view> files;
};

// Expands a live directory side; side.path ends in "/". On failure returns
// false with a message naming the path and the error (empty when goOn ended
// it).
bool expandDirectory(Side &side, const ExpandSettings &settings, std::string &error);
// Expands an information file side from its opened reader. A record that does
// not parse ends the expansion with a message naming its line number.
bool expandInfoFile(Side &side, charset::LineReader &reader, const ExpandSettings &settings,
                    std::string &error);

// -1, 0 or 1: binary order of the bytes, a proper prefix first.
int CompareKey(std::string_view a, std::string_view b);

// Sorts keys[lo..hi] (both included) ascending by CompareKey, moving data[i]
// with keys[i]. Stable: elements with equal keys keep their order, so the
// entries of one name stay in listing order. O(n log n) on every input.
template <typename T>
void SortKeyed(std::vector<std::string> &keys, std::vector<T> &data, std::ptrdiff_t lo,
               std::ptrdiff_t hi)
{
    if (lo >= hi)
        return;
    std::vector<std::ptrdiff_t> order(static_cast<size_t>(hi - lo + 1));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = lo + static_cast<std::ptrdiff_t>(i);
    std::stable_sort(order.begin(), order.end(), [&](std::ptrdiff_t a, std::ptrdiff_t b) {
        return CompareKey(keys[a], keys[b]) < 0;
    });
    std::vector<std::string> sortedKeys;
    std::vector<T> sortedData;
    sortedKeys.reserve(order.size());
    sortedData.reserve(order.size());
    for (std::ptrdiff_t i : order) {
        sortedKeys.push_back(std::move(keys[i]));
        sortedData.push_back(std::move(data[i]));
    }
    std::move(sortedKeys.begin(), sortedKeys.end(), keys.begin() + lo);
    std::move(sortedData.begin(), sortedData.end(), data.begin() + lo);
}

// Sorts names[lo..hi] ascending in binary order (of UTF-8 bytes, which is
// the order of the characters' code values); stable, O(n log n).
void SortNames(std::vector<std::string> &names, std::ptrdiff_t lo, std::ptrdiff_t hi);

// Sorts a side's entries by Key as SortKeyed does: stable, O(n log n).
// files, when not empty, holds one item per entry and moves with it.
void sortEntries(std::vector<DirEntry> &entries, std::vector<std::string_view> *files = nullptr);

} // namespace dorvan::dircompare
