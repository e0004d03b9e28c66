/*
 * Sorts report lines into classes by their code page 932 bytes and gives the SGR code of each
 * class. classifyLine picks the rules for the kind of file and stores the result in the
 * ClassState, where continuation lines find the class they inherit; for difference files the state
 * also holds whether a block is open. Lines therefore have to come in file order, with a fresh
 * state for each file, and before any conversion to UTF-8.
 */
#include "LineClass.h"

#include <cstring>

namespace dorvan::view {

namespace {

using namespace std::string_view_literals;

// Markers of the report body, in code page 932 (" 変更 ", " 追加 ", " 削除 ").
constexpr std::string_view kChanged = " \x95\xCF\x8D\x58 "sv;
constexpr std::string_view kAdded = " \x92\xC7\x89\xC1 "sv;
constexpr std::string_view kDeleted = " \x8D\xED\x8F\x9C "sv;
// Has no class of its own; markerClass reports it through its continued flag.
constexpr std::string_view kContinued = "  --  "sv;
constexpr std::string_view kOmissionWord = " \x92\x86\x97\xAA "sv; // " 中略 "

// Directory report prefixes, 10 bytes each.
constexpr std::string_view kDirAdded = "\x92\xC7\x89\xC1\x81\x40 -> "sv;   // 追加　 ->
constexpr std::string_view kDirDeleted = "\x8D\xED\x8F\x9C\x81\x40 -> "sv; // 削除　 ->
constexpr std::string_view kDirOld = "\x8D\x58\x90\x56 \x91\x4F-> "sv;     // 更新 前->
constexpr std::string_view kDirUp = "  Up \x8C\xE3-> "sv;                  //   Up 後->
constexpr std::string_view kDirDown = " Down\x8C\xE3-> "sv;                //  Down後->
constexpr std::string_view kDirMore = "\x81\x40\x81\x40\x81\x40 >> "sv;    // 　　　 >>
constexpr std::string_view kDirSeparator = "-STATUS--+"sv;

bool startsWith(std::string_view s, std::string_view head)
{
    return s.size() >= head.size() && std::memcmp(s.data(), head.data(), head.size()) == 0;
}

size_t skipBlanks(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    return i;
}

// An empty text counts as blank, so a block mark at the very end of a line gets lineEndsThere set.
bool allBlank(std::string_view s)
{
    return skipBlanks(s) == s.size();
}

// Parses "(S001)" at s[at]; fills mark when it is one.
bool parseMark(std::string_view s, size_t at, BlockMark &mark)
{
    if (at + 5 > s.size() || s[at] != '(' || (s[at + 1] != 'S' && s[at + 1] != 'E'))
        return false;
    size_t i = at + 2;
    uint32_t number = 0;
    // Reads ten digits at most; an eleventh would stand where the ")" is expected, and the mark is
    // refused.
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - at < 12) {
        number = number * 10 + static_cast<uint32_t>(s[i] - '0');
        ++i;
    }
    // Three digits are the least: "(S001)" passes, "(S12)" does not.
    if (i - (at + 2) < 3 || i >= s.size() || s[i] != ')')
        return false;
    // Written only once all checks have passed, so findBlockMark can go on trying with the same
    // mark after a miss.
    mark.at = at;
    mark.letter = s[at + 1];
    mark.number = number;
    mark.lineEndsThere = allBlank(s.substr(i + 1));
    return true;
}

} // namespace

bool isRulerLine(std::string_view line)
{
    const std::string_view rest = line.substr(skipBlanks(line));
    return startsWith(rest, "----+----"sv) || startsWith(rest, "LINE ----"sv);
}

BlockMark findBlockMark(std::string_view line)
{
    BlockMark mark;
    if (line.empty())
        return mark;
    // A "(" in the first column settles the matter: either a mark starts there or the line has
    // none, and the rest is not searched.
    if (line[0] == '(') {
        parseMark(line, 0, mark);
        return mark;
    }
    // Past the first column a mark counts only inside a ruler, so "see (S001)" in a line of text
    // is not taken for one.
    if (!isRulerLine(line))
        return mark;
    for (size_t at = line.find('('); at != std::string_view::npos; at = line.find('(', at + 1))
        if (parseMark(line, at, mark))
            return mark;
    return mark;
}

bool isOmissionLine(std::string_view line)
{
    // Blanks, then "◇" runs around " 中略 ", or "=" runs only.
    const size_t start = skipBlanks(line);
    const std::string_view rest = line.substr(start);
    if (startsWith(rest, "\x81\x9E"sv)) // ◇
        return rest.find(kOmissionWord) != std::string_view::npos;
    if (rest.empty() || rest[0] != '=')
        return false;
    // Trailing blanks are left out of the count: "  ======  " has start 2 and end 8, which makes
    // the six signs required below.
    size_t end = line.size();
    while (end > start && line[end - 1] == ' ')
        --end;
    if (end - start < 6)
        return false;
    for (size_t i = start; i < end; ++i)
        if (line[i] != '=')
            return false;
    return true;
}

