// Renders the main window on the bundled samples to a PNG, after the text
// compare of the sample pair has put its rows in the result list. Run by
// tools/screenshot.sh on the offscreen platform.
//   dorvan_screenshot OLDDIR NEWDIR FILE OUT.png [RESULT]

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
        std::fputs("usage: dorvan_screenshot OLDDIR NEWDIR FILE OUT.png [RESULT]\n", stderr);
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
    if (argc > 5)
        window.addResultRow(QStringLiteral("( 1 Compare ) ") + QFile::decodeName(argv[5]),
                            QFile::decodeName(argv[5]));
    QTimer::singleShot(200, &window, [&] {
        const bool ok = window.grab().save(QFile::decodeName(argv[4]));
        QApplication::exit(ok ? 0 : 1);
    });
    return QApplication::exec();
}
