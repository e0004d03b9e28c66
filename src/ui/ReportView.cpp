/*
 * Paints the lines of a report that are in view and turns mouse and keys into a cursor and a
 * selection. A position is a line and a byte offset in it, while the screen is a grid of cells, so
 * painting and clicks decode a line into glyphs to convert between the two. The vertical scroll
 * bar counts lines, and its value is the sole record of the top one. The selection runs between
 * m_anchor and m_cursor in either order. A font change needs updateMetrics and then
 * updateScrollBars, because the ranges are worked out from the cell size.
 */
#include "ReportView.h"

#include "ReportPaint.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace dorvan::ui {

namespace {

constexpr qreal kDefaultPoints = 10;
constexpr qreal kMinPoints = 5;
constexpr qreal kMaxPoints = 40;
constexpr int kMargin = 4;

// Zoom steps in points, from 10 points by one point a step.
qreal pointsAfter(qreal now, int steps)
{
    // A step past a limit stops at it: 40 points plus one step stays 40.
    return std::clamp(now + steps, kMinPoints, kMaxPoints);
}

} // namespace

ReportView::ReportView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("ReportView"));
    setAccessibleName(QStringLiteral("レポート本文"));
    setFocusPolicy(Qt::StrongFocus);
    m_font = QFont(QStringLiteral("Noto Sans Mono CJK JP"));
    // The grid relies on equal advances, so this asks for a fixed-pitch substitute where the named
    // family is not installed.
    m_font.setStyleHint(QFont::Monospace);
    m_font.setPointSizeF(kDefaultPoints);
    updateMetrics();
}

// Keeps the bare pointer without owning it, so the owner has to pass nullptr before the file goes
// away. The cursor is reset because a position in the former file may not exist in the new one.
// cursorMoved goes out for nullptr too.
void ReportView::setFile(view::ReportFile *file)
{
    m_file = file;
    m_cursor = m_anchor = {};
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    Q_EMIT cursorMoved();
}

void ReportView::updateMetrics()
{
    const QFontMetricsF fm(m_font);
    // One cell is the advance of a half-width character; the font gives a
    // full-width one exactly two.
    m_cellWidth = fm.horizontalAdvance(QLatin1Char('M'));
    m_lineHeight = static_cast<int>(std::ceil(fm.height()));
    m_ascent = static_cast<int>(std::ceil(fm.ascent()));
}

void ReportView::zoom(int steps)
{
    m_font.setPointSizeF(pointsAfter(m_font.pointSizeF(), steps));
    updateMetrics();
    updateScrollBars();
    viewport()->update();
}

int ReportView::visibleLines() const
{
    // Whole lines only: 600 pixels at 16 a line give 37. The result is at least 1, even in a
    // viewport lower than one line.
    return std::max(1, viewport()->height() / std::max(1, m_lineHeight));
}

size_t ReportView::topLine() const
{
    return static_cast<size_t>(verticalScrollBar()->value());
}

void ReportView::updateScrollBars()
{
    const size_t lines = m_file ? m_file->lineCount() : 0;
    const int page = visibleLines();
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setSingleStep(1);
    // The highest value puts the last line at the bottom: 100 lines with 37 in view scroll to 63
    // at most. A file that fits gets the range 0 to 0.
    verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(lines) - page));
    const size_t widest = m_file ? m_file->widestLine() : 0;
    const int width = static_cast<int>(widest * m_cellWidth) + 2 * kMargin;
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(static_cast<int>(m_cellWidth * 4));
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
}

void ReportView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

qreal ReportView::columnX(size_t line, size_t byte) const
{
    // A line that does not exist has no glyphs to measure, so each byte counts as one cell.
    if (!m_file || line >= m_file->lineCount())
        return kMargin - horizontalScrollBar()->value() + byte * m_cellWidth;
    std::vector<view::Glyph> glyphs;
    const std::string bytes = m_file->line(line);
    view::decodeLine(bytes, m_file->textCode(), glyphs);
    return kMargin - horizontalScrollBar()->value() +
           static_cast<qreal>(view::cellOfByte(glyphs, byte)) * m_cellWidth;
}

