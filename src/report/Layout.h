#pragma once
// The layout of one compare pair, shared by the report body, the header and
// the summary: side width, markers, rulers and the omission line, all as
// Shift_JIS bytes. Also the pair's counts and the body state that the
// summary needs to close the body.

#include "charset/TextIO.h"
#include "settings/Options.h"

#include <array>
#include <cstdint>
#include <string>

namespace dorvan::report {

enum class Marker { Changed, ChangedCont, Added, AddedCont, Deleted, DeletedCont, Equal };

struct PairLayout
{
    int P = 90; // PrintCompLen
    int w = 90; // text width of one side: P, or P - 5 with line numbers
    bool lineNumbers = false;
    bool vertical = false;              // OptOutLineVar
    bool simple = false;                // OptSimple
    std::string pad;                    // P spaces
    std::array<std::string, 7> markers; // indexed by Marker, 6 bytes each
    std::string omission;
    std::string oldRuler;
    std::string newRuler;

    static PairLayout build(const settings::CompareOptions &options);
    const std::string &marker(Marker m) const { return markers[static_cast<size_t>(m)]; }
    int reportWidth() const { return 2 * P + 6; }
};

constexpr int kMarkerWidth = 6;

// "----+----1----+----2---" for n = 23.
std::string ruler(int n);

// old ruler & "(S001)" & new ruler; kind is 'S' or 'E'. A wider label
// ("(S1000)") shortens the new ruler by the bytes it adds. The difference
// file gets new ruler & "(S001)", whole.
std::string blockLine(const PairLayout &layout, char kind, int blockNo);
std::string diffBlockLine(const PairLayout &layout, char kind, int blockNo);
// The same, appended to out (a report writes one at every block).
void appendBlockLine(std::string &out, const PairLayout &layout, char kind, int blockNo);
void appendDiffBlockLine(std::string &out, const PairLayout &layout, char kind, int blockNo);

// Appends the 5-byte line number text: the last four digits of the number
// in at least four digits, then a space (1 -> "0001 ", 12345 -> "2345 ").
void appendLineNumber(std::string &out, std::int64_t line);

struct PairCounts
{
    std::int64_t OldLines = 0;
    std::int64_t NewLines = 0;
    std::int64_t Rep = 0;
    std::int64_t Add = 0;
    std::int64_t Del = 0;
    std::int64_t total() const { return Rep + Add + Del; }
};

// What the summary needs of the report body to close it.
struct BodyState
{
    char BlockState = ' '; // ' ', 'S' or 'E'
    int BlockNo = 0;
    std::int64_t HeldCount = 0;
};

} // namespace dorvan::report
