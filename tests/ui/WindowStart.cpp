// Opens the main window as the program does and ends once it has been shown
// and painted, printing the milliseconds since the process started (the
// loader and Qt's own start included). Run by bench/window_start_bench.sh on
// the offscreen platform; the settings it reads decide whether the start-up
// screen shows (VerDisp).
//   dorvan_window_start OLDDIR NEWDIR

#include "ui/MainWindow.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Milliseconds since this process was started, from its start time in
// /proc/self/stat (clock ticks since boot) and the time since boot.
long long sinceProcessStart()
{
    std::ifstream in("/proc/self/stat");
    std::string line;
    std::getline(in, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        ;
    const double startedAt = std::stod(field) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<long long>(
        (static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9 - startedAt) * 1000.0);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fputs("usage: dorvan_window_start OLDDIR NEWDIR\n", stderr);
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvan"));
    QApplication::setOrganizationName(QStringLiteral("Tenmarsh"));
    dorvan::ui::installQtJapanese(app);
    dorvan::ui::WindowStart start;
    start.OldDir = argv[1];
    start.NewDir = argv[2];
    auto window = dorvan::ui::startMainWindow(start);
    if (!QTest::qWaitForWindowExposed(window.get()))
        return 1;
    QApplication::processEvents(); // the first paint
    std::printf("%lld\n", sinceProcessStart());
    return 0;
}
