// Renders the main window on two directories to a PNG, with FILE selected
// in both panes and the result list holding the entry of a text compare
// (its result file and info line, as the command line printed them). Run by
// tools/screenshot.sh on the offscreen platform.
//   dorvan_screenshot OLDDIR NEWDIR FILE OUT.png [RESULT INFO]

#include "jobs/JobAssembly.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowPane.h"

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fputs("usage: dorvan_screenshot OLDDIR NEWDIR FILE OUT.png [RESULT INFO]\n", stderr);
        return 2;
    }
    QApplication app(argc, argv);
    dorvan::ui::WindowStart start;
    start.OldDir = argv[1];
    start.NewDir = argv[2];
    dorvan::ui::DorvanF0 window(start);
    window.resize(1100, 720);
    window.show();
    for (int i = 0; i < 2; ++i)
        window.pane(i)->setFileTypeIndex(window.pane(i)->fileTypeCount() - 1); // all files
    const QString file = QFile::decodeName(argv[3]);
    window.pane(0)->selectFile(file.toStdString());
    window.pane(1)->selectFile(file.toStdString());
    if (argc > 6) {
        const QString result = QFile::decodeName(argv[5]);
        window.addResultRow(QString::fromStdString(dorvan::jobs::resultTitleRow(
                                1, dorvan::core::JobKind::Comp, argv[5])),
                            result);
        window.addResultRow(QString::fromStdString(dorvan::jobs::resultInfoRow(argv[6])), result);
    }
    QTimer::singleShot(200, &window, [&] {
        const bool ok = window.grab().save(QFile::decodeName(argv[4]));
        QApplication::exit(ok ? 0 : 1);
    });
    return QApplication::exec();
}
