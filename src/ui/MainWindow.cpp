/*
 * Builds the main window and keeps its two panes, output choices, options and status line in step.
 * Construction runs once in a fixed order: controls, then stored options, then the panes that
 * depend on both. Afterwards, signal handlers change the panes, the output buttons or m_options
 * and finish in updateStatus, which works out the status text again from all of these. Commands go
 * through withCommandEnv, which hands the functions of JobCommands.h a snapshot of the panes and a
 * temporary WindowJobState, so whatever must outlive the call is copied back to members.
 * m_previous holds the last known directory of each pane and has to be updated with every move,
 * because synchronised moves are worked out from it.
 */
#include "MainWindow.h"
#include "QtText.h"

#include "FileOperations.h"
#include "HistoryDialog.h"
#include "JobCommands.h"
#include "MainWindowMessages.h"
#include "MainWindowVersion.h"
#include "OptionsDialog.h"
#include "ReportViewer.h"
#include "core/Paths.h"
#include "jobs/History.h"
#include "jobs/MenuStates.h"
#include "jobs/OutputChoice.h"
#include "jobs/PaneList.h"
#include "settings/Locations.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDrag>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>

namespace dorvan::ui {

namespace {

// The caption doubles as the accessible name. A caller whose caption is a symbol or too short to
// be understood when read aloud sets another name afterwards, as addThree and BtnListClear do.
QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAccessibleName(caption);
    return b;
}

} // namespace

// The order of the calls matters. The controls must exist before options are applied to them, and
// LoadOptions must run before startPanes and checkFixedOutputDir, which read m_options for the
// file type rows, the click mode, the start directories and the output directory.
DorvanF0::DorvanF0(const WindowStart &start, QWidget *parent) : QMainWindow(parent), m_start(start)
{
    setObjectName(QStringLiteral("DorvanF0"));
    setWindowTitle(QStringLiteral("Dorvan"));
    setAccessibleName(QStringLiteral("Dorvan"));
    m_flags.MergeOriginPrefixes = start.MergeOriginPrefixes;
    m_flags.DebugLog = start.DebugLog;
    m_flags.StartupComplete = true;

    m_programDir = settings::programDirectory();
    m_sendTo = settings::ReadShellFolder("SendTo");
    createControls();
    orderTabs();
    createMenus();
    createPopups();
    resize(960, 680);
    readWindowSettings();
    settings::LoadOptions(m_options);
    jobs::clearDirectCharsetCode(m_options);
    // When this changes the box, its toggled handler runs at once and writes 1 back to
    // CompRecursive, so any other non-zero stored value becomes 1 here.
    m_chkSubDir->setChecked(m_options.CompRecursive != 0);
    startPanes();
    applySplitterMode(false);
    // Comes after createControls has put Old Dir on, since a valid fixed directory has to switch
    // that button off again.
    checkFixedOutputDir();
    applyScreenFont();
    refreshMatchMenu();
    reloadPatterns();
    buildCharsetMenu();
    updateStatus();
}

DorvanF0::~DorvanF0() = default;

