#pragma once
// The two sides of a directory compare as sorted entry lists.
//
// A side is a live directory (a path ending in "/") or a directory
// information file (a name matching ComboDLst, see DirInfoFile.h). Each file
// that passes the file-type filter becomes a DirEntry with a comparison key:
//   range 0 (full path):    side root + relative directory + name
//   range 1 (current path): relative directory + name
//   range 2 (no path):      name
// normalised and encoded as NameCodec.h says. A key is kept in two pieces:
// the directory's part once in the side's directory table, the name's part
// with the entry, most often as the name itself (KeyForm). Keys order by
// their bytes as unsigned values, a proper prefix first (CompareKey); both
// lists are sorted by key with the stable sort of SortKeyed (entries of
// equal keys stay in listing order) so that the compare can walk them side
// by side.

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
// names of one directory lie side by side for the sort.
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

// A directory of a side: the texts all of its entries share, kept once.
struct SideDir
{
    // The key's part before the entry's own (code page 932): the side root
    // and the relative directory for range 0, the relative directory for
    // range 1, nothing for range 2.
    std::string_view key;
    // Below the side root, beginning and ending with "/" ("/sub/"), code
    // page 932; the report shows a live side's root before it.
    std::string_view path;
    // A live side's directory as the file system names it, relative to the
    // root ("sub/", "" for the root itself); empty for an information file.
    std::string_view file;
};

// How an entry's own part of the key is kept: most names (ASCII ones, and
// every name when the options fold nothing) make their key from the name
// alone, so only the rest keep a text of their own.
enum class KeyForm : std::uint32_t {
    Name,      // the name itself
    UpperName, // the name with a-z read as A-Z
    Stored,    // a text of its own, stored before the name
};

// The comparison key in pieces: the directory's part, then the entry's own.
struct EntryKey
{
    std::string_view dir;
    std::string_view own;
    bool upper = false; // own is read with a-z as A-Z
    size_t size() const { return dir.size() + own.size(); }
};

// -1, 0 or 1: CompareKey of the two keys written out.
int compareKeys(const EntryKey &a, const EntryKey &b);
// The key written out.
std::string keyText(const EntryKey &key);

// 32 bytes per entry: a tree of a million files keeps two million of them.
// The name points into the side's TextStore; with KeyForm::Stored the own
// key text lies before it: [key][its size, 4 bytes][name].
struct DirEntry
{
    const char *name = nullptr; // code page 932, as the report shows it
    std::uint32_t dir = 0;      // index in Side::dirs
    std::uint32_t nameForm = 0; // the name's size, the KeyForm in the top two bits
    CivilTime Time = 0;
    std::int64_t Size = 0;

    static constexpr std::uint32_t kMaxName = (1u << 30) - 1;
    std::string_view Name() const { return {name, nameForm & kMaxName}; }
    KeyForm keyForm() const { return static_cast<KeyForm>(nameForm >> 30); }
};
static_assert(sizeof(DirEntry) == 32, "an entry is kept for every file of both trees");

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
};

struct Side
{
    std::string path; // the side path as the job gives it (UTF-8)
    bool infoFile = false;
    std::string root;        // the side root (UTF-8): path less its final "/", or the root line
    std::string rootDisplay; // root + "/", code page 932
    TextStore texts;         // of the directories and entries
    std::vector<SideDir> dirs;
    std::vector<DirEntry> entries;

    // Adds a directory; entries added after it lie in it until the next.
    void addDirectory(std::string_view dirKey, std::string_view dirPath, std::string_view fileDir);
    // Adds an entry of the last directory: ownKey is its part of the key,
    // name its name as the report shows it. False (nothing added) for a
    // name longer than DirEntry::kMaxName.
    bool addEntry(std::string_view ownKey, std::string_view name, CivilTime time,
                  std::int64_t size);

    EntryKey key(const DirEntry &e) const;
    const SideDir &dirOf(const DirEntry &e) const { return dirs[e.dir]; }
    // The entry's path relative to the root as the file system names it
    // ("sub/a.txt"), appended to out; for a live side.
    void appendFile(std::string &out, const DirEntry &e) const;

private:
    std::string m_text; // an entry's texts being joined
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

// Sorts a side's entries by key as SortKeyed does: stable, O(n log n).
void sortEntries(Side &side);

} // namespace dorvan::dircompare
