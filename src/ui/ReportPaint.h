#pragma once
// Painting of report lines, one routine for the screen and the printer: a
// line's characters in a fixed-pitch grid of cells (each character at the
// x of its first cell), its class's tint behind it, the differing characters
// of a changed line marked, and extra marked runs (selection, find match).

#include "view/CharDiff.h"
#include "view/Decode.h"
#include "view/LineClass.h"
#include "view/ReportFile.h"

#include <QColor>
#include <QPalette>

#include <string_view>
#include <vector>

class QPainter;

namespace dorvan::ui {

struct LineColours
{
    QColor text, dim, base, changed, added, deleted, changedMark, addedMark, deletedMark, mark,
        markText;
    static LineColours fromPalette(const QPalette &palette);
    QColor tint(view::LineClass c) const;
    QColor markTint(view::LineClass c) const;
};

struct LineGeometry
{
    qreal x = 0; // x of the first cell
    qreal y = 0; // top of the line
    qreal cellWidth = 8;
    qreal height = 16;
    qreal ascent = 12;
    qreal width = 0; // width to tint (0: none)
};

// Paints one line. diffSpans are the differing bytes of a changed line;
// marked the bytes drawn in the mark colours (selection, match).
void paintLine(QPainter &painter, const LineGeometry &g, const LineColours &colours,
               const std::vector<view::Glyph> &glyphs, view::LineClass c,
               const std::vector<view::ByteSpan> &diffSpans,
               const std::vector<view::ByteSpan> &marked);

// The differing runs of file line n (bytes) when it is a changed line; the
// vertical form pairs its Old line with the New line after it.
std::vector<view::ByteSpan> diffSpansOf(const view::ReportFile &file, size_t n,
                                        std::string_view bytes, view::LineClass c);

} // namespace dorvan::ui