// Compares for equality, so marker has to be exactly the 6 bytes cut from the line. For a
// continuation it returns Plain with continued set, and the caller puts in the class of the line
// before.
LineClass markerClass(std::string_view marker, bool &continued)
{
    continued = marker == kContinued;
    if (marker == kChanged || marker == " <--> "sv || marker == " UPD> "sv)
        return LineClass::Changed;
    if (marker == kAdded || marker == " ---> "sv || marker == " ADD> "sv)
        return LineClass::Added;
    if (marker == kDeleted || marker == " <--- "sv || marker == " DEL< "sv)
        return LineClass::Deleted;
    return LineClass::Plain;
}

LineClass dirItemClass(std::string_view line, bool &continued, bool &itemStart)
{
    continued = startsWith(line, kDirMore);
    itemStart = false;
    if (startsWith(line, kDirAdded)) {
        itemStart = true;
        return LineClass::Added;
    }
    if (startsWith(line, kDirDeleted)) {
        itemStart = true;
        return LineClass::Deleted;
    }
    // An updated item starts at its old line, so the Up and Down lines below give Changed without
    // setting itemStart.
    if (startsWith(line, kDirOld)) {
        itemStart = true;
        return LineClass::Changed;
    }
    if (startsWith(line, kDirUp) || startsWith(line, kDirDown))
        return LineClass::Changed;
    return LineClass::Plain;
}

namespace {

LineClass classifyDirLine(std::string_view line, LineClass previous)
{
    if (startsWith(line, kDirSeparator))
        return LineClass::Ruler;
    bool continued = false, itemStart = false;
    const LineClass c = dirItemClass(line, continued, itemStart);
    // The inherited class is stored again by classifyLine, so several continuation lines in a row
    // all keep the class of the item's line.
    return continued ? previous : c;
}

// A difference file: inside a block every line is a changed New line; the
// three opening lines and the closing line stay plain.
LineClass classifyDiffFileLine(std::string_view line, ClassState &state)
{
    const BlockMark mark = findBlockMark(line);
    if (mark.at != std::string_view::npos) {
        // parseMark lets through S and E alone, so anything but S here closes the block.
        state.inBlock = mark.letter == 'S';
        return LineClass::Ruler;
    }
    return state.inBlock ? LineClass::Changed : LineClass::Plain;
}

// A negative markerColumn, or a line that ends before the marker does, skips the marker test:
// column 40 needs at least 46 bytes. Such lines can still be rulers or omission lines.
LineClass classifyReportLine(std::string_view line, int markerColumn, LineClass previous)
{
    // A body line's marker decides at once (rulers, block marks and the
    // omission line never hold one at the marker column).
    if (markerColumn >= 0 && line.size() >= static_cast<size_t>(markerColumn) + 6) {
        bool continued = false;
        const std::string_view marker = line.substr(static_cast<size_t>(markerColumn), 6);
        const LineClass c = markerClass(marker, continued);
        // After a ruler there is no body line to continue, so the line becomes plain instead of
        // taking over the ruler's class.
        if (continued)
            return previous == LineClass::Ruler ? LineClass::Plain : previous;
        // Plain only means that no known marker stood there, so the tests below still have to run.
        if (c != LineClass::Plain)
            return c;
    }
    if (isRulerLine(line) || findBlockMark(line).at != std::string_view::npos)
        return LineClass::Ruler;
    return isOmissionLine(line) ? LineClass::Omission : LineClass::Plain;
}

LineClass classOfKind(std::string_view line, ReportKind kind, int markerColumn, ClassState &state)
{
    switch (kind) {
    case ReportKind::Other:
        return LineClass::Plain;
    case ReportKind::DirReport:
        return classifyDirLine(line, state.previous);
    case ReportKind::DiffFile:
        return classifyDiffFileLine(line, state);
    case ReportKind::TextReport:
        return classifyReportLine(line, markerColumn, state.previous);
    }
    return LineClass::Plain;
}

} // namespace

LineClass classifyLine(std::string_view line, ReportKind kind, int markerColumn, ClassState &state)
{
    const LineClass c = classOfKind(line, kind, markerColumn, state);
    // Stored after the call, since classOfKind still reads the class of the line before from this
    // field. An added line and two continuations thus give Added three times.
    state.previous = c;
    return c;
}

// An empty result means no colour, and appendLine in Cat.cpp then writes neither the sequence nor
// the reset. The codes are 2 for faint, 33 yellow, 32 green and 31 red.
std::string_view sgrFor(LineClass c)
{
    switch (c) {
    case LineClass::Plain:
        return {};
    case LineClass::Ruler:
    case LineClass::Omission:
        return "2"sv;
    case LineClass::Changed:
        return "33"sv;
    case LineClass::Added:
        return "32"sv;
    case LineClass::Deleted:
        return "31"sv;
    }
    return {};
}

} // namespace dorvan::view
