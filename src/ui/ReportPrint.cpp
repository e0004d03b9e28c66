/*
 * Prints a whole report, or exports it through the same route with a PDF printer. planPrint
 * measures the widest line and picks orientation, type size and lines per page; printReport then
 * reads the file one page at a time and hands its classified, decoded lines to paintLine. Planning
 * comes before the painter opens because it sets the printer's orientation. A failed read stops
 * the page loop and makes the result false.
 */
#include "ReportPrint.h"

#include "ReportPaint.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>

namespace dorvan::ui {

namespace {

QFont printFont(qreal points)
{
    QFont font(QStringLiteral("Noto Sans Mono CJK JP"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(points);
    return font;
}

// Half-width advance per point of size, measured on the font itself.
qreal cellPerPoint()
{
    // The metrics are in pixels, so they are divided by the dpi and multiplied by 72 for points,
    // then divided by the probe's size of 100: 64 pixels at 96 dpi are 48 points, or 0.48 per
    // point of size.
    const QFont probe = printFont(100);
    return QFontMetricsF(probe).horizontalAdvance(QLatin1Char('M')) /
           QFontMetricsF(probe).fontDpi() * 72.0 / 100.0;
}

// The width of the text area in points for the printer's page in an
// orientation.
qreal pageWidthPoints(QPrinter &printer, QPageLayout::Orientation orientation)
{
    QPageLayout layout = printer.pageLayout();
    layout.setOrientation(orientation);
    return layout.paintRect(QPageLayout::Point).width();
}

void paintHeader(QPainter &painter, const QRectF &area, const QString &title, int page, int pages,
                 qreal height)
{
    const QString number = QStringLiteral("%1 / %2").arg(page).arg(pages);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(area.left(), area.top(), area.width(), height),
                     Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.drawText(QRectF(area.left(), area.top(), area.width(), height),
                     Qt::AlignRight | Qt::AlignVCenter, number);
    painter.drawLine(QPointF(area.left(), area.top() + height),
                     QPointF(area.right(), area.top() + height));
}

} // namespace

qreal fittingPoints(size_t widthCells, qreal pageWidth, qreal perPoint)
{
    // A width of zero can't be divided by and takes the largest size. Otherwise 200 cells at 0.5
    // on a page of 500 points give 5, unless kMaxPrintPoints is smaller. There is no lower limit
    // here.
    if (widthCells == 0 || perPoint <= 0)
        return kMaxPrintPoints;
    return std::min(kMaxPrintPoints, pageWidth / (static_cast<qreal>(widthCells) * perPoint));
}

bool printsLandscape(size_t widthCells, qreal portraitWidth, qreal perPoint)
{
    // Landscape is chosen only when portrait would need type below kMinPrintPoints; a size of
    // exactly that stays portrait.
    return fittingPoints(widthCells, portraitWidth, perPoint) < kMinPrintPoints;
}

namespace {

// The header's line: its height and the gap below it.
qreal headerHeight(const QFont &headerFont, QPrinter &printer)
{
    // paintHeader gets one text height and draws its rule there, so the other half is the gap: a
    // height of 40 puts the rule at 40 and the first line at 60.
    return QFontMetricsF(headerFont, &printer).height() * 1.5;
}

QFont headerFontFor(qreal points)
{
    return printFont(std::max<qreal>(points, 8));
}

QRectF pageArea(QPrinter &printer)
{
    return QRectF(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
}

} // namespace

PrintPlan planPrint(const view::ReportFile &file, QPrinter &printer)
{
    PrintPlan plan;
    const size_t cells = std::max<size_t>(file.widestLine(), 1);
    const qreal perPoint = cellPerPoint();
    plan.landscape =
        printsLandscape(cells, pageWidthPoints(printer, QPageLayout::Portrait), perPoint);
    // Set before the width and the page area are read below, since both depend on the orientation.
    printer.setPageOrientation(plan.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    plan.points = fittingPoints(cells, pageWidthPoints(printer, printer.pageLayout().orientation()),
                                perPoint);
    const QFontMetricsF fm(printFont(plan.points), &printer);
    const qreal body =
        pageArea(printer).height() - headerHeight(headerFontFor(plan.points), printer);
    // At least one line, so the page count below never divides by zero.
    plan.linesPerPage = std::max(1, static_cast<int>(body / fm.height()));
    const size_t total = file.lineCount();
    // Rounds up: 121 lines at 60 a page take 3 pages. An empty report still gets one page with its
    // header.
    plan.pages =
        std::max<int>(1, static_cast<int>((total + static_cast<size_t>(plan.linesPerPage) - 1) /
                                          static_cast<size_t>(plan.linesPerPage)));
    return plan;
}

bool printReport(view::ReportFile &file, QPrinter &printer, const QString &title)
{
    const PrintPlan plan = planPrint(file, printer);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QFont font = printFont(plan.points);
    const QFont headerFont = headerFontFor(plan.points);
    const QFontMetricsF fm(font, &printer);
    const QRectF area = pageArea(printer);
    const qreal top = headerHeight(headerFont, printer);
    QPalette paper;
    // Paper is white whatever the desktop theme, so the tints are mixed from fixed black and
    // white.
    paper.setColor(QPalette::Base, Qt::white);
    paper.setColor(QPalette::Text, Qt::black);
    const LineColours colours = LineColours::fromPalette(paper);
    LineGeometry g;
    g.cellWidth = fm.horizontalAdvance(QLatin1Char('M'));
    g.height = fm.height();
    g.ascent = fm.ascent();
    g.width = static_cast<qreal>(std::max<size_t>(file.widestLine(), 1)) * g.cellWidth;
    std::vector<view::Glyph> glyphs;
    // One state serves all pages, so lines are classified in file order from the first.
    view::ClassState state;
    bool ok = true;
    for (int page = 1; page <= plan.pages && ok; ++page) {
        if (page > 1)
            printer.newPage();
        painter.setFont(headerFont);
        paintHeader(painter, area, title, page, plan.pages,
                    QFontMetricsF(headerFont, &printer).height());
        painter.setFont(font);
        const size_t first = static_cast<size_t>(page - 1) * static_cast<size_t>(plan.linesPerPage);
        ok = file.read(first, static_cast<size_t>(plan.linesPerPage));
        const std::vector<std::string_view> lines = file.lines();
        for (size_t i = 0; ok && i < lines.size(); ++i) {
            const view::LineClass c =
                view::classifyLine(lines[i], file.kind(), file.markerColumn(), state);
            glyphs.clear();
            view::decodeLine(lines[i], file.textCode(), glyphs);
            g.y = top + static_cast<qreal>(i) * g.height;
            paintLine(painter, g, colours, glyphs, c, diffSpansOf(file, first + i, lines[i], c),
                      {});
        }
    }
    // end() comes first so that the painter is closed after a failed read too.
    return painter.end() && ok;
}

// The PDF is written to a hidden temporary file beside it and renamed into
// place when complete, as every output of the program.
bool exportReportPdf(view::ReportFile &file, const QString &pdfPath, const QString &title)
{
    const QFileInfo target(pdfPath);
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                        QStringLiteral(".XXXXXX.tmp"));
    // The file must stay when this object goes, so a failure has to delete it by hand below.
    temp.setAutoRemove(false);
    if (!temp.open())
        return false;
    const QString tempPath = temp.fileName();
    temp.close();
    bool ok = false;
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(tempPath);
        printer.setDocName(title);
        printer.setCreator(QStringLiteral("Dorvan"));
        ok = printReport(file, printer, title);
    }
    // Both names lie in one directory, so the rename stays within one file system and replaces an
    // existing PDF in one step; after a failure the old PDF is left as it was.
    if (ok)
        ok = ::rename(QFile::encodeName(tempPath).constData(),
                      QFile::encodeName(target.absoluteFilePath()).constData()) == 0;
    if (!ok)
        QFile::remove(tempPath);
    return ok;
}

} // namespace dorvan::ui
