#pragma once
// The main window DorvanF0: two panes (Old on the left, New on the right),
// the buttons between them, the result list and the menus.

#include <QMainWindow>

#include <string>

namespace dorvan::ui {

// How the window was asked to start: the two pane directories (empty: the
// last paths of the settings) and the start-up switches "/Dm" and "/Dg".
struct WindowStart
{
    std::string OldDir;
    std::string NewDir;
    bool MergeOriginPrefixes = false;
    bool DebugLog = false;
};

class DorvanF0 : public QMainWindow
{
    Q_OBJECT
public:
    explicit DorvanF0(const WindowStart &start, QWidget *parent = nullptr);
    ~DorvanF0() override;

private:
    WindowStart m_start;
};

// Creates the application object, shows the window and runs the event loop;
// returns the program's exit status. Only the window path creates a
// QApplication, so the batch jobs run with no display.
int runMainWindow(int argc, char **argv, const WindowStart &start);

} // namespace dorvan::ui
