#include "MainWindow.h"
#include "MainWindowVersion.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QTranslator>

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

constexpr std::chrono::milliseconds kStartupScreenTime{1500};

// Keeps the start-up screen up for its time, or until the user first
// presses a key or a mouse button anywhere in the program; then closes it
// and marks the start-up complete. The input itself is never swallowed.
class StartupScreen : public QObject
{
public:
    StartupScreen(QWidget *screen, DorvanF0 *window, std::chrono::milliseconds time)
        : QObject(window), m_screen(screen), m_window(window)
    {
        qApp->installEventFilter(this);
        QTimer::singleShot(time, this, [this] { finish(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress)
            QTimer::singleShot(0, this, [this] { finish(); });
        return QObject::eventFilter(watched, event);
    }

private:
    void finish()
    {
        if (m_done)
            return;
        m_done = true;
        qApp->removeEventFilter(this);
        m_window->setStartupComplete(true);
        if (m_screen)
            m_screen->close();
    }

    QPointer<QWidget> m_screen;
    DorvanF0 *m_window;
    bool m_done = false;
};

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
    // With VerDisp off the start-up screen shows at once, the main window is
    // built and shown under it, and the screen stays on top for 1.5 s
    // (measured on a monotonic clock) or until the first click or key,
    // which dismisses it and goes on to the window as it was meant to.
    const bool skipSplash =
        settings::leadingNumber(settings::ReadSetting("Settings", "VerDisp", "0")) != 0;
    if (skipSplash) {
        auto window = std::make_unique<DorvanF0>(start);
        window->show();
        return window;
    }
    auto *splash = new DorvanFv(true);
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->setWindowFlag(Qt::WindowStaysOnTopHint);
    splash->show();
    QApplication::processEvents();
    auto window = std::make_unique<DorvanF0>(start);
    window->setStartupComplete(false);
    window->show();
    splash->raise();
    new StartupScreen(splash, window.get(), kStartupScreenTime);
    return window;
}

} // namespace dorvan::ui