// Creates the panes first because the layouts and many handlers reach them through pane(). The
// status label comes last, and updateStatus returns early while there is none, so a signal raised
// during construction does no harm there.
void DorvanF0::createControls()
{
    // One message function is shared by both panes, so their messages appear through this window's
    // own message().
    auto show = [this](QMessageBox::Icon icon, const QString &text) { message(icon, text); };
    for (int i = 0; i < 2; ++i) {
        auto *p = new FilePane(i, show, this);
        m_panes[static_cast<size_t>(i)] = p;
        connect(p, &FilePane::movedByUser, this,
                [this, i](const QString &prev, const QString &now, bool shift) {
                    paneMoved(i, prev, now, shift);
                });
        connect(p, &FilePane::selectionChanged, this, &DorvanF0::updateStatus);
        connect(p, &FilePane::fileActivated, this, [this, i] { fileActivated(i); });
        connect(p, &FilePane::contextMenuWanted, this,
                [this, i](bool onFiles, const QPoint &pos) { showPanePopup(i, onFiles, pos); });
        // Press and release of the directory button share m_timer1 and m_dirOpenPane. A release
        // within 900 ms finds the timer still running, stops it and opens the history; a longer
        // hold lets the timer fire and open the popup, and the later release then does nothing.
        connect(p, &FilePane::directoryButtonPressed, this, [this, i] {
            m_dirOpenPane = i;
            m_timer1->start();
        });
        connect(p, &FilePane::directoryButtonReleased, this, [this] {
            if (!m_timer1->isActive())
                return; // the popup has opened already
            m_timer1->stop();
            openHistory(m_dirOpenPane);
        });
        connect(p, &FilePane::filesDropped, this, [this] {
            raise();
            activateWindow();
        });
        // Only KeepRatios reacts to a drag, by applying the mode again. In the other modes the
        // dragged position stays.
        connect(p->splitter(), &QSplitter::splitterMoved, this, [this] {
            if (m_risizeMode == SplitterMode::KeepRatios)
                applySplitterMode(false);
        });
    }
    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(900);
    // Single shot, so one press opens the popup once at most, and isActive() is false after the
    // timeout, which the release handler relies on.
    m_timer1->setSingleShot(true);
    connect(m_timer1, &QTimer::timeout, this, [this] {
        m_popPane = m_dirOpenPane;
        // The button is looked up by its object name to place the popup under its lower left
        // corner. If no such child is found, the popup opens at the mouse pointer.
        QWidget *b =
            pane(m_dirOpenPane)
                ->findChild<QToolButton *>(QStringLiteral("BtnDirOpen_%1").arg(m_dirOpenPane));
        m_popChangeDir->popup(b ? b->mapToGlobal(QPoint(0, b->height())) : QCursor::pos());
    });

    auto *top = new QWidget(this);
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(m_panes[0], 1);
    topLayout->addWidget(createMiddleButtons());
    topLayout->addWidget(m_panes[1], 1);

    m_mainSplitter = new QSplitter(Qt::Vertical, this);
    m_mainSplitter->setObjectName(QStringLiteral("imgSplitter"));
    m_mainSplitter->addWidget(top);
    m_mainSplitter->addWidget(createBottom());
    m_mainSplitter->setChildrenCollapsible(false);
    connect(m_mainSplitter, &QSplitter::splitterMoved, this, [this] {
        if (m_risizeMode == SplitterMode::KeepRatios)
            applySplitterMode(false);
    });
    setCentralWidget(m_mainSplitter);

    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("sbStatusBar"));
    m_statusLabel = new QLabel(bar);
    m_statusLabel->setObjectName(QStringLiteral("sbStatusText"));
    m_statusLabel->setAccessibleName(QStringLiteral("ｽﾃｰﾀｽ"));
    bar->addWidget(m_statusLabel, 1);
    setStatusBar(bar);
}

