// Times how long a pane takes to show a directory (read, filter, fill the
// directory box and the file list) and prints the best of five runs in
// milliseconds. Run by bench/pane_fill_bench.sh on the offscreen platform.
//   dorvan_pane_fill DIR

#include "ui/MainWindowPane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fputs("usage: dorvan_pane_fill DIR\n", stderr);
        return 2;
    }
    QApplication app(argc, argv);
    dorvan::ui::FilePane pane(0, {});
    pane.setFileTypeRows({{"全て (*.*)", "*.*"}}, 0);
    pane.resize(800, 600);
    pane.show();
    pane.moveTo("/");
    qint64 best = -1;
    for (int i = 0; i < 5; ++i) {
        pane.moveTo("/");
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        pane.moveTo(argv[1]);
        QApplication::processEvents(); // the first paint of the filled list
        const qint64 ms = t.elapsed();
        best = best < 0 ? ms : std::min(best, ms);
    }
    std::printf("%lld %d\n", static_cast<long long>(best), pane.fileList()->topLevelItemCount());
    return 0;
}
