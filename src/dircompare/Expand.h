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
// by key with the partition-exchange sort of SortKeyed so that the compare
// can walk them side by side.

#include "DateText.h"
#include "NameCodec.h"
#include "core/Job.h"

#include "charset/TextIO.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dorvan::dircompare {

struct DirEntry
{
    std::string Key;  // code page 932 bytes
    std::string Path; // as shown in the report, code page 932
    CivilTime Time = 0;
    std::int64_t Size = 0;

    std::string DateText() const { return dircompare::DateText(Time); }
    std::string SizeText() const { return std::to_string(Size); }
};

// The file-type pattern of a compare: with DCompSelect on, the Old pane's
// file-type entry from the character after its first "(" up to its last
// character ("旧ﾌｧｲﾙ (*.OLD;*.BAK)" gives "*.OLD;*.BAK"); otherwise "*.*".
std::string fileTypePattern(bool select, std::string_view oldPaneEntry);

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
};

struct Side
{
    std::string path; // the side path as the job gives it (UTF-8)
    bool infoFile = false;
    std::string root;        // the side root (UTF-8): path less its final "/", or the root line
    std::string rootDisplay; // root + "/", code page 932
    std::vector<DirEntry> entries;
};

// Expands a live directory side; side.path ends in "/". On failure returns
// false with a message naming the path and the error.
bool expandDirectory(Side &side, const ExpandSettings &settings, std::string &error);
// Expands an information file side from its opened reader. A record that does
// not parse ends the expansion with a message naming its line number.
bool expandInfoFile(Side &side, charset::LineReader &reader, const ExpandSettings &settings,
                    std::string &error);

// -1, 0 or 1: binary order of the bytes, a proper prefix first.
int CompareKey(std::string_view a, std::string_view b);

// The classic partition-exchange sort over the index range lo..hi (both
// included): the element at the middle (lo + hi) / 2, halves rounded to
// even, is swapped to lo as the pivot; every later element smaller than it
// moves to the front part; the pivot goes to the end of that part; both parts
// are sorted the same way. The order of equal elements follows from these
// steps exactly. less(i, j) compares elements i and j, swap(i, j) exchanges
// them. The smaller part is sorted first and the larger one in the loop, so
// the depth stays logarithmic.
template <typename Less, typename Swap>
void partitionExchangeSort(std::ptrdiff_t lo, std::ptrdiff_t hi, Less less, Swap swap)
{
    while (lo < hi) {
        std::ptrdiff_t sum = lo + hi;
        std::ptrdiff_t mid = sum / 2;
        if (sum % 2 != 0 && mid % 2 != 0)
            ++mid;
        swap(lo, mid);
        std::ptrdiff_t last = lo;
        for (std::ptrdiff_t i = lo + 1; i <= hi; ++i)
            if (less(i, lo))
                swap(++last, i);
        swap(lo, last);
        if (last - lo < hi - last) {
            partitionExchangeSort(lo, last - 1, less, swap);
            lo = last + 1;
        } else {
            partitionExchangeSort(last + 1, hi, less, swap);
            hi = last - 1;
        }
    }
}

// Sorts keys[lo..hi] ascending by CompareKey, moving data[i] with keys[i].
template <typename T>
void SortKeyed(std::vector<std::string> &keys, std::vector<T> &data, std::ptrdiff_t lo,
               std::ptrdiff_t hi)
{
    partitionExchangeSort(
        lo, hi,
        [&](std::ptrdiff_t i, std::ptrdiff_t j) { return CompareKey(keys[i], keys[j]) < 0; },
        [&](std::ptrdiff_t i, std::ptrdiff_t j) {
            std::swap(keys[i], keys[j]);
            std::swap(data[i], data[j]);
        });
}

// Sorts names[lo..hi] ascending in binary order (of UTF-8 bytes, which is
// the order of the characters' code values).
void SortNames(std::vector<std::string> &names, std::ptrdiff_t lo, std::ptrdiff_t hi);

// Sorts a side's entries by Key with SortKeyed's steps.
void sortEntries(std::vector<DirEntry> &entries);

} // namespace dorvan::dircompare