// The returned widget is placed between the two panes by createControls. Both button groups pass
// their position 0 to 2 to one handler, so the order of the captions and tips must match the cases
// in equalDirectories and selectSameNames.
QWidget *DorvanF0::createMiddleButtons()
{
    auto *w = new QWidget(this);
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->addStretch(1);
    const QString eqCaptions[3] = {QStringLiteral("→"), QStringLiteral("←"), QStringLiteral("⇔")};
    const QString eqTips[3] = {QStringLiteral("New を Old と同じﾃﾞｨﾚｸﾄﾘへ"),
                               QStringLiteral("Old を New と同じﾃﾞｨﾚｸﾄﾘへ"),
                               QStringLiteral("Old と New のﾃﾞｨﾚｸﾄﾘを入替え")};
    // One column of three narrow buttons, each named and announced by its tip.
    auto addThree = [this, w, v](const QString &name, const QString(&captions)[3],
                                 const QString(&tips)[3], std::array<QPushButton *, 3> &buttons,
                                 void (DorvanF0::*run)(int)) {
        for (int i = 0; i < 3; ++i) {
            auto *b = button(w, name.arg(i), captions[i]);
            b->setToolTip(tips[i]);
            // Replaces the accessible name set by button(), because the caption here is only an
            // arrow or a comparison sign.
            b->setAccessibleName(tips[i]);
            b->setMaximumWidth(44);
            // run and i are captured by value. They are a parameter and a loop variable, and both
            // are gone by the time a click arrives.
            connect(b, &QPushButton::clicked, this, [this, run, i] { (this->*run)(i); });
            buttons[static_cast<size_t>(i)] = b;
            v->addWidget(b);
        }
        v->addSpacing(12);
    };
    addThree(QStringLiteral("BtnEQ_%1"), eqCaptions, eqTips, m_btnEQ, &DorvanF0::equalDirectories);
    const QString selCaptions[3] = {QStringLiteral("≦"), QStringLiteral("≧"), QStringLiteral("＝")};
    const QString selTips[3] = {QStringLiteral("Old で選択した名前を New で選択"),
                                QStringLiteral("New で選択した名前を Old で選択"),
                                QStringLiteral("両方にある名前を両方で選択")};
    addThree(QStringLiteral("BtnEQSel_%1"), selCaptions, selTips, m_btnEQSel,
             &DorvanF0::selectSameNames);
    m_btnWinMode = new QToolButton(w);
    m_btnWinMode->setObjectName(QStringLiteral("BtnWinMode"));
    m_btnWinMode->setMinimumWidth(36);
    connect(m_btnWinMode, &QToolButton::clicked, this, &DorvanF0::cycleSplitterMode);
    v->addWidget(m_btnWinMode, 0, Qt::AlignHCenter);
    v->addStretch(1);
    return w;
}

