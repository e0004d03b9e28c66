#include "ReportBlocks.h"

#include "FixedWidth.h"
#include "charset/Sjis.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace dorvan::report {

namespace {

using charset::OutFile;
using charset::toSjis;

// The Japanese and box-drawing pieces of the header and summary, converted
// to Shift_JIS once.
struct Texts
{
    // Full header.
    std::string topLeft = toSjis("┏━━━━┯━━━━━━━┳━━━━┯━━┳━━━━┯━━━┓");
    std::string topRight = toSjis("┏━━━┯━━━━━━━━━━━━━┳━━┯━━━━━━━━┓");
    std::string range = toSjis("┃比較範囲│");
    std::string tilde = toSjis("～");
    std::string upToColumn = toSjis("桁迄");
    std::string match = toSjis("┃一致条件│");
    std::string lines = toSjis("行");
    std::string lookahead = toSjis("┃先読行数│");
    std::string linesEnd = toSjis("行┃");
    std::string option = toSjis("┃OPTION│");
    std::string output = toSjis("┃出力│");
    std::string bar = toSjis("┃");
    std::string dividerLeft = toSjis("┣━━━━┷━━━━━━━┻━━━━┷━━┻━━━━┷━━━┻");
    std::string dividerRight = toSjis("┻━━━┷━━━━━━━━━━━━━┻━━┷━━━━━━━━┫");
    std::string heavy = toSjis("━");
    std::string oldLabel = toSjis("━ OLD");
    std::string newLabel = toSjis("NEW ━");
    std::string bottomStart = toSjis("┗");
    std::string bottomEnd = toSjis("━┛");
    std::string rightSpFull = toSjis("右SP無効 ");
    std::string allSpFull = toSjis("全SP無効 ");
    std::string tabFull = toSjis("TAB-SP変換 ");
    // Difference file head.
    std::string diffHead = toSjis("<< 差分ファイル >>    出力：");
    // Full summary.
    std::string countTopFirst = toSjis("┏━━┯");
    std::string countTopNext = toSjis("┳━━┯");
    std::string cornerTopLeft = toSjis("┏");
    std::string cornerTopRight = toSjis("┓");
    std::string changeTop = toSjis("┓  ┏━━━━┯");
    std::string changed = toSjis("┃変更│");
    std::string added = toSjis("┃追加│");
    std::string deleted = toSjis("┃削除│");
    std::string total = toSjis("┃合計│");
    std::string lineChange = toSjis("┃行数増減│");
    std::string countBottomFirst = toSjis("┗━━┷");
    std::string countBottomNext = toSjis("┻━━┷");
    std::string cornerBottomRight = toSjis("┛");
    std::string linesBottomMid = toSjis("┛    ┗");
    std::string changeBottom = toSjis("┛  ┗━━━━┷");
    // Difference file end.
    std::string endChanged = toSjis("変更(");
    std::string endAdded = toSjis("追加(");
    std::string endDeleted = toSjis("削除(");
    std::string endTotal = toSjis("合計(");
};

const Texts &texts()
{
    static const Texts t;
    return t;
}

// n spaces; none for a count below 1.
std::string spaces(int n)
{
    return std::string(n > 0 ? static_cast<size_t>(n) : 0, ' ');
}

std::string repeat(const std::string &piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

std::string stampText(std::time_t t)
{
    return core::localTimeText(t, "%Y/%m/%d %H:%M");
}

// The first n bytes of s, or its first n - 1 bytes and a space when the
// cut would split a double-byte character; taken is set to the bytes used.
std::string cutAtWidth(std::string_view s, size_t n, size_t &taken)
{
    if (CutSplitsChar(s, n)) {
        taken = n - 1;
        return std::string(s.substr(0, n - 1)) + ' ';
    }
    taken = n;
    return std::string(s.substr(0, n));
}

std::string plain(int v)
{
    return std::to_string(v);
}

// The option text of the header: which space and TAB options are on.
std::string optionText(const settings::CompareOptions &o, bool simple)
{
    const Texts &t = texts();
    std::string out;
    if (o.OptSpData == 1)
        out = simple ? " RightSP " : t.rightSpFull;
    else if (o.OptSpData == 2)
        out = simple ? " ALLSP " : t.allSpFull;
    else if (simple)
        out = " ";
    if (o.OptTABtoSPACE == 1)
        out += simple ? "TAB-SP " : t.tabFull;
    return out;
}

struct RunStamp
{
    std::string date; // "yyyy/mm/dd"
    std::string time; // "hh:mm"
};

RunStamp runStamp(std::time_t now)
{
    return {core::localTimeText(now, "%Y/%m/%d"), core::localTimeText(now, "%H:%M")};
}

struct SidePaths
{
    std::string oldPath; // Shift_JIS
    std::string newPath;
    std::string oldStamp;
    std::string newStamp;
};

SidePaths sidePaths(const HeaderInputs &in)
{
    return {toSjis(in.oldPath), toSjis(in.newPath), stampText(in.oldStamp), stampText(in.newStamp)};
}

// Both files go on one header line when each line 1, without its leading
// and trailing spaces, is narrower than limit.
bool fitsOneLine(const NameLines &o, const NameLines &n, size_t limit)
{
    return core::trimSpaces(o.line1).size() < limit && core::trimSpaces(n.line1).size() < limit;
}

// Prints a file line of the header, noting where in the report its stamps
// begin (offsets within the line, npos for none) when the header asks.
void printFileLine(OutFile &report, const std::string &line, int width, const HeaderInputs &in,
                   size_t oldAt, size_t newAt)
{
    const std::uint64_t start = report.position();
    PrintFixedWidth(report, line, static_cast<size_t>(width));
    if (!in.places)
        return;
    // A stamp past the width would have moved to a continuation line.
    auto place = [&](size_t at) {
        return at != std::string::npos && at + 16 <= static_cast<size_t>(width)
                   ? start + at
                   : StampPlaces::kNoStamp;
    };
    if (oldAt != std::string::npos)
        in.places->oldAt = place(oldAt);
    if (newAt != std::string::npos)
        in.places->newAt = place(newAt);
}

void writeDiffHead(OutFile *diff, const RunStamp &run, const HeaderInputs &in)
{
    if (diff == nullptr)
        return;
    diff->writeLine(texts().diffHead + run.date + " " + run.time);
    diff->writeLine("OLD = " + toSjis(in.oldPath));
    diff->writeLine("NEW = " + toSjis(in.newPath));
}

std::string rulerLine(const PairLayout &layout)
{
    return layout.oldRuler + "      " + layout.newRuler;
}

} // namespace

bool RedateStamp(OutFile &report, std::uint64_t at, std::time_t t)
{
    return at != StampPlaces::kNoStamp && report.rewrite(at, stampText(t));
}

NameLines LayoutNameAndDate(std::string_view path, int n, const std::string &stamp)
{
    const size_t width = n > 0 ? static_cast<size_t>(n) : 0;
    NameLines out;
    if (path.size() <= width) {
        out.line1 = padRight(path, width);
        out.line2 = spaces(n - 16) + stamp;
        return out;
    }
    size_t taken = 0;
    out.line1 = cutAtWidth(path, width, taken);
    const std::string_view rest = path.substr(taken);
    const size_t field = n > 17 ? static_cast<size_t>(n - 17) : 0;
    if (rest.size() > field)
        out.line2 = cutAtWidth(rest, field, taken);
    else
        out.line2 = padRight(rest, field);
    out.line2 += ' ';
    out.line2 += stamp;
    return out;
}

void WriteHeader(OutFile &report, OutFile *diff, const settings::CompareOptions &options,
                 const PairLayout &layout, const HeaderInputs &in)
{
    const Texts &t = texts();
    const int P = layout.P, W = layout.reportWidth(), d = P % 2, E = P - d;
    const RunStamp run = runStamp(in.now);
    const std::string gap = spaces(2 * (P - 62) + 6);
    auto print = [&](const std::string &line) { PrintFixedWidth(report, line, W); };

    print(t.topLeft + gap + t.topRight);
    // A lookahead wider than its four places takes its room from the gap,
    // so that the line keeps its width.
    const std::string buff = alignRight(plain(options.OptBuff), 4);
    const std::string conditionGap = gap.substr(std::min(gap.size(), buff.size() - 4));
    print(t.range + alignRight(plain(options.OptSTCol), 4) + t.tilde +
          alignRight(plain(options.OptEDCol), 4) + t.upToColumn + t.match +
          alignRight(plain(options.OptMatch), 2) + t.lines + t.lookahead + buff + t.linesEnd +
          conditionGap + t.option + padRight(optionText(options, false), 26) + t.output + run.date +
          " " + run.time + t.bar);
    const int k = (P - 62) / 2 - 3;
    print(t.dividerLeft + repeat(t.heavy, k) + t.oldLabel + spaces(6 + 2 * d) + t.newLabel +
          repeat(t.heavy, k) + t.dividerRight);

    const SidePaths s = sidePaths(in);
    const NameLines o = LayoutNameAndDate(s.oldPath, E - 4, s.oldStamp);
    const NameLines n = LayoutNameAndDate(s.newPath, E - 4, s.newStamp);
    const std::string file = spaces(1 + d) + "FILE" + spaces(1 + d);
    if (fitsOneLine(o, n, static_cast<size_t>(E - 21))) {
        const size_t keep = static_cast<size_t>(E - 20);
        const std::string left = t.bar + o.line1.substr(0, keep);
        const std::string middle = s.oldStamp + t.bar + file + t.bar + n.line1.substr(0, keep);
        printFileLine(report, left + middle + s.newStamp + t.bar, W, in, left.size(),
                      left.size() + middle.size());
    } else {
        print(t.bar + o.line1 + t.bar + file + t.bar + n.line1 + t.bar);
        const std::string left = t.bar + o.line2;
        const std::string middle = t.bar + spaces(6 + 2 * d) + t.bar + n.line2;
        printFileLine(report, left + middle + t.bar, W, in, left.size() - 16,
                      left.size() + middle.size() - 16);
    }

    const int m = P / 2 - 3;
    const std::string half = t.bottomStart + repeat(t.heavy, m) + t.bottomEnd;
    print(half + spaces(d) + "STATUS" + spaces(d) + half);
    print(rulerLine(layout));
    writeDiffHead(diff, run, in);
}

void WriteHeaderSimple(OutFile &report, OutFile *diff, const settings::CompareOptions &options,
                       const PairLayout &layout, const HeaderInputs &in)
{
    const Texts &t = texts();
    const int P = layout.P, W = layout.reportWidth(), d = P % 2, E = P - d;
    const RunStamp run = runStamp(in.now);
    auto print = [&](const std::string &line) { PrintFixedWidth(report, line, W); };

    const std::string conditions =
        "CompareColumn=" + plain(options.OptSTCol) + t.tilde + plain(options.OptEDCol) +
        "  MatchLine=" + plain(options.OptMatch) + "  Buffa=" + plain(options.OptBuff) +
        "    OPTION(" + optionText(options, true) + ")";
    print(conditions + spaces(W - static_cast<int>(conditions.size()) - 21) + "DATE " + run.date +
          " " + run.time);

    const SidePaths s = sidePaths(in);
    const NameLines o = LayoutNameAndDate(s.oldPath, E, s.oldStamp);
    const NameLines n = LayoutNameAndDate(s.newPath, E, s.newStamp);
    const std::string gap = spaces(6 + 2 * d);
    if (fitsOneLine(o, n, static_cast<size_t>(E - 17))) {
        const size_t keep = static_cast<size_t>(E - 16);
        const std::string left = o.line1.substr(0, keep);
        const std::string middle = s.oldStamp + gap + n.line1.substr(0, keep);
        printFileLine(report, left + middle + s.newStamp, W, in, left.size(),
                      left.size() + middle.size());
    } else {
        print(o.line1 + gap + n.line1);
        const std::string middle = gap + n.line2;
        printFileLine(report, o.line2 + middle, W, in, o.line2.size() - 16,
                      o.line2.size() + middle.size() - 16);
    }
    print(rulerLine(layout));
    writeDiffHead(diff, run, in);
}

namespace {

// The line count difference: "+#,##0" when New has at least as many lines.
std::string lineDifference(const PairCounts &c)
{
    const std::int64_t diff = c.NewLines - c.OldLines;
    return diff >= 0 ? "+" + formatThousands(diff) : formatThousands(diff);
}

// Closes the body: the block end line of a block still open (full form
// only), or the omission line for equal lines held at the end; then the
// ruler line.
void closeBody(OutFile &report, OutFile *diff, const PairLayout &layout, const BodyState &body,
               bool writeBlockEnd)
{
    const size_t W = static_cast<size_t>(layout.reportWidth());
    if (body.HeldCount == 0) {
        if (writeBlockEnd && body.BlockState == 'S') {
            PrintFixedWidth(report, blockLine(layout, 'E', body.BlockNo), W);
            if (diff != nullptr)
                diff->writeLine(diffBlockLine(layout, 'E', body.BlockNo));
        }
    } else {
        PrintFixedWidth(report, layout.omission, W);
    }
    PrintFixedWidth(report, rulerLine(layout), W);
}

struct CountTexts
{
    std::string rep, add, del, total;
};

void writeDiffEnd(OutFile *diff, const CountTexts &c)
{
    if (diff == nullptr)
        return;
    const Texts &t = texts();
    diff->writeLine("<< END >>    " + t.endChanged + c.rep + ")  " + t.endAdded + c.add + ")  " +
                    t.endDeleted + c.del + ")  " + t.endTotal + c.total + ")");
}

} // namespace

namespace {

// One cell of the count box: the number right-aligned in its field, and how
// many heavy rules ("━", two bytes each) the borders above and below it
// carry. A number wider than its field widens the field by whole rules, so
// the cell keeps its borders: "100,000" in a 6-byte cell takes 8 bytes and
// four rules.
struct CountCell
{
    std::string text;
    int rules = 0;
};

CountCell countCell(const std::string &number, int field, int rules)
{
    const int wider = static_cast<int>(number.size()) - field;
    const int extra = wider > 0 ? (wider + 1) / 2 : 0;
    return {alignRight(number, static_cast<size_t>(field + 2 * extra)), rules + extra};
}

} // namespace

void WriteSummary(OutFile &report, OutFile *diff, const PairLayout &layout,
                  const PairCounts &counts, const BodyState &body)
{
    const Texts &t = texts();
    const int P = layout.P, W = layout.reportWidth();
    closeBody(report, diff, layout, body, true);

    // The four counts have 6-byte fields under three rules, the line counts
    // and their difference 7-byte fields and a space under four (three
    // beside a label). A wider number widens its cell and both borders; the
    // fixed-width writer pads the lines to the report width, or wraps them
    // when the numbers no longer fit.
    auto cell = [](std::int64_t v) { return countCell(formatThousands(v), 6, 3); };
    const CountCell four[] = {cell(counts.Rep), cell(counts.Add), cell(counts.Del),
                              cell(counts.total())};
    const CountCell oldLines = countCell(formatThousands(counts.OldLines), 7, 0);
    const CountCell newLines = countCell(formatThousands(counts.NewLines), 7, 0);
    const CountCell change = countCell(lineDifference(counts), 7, 0);
    const std::string gap = spaces(P - 69);

    std::string top, bottom;
    for (int i = 0; i < 4; ++i) {
        top += (i == 0 ? t.countTopFirst : t.countTopNext) + repeat(t.heavy, four[i].rules);
        bottom +=
            (i == 0 ? t.countBottomFirst : t.countBottomNext) + repeat(t.heavy, four[i].rules);
    }
    top += t.cornerTopRight + gap + t.cornerTopLeft + repeat(t.heavy, 3 + oldLines.rules) +
           " OLD    NEW " + repeat(t.heavy, 3 + newLines.rules) + t.changeTop +
           repeat(t.heavy, 4 + change.rules) + t.cornerTopRight;
    bottom += t.cornerBottomRight + gap + t.bottomStart + repeat(t.heavy, 4 + oldLines.rules) +
              t.linesBottomMid + repeat(t.heavy, 4 + newLines.rules) + t.changeBottom +
              repeat(t.heavy, 4 + change.rules) + t.cornerBottomRight;

    auto print = [&](const std::string &line) { PrintFixedWidth(report, line, W); };
    print(top);
    print(t.changed + four[0].text + t.added + four[1].text + t.deleted + four[2].text + t.total +
          four[3].text + t.bar + gap + t.bar + oldLines.text + " " + t.bar + "LINE" + t.bar +
          newLines.text + " " + t.bar + "  " + t.lineChange + change.text + " " + t.bar);
    print(bottom);
    // The difference file keeps the plain 6-byte fields: its line has no box.
    auto field = [](std::int64_t v) { return alignRight(formatThousands(v), 6); };
    writeDiffEnd(diff,
                 {field(counts.Rep), field(counts.Add), field(counts.Del), field(counts.total())});
}

void WriteSummarySimple(OutFile &report, OutFile *diff, const PairLayout &layout,
                        const PairCounts &counts, const BodyState &body)
{
    closeBody(report, diff, layout, body, false);
    const CountTexts c = {formatThousands(counts.Rep), formatThousands(counts.Add),
                          formatThousands(counts.Del), formatThousands(counts.total())};
    PrintFixedWidth(report,
                    "UPD=" + c.rep + "  ADD=" + c.add + "  DEL=" + c.del + "  TOTAL=" + c.total +
                        "    OldLine=" + formatThousands(counts.OldLines) +
                        "  NewLine=" + formatThousands(counts.NewLines) +
                        "  UpDown=" + alignLeft(lineDifference(counts), 7),
                    static_cast<size_t>(layout.reportWidth()));
    writeDiffEnd(diff, c);
}

} // namespace dorvan::report
