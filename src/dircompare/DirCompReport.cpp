/*
 * Formats the outcome of a directory compare as lines of code page 932 text, measured in bytes,
 * not characters. writeHeader() has to come first, because it stores the side roots that the item
 * calls put before each path; the items follow, and writeSummary() closes the report. An item goes
 * through entry(), which builds its path, date and size, then through WriteEntryLines(), which
 * splits the path, and itemLine(), which writes each finished line. The text buffers are members
 * reused from item to item, so one report object can serve only one call at a time.
 */
#include "DirCompReport.h"

#include "charset/Sjis.h"
#include "report/FixedWidth.h"

#include <algorithm>
#include <charconv>

namespace dorvan::dircompare {

namespace {

// The report's fixed texts in code page 932, converted once.
struct Texts
{
    std::string created = charset::toSjis("作成  ");
    std::string oldDir = charset::toSjis("旧ﾃﾞｨﾚｸﾄﾘ名 = ");
    std::string newDir = charset::toSjis("新ﾃﾞｨﾚｸﾄﾘ名 = ");
    std::string fileName = charset::toSjis("     ﾌｧｲﾙ名 =(");
    // The item prefixes from here to the continuation text take 10 bytes each in code page 932, so
    // paths start in the same column. WriteEntryLines() counts on that width.
    std::string added = charset::toSjis("追加　 -> ");
    std::string deleted = charset::toSjis("削除　 -> ");
    std::string before = charset::toSjis("更新 前-> ");
    std::string upAfter = charset::toSjis("  Up 後-> ");
    std::string downAfter = charset::toSjis(" Down後-> ");
    std::string continued = charset::toSjis("　　　 >> ");
    std::string same = charset::toSjis("  一致=");
    std::string unmatched = charset::toSjis("  不一致=");
    std::string updated = charset::toSjis("  更新=");
    std::string addedCount = charset::toSjis("  追加=");
    std::string deletedCount = charset::toSjis("  削除=");
};

const Texts &texts()
{
    // Built at the first call and kept until the program ends, so the references handed out stay
    // valid.
    static const Texts t;
    return t;
}

} // namespace

std::string R5(std::int64_t n)
{
    return report::alignRight(std::to_string(n), 5);
}

std::string oneLineSummary(const DirCompCounts &c)
{
    return "UnMatch=" + R5(c.unmatched()) + " OLD=" + R5(c.OldCount) + " NEW=" + R5(c.NewCount) +
           " Rep=" + R5(c.Updated) + " Add=" + R5(c.Added) + " Del=" + R5(c.Deleted);
}

std::string rangeText(core::PathRange range)
{
    switch (range) {
    case core::PathRange::Full:
        return "比較範囲=フルパス";
    case core::PathRange::Current:
        return "比較範囲=カレントパス";
    case core::PathRange::None:
        return "比較範囲=パスなし";
    }
    // Reached only by a value that none of the cases names; it reads as Current.
    return "比較範囲=カレントパス";
}

// The layout needs at least 52 columns for the date and size; a width from
// the settings file outside the options' range 70-300 takes the default.
DirCompReport::DirCompReport(charset::OutFile &file, int width)
    : m_file(file), m_width(width >= 70 && width <= 300 ? static_cast<size_t>(width) : 120)
{
    m_separator = "-STATUS--+";
    // 10 bytes before the dashes and 41 after them bring the line to the full width: at 120, 10 +
    // 69 + 41.
    m_separator.append(m_width > 51 ? m_width - 51 : 0, '-');
    m_separator += "+----------------------------------------";
}

void DirCompReport::line(std::string_view sjis)
{
    report::PrintFixedWidth(m_file, sjis, m_width);
}

void DirCompReport::itemLine()
{
    // A longer line must leave here, since the padding below subtracts unsigned sizes and would
    // wrap around.
    if (m_line.size() > m_width) {
        line(m_line);
        return;
    }
    // As PrintFixedWidth writes a text that fits, in one piece.
    m_line.append(m_width - m_line.size(), ' ');
    m_line += "\r\n";
    m_file.write(m_line);
}

void DirCompReport::writeHeader(CivilTime created, const SideHeader &oldSide,
                                const SideHeader &newSide)
{
    const Texts &t = texts();
    auto root = [](const SideHeader &side) {
        // Drops the closing slash, so "/work/old/" is kept as "/work/old"; the directory text
        // added in entry() brings its own.
        return side.infoFile ? std::string()
                             : side.rootDisplay.substr(0, side.rootDisplay.size() - 1);
    };
    m_oldRoot = root(oldSide);
    m_newRoot = root(newSide);
    std::string first(m_width > 27 ? m_width - 27 : 0, ' ');
    first += t.created + shortDateText(created) + " " + timeText(created);
    line(first);
    line(t.oldDir + oldSide.rootDisplay);
    if (oldSide.infoFile)
        line(t.fileName + encodeName(oldSide.path) + ")");
    line(t.newDir + newSide.rootDisplay);
    if (newSide.infoFile)
        line(t.fileName + encodeName(newSide.path) + ")");
    line(m_separator);
}

void DirCompReport::entry(std::string_view prefix, const Side &side, const DirEntry &e,
                          std::string_view sidePath)
{
    m_date.clear();
    appendDateText(m_date, e.Time);
    // A 64-bit number needs at most 20 characters, so the conversion cannot run out of room.
    char size[24];
    const auto written = std::to_chars(size, size + sizeof size, e.Size);
    m_path.assign(sidePath);
    m_path.append(side.dirOf(e).path);
    m_path.append(e.Name());
    // The views point into m_path, m_date and the local array, so the callee must leave those
    // alone; it changes only m_line.
    WriteEntryLines(prefix, m_path, m_date, std::string_view(size, written.ptr - size));
}

void DirCompReport::reportAdded(const Side &newSide, const DirEntry &newEntry)
{
    entry(texts().added, newSide, newEntry, m_newRoot);
}

void DirCompReport::reportDeleted(const Side &oldSide, const DirEntry &oldEntry)
{
    entry(texts().deleted, oldSide, oldEntry, m_oldRoot);
}

void DirCompReport::reportUpdated(const Side &oldSide, const DirEntry &oldEntry,
                                  const Side &newSide, const DirEntry &newEntry)
{
    entry(texts().before, oldSide, oldEntry, m_oldRoot);
    // Equal times, as when only the size differs, take the Down text.
    entry(newEntry.Time > oldEntry.Time ? texts().upAfter : texts().downAfter, newSide, newEntry,
          m_newRoot);
}

namespace {

// True when no byte of the text is 0x80 or above: ASCII alone, which no cut
// can split. Most paths are; the check reads the path once instead of
// walking its characters up to every cut.
bool plainAscii(std::string_view sjis)
{
    unsigned char all = 0;
    for (char c : sjis)
        all |= static_cast<unsigned char>(c);
    return all < 0x80;
}

bool cutSplits(std::string_view sjis, size_t n, bool ascii)
{
    return !ascii && report::CutSplitsChar(sjis, n);
}

// Appends the first n bytes of a text cut on a character boundary (when
// byte n would be the first byte of a two-byte character, n - 1 bytes and a
// space), a shorter text padded to n.
void appendCutOnBoundary(std::string &out, std::string_view sjis, size_t n, bool ascii)
{
    if (sjis.size() <= n) {
        out.append(sjis);
        out.append(n - sjis.size(), ' ');
    } else if (cutSplits(sjis, n, ascii)) {
        out.append(sjis.substr(0, n - 1));
        out.push_back(' ');
    } else {
        out.append(sjis.substr(0, n));
    }
}

} // namespace

void DirCompReport::WriteEntryLines(std::string_view prefix, std::string_view path,
                                    std::string_view date, std::string_view size)
{
    const size_t pieceWidth = m_width - 12;
    const size_t lastWidth = m_width - 52;
    std::string_view rest = path;
    std::string_view linePrefix = prefix;
    int pieces = 0;
    const bool ascii = plainAscii(path);
    // A path of 150 bytes at width 120 gives a piece of 108 and a last line with 42. One of 100
    // bytes goes whole into a piece, and the last line carries just the date and size. After six
    // pieces the rest is cut to the last line's room, so at most 716 bytes are shown.
    while (rest.size() > lastWidth && pieces <= 5) {
        bool split = cutSplits(rest, pieceWidth, ascii);
        size_t take = std::min(split ? pieceWidth - 1 : pieceWidth, rest.size());
        m_line.assign(linePrefix);
        m_line.append(rest.substr(0, take));
        // The space stands in for the byte held back, which starts the next piece together with
        // its second half.
        if (split)
            m_line.push_back(' ');
        itemLine();
        rest.remove_prefix(take);
        linePrefix = texts().continued;
        ++pieces;
    }
    m_line.assign(linePrefix);
    appendCutOnBoundary(m_line, rest, lastWidth, ascii);
    m_line += "  Date(";
    m_line.append(date);
    m_line += ") Size(";
    // Sizes of up to 8 digits fit the width; a longer one makes itemLine() hand the text to
    // line().
    m_line.append(size);
    m_line += ")";
    itemLine();
}

void DirCompReport::writeSummary(const DirCompCounts &c, core::PathRange range)
{
    const Texts &t = texts();
    line(m_separator);
    // With counts of up to five digits this takes 103 bytes for the full path range and 107 for
    // Current, so it fits in 120 but wraps at 70.
    std::string s = "OLD=" + R5(c.OldCount) + "  NEW=" + R5(c.NewCount) + t.same + R5(c.Same) +
                    t.unmatched + R5(c.unmatched()) + t.updated + R5(c.Updated) + t.addedCount +
                    R5(c.Added) + t.deletedCount + R5(c.Deleted) + "    " +
                    charset::toSjis(rangeText(range));
    line(s);
}

} // namespace dorvan::dircompare