// Builds the lower half: the result list takes the spare width, and the output frame and run
// buttons stand in a column to its right.
QWidget *DorvanF0::createBottom()
{
    auto *w = new QWidget(this);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    m_outList = new ResultList(w);
    m_outList->setObjectName(QStringLiteral("OutList"));
    m_outList->setAccessibleName(QStringLiteral("結果一覧"));
    m_outList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_outList->setDragEnabled(true);
    m_outList->setDragDropMode(QAbstractItemView::DragOnly);
    m_outList->setContextMenuPolicy(Qt::CustomContextMenu);
    // A double click and Enter (both "activated") show a result in the viewer.
    connect(m_outList, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *it) { viewResult(m_outList->row(it)); });
    connect(m_outList, &QWidget::customContextMenuRequested, this, &DorvanF0::showResultPopup);
    h->addWidget(m_outList, 1);

    auto *right = new QVBoxLayout;
    auto *frame = new QGroupBox(QStringLiteral(" 出力結果ﾌｧｲﾙ "), w);
    frame->setObjectName(QStringLiteral("ChkFrame"));
    auto *grid = new QGridLayout(frame);
    const QString dirCaptions[3] = {QStringLiteral("Old Dir"), QStringLiteral("New Dir"),
                                    QStringLiteral("Else")};
    auto *group = new QButtonGroup(frame);
    m_listDirGroup = group;
    for (int i = 0; i < 3; ++i) {
        auto *r = new QRadioButton(dirCaptions[i], frame);
        r->setObjectName(QStringLiteral("OptListDir_%1").arg(i));
        // The group makes the three buttons exclusive across the grid. clearOutputLocationButtons
        // has to lift that exclusivity to switch them all off.
        group->addButton(r, i);
        grid->addWidget(r, i, 0);
        m_optListDir[static_cast<size_t>(i)] = r;
        // Connected to clicked, not toggled. Changing a button from code, as checkFixedOutputDir
        // and optionsChanged do, therefore asks nothing, while a click on the Else button that is
        // already on still opens the folder dialog.
        connect(r, &QRadioButton::clicked, this, [this, i] { chooseOutputLocation(i); });
    }
    m_optListDir[0]->setChecked(true);
    m_btnListElse = new QToolButton(frame);
    m_btnListElse->setObjectName(QStringLiteral("BtnListElse"));
    m_btnListElse->setText(QStringLiteral("…"));
    m_btnListElse->setAccessibleName(QStringLiteral("出力先ﾃﾞｨﾚｸﾄﾘの選択"));
    m_btnListElse->setToolTip(QStringLiteral("出力先ﾃﾞｨﾚｸﾄﾘの選択"));
    connect(m_btnListElse, &QToolButton::clicked, this, &DorvanF0::chooseElseDir);
    grid->addWidget(m_btnListElse, 2, 1);
    auto check = [frame](const QString &name, const QString &caption, const QString &tip) {
        auto *c = new QCheckBox(caption, frame);
        c->setObjectName(name);
        c->setToolTip(tip);
        return c;
    };
    m_optSbnList = check(QStringLiteral("OptSbnList"), QStringLiteral("Sbn List"),
                         QStringLiteral("差分のみのﾌｧｲﾙを同時に出力します"));
    m_optCsvList = check(QStringLiteral("OptCsvList"), QStringLiteral("Csv List"),
                         QStringLiteral("一覧形式のﾌｧｲﾙを同時に出力します"));
    m_optMrgSrc = check(QStringLiteral("OptMrgSrc"), QStringLiteral("Mrg Src"),
                        QStringLiteral("結合したｿｰｽを同時に出力します"));
    // toggled also fires when code changes a box, so the status preview follows these three
    // however they are set.
    for (QCheckBox *c : {m_optSbnList, m_optCsvList, m_optMrgSrc})
        connect(c, &QCheckBox::toggled, this, [this] { updateStatus(); });
    grid->addWidget(m_optSbnList, 0, 2);
    grid->addWidget(m_optCsvList, 1, 2);
    grid->addWidget(m_optMrgSrc, 2, 2);
    m_chkSubDir = check(QStringLiteral("ChkSubDir"), QStringLiteral("ｻﾌﾞﾌｫﾙﾀﾞ"),
                        QStringLiteral("ｻﾌﾞﾌｫﾙﾀﾞのﾌｧｲﾙも同じ相対ﾊﾟｽのﾌｧｲﾙと比較します"));
    m_chkSubDir->setAccessibleName(QStringLiteral("ｻﾌﾞﾌｫﾙﾀﾞも比較"));
    // The box and CompRecursive must agree: outputState reads the box, while the jobs receive
    // m_options as well. This handler is what carries a change of the box into the options.
    connect(m_chkSubDir, &QCheckBox::toggled, this, [this](bool on) {
        m_options.CompRecursive = on ? 1 : 0;
        updateStatus();
    });
    grid->addWidget(m_chkSubDir, 0, 3);
    right->addWidget(frame);

    m_btnRun = button(w, QStringLiteral("BtnRun"), QStringLiteral("ﾃｷｽﾄｺﾝﾍﾟｱ開始"));
    m_btnDirRun =
        button(w, QStringLiteral("BtnDirRun"), QStringLiteral("ﾃﾞｨﾚｸﾄﾘｺﾝﾍﾟｱ開始(ｶﾚﾝﾄﾊﾟｽ)"));
    m_btnClose = button(w, QStringLiteral("BtnClose"), QStringLiteral("終了"));
    m_btnListClear = button(w, QStringLiteral("BtnListClear"), QStringLiteral("Clear"));
    m_btnListClear->setToolTip(QStringLiteral("結果一覧クリア"));
    m_btnListClear->setAccessibleName(QStringLiteral("結果一覧クリア"));
    m_btnRun->setDefault(true);
    // The pane index matters only to commands that work on ActivePane. These two buttons have no
    // such pane and pass 0.
    connect(m_btnRun, &QPushButton::clicked, this, [this] { runCommand(Command::BtnRun, 0); });
    connect(m_btnDirRun, &QPushButton::clicked, this,
            [this] { runCommand(Command::MenuDirCompCurentPath, 0); });
    connect(m_btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(m_btnListClear, &QPushButton::clicked, this, &DorvanF0::clearResults);
    auto *buttons = new QGridLayout;
    buttons->addWidget(m_btnRun, 0, 0, 1, 2);
    buttons->addWidget(m_btnDirRun, 1, 0, 1, 2);
    buttons->addWidget(m_btnListClear, 2, 0);
    buttons->addWidget(m_btnClose, 2, 1);
    right->addLayout(buttons);
    right->addStretch(1);
    h->addLayout(right);
    return w;
}

