#pragma once
// The text area of the report viewer: paints the lines of a ReportFile that
// are in view, decoded as they come into view (the file is never loaded
// whole), in a fixed-pitch grid where every character takes the cells of
// its bytes, so the report's columns line up. Colours come from the
// palette: the lines of a block tinted by their class, rulers and block
// marks dimmed, the differing characters of a changed line marked.

#include "view/CharDiff.h"
#include "view/Navigate.h"
#include "view/ReportFile.h"

#include <QAbstractScrollArea>
#include <QFont>

#include <optional>

namespace dorvan::ui {

class ReportView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit ReportView(QWidget *parent = nullptr);

    void setFile(view::ReportFile *file);
    view::ReportFile *file() const { return m_file; }

    view::Position cursor() const { return m_cursor; }
    // Moves the cursor (and clears the selection); the line comes into view,
    // near the top when top is set.
    void setCursor(view::Position at, bool top = false);
    // Selects [from, to) and puts the cursor at its end.
    void select(view::Position from, view::Position to);
    bool hasSelection() const { return m_anchor != m_cursor; }
    std::string selectedText() const;

    // Font size steps (Ctrl++ / Ctrl+-); the grid follows.
    void zoom(int steps);
    const QFont &textFont() const { return m_font; }
    qreal cellWidth() const { return m_cellWidth; }
    int lineHeight() const { return m_lineHeight; }
    size_t topLine() const;
    int visibleLines() const;
    // The x of a byte column of a file line in viewport pixels.
    qreal columnX(size_t line, size_t byte) const;

Q_SIGNALS:
    void cursorMoved();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void updateMetrics();
    void updateScrollBars();
    void moveCursor(view::Position to, bool extend);
    view::Position positionAt(const QPoint &p) const;
    void ensureVisible(size_t line, bool top);

    view::ReportFile *m_file = nullptr;
    QFont m_font;
    qreal m_cellWidth = 8;
    int m_lineHeight = 16;
    int m_ascent = 12;
    view::Position m_cursor;
    view::Position m_anchor;
};

} // namespace dorvan::ui
