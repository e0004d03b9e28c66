#include "MainWindow.h"
#include "MainWindowVersion.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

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
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("dorvan")));

    // The start-up screen stays for 1.5 s (measured on a monotonic clock)
    // while the main window loads hidden, unless VerDisp switches it off.
    const bool skipSplash =
        settings::leadingNumber(settings::ReadSetting("Settings", "VerDisp", "0")) != 0;
    std::unique_ptr<DorvanFv> splash;
    QElapsedTimer shown;
    if (!skipSplash) {
        splash = std::make_unique<DorvanFv>(true);
        splash->show();
        shown.start();
        QApplication::processEvents();
    }
    DorvanF0 window(start);
    if (!splash) {
        window.show();
        return QApplication::exec();
    }
    const qint64 left = std::max<qint64>(0, 1500 - shown.elapsed());
    QTimer::singleShot(std::chrono::milliseconds(left), &window, [&splash, &window] {
        splash->close();
        splash.reset();
        window.show();
    });
    return QApplication::exec();
}

} // namespace dorvan::ui