// Tab visits the controls as they stand on the screen: the Old pane, the
// buttons between the panes, the New pane, then the result list and the
// output frame, the run buttons, Clear and 終了 (the panes are built first,
// so without this the middle column would come after the New pane).
void DorvanF0::orderTabs()
{
    QWidget *previous = pane(0)->findChild<QToolButton *>(QStringLiteral("BtnDirOpen_0"));
    // Each call links the next widget behind the previous one and then moves the chain on, so the
    // order of the calls below is the Tab order.
    auto after = [&previous](QWidget *next) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    };
    for (QPushButton *b : m_btnEQ)
        after(b);
    for (QPushButton *b : m_btnEQSel)
        after(b);
    after(m_btnWinMode);
    // Starts a second chain at the run button. The controls between BtnWinMode and this one keep
    // the order in which they were created.
    previous = m_btnDirRun;
    after(m_btnListClear);
    after(m_btnClose);
}

// Sets the file type rows and the click mode before the first listing, then picks the start
// directories: those given at start, else the remembered ones, else the program directory.
void DorvanF0::startPanes()
{
    const auto rows = jobs::fileTypeRows(m_options);
    pane(0)->setFileTypeRows(rows, jobs::storedFileTypeIndex(m_options, 0));
    pane(1)->setFileTypeRows(rows, jobs::storedFileTypeIndex(m_options, 1));
    pane(0)->setSingleClick(m_options.DirBoxSClick != 0);
    pane(1)->setSingleClick(m_options.DirBoxSClick != 0);

    std::string dirs[2] = {m_start.OldDir, m_start.NewDir};
    // The start directories count only as a pair. With OldDir set and NewDir empty, both are
    // replaced: by the stored pair when EndPath is on, otherwise by the program directory.
    if (dirs[0].empty() || dirs[1].empty()) {
        if (m_options.EndPath != 0) {
            dirs[0] = settings::ReadSetting("Option", "EndPathOld", m_programDir);
            dirs[1] = settings::ReadSetting("Option", "EndPathNew", m_programDir);
        } else {
            dirs[0] = dirs[1] = m_programDir;
        }
    }
    const std::string files[2] = {m_start.OldFile, m_start.NewFile};
    for (int i = 0; i < 2; ++i) {
        // A stored setting can exist and still be empty, so the program directory is the fallback
        // here too.
        pane(i)->moveTo(dirs[i].empty() ? m_programDir : dirs[i]);
        // Records what the pane reports after the move instead of the requested path, so that
        // m_previous matches the directory the pane really shows.
        m_previous[static_cast<size_t>(i)] = pane(i)->directory();
        if (!files[i].empty())
            pane(i)->selectFile(core::FileNamePart(files[i]));
    }
}

// Brings the window in line with ContOutDir. A directory that has disappeared turns the option off
// in m_options and puts Old Dir on, so results have a location again. A valid one switches off all
// three buttons and the folder button.
void DorvanF0::checkFixedOutputDir()
{
    if (m_options.ContOutDir == 0)
        return;
    if (!core::IsDirectory(m_options.ContOutDirPath)) {
        message(QMessageBox::Warning,
                QStringLiteral("出力結果ﾌｧｲﾙを出力するﾃﾞｨﾚｸﾄﾘが見つかりません"));
        m_options.ContOutDir = 0;
        m_optListDir[0]->setChecked(true);
        return;
    }
    // The fixed directory comes before any choice: none of the three is on.
    clearOutputLocationButtons();
    m_btnListElse->setEnabled(false);
}

