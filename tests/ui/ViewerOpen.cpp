// Times the report viewer on a file: from nothing to its first screen
// painted (the line index built, the window shown), then the jump to the
// last difference painted. Prints, in seconds and bytes:
//   first_screen last_difference lines index_bytes differences
// With --empty it shows the viewer without a file and prints nothing: the
// window's own memory, which bench/viewer_bench.sh measures beside it.
// Run on the offscreen platform.
//   dorvan_viewer_open [--empty] FILE

#include "ui/ReportView.h"
#include "ui/ReportViewer.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    const bool empty = argc > 1 && std::strcmp(argv[1], "--empty") == 0;
    if (argc < 2 || (empty && argc < 3)) {
        std::fputs("usage: dorvan_viewer_open [--empty] FILE\n", stderr);
        return 2;
    }
    QApplication app(argc, argv);
    QElapsedTimer t;
    t.start();
    dorvan::ui::ReportViewer viewer;
    if (!empty && !viewer.openFile(QString::fromLocal8Bit(argv[argc - 1]),
                                   dorvan::view::ReportFile::Code::ShiftJis))
        return 2;
    viewer.show();
    viewer.reportView()->viewport()->repaint();
    QApplication::processEvents();
    const double first = t.nsecsElapsed() / 1e9;
    if (empty)
        return 0;
    t.restart();
    const auto &diffs = viewer.file().differences();
    if (!diffs.empty())
        viewer.reportView()->setCursor({diffs.back().line, 0}, true);
    viewer.reportView()->viewport()->repaint();
    QApplication::processEvents();
    const double last = t.nsecsElapsed() / 1e9;
    const size_t lines = viewer.file().lineCount();
    std::printf("%.4f %.4f %zu %zu %zu\n", first, last, lines, (lines + 1) * sizeof(uint64_t),
                diffs.size());
    return 0;
}
