/*
 * Draws one report line at a time from decoded glyphs and finds which bytes of a changed line
 * differ. The colours are built once from a palette; diffSpansOf gives the spans, and paintLine
 * takes both with the glyphs. Spans and glyphs meet on byte offsets, so both must come from the
 * same line.
 */
#include "ReportPaint.h"

#include <QPainter>

namespace dorvan::ui {

namespace {

QColor mixed(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                            a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

// Spans are half-open: one from 3 to 5 holds bytes 3 and 4, and an empty span holds none.
bool inSpans(const std::vector<view::ByteSpan> &spans, size_t byte)
{
    for (const view::ByteSpan &s : spans)
        if (byte >= s.begin && byte < s.end)
            return true;
    return false;
}

// The prefix by which diffSpansOf knows the New line of a vertical pair; a line shorter than it
// can't match.
constexpr std::string_view kContinued = "  --  ";

} // namespace

// The hues sit on the palette's base at a light mix, so that a dark theme
// keeps dark backgrounds and its light text readable.
LineColours LineColours::fromPalette(const QPalette &palette)
{
    LineColours c;
    c.text = palette.color(QPalette::Text);
    c.base = palette.color(QPalette::Base);
    c.dim = mixed(c.text, c.base, 0.55);
    const QColor yellow(230, 180, 0), green(40, 170, 60), red(220, 50, 50);
    c.changed = mixed(c.base, yellow, 0.18);
    c.added = mixed(c.base, green, 0.18);
    c.deleted = mixed(c.base, red, 0.18);
    // Stronger mixes than the line tints above, so that differing characters stand out on their
    // own line's tint.
    c.changedMark = mixed(c.base, yellow, 0.50);
    c.addedMark = mixed(c.base, green, 0.45);
    c.deletedMark = mixed(c.base, red, 0.45);
    c.mark = palette.color(QPalette::Highlight);
    c.markText = palette.color(QPalette::HighlightedText);
    return c;
}

QColor LineColours::tint(view::LineClass c) const
{
    switch (c) {
    case view::LineClass::Changed:
        return changed;
    case view::LineClass::Added:
        return added;
    case view::LineClass::Deleted:
        return deleted;
    case view::LineClass::Plain:
    case view::LineClass::Ruler:
    case view::LineClass::Omission:
        // An invalid colour tells paintLine to leave the background as it is.
        return {};
    }
    return {};
}

QColor LineColours::markTint(view::LineClass c) const
{
    return c == view::LineClass::Changed ? changedMark
           : c == view::LineClass::Added ? addedMark
                                         : deletedMark;
}

void paintLine(QPainter &painter, const LineGeometry &g, const LineColours &colours,
               const std::vector<view::Glyph> &glyphs, view::LineClass c,
               const std::vector<view::ByteSpan> &diffSpans,
               const std::vector<view::ByteSpan> &marked)
{
    const QColor tint = colours.tint(c);
    if (tint.isValid() && g.width > 0)
        painter.fillRect(QRectF(g.x, g.y, g.width, g.height), tint);
    const bool dim = c == view::LineClass::Ruler || c == view::LineClass::Omission;
    qreal x = g.x;
    QString one;
    for (const view::Glyph &glyph : glyphs) {
        // The advance comes from the cell count, not from the font, so columns stay aligned
        // whatever the glyph's own width: with cells of 8, a two-cell glyph moves x by 16.
        const qreal w = glyph.cells * g.cellWidth;
        const bool isMarked = inSpans(marked, glyph.byte);
        // Marked runs win over differing ones. The fill comes before the blank test, so marked
        // spaces and tabs still show.
        if (isMarked)
            painter.fillRect(QRectF(x, g.y, w, g.height), colours.mark);
        else if (inSpans(diffSpans, glyph.byte))
            painter.fillRect(QRectF(x, g.y, w, g.height), colours.markTint(c));
        if (glyph.cp != U' ' && glyph.cp != U'\t') {
            painter.setPen(isMarked ? colours.markText : dim ? colours.dim : colours.text);
            one = QString::fromUcs4(&glyph.cp, 1);
            painter.drawText(QPointF(x, g.y + g.ascent), one);
        }
        x += w;
    }
}

std::vector<view::ByteSpan> diffSpansOf(const view::ReportFile &file, size_t n,
                                        std::string_view bytes, view::LineClass c)
{
    if (c != view::LineClass::Changed || file.kind() != view::ReportKind::TextReport)
        return {};
    if (file.markerColumn() > 0)
        return view::changedSpans(bytes, file.markerColumn(), file.lineNumbers(), file.textCode());
    // The vertical form: the Old line carries the changed marker, the New
    // line after it the continued one.
    std::vector<view::ByteSpan> inOld, inNew;
    if (bytes.substr(0, kContinued.size()) == kContinued) {
        if (n == 0)
            return {};
        const std::string old = file.line(n - 1);
        view::verticalChangedSpans(old, bytes, file.lineNumbers(), file.textCode(), inOld, inNew);
        return inNew;
    }
    const std::string next = file.line(n + 1);
    if (std::string_view(next).substr(0, kContinued.size()) != kContinued)
        return {};
    view::verticalChangedSpans(bytes, next, file.lineNumbers(), file.textCode(), inOld, inNew);
    return inOld;
}

} // namespace dorvan::ui
