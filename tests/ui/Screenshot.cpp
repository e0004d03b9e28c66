// Renders the main window to a PNG after a text compare run from the
// window: FILE selected in both panes and BtnRun clicked, so the result list
// holds the compare's entry. Run by tools/screenshot.sh on the offscreen
// platform with StartMsg off in its temporary settings.
//   dorvan_screenshot OLDDIR NEWDIR FILE OUT.png
//   dorvan_screenshot --version-window OUT.png   (the about box alone)

#include "ui/MainWindow.h"
#include "ui/MainWindowPane.h"
#include "ui/MainWindowVersion.h"

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    if (argc < 3 || (argc < 5 && std::string(argv[1]) != "--version-window")) {
        std::fputs("usage: dorvan_screenshot OLDDIR NEWDIR FILE OUT.png\n", stderr);
        return 2;
    }
    QApplication app(argc, argv);
    if (std::string(argv[1]) == "--version-window") {
        dorvan::ui::DorvanFv about(false);
        about.show();
        QApplication::processEvents();
        return about.grab().save(QFile::decodeName(argv[2])) ? 0 : 1;
    }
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
    QTimer::singleShot(100, &window, [&window] {
        window.findChild<QPushButton *>(QStringLiteral("BtnRun"))->click();
    });
    QTimer::singleShot(1500, &window, [&] {
        const bool ok = window.grab().save(QFile::decodeName(argv[4]));
        QApplication::exit(ok ? 0 : 1);
    });
    return QApplication::exec();
}
