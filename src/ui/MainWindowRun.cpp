#include "MainWindow.h"
#include "MainWindowVersion.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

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

bool installQtJapanese(QCoreApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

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
    installQtJapanese(app);
    std::unique_ptr<DorvanF0> window = startMainWindow(start);
    return QApplication::exec();
}

std::unique_ptr<DorvanF0> startMainWindow(const WindowStart &start)
{
    // The start-up screen stays for 1.5 s (measured on a monotonic clock)
    // while the main window loads hidden, unless VerDisp switches it off.
    const bool skipSplash =
        settings::leadingNumber(settings::ReadSetting("Settings", "VerDisp", "0")) != 0;
    if (skipSplash) {
        auto window = std::make_unique<DorvanF0>(start);
        window->show();
        return window;
    }
    auto *splash = new DorvanFv(true);
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    QElapsedTimer shown;
    shown.start();
    QApplication::processEvents();
    auto window = std::make_unique<DorvanF0>(start);
    window->setStartupComplete(false);
    const qint64 left = std::max<qint64>(0, 1500 - shown.elapsed());
    DorvanF0 *w = window.get();
    QTimer::singleShot(std::chrono::milliseconds(left), w, [splash, w] {
        // The window first: closing the last visible window would end the program.
        w->setStartupComplete(true);
        w->show();
        splash->close();
    });
    return window;
}

} // namespace dorvan::ui