void ReportView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const LineColours colours = LineColours::fromPalette(palette());
    painter.fillRect(viewport()->rect(), colours.base);
    if (!m_file || m_file->lineCount() == 0)
        return;
    painter.setFont(m_font);
    const size_t top = topLine();
    // One more than the whole lines, for the line cut off by the bottom edge.
    const size_t count = static_cast<size_t>(visibleLines()) + 1;
    // The same state object goes through classifyLine for each line from the top down, so the loop
    // must not skip or reorder lines.
    view::ClassState state = m_file->stateBefore(top);
    if (!m_file->read(top, count))
        return;
    const std::vector<std::string_view> lines = m_file->lines();
    const view::Position from = std::min(m_anchor, m_cursor), to = std::max(m_anchor, m_cursor);
    std::vector<view::Glyph> glyphs;
    LineGeometry g;
    g.x = kMargin - horizontalScrollBar()->value();
    g.cellWidth = m_cellWidth;
    g.height = m_lineHeight;
    g.ascent = m_ascent;
    // From the scrolled start of the line to the right edge: an 800 pixel viewport scrolled by 100
    // gives x -96 and width 896.
    g.width = viewport()->width() - g.x;
    for (size_t i = 0; i < lines.size(); ++i) {
        const size_t n = top + i;
        const view::LineClass c =
            view::classifyLine(lines[i], m_file->kind(), m_file->markerColumn(), state);
        glyphs.clear();
        view::decodeLine(lines[i], m_file->textCode(), glyphs);
        std::vector<view::ByteSpan> marked;
        if (from.line <= n && n <= to.line && from != to)
            marked.push_back(
                {n == from.line ? from.byte : 0, n == to.line ? to.byte : lines[i].size() + 1});
        g.y = static_cast<qreal>(i) * m_lineHeight;
        paintLine(painter, g, colours, glyphs, c, diffSpansOf(*m_file, n, lines[i], c), marked);
        if (n == m_cursor.line && hasFocus()) {
            const qreal x = g.x + view::cellOfByte(glyphs, m_cursor.byte) * m_cellWidth;
            painter.fillRect(QRectF(x, g.y, 1.5, g.height), colours.text);
        }
    }
}

void ReportView::ensureVisible(size_t line, bool top)
{
    QScrollBar *v = verticalScrollBar();
    const size_t first = topLine();
    const size_t page = static_cast<size_t>(visibleLines());
    if (top)
        v->setValue(static_cast<int>(line > 2 ? line - 2 : 0));
    else if (line < first)
        v->setValue(static_cast<int>(line));
    else if (line >= first + page)
        v->setValue(static_cast<int>(line + 1 - page));
}

void ReportView::setCursor(view::Position at, bool top)
{
    if (m_file && m_file->lineCount() > 0)
        at.line = std::min(at.line, m_file->lineCount() - 1);
    m_cursor = m_anchor = at;
    ensureVisible(at.line, top);
    viewport()->update();
    Q_EMIT cursorMoved();
}

void ReportView::select(view::Position from, view::Position to)
{
    // Unlike setCursor, this does not limit the line to the file. The positions may come in
    // reverse order, which leaves the cursor at the start of the selected text.
    m_anchor = from;
    m_cursor = to;
    ensureVisible(to.line, false);
    viewport()->update();
    Q_EMIT cursorMoved();
}

std::string ReportView::selectedText() const
{
    if (!m_file || !hasSelection())
        return {};
    return view::selectedText(*m_file, m_anchor, m_cursor);
}

