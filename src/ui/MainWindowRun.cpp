#include "MainWindow.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace dorvan::ui {

namespace {

// True when Qt can open a window: a platform named explicitly, or an X11
// or Wayland display to connect to. Without one QApplication would abort.
bool haveDisplay()
{
    auto set = [](const char *name) {
        const char *v = std::getenv(name);
        return v != nullptr && *v != '\0';
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

} // namespace

int runMainWindow(int argc, char **argv, const WindowStart &start)
{
    if (!haveDisplay()) {
        std::fputs("dorvan: no display to open the window on; name a job on the command line\n"
                   "Try 'dorvan --help' for more information.\n",
                   stderr);
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvan"));
    QApplication::setOrganizationName(QStringLiteral("Tenmarsh"));
    DorvanF0 window(start);
    window.show();
    return QApplication::exec();
}

} // namespace dorvan::ui
