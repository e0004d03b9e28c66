#pragma once
// The main window DorvanF0: two panes (Old on the left, New on the right),
// the buttons between them, the result list OutList with the output frame
// ChkFrame, the status bar and the menus. Controls carry their design names
// as objectName; controls of the two panes (and the button rows between
// them) add their index ("BtnEQ_2", "inListView_0").

#include "JobCommands.h"
#include "MainWindowPane.h"
#include "ResultSink.h"
#include "core/Job.h"
#include "jobs/Patterns.h"
#include "settings/Options.h"

#include <QListWidget>
#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QCoreApplication;
class QActionGroup;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QMimeData;
class QMenu;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTimer;
class QToolButton;

namespace dorvan::ui {

// How the window was asked to start: the two pane directories (empty: the
// last paths of the settings) and the start-up switches "/Dm" and "/Dg".
struct WindowStart
{
    std::string OldDir;
    std::string NewDir;
    bool MergeOriginPrefixes = false;
    bool DebugLog = false;
    std::string OldFile = {}; // a file of OldDir to select, or empty
    std::string NewFile = {}; // a file of NewDir to select, or empty
};

// The result list: rows keep their file's path and drag out as files.
class ResultList : public QListWidget
{
    Q_OBJECT
public:
    using QListWidget::QListWidget;
    QString pathAt(int row) const;
    // What a drag of the selected rows carries: their files' URLs, each file
    // once (a title row and its info row name one file).
    std::unique_ptr<QMimeData> dragData() const;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
};

// A stored window value in twips: the text read, and the pixels applied
// from it, so that a value the user did not change is written back as it
// was read.
struct TwipsValue
{
    std::string stored; // empty when missing or not a number
    int pixels = -1;
    std::string textFor(int currentPixels) const;
};

// RisizeMode, stored as its number: what a resize of the window does to
// the splitters (BtnWinMode cycles through them in this order).
enum class SplitterMode {
    KeepRatios = 0,     // "▽": the splitters keep their ratios
    ResetPositions = 1, // "⊿": they go back to their default places
    KeepPositions = 2,  // "◇": they keep their positions
};

class DorvanF0 : public QMainWindow, public ResultSink
{
    Q_OBJECT
public:
    explicit DorvanF0(const WindowStart &start, QWidget *parent = nullptr);
    ~DorvanF0() override;

    FilePane *pane(int index) const { return m_panes[static_cast<size_t>(index)]; }
    settings::CompareOptions &options() { return m_options; }
    const core::StartupFlags &startupFlags() const { return m_flags; }
    void setStartupComplete(bool complete) { m_flags.StartupComplete = complete; }
    jobs::OutputState outputState() const; // output location and side-file boxes

    void addResultRow(const QString &text, const QString &path) override;
    void clearResults() override;

