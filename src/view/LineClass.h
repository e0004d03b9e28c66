#pragma once
// The classes of the lines of Dorvan's outputs, as the viewer colours them
// and --cat --color writes them.
//
// A text compare report (and its difference file) is read by the marks its
// body writes: the block start and end lines ("(Snnn)" and "(Ennn)" between
// or after the rulers), the header's and summary's ruler line, the omission
// line, and the 6-byte marker of a body line at the marker column (the
// offset of "(S" in a block start line: the Old side's width in the side by
// side form, 0 in the vertical form). A continued marker "  --  " keeps the
// class of the line it continues. A directory compare report is read by the
// 10-byte prefixes of its items ("追加　 -> ", "削除　 -> ", "更新 前-> ",
// "  Up 後-> ", " Down後-> ", continuation "　　　 >> ") and its separator
// line "-STATUS--+...". Any other file has plain lines only.

#include <cstdint>
#include <string_view>

namespace dorvan::view {

enum class LineClass : uint8_t {
    Plain,
    Ruler,    // rulers, block start and end lines, the directory separator
    Omission, // the omission line of skipped equal lines
    Changed,  // 変更 (and an updated pair of a directory report)
    Added,    // 追加
    Deleted,  // 削除
};

enum class ReportKind : uint8_t {
    Other,
    TextReport, // a side by side or vertical compare report
    DiffFile,   // a difference file: the New side's changed lines in blocks
    DirReport,  // a directory compare report
};

// A block mark "(Snnn)" or "(Ennn)" in a line: where it begins, its letter
// and number; at == npos when the line has none. Only a line that begins
// with a ruler or with the mark itself is looked at.
struct BlockMark
{
    size_t at = std::string_view::npos;
    char letter = 0;
    uint32_t number = 0;
    bool lineEndsThere = false; // nothing but blanks after the mark
};
BlockMark findBlockMark(std::string_view line);

// True for a ruler line: after leading blanks, "----+----" or "LINE ----+".
bool isRulerLine(std::string_view line);
// True for an omission line (" 中略 " between "◇" runs, or "=" runs only).
bool isOmissionLine(std::string_view line);

// The class a text report's marker gives; Plain for the equal marker, and
// continued = true for "  --  ".
LineClass markerClass(std::string_view marker, bool &continued);

// The class a directory report line's prefix gives, and whether it is a
// continuation line or an item's first line.
LineClass dirItemClass(std::string_view line, bool &continued, bool &itemStart);

// What the class of a line depends on from the lines before it.
struct ClassState
{
    LineClass previous = LineClass::Plain; // a continuation line keeps it
    bool inBlock = false;                  // after a block start, before its end
};

// The class of one line of a report of the kind given, markerColumn as found
// for it (-1 when none); state is that of the lines before and is brought
// up to date for the next line.
LineClass classifyLine(std::string_view line, ReportKind kind, int markerColumn, ClassState &state);

// The SGR parameters --cat --color writes for a class (empty for Plain).
std::string_view sgrFor(LineClass c);

} // namespace dorvan::view
