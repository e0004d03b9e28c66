// Renders the main window to a PNG after a text compare run from the
// window: FILE selected in both panes and BtnRun clicked, so the result list
// holds the compare's entry. Run by tools/screenshot.sh on the offscreen
// platform with StartMsg off in its temporary settings.
//   dorvan_screenshot OLDDIR NEWDIR FILE OUT.png
//   dorvan_screenshot --version-window OUT.png   (the about box alone)
//   dorvan_screenshot --dialogs OLDDIR NEWDIR FILE OUTDIR
//       the job dialog as BtnRun opens it (StartMsg on), every tab of the
//       options dialog, and the directory history, each to a PNG in OUTDIR,
//       and focus.txt: the Tab order of the main window and of each dialog

#include "ui/HistoryDialog.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowPane.h"
#include "ui/MainWindowVersion.h"
#include "ui/OptionsDialog.h"

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <array>

#include <cstdio>
#include <fstream>
#include <string>

// The object names of the controls Tab visits from the first, in order.
std::string focusChain(QWidget *window)
{
    std::string names;
    QWidget *first = window->nextInFocusChain();
    for (QWidget *w = first; w && w != window; w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus && w->isVisibleTo(window) && w->isEnabled())
            names += (w->objectName().isEmpty() ? std::string(w->metaObject()->className())
                                                : w->objectName().toStdString()) +
                     " ";
        if (w->nextInFocusChain() == first)
            break;
    }
    return names + "\n";
}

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
    const bool dialogs = std::string(argv[1]) == "--dialogs";
    if (dialogs) {
        if (argc < 6) {
            std::fputs("usage: dorvan_screenshot --dialogs OLDDIR NEWDIR FILE OUTDIR\n", stderr);
            return 2;
        }
        ++argv;
    }
    const QString out = QFile::decodeName(argv[4]);
    if (dialogs) {
        dorvan::settings::CompareOptions options;
        std::array<dorvan::jobs::PatternSlot, 3> slots{};
        std::ofstream focus((out + QStringLiteral("/focus.txt")).toStdString());
        dorvan::ui::DorvanFo dialog(options, slots);
        dialog.show();
        auto *tabs = dialog.findChild<QTabWidget *>(QStringLiteral("TabStrip1"));
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            dialog.grab().save(out + QStringLiteral("/options-%1.png").arg(i + 1));
            focus << "options tab " << i + 1 << ": " << focusChain(&dialog);
        }
        dialog.reject();
        dorvan::ui::DorvanFr history(0, [](int, const std::string &) {});
        history.show();
        QApplication::processEvents();
        history.grab().save(out + QStringLiteral("/history.png"));
        focus << "history: " << focusChain(&history);
        history.reject();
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
    if (dialogs) {
        // BtnRun opens the job dialog, modal: it is grabbed and declined.
        QTimer::singleShot(800, &window, [&] {
            QWidget *job = QApplication::activeModalWidget();
            const bool ok = job && job->grab().save(out + QStringLiteral("/job.png"));
            std::ofstream focus((out + QStringLiteral("/focus.txt")).toStdString(), std::ios::app);
            focus << "main window: " << focusChain(&window);
            if (job)
                focus << "job dialog: " << focusChain(job);
            if (job)
                job->close();
            QApplication::exit(ok ? 0 : 1);
        });
        return QApplication::exec();
    }
    QTimer::singleShot(1500, &window, [&] {
        const bool ok = window.grab().save(out);
        QApplication::exit(ok ? 0 : 1);
    });
    return QApplication::exec();
}