// Called after the user has moved a pane; the other pane may follow. Shift inverts the
// DirBoxSynchro option for this one move: with the option on it keeps the other pane still, with
// the option off it takes it along.
void DorvanF0::paneMoved(int index, const QString &previous, const QString &now, bool shift)
{
    (void)previous;
    const size_t i = static_cast<size_t>(index);
    // The old directory comes from m_previous and must be saved before the next line overwrites
    // it, since synchroTarget compares old and new. The record is updated even when no
    // synchronising follows, or the next move would start from a stale directory.
    const std::string prev = m_previous[i];
    m_previous[i] = ss(now);
    bool synchro = m_options.DirBoxSynchro != 0;
    if (shift)
        synchro = !synchro;
    if (m_synchronising || !synchro) {
        updateStatus();
        return;
    }
    const int other = 1 - index;
    const std::string target = jobs::synchroTarget(prev, ss(now), pane(other)->directory());
    // A joined path that is no directory leaves the other pane where it is.
    if (!target.empty() && core::IsDirectory(target)) {
        // While the flag is set, a move reported by the other pane only updates its record and the
        // status. Without it the two panes could keep moving each other.
        m_synchronising = true;
        pane(other)->moveTo(target);
        m_previous[static_cast<size_t>(other)] = pane(other)->directory();
        m_synchronising = false;
    }
    updateStatus();
}

// Moves one pane from code, leaves the other alone and keeps m_previous up to date. Code that
// calls moveTo directly must update that record itself.
void DorvanF0::movePane(int index, const std::string &dir)
{
    FilePane *p = pane(index);
    p->moveTo(dir);
    m_previous[static_cast<size_t>(index)] = p->directory();
    updateStatus();
}

void DorvanF0::refreshPanes()
{
    pane(0)->refresh();
    pane(1)->refresh();
    updateStatus();
}

void DorvanF0::equalDirectories(int button)
{
    // Both directories are copied before anything moves, which the swap needs. With Old at /x and
    // New at /y, button 2 moves Old to /y first and then New to /x, although by then no pane shows
    // /x any more.
    const std::string a = pane(0)->directory(), b = pane(1)->directory();
    if (a == b)
        return;
    switch (button) {
    case 0:
        movePane(1, a);
        break;
    case 1:
        movePane(0, b);
        break;
    default:
        movePane(0, b);
        movePane(1, a);
        break;
    }
}

// Buttons 0 and 1 take the selection of the pane with that number over to the other one: 0 selects
// in New what is selected in Old. Button 2 ignores the current selection and selects the names
// listed in both panes.
void DorvanF0::selectSameNames(int button)
{
    if (button < 2) {
        pane(1 - button)->selectNames(pane(button)->selectedNames());
        return;
    }
    const auto a = pane(0)->listedNames();
    const auto b = pane(1)->listedNames();
    // A set keeps the lookup quick for long lists. With a, b, c in Old and b, c, d in New, the
    // result is b, c, in the order of the Old list. Names must match exactly, including case.
    const std::set<std::string> inB(b.begin(), b.end());
    std::vector<std::string> both;
    for (const std::string &name : a)
        if (inB.count(name))
            both.push_back(name);
    pane(0)->selectNames(both);
    pane(1)->selectNames(both);
}

// A double click runs what the popup's default item runs: the same-name
// selection, or the opening with the associated application, which says
// when the file cannot be opened.
void DorvanF0::fileActivated(int index)
{
    // The pane index serves as the button number: a double click in Old (0) selects the same names
    // in New, and one in New (1) selects them in Old.
    if (m_options.OptDbClick != 0)
        selectSameNames(index);
    else
        fileActivatedOpen(index);
}

void DorvanF0::fileActivatedOpen(int index)
{
    const std::vector<std::string> names = pane(index)->selectedNames();
    // With nothing selected there is no file to open, so this ends without a message.
    if (names.empty())
        return;
    openWithApplication(this, selectedFile(index));
}