    // Moves a pane (directory jumps from outside: history, popup, tests).
    void movePane(int index, const std::string &dir);
    void refreshPanes();
    void runCommand(Command command, int pane);
    // Re-reads the three condition patterns and refreshes their menu (at
    // load, and after the options dialog has changed them).
    void reloadPatterns();
    // Brings the window in line with the options after the options dialog.
    void optionsChanged();
    SplitterMode risizeMode() const { return m_risizeMode; }
    void setStatusText(const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Runs fn with the job commands' view of the window as it stands: the
    // two panes, the output choice, LastOutputDir and activePane as
    // ActivePane; LastOutputDir comes back from it.
    bool withCommandEnv(int activePane, const std::function<bool(CommandEnv &)> &fn);
    void createControls();
    QWidget *createMiddleButtons();
    QWidget *createBottom();
    void createMenus();
    void createPopups();
    void readWindowSettings();
    void writeWindowSettings();
    void startPanes();
    void checkFixedOutputDir();
    void applyScreenFont();
    void refreshMatchMenu();
    void chooseMatchLine(int item);
    void refreshPatternMenu();
    void applyPattern(int slot);
    void buildCharsetMenu();
    void chooseCharset(QAction *item);
    void cycleSplitterMode();
    void applySplitterMode(bool relayout);
    void applySplitterPositions(int left, int right, int middle);
    void paneMoved(int index, const QString &previous, const QString &now, bool shift);
    void equalDirectories(int button);
    void selectSameNames(int button);
    void showPanePopup(int index, bool onFiles, const QPoint &globalPos);
    void showResultPopup(const QPoint &pos);
    void fileActivated(int index);
    void fileActivatedOpen(int index);
    // The path of a result row whose file still exists; a gone file is
    // reported and answers an empty path.
    QString existingResultPath(int row);
    void openResult(int row);
    void viewResult(int row);
    void clearSettingsAndQuit();
    void showHelpContents();
    void showReadme();
    void openDocument(const QString &path);
    void orderTabs();
    void showVersion();
    void chooseElseDir();
    void chooseOutputLocation(int i);
    void clearOutputLocationButtons();
    void showOptions();
    // The first selected file of a pane, with its directory; empty when none.
    std::string selectedFile(int index) const;
    // Adds the send-to submenu for file; false (nothing added) without entries.
    bool addSendToMenu(QMenu *menu, const std::string &file);
    void openHistory(int index);
    void updateStatus();
    QMessageBox::StandardButton
    message(QMessageBox::Icon icon, const QString &text,
            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    WindowStart m_start;
    settings::CompareOptions m_options;
    core::StartupFlags m_flags;
    std::string m_programDir;
    std::string m_sendTo;
    std::array<FilePane *, 2> m_panes{};
    std::array<std::string, 2> m_previous; // each pane's last directory, for the synchronisation
    bool m_synchronising = false;
    bool m_cleared = false; // the clear command ran: nothing is written on close
    bool m_shown = false;
    SplitterMode m_risizeMode = SplitterMode::KeepRatios;
    int m_dirOpenPane = 0;
    std::string m_elseDir;
    std::string m_lastOutputDir; // where the job's output dialogs open next

    // Stored window values and the split ratios of mode 0.
    TwipsValue m_left, m_top, m_width, m_height, m_splitL, m_splitR, m_splitM;
    std::array<TwipsValue, 4> m_colWidths; // Old 1, Old 2, New 1, New 2
    std::array<double, 3> m_ratios{};

    QSplitter *m_mainSplitter = nullptr; // imgSplitter: panes over the result list
    std::array<QPushButton *, 3> m_btnEQ{};
    std::array<QPushButton *, 3> m_btnEQSel{};
    QToolButton *m_btnWinMode = nullptr;
    ResultList *m_outList = nullptr;
    std::array<QRadioButton *, 3> m_optListDir{};
    QButtonGroup *m_listDirGroup = nullptr;
    QToolButton *m_btnListElse = nullptr;
    QCheckBox *m_optSbnList = nullptr;
    QCheckBox *m_optCsvList = nullptr;
    QCheckBox *m_chkSubDir = nullptr; // CompRecursive
    QCheckBox *m_optMrgSrc = nullptr;
    QPushButton *m_btnRun = nullptr;
    QPushButton *m_btnDirRun = nullptr;
    QPushButton *m_btnClose = nullptr;
    QPushButton *m_btnListClear = nullptr;
    QLabel *m_statusLabel = nullptr;
    QTimer *m_timer1 = nullptr;

    std::array<QAction *, 5> m_matchLine{};
    std::array<QAction *, 3> m_pattern{};
    std::array<jobs::PatternSlot, 3> m_patternSlots;
    QMenu *m_patternMenu = nullptr;
    QMenu *m_charsetMenu = nullptr;
    QAction *m_directCharset = nullptr;
    QMenu *m_popMenu = nullptr;
    QMenu *m_popChangeDir = nullptr;
    int m_popPane = 0;
};

// Creates the application object, shows the start-up screen and the window
// and runs the event loop; returns the program's exit status. Only the
// window path creates a QApplication, so the batch jobs run with no display.
int runMainWindow(int argc, char **argv, const WindowStart &start);

// The start-up order inside a running application: with VerDisp 0 the
// version window shows as the start-up screen while the main window loads
// hidden, and the main window appears 1.5 s after the screen did; with
// VerDisp set the main window shows at once.
std::unique_ptr<DorvanF0> startMainWindow(const WindowStart &start);

// Loads Qt's own Japanese texts (qtbase_ja.qm of the Qt translations), so
// that the standard file and folder dialogs and the context menus of text
// boxes speak Japanese inside the Japanese window; false when they are not
// installed, and the window goes on with Qt's English texts.
bool installQtJapanese(QCoreApplication &app);

} // namespace dorvan::ui