void ReportView::moveCursor(view::Position to, bool extend)
{
    if (!m_file || m_file->lineCount() == 0)
        return;
    to.line = std::min(to.line, m_file->lineCount() - 1);
    m_cursor = to;
    if (!extend)
        m_anchor = to;
    ensureVisible(to.line, false);
    viewport()->update();
    Q_EMIT cursorMoved();
}

view::Position ReportView::positionAt(const QPoint &p) const
{
    if (!m_file || m_file->lineCount() == 0)
        return {};
    // A point above the viewport counts as the top line. One below it gives a line further down,
    // which moveCursor then scrolls into view during a drag.
    const size_t line =
        std::min(m_file->lineCount() - 1, topLine() + static_cast<size_t>(std::max(0, p.y())) /
                                                          static_cast<size_t>(m_lineHeight));
    const qreal x = p.x() - kMargin + horizontalScrollBar()->value();
    // The added half rounds to the nearest cell edge: with cells of 8 pixels, 19 pixels into the
    // text gives cell 2 and 20 gives cell 3.
    const size_t cell = static_cast<size_t>(std::max<qreal>(0, x / m_cellWidth + 0.5));
    std::vector<view::Glyph> glyphs;
    const std::string bytes = m_file->line(line);
    view::decodeLine(bytes, m_file->textCode(), glyphs);
    return {line, view::byteAtCell(glyphs, cell, bytes.size())};
}

void ReportView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        moveCursor(positionAt(event->position().toPoint()),
                   event->modifiers().testFlag(Qt::ShiftModifier));
}

void ReportView::mouseMoveEvent(QMouseEvent *event)
{
    // In a move event button() is NoButton; the buttons held down are in buttons().
    if (event->buttons().testFlag(Qt::LeftButton))
        moveCursor(positionAt(event->position().toPoint()), true);
}

void ReportView::keyPressEvent(QKeyEvent *event)
{
    if (!m_file || m_file->lineCount() == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const bool extend = event->modifiers().testFlag(Qt::ShiftModifier);
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    const size_t page = static_cast<size_t>(visibleLines());
    const size_t last = m_file->lineCount() - 1;
    view::Position to = m_cursor;
    const std::string bytes = m_file->line(to.line);
    std::vector<view::Glyph> glyphs;
    view::decodeLine(bytes, m_file->textCode(), glyphs);
    // Index of the first glyph starting at or after the byte, or glyphs.size() when there is none.
    auto glyphIndex = [&glyphs](size_t byte) {
        size_t i = 0;
        while (i < glyphs.size() && glyphs[i].byte < byte)
            ++i;
        return i;
    };
    switch (event->key()) {
    case Qt::Key_Up:
        to.line = to.line > 0 ? to.line - 1 : 0;
        break;
    case Qt::Key_Down:
        to.line = std::min(last, to.line + 1);
        break;
    case Qt::Key_PageUp:
        to.line = to.line > page ? to.line - page : 0;
        break;
    case Qt::Key_PageDown:
        to.line = std::min(last, to.line + page);
        break;
    case Qt::Key_Home:
        to = ctrl ? view::Position{} : view::Position{to.line, 0};
        break;
    case Qt::Key_End:
        to = ctrl ? view::Position{last, 0} : view::Position{to.line, bytes.size()};
        break;
    case Qt::Key_Left: {
        const size_t i = glyphIndex(to.byte);
        to.byte = i > 0 ? glyphs[i - 1].byte : 0;
        break;
    }
    // In a line of 4 bytes with glyphs at 0, 1 and 3, Right goes from 1 to 3 and from 3 to 4, the
    // line's end, where it stops; Left goes back from 3 to 1.
    case Qt::Key_Right: {
        const size_t i = glyphIndex(to.byte);
        to.byte = i + 1 < glyphs.size() ? glyphs[i + 1].byte : bytes.size();
        break;
    }
    default:
        // Returning here matters: moveCursor would drop the selection on a key that does not move
        // the cursor.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    moveCursor(to, extend);
}

} // namespace dorvan::ui