// Deletes the stored settings after a confirmation whose default is No, so pressing Enter by
// mistake keeps them. Any answer but Yes leaves everything untouched.
void DorvanF0::clearSettingsAndQuit()
{
    const QString path = qs(settings::settingsFilePath());
    const auto answer =
        message(QMessageBox::Warning,
                QStringLiteral("DorvanToolの設定ファイル(") + path +
                    QStringLiteral(")のみをクリアします。\n"
                                   "処理終了後、ﾊﾟｯｹｰｼﾞ管理よりDorvanToolを削除してください。\n"
                                   "設定ファイルをクリアしてよろしいですか？"),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    settings::DeleteSettingsKey("Option");
    settings::DeleteSettingsKey("Settings");
    settings::DeleteSettingsKey("");
    message(QMessageBox::Information,
            QStringLiteral("処理が終了しました\nﾊﾟｯｹｰｼﾞ管理よりDorvanToolを削除してください。"));
    // The program ends without its closing sequence, so nothing is written back.
    m_cleared = true;
    close();
    // Ends the event loop explicitly, so the program stops even if closing this window alone would
    // not end it.
    QCoreApplication::exit(0);
}

// Runs fn with an environment built from the window as it is now. The environment refers to local
// variables, so fn must not keep it or any reference into it after returning. Only LastOutputDir
// is copied back here, whether fn succeeded or not; a caller that wants another changed field,
// such as ElseDir, has to take it inside fn.
bool DorvanF0::withCommandEnv(int activePane, const std::function<bool(CommandEnv &)> &fn)
{
    const jobs::PaneState oldPane = pane(0)->state(), newPane = pane(1)->state();
    WindowJobState state;
    state.output = outputState();
    state.LastOutputDir = m_lastOutputDir;
    state.ActivePane = activePane;
    // The pane states are copies and stay fixed during the call, but m_options is passed by
    // reference, so a change made to it while fn runs is visible through env.options.
    CommandEnv env{this, oldPane, newPane, m_options, m_flags, state, *this};
    const bool done = fn(env);
    m_lastOutputDir = state.LastOutputDir;
    return done;
}

void DorvanF0::chooseElseDir()
{
    withCommandEnv(0, [this](CommandEnv &env) {
        // The ui:: prefix is needed: inside the class the plain name would find this member
        // function instead of the one in JobCommands.h. On cancel m_elseDir keeps its value.
        if (ui::chooseElseDir(env))
            m_elseDir = env.state.output.ElseDir;
        return true;
    });
    updateStatus();
}

// A click on OptListDir i; while the output directory is fixed the user is
// asked to release it first, and keeping it leaves no button on.
void DorvanF0::chooseOutputLocation(int i)
{
    withCommandEnv(0, [this, i](CommandEnv &env) {
        // m_options is passed separately because env holds it as const, and releasing the fixed
        // directory has to change it.
        if (ui::chooseOutputLocation(env, m_options, i))
            m_elseDir = env.state.output.ElseDir;
        else
            clearOutputLocationButtons();
        return true;
    });
    updateStatus();
}

// No location button on: the fixed output directory is in force.
void DorvanF0::clearOutputLocationButtons()
{
    // An exclusive group does not let its checked button be switched off without another taking
    // over. The setting is lifted for the loop and restored at once, so that later clicks exclude
    // each other again.
    m_listDirGroup->setExclusive(false);
    for (QRadioButton *r : m_optListDir)
        r->setChecked(false);
    m_listDirGroup->setExclusive(true);
}

// The dialog gets m_options itself, and optionsChanged runs however the dialog was closed, so the
// window matches the record in either case.
void DorvanF0::showOptions()
{
    DorvanFo dialog(m_options, m_patternSlots, this);
    dialog.exec();
    optionsChanged();
}

void DorvanF0::optionsChanged()
{
    for (int i = 0; i < 2; ++i) {
        pane(i)->setSingleClick(m_options.DirBoxSClick != 0);
        // The rows are built again from the options, and the current index is passed along so that
        // the pane keeps its chosen file type.
        pane(i)->setFileTypeRows(jobs::fileTypeRows(m_options), pane(i)->fileTypeIndex());
    }
    // A fixed directory is checked again, since it may have just been set. When none is fixed, all
    // three buttons can still be off from an earlier fixed one; Old Dir is then put on, so a
    // location is always chosen.
    if (m_options.ContOutDir != 0)
        checkFixedOutputDir();
    else if (!m_optListDir[0]->isChecked() && !m_optListDir[1]->isChecked() &&
             !m_optListDir[2]->isChecked())
        m_optListDir[0]->setChecked(true);
    applyScreenFont();
    refreshMatchMenu();
    refreshPatternMenu();
    buildCharsetMenu();
    updateStatus();
}

// Collects the output choices from the controls for both the jobs and the status preview, so the
// preview is worked out from the same values a job would get.
jobs::OutputState DorvanF0::outputState() const
{
    jobs::OutputState out;
    // Stays in force while ContOutDir is on, whatever the buttons show. With ContOutDir off and
    // New Dir checked, for example, it becomes NewDir below.
    out.OutputLocation = core::ResultLocation::ContOutDirPath;
    if (m_options.ContOutDir == 0) {
        if (m_optListDir[0]->isChecked())
            out.OutputLocation = core::ResultLocation::OldDir;
        else if (m_optListDir[1]->isChecked())
            out.OutputLocation = core::ResultLocation::NewDir;
        else if (m_optListDir[2]->isChecked())
            out.OutputLocation = core::ResultLocation::ElseDir;
    }
    out.ElseDir = m_elseDir;
    out.OptSbnList = m_optSbnList->isChecked();
    out.OptCsvList = m_optCsvList->isChecked();
    out.OptMrgSrc = m_optMrgSrc->isChecked();
    out.CompRecursive = m_chkSubDir->isChecked();
    return out;
}

// index becomes ActivePane for the command. If a check refused the job or the user cancelled, the
// panes are not listed again.
void DorvanF0::runCommand(Command command, int index)
{
    if (!withCommandEnv(index, [command](CommandEnv &env) { return ui::runCommand(command, env); }))
        return;
    // The job may have written into a pane's directory: list it again,
    // keeping what was selected.
    for (int i = 0; i < 2; ++i) {
        // The selection has to be read before refresh() rebuilds the list, and is then restored by
        // name, because rows may have shifted when new result files appear.
        const std::vector<std::string> selected = pane(i)->selectedNames();
        pane(i)->refresh();
        pane(i)->selectNames(selected);
    }
    updateStatus();
}

// Returns as soon as the dialog is shown. The chosen directory arrives later through the callback,
// which uses this window; the window is the dialog's parent, so the dialog cannot outlive it.
void DorvanF0::openHistory(int index)
{
    // Window-modal, without a nested event loop: the dialog deletes itself
    // when it closes.
    auto *dlg = new DorvanFr(
        index, [this](int p, const std::string &dir) { movePane(p, dir); }, this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->open();
}

// The text stays only until the next updateStatus, which replaces it with the preview.
void DorvanF0::setStatusText(const QString &text)
{
    m_statusLabel->setText(text);
}

// Refreshes everything derived from the panes, options and output buttons. It may be called at any
// time, even during construction, and has to be called after each change to one of these.
void DorvanF0::updateStatus()
{
    if (!m_statusLabel || !pane(0) || !pane(1))
        return;
    // The folder button is usable only when Else is checked and no fixed directory overrides it.
    m_btnListElse->setEnabled(m_options.ContOutDir == 0 && m_optListDir[2]->isChecked());
    if (pane(0)->directory().empty() || pane(1)->directory().empty())
        return; // still loading
    const jobs::Preview preview =
        jobs::statusPreview(outputState(), pane(0)->state(), pane(1)->state(), m_options);
    // The preview may settle on a directory for Else, so refreshing the status also updates
    // m_elseDir. The next outputState call then passes that directory on to the job.
    m_elseDir = preview.elseDir;
    m_statusLabel->setText(QString::fromStdString(preview.text));
}

// Shows a message with this window as parent and returns the button pressed, which callers such as
// clearSettingsAndQuit compare with the answer they need.
QMessageBox::StandardButton DorvanF0::message(QMessageBox::Icon icon, const QString &text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton)
{
    return showMessage(this, {icon, QString(), text, buttons, defaultButton});
}

} // namespace dorvan::ui
