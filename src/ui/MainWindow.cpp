#include "MainWindow.h"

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

constexpr int kTwipsPerPixel = 15;
constexpr int kDefaultSplitLR = 2040; // twips
constexpr int kDefaultSplitM = 5265;  // twips

QString qs(const std::string &s)
{
    return QFile::decodeName(QByteArray::fromStdString(s));
}

std::string ss(const QString &s)
{
    return QFile::encodeName(s).toStdString();
}

std::string utf8(const QString &s)
{
    return s.toStdString();
}

// A number stored in twips, or nothing when missing or not a number.
TwipsValue readTwips(const char *name)
{
    TwipsValue v;
    const std::string text = settings::ReadSetting("Settings", name, "");
    bool ok = false;
    const double twips = QString::fromStdString(text).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(twips) || std::fabs(twips) > 1e7)
        return v;
    v.stored = text;
    v.pixels = static_cast<int>(std::lround(twips / kTwipsPerPixel));
    return v;
}

// The screen font: the stored family when it is installed, else the first
// installed Japanese family, else the application's font.
QFont screenFont(const std::string &name, int size)
{
    QFont font = QApplication::font();
    const QStringList families = QFontDatabase::families();
    const QString wanted = QString::fromStdString(name);
    if (families.contains(wanted)) {
        font.setFamily(wanted);
    } else {
        for (const char *candidate : {"Noto Sans CJK JP", "Noto Sans JP", "IPAPGothic", "IPAGothic",
                                      "VL PGothic", "TakaoPGothic", "Droid Sans Japanese"}) {
            if (families.contains(QString::fromLatin1(candidate))) {
                font.setFamily(QString::fromLatin1(candidate));
                break;
            }
        }
    }
    if (size > 0 && size < 100)
        font.setPointSize(size);
    return font;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAccessibleName(caption);
    return b;
}

QAction *action(QMenu *menu, const QString &name, const QString &caption)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(name);
    return a;
}

} // namespace

std::string TwipsValue::textFor(int currentPixels) const
{
    if (!stored.empty() && currentPixels == pixels)
        return stored;
    return std::to_string(static_cast<long>(currentPixels) * kTwipsPerPixel);
}

QString ResultList::pathAt(int row) const
{
    const QListWidgetItem *it = item(row);
    return it ? it->data(Qt::UserRole).toString() : QString();
}

std::unique_ptr<QMimeData> ResultList::dragData() const
{
    QList<QUrl> urls;
    for (int row = 0; row < count(); ++row) {
        const QListWidgetItem *it = item(row);
        const QString path = it->data(Qt::UserRole).toString();
        if (!it->isSelected() || path.isEmpty())
            continue;
        const QUrl url = QUrl::fromLocalFile(path);
        if (!urls.contains(url))
            urls.push_back(url);
    }
    if (urls.isEmpty())
        return nullptr;
    auto mime = std::make_unique<QMimeData>();
    mime->setUrls(urls);
    return mime;
}

void ResultList::startDrag(Qt::DropActions)
{
    std::unique_ptr<QMimeData> mime = dragData();
    if (!mime)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(mime.release());
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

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
    startPanes();
    applySplitterMode(false);
    checkFixedOutputDir();
    applyScreenFont();
    refreshMatchMenu();
    reloadPatterns();
    buildCharsetMenu();
    updateStatus();
}

DorvanF0::~DorvanF0() = default;

void DorvanF0::createControls()
{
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
        connect(p->splitter(), &QSplitter::splitterMoved, this, [this] {
            if (m_risizeMode == 0)
                applySplitterMode(false);
        });
    }
    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(900);
    m_timer1->setSingleShot(true);
    connect(m_timer1, &QTimer::timeout, this, [this] {
        m_popPane = m_dirOpenPane;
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
        if (m_risizeMode == 0)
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
            b->setAccessibleName(tips[i]);
            b->setMaximumWidth(44);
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
        group->addButton(r, i);
        grid->addWidget(r, i, 0);
        m_optListDir[static_cast<size_t>(i)] = r;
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
    for (QCheckBox *c : {m_optSbnList, m_optCsvList, m_optMrgSrc})
        connect(c, &QCheckBox::toggled, this, [this] { updateStatus(); });
    grid->addWidget(m_optSbnList, 0, 2);
    grid->addWidget(m_optCsvList, 1, 2);
    grid->addWidget(m_optMrgSrc, 2, 2);
    right->addWidget(frame);

    m_btnRun = button(w, QStringLiteral("BtnRun"), QStringLiteral("ﾃｷｽﾄｺﾝﾍﾟｱ開始"));
    m_btnDirRun =
        button(w, QStringLiteral("BtnDirRun"), QStringLiteral("ﾃﾞｨﾚｸﾄﾘｺﾝﾍﾟｱ開始(ｶﾚﾝﾄﾊﾟｽ)"));
    m_btnClose = button(w, QStringLiteral("BtnClose"), QStringLiteral("終了"));
    m_btnListClear = button(w, QStringLiteral("BtnListClear"), QStringLiteral("Clear"));
    m_btnListClear->setToolTip(QStringLiteral("結果一覧クリア"));
    m_btnListClear->setAccessibleName(QStringLiteral("結果一覧クリア"));
    m_btnRun->setDefault(true);
    connect(m_btnRun, &QPushButton::clicked, this,
            [this] { runCommand(WindowCommand::TextCompare, 0); });
    connect(m_btnDirRun, &QPushButton::clicked, this,
            [this] { runCommand(WindowCommand::DirCompCurrent, 0); });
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
    auto after = [&previous](QWidget *next) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    };
    for (QPushButton *b : m_btnEQ)
        after(b);
    for (QPushButton *b : m_btnEQSel)
        after(b);
    after(m_btnWinMode);
    previous = m_btnDirRun;
    after(m_btnListClear);
    after(m_btnClose);
}

void DorvanF0::createMenus()
{
    QMenuBar *bar = menuBar();
    QMenu *manual = bar->addMenu(QStringLiteral("操作(&M)"));
    manual->setObjectName(QStringLiteral("MenuMainManual"));
    connect(
        action(manual, QStringLiteral("MenuTextCompStart"), QStringLiteral("ﾃｷｽﾄｺﾝﾍﾟｱ開始(&S)")),
        &QAction::triggered, this, [this] { runCommand(WindowCommand::TextCompare, 0); });
    QMenu *dirComp = manual->addMenu(QStringLiteral("ﾃﾞｨﾚｸﾄﾘｺﾝﾍﾟｱ開始(&D)"));
    dirComp->setObjectName(QStringLiteral("MenuDirComp"));
    connect(action(dirComp, QStringLiteral("MenuDirCompFullPath"), QStringLiteral("フルパス(&F)")),
            &QAction::triggered, this, [this] { runCommand(WindowCommand::DirCompFull, 0); });
    connect(action(dirComp, QStringLiteral("MenuDirCompCurentPath"),
                   QStringLiteral("カレントパス(&C)")),
            &QAction::triggered, this, [this] { runCommand(WindowCommand::DirCompCurrent, 0); });
    connect(action(dirComp, QStringLiteral("MenuDirCompNoPath"), QStringLiteral("パスなし(&N)")),
            &QAction::triggered, this, [this] { runCommand(WindowCommand::DirCompNone, 0); });
    connect(action(manual, QStringLiteral("MenuDirDatEdit"), QStringLiteral("ﾃﾞｨﾚｸﾄﾘ情報作成(&E)")),
            &QAction::triggered, this, [this] { runCommand(WindowCommand::DirEdit, 0); });
    manual->addSeparator()->setObjectName(QStringLiteral("MenuLine01"));
    QAction *end = action(manual, QStringLiteral("MenuEnd"), QStringLiteral("Dorvan の終了(&X)"));
    connect(end, &QAction::triggered, this, &QWidget::close);

    QMenu *option = bar->addMenu(QStringLiteral("ｵﾌﾟｼｮﾝ(&O)"));
    option->setObjectName(QStringLiteral("MenuMainOption"));
    connect(action(option, QStringLiteral("MenuListClear"), QStringLiteral("結果一覧ｸﾘｱ(&C)")),
            &QAction::triggered, this, &DorvanF0::clearResults);
    option->addSeparator()->setObjectName(QStringLiteral("MenuLine02"));
    QMenu *match = option->addMenu(QStringLiteral("一致条件(&M)"));
    match->setObjectName(QStringLiteral("MenuMatchGrp"));
    const QString matchCaptions[5] = {QStringLiteral(" 3行"), QStringLiteral(" 5行"),
                                      QStringLiteral(" 8行"), QStringLiteral("10行"),
                                      QStringLiteral("Else")};
    for (int i = 0; i < 5; ++i) {
        QAction *a = action(match, QStringLiteral("MenuMatchLine_%1").arg(i), matchCaptions[i]);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, i] { chooseMatchLine(i); });
        m_matchLine[static_cast<size_t>(i)] = a;
    }
    m_patternMenu = option->addMenu(QStringLiteral("条件ﾊﾟﾀｰﾝ(&P)"));
    m_patternMenu->setObjectName(QStringLiteral("MenuPatternGrp"));
    for (int i = 0; i < 3; ++i) {
        QAction *a = action(m_patternMenu, QStringLiteral("MenuPattern_%1").arg(i), QString());
        connect(a, &QAction::triggered, this, [this, i] { applyPattern(i); });
        m_pattern[static_cast<size_t>(i)] = a;
    }
    m_charsetMenu = option->addMenu(QStringLiteral("文字ｺｰﾄﾞ"));
    m_charsetMenu->setObjectName(QStringLiteral("MenuCharsetGrp"));
    option->addSeparator()->setObjectName(QStringLiteral("MenuLine03"));
    QAction *refresh =
        action(option, QStringLiteral("MenuRefresh"), QStringLiteral("最新の情報に更新(&R)"));
    refresh->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    refresh->setShortcutContext(Qt::WindowShortcut);
    addAction(refresh);
    connect(refresh, &QAction::triggered, this, &DorvanF0::refreshPanes);
    connect(action(option, QStringLiteral("MenuOption"), QStringLiteral("ｵﾌﾟｼｮﾝ設定(&O)")),
            &QAction::triggered, this, &DorvanF0::showOptions);

    QMenu *help = bar->addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    help->setObjectName(QStringLiteral("MenuMainHelp"));
    QAction *contents =
        action(help, QStringLiteral("MenuHelpContents"), QStringLiteral("目次(&C)"));
    contents->setShortcut(QKeySequence::HelpContents); // F1 opens the same help
    connect(contents, &QAction::triggered, this, &DorvanF0::showHelpContents);
    connect(action(help, QStringLiteral("menuReadme"), QStringLiteral("Readme表示")),
            &QAction::triggered, this, &DorvanF0::showReadme);
    connect(action(help, QStringLiteral("MenuHelpVersion"), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)")),
            &QAction::triggered, this, &DorvanF0::showVersion);
    help->addSeparator()->setObjectName(QStringLiteral("MenuLine04"));
    connect(action(help, QStringLiteral("MenuRegClear"), QStringLiteral("ｱﾝｲﾝｽﾄｰﾙ(ﾚｼﾞｽﾄﾘｸﾘｱ)")),
            &QAction::triggered, this, &DorvanF0::clearSettingsAndQuit);
}

void DorvanF0::createPopups()
{
    m_popMenu = new QMenu(this);
    m_popMenu->setObjectName(QStringLiteral("POPMenu"));
    m_popChangeDir = new QMenu(this);
    m_popChangeDir->setObjectName(QStringLiteral("POP_ChangeDir"));
    QAction *documents =
        action(m_popChangeDir, QStringLiteral("MenuPopCDir_0"), QStringLiteral("My Documents"));
    QAction *programDir =
        action(m_popChangeDir, QStringLiteral("MenuPopCDir_1"), QStringLiteral("Dorvan Dir"));
    connect(documents, &QAction::triggered, this, [this] {
        std::string dir = settings::ReadShellFolder("Personal");
        movePane(m_popPane, dir.empty() ? settings::homeDirectory() : dir);
    });
    connect(programDir, &QAction::triggered, this, [this] { movePane(m_popPane, m_programDir); });
}

void DorvanF0::readWindowSettings()
{
    m_left = readTwips("MainLeft");
    m_top = readTwips("MainTop");
    m_width = readTwips("MainWidth");
    m_height = readTwips("MainHeight");
    const char *cols[4] = {"ColWidthOld1", "ColWidthOld2", "ColWidthNew1", "ColWidthNew2"};
    for (size_t i = 0; i < 4; ++i)
        m_colWidths[i] = readTwips(cols[i]);
    m_splitL = readTwips("SplitterL");
    m_splitR = readTwips("SplitterR");
    m_splitM = readTwips("SplitterM");
    const std::string mode = settings::ReadSetting("Settings", "RisizeMode", "");
    if (!mode.empty()) {
        const long m = settings::leadingNumber(mode);
        m_risizeMode = m >= 0 && m <= 2 ? static_cast<int>(m) : 0;
    }

    // Size and position clamped to the screen; where the platform places
    // windows itself (Wayland) the position is neither applied nor written.
    const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1920, 1080);
    int w = m_width.pixels > 0 ? m_width.pixels : width();
    int h = m_height.pixels > 0 ? m_height.pixels : height();
    w = std::clamp(w, 200, std::max(200, area.width()));
    h = std::clamp(h, 150, std::max(150, area.height()));
    resize(w, h);
    if (QGuiApplication::platformName() != QLatin1String("wayland") && m_left.pixels != -1 &&
        m_top.pixels != -1) {
        const int x =
            std::clamp(m_left.pixels, area.left(), std::max(area.left(), area.right() - w));
        const int y = std::clamp(m_top.pixels, area.top(), std::max(area.top(), area.bottom() - h));
        move(x, y);
    }
    pane(0)->setColumnWidths(m_colWidths[0].pixels, m_colWidths[1].pixels);
    pane(1)->setColumnWidths(m_colWidths[2].pixels, m_colWidths[3].pixels);
}

void DorvanF0::writeWindowSettings()
{
    if (!isMinimized() && !isMaximized() && !isFullScreen()) {
        const bool placed = QGuiApplication::platformName() != QLatin1String("wayland");
        if (placed) {
            settings::WriteSetting("Settings", "MainLeft", m_left.textFor(pos().x()));
            settings::WriteSetting("Settings", "MainTop", m_top.textFor(pos().y()));
        }
        settings::WriteSetting("Settings", "MainWidth", m_width.textFor(width()));
        settings::WriteSetting("Settings", "MainHeight", m_height.textFor(height()));
        const char *cols[4] = {"ColWidthOld1", "ColWidthOld2", "ColWidthNew1", "ColWidthNew2"};
        for (size_t i = 0; i < 4; ++i)
            settings::WriteSetting(
                "Settings", cols[i],
                m_colWidths[i].textFor(
                    pane(static_cast<int>(i / 2))->columnWidth(static_cast<int>(i % 2))));
        settings::WriteSetting("Settings", "RisizeMode", m_risizeMode);
        settings::WriteSetting("Settings", "SplitterL",
                               m_splitL.textFor(pane(0)->splitter()->sizes().value(0)));
        settings::WriteSetting("Settings", "SplitterR",
                               m_splitR.textFor(pane(1)->splitter()->sizes().value(0)));
        settings::WriteSetting("Settings", "SplitterM",
                               m_splitM.textFor(m_mainSplitter->sizes().value(0)));
    }
    settings::WriteSetting("Option", "ComboIdx0", pane(0)->fileTypeIndex());
    settings::WriteSetting("Option", "ComboIdx1", pane(1)->fileTypeIndex());
    for (int i = 0; i < 3; ++i) {
        const char *names[3] = {"Major", "Minor", "Revision"};
        settings::WriteSetting("Settings", names[i], utf8(versionPart(i)));
    }
    settings::WriteSetting("Settings", "VerDisp", m_options.VerDisp);
    settings::SaveOptions(m_options, pane(0)->directory(), pane(1)->directory());
    jobs::TidyHistory();
}

void DorvanF0::startPanes()
{
    const auto rows = jobs::fileTypeRows(m_options);
    pane(0)->setFileTypeRows(rows, jobs::storedFileTypeIndex(m_options, 0));
    pane(1)->setFileTypeRows(rows, jobs::storedFileTypeIndex(m_options, 1));
    pane(0)->setSingleClick(m_options.DirBoxSClick != 0);
    pane(1)->setSingleClick(m_options.DirBoxSClick != 0);

    std::string dirs[2] = {m_start.OldDir, m_start.NewDir};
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
        pane(i)->moveTo(dirs[i].empty() ? m_programDir : dirs[i]);
        m_previous[static_cast<size_t>(i)] = pane(i)->directory();
        if (!files[i].empty())
            pane(i)->selectFile(core::FileNamePart(files[i]));
    }
}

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

void DorvanF0::applyScreenFont()
{
    const QFont font = screenFont(m_options.FontName, m_options.FontSize);
    pane(0)->setListFont(font);
    pane(1)->setListFont(font);
    m_outList->setFont(font);
}

void DorvanF0::refreshMatchMenu()
{
    const jobs::MatchMenuState s = jobs::matchMenuState(m_options.OptMatch);
    for (int i = 0; i < 5; ++i)
        m_matchLine[static_cast<size_t>(i)]->setChecked(i == s.marked);
    m_matchLine[4]->setText(QString::fromStdString(s.elseCaption));
    m_matchLine[4]->setVisible(s.elseVisible);
}

void DorvanF0::chooseMatchLine(int item)
{
    // The last item shows the value in force; choosing it keeps that value.
    if (item < 4)
        m_options.OptMatch = jobs::kMatchLines[item];
    refreshMatchMenu();
}

void DorvanF0::reloadPatterns()
{
    for (int i = 0; i < 3; ++i)
        jobs::LoadPattern(m_patternSlots[static_cast<size_t>(i)], i);
    refreshPatternMenu();
}

// A named slot is an enabled item with the name as caption; the group is
// enabled when one slot at least has a name.
void DorvanF0::refreshPatternMenu()
{
    bool any = false;
    for (size_t i = 0; i < 3; ++i) {
        const std::string &name = m_patternSlots[i].Name;
        QAction *a = m_pattern[i];
        a->setText(QString::fromStdString(name));
        a->setEnabled(!name.empty());
        a->setVisible(!name.empty());
        any = any || !name.empty();
    }
    m_patternMenu->setEnabled(any);
    m_patternMenu->menuAction()->setEnabled(any);
}

void DorvanF0::applyPattern(int slot)
{
    jobs::ApplyPattern(m_patternSlots[static_cast<size_t>(slot)], m_options);
    refreshMatchMenu();
}

void DorvanF0::buildCharsetMenu()
{
    m_charsetMenu->clear();
    auto *group = new QActionGroup(m_charsetMenu);
    group->setExclusive(true);
    auto add = [this, group](const QString &caption, int n) {
        QAction *a = action(m_charsetMenu, QStringLiteral("MenuCharset_%1").arg(n), caption);
        a->setCheckable(true);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, a] { chooseCharset(a); });
        return a;
    };
    QAction *standard = add(QStringLiteral("標準"), 0);
    standard->setData(QStringLiteral("standard"));
    int n = 1;
    QAction *marked = m_options.CharsetCode.empty() ? standard : nullptr;
    for (const std::string &name : jobs::charsetMenuNames(m_options)) {
        QAction *a = add(QString::fromStdString(name), n++);
        if (name == "直接指定") {
            a->setData(QStringLiteral("direct"));
            m_directCharset = a;
        } else if (!marked && name == m_options.CharsetCode) {
            marked = a;
        }
    }
    if (!marked && m_directCharset) {
        // A name entered directly during this run.
        m_directCharset->setText(QString::fromStdString(m_options.CharsetCode));
        marked = m_directCharset;
    }
    if (marked)
        marked->setChecked(true);
}

void DorvanF0::chooseCharset(QAction *item)
{
    QString name = item->text();
    const QString kind = item->data().toString();
    if (kind == QLatin1String("standard")) {
        m_options.CharsetCode.clear();
        return;
    }
    if (kind == QLatin1String("direct")) {
        const auto answer =
            askText(this, {QStringLiteral("文字コード指定"),
                           QStringLiteral("直接使用する文字コード(Charset)を指定してください\r\n"
                                          "なお exe再起動時にはリセットされます"),
                           QString()});
        name = answer ? answer->trimmed() : QString();
        if (name.isEmpty()) {
            // Nothing entered: the choice in force stays marked.
            buildCharsetMenu();
            return;
        }
    }
    if (!jobs::charsetUsable(utf8(name))) {
        message(QMessageBox::Warning, QStringLiteral("ご使用の環境では ") + name +
                                          QStringLiteral(" の文字コードは使用できません"));
        if (kind == QLatin1String("direct")) {
            m_options.CharsetCode.clear();
            buildCharsetMenu();
            return;
        }
    }
    if (kind == QLatin1String("direct"))
        item->setText(name);
    m_options.CharsetCode = utf8(name);
}

void DorvanF0::cycleSplitterMode()
{
    m_risizeMode = (m_risizeMode + 1) % 3;
    applySplitterMode(m_risizeMode == 0);
}

// Mode 0 keeps the splitters' ratios when the window is resized, mode 1
// puts them back to their default places, mode 2 keeps their positions.
void DorvanF0::applySplitterMode(bool relayout)
{
    switch (m_risizeMode) {
    case 1:
        m_btnWinMode->setText(QStringLiteral("⊿"));
        m_btnWinMode->setToolTip(QStringLiteral("フォームリサイズ時に区切バー位置リセット"));
        break;
    case 2:
        m_btnWinMode->setText(QStringLiteral("◇"));
        m_btnWinMode->setToolTip(QStringLiteral("区切バー位置は常に可変"));
        break;
    default:
        m_btnWinMode->setText(QStringLiteral("▽"));
        m_btnWinMode->setToolTip(QStringLiteral("区切バー位置比率固定"));
        break;
    }
    m_btnWinMode->setAccessibleName(m_btnWinMode->toolTip());
    const bool fixedFirst = m_risizeMode == 2;
    for (QSplitter *s : {pane(0)->splitter(), pane(1)->splitter(), m_mainSplitter}) {
        s->setStretchFactor(0, fixedFirst ? 0 : 1);
        s->setStretchFactor(1, 1);
    }
    // The ratios of mode 0, from the positions as they are now.
    QSplitter *splitters[3] = {pane(0)->splitter(), pane(1)->splitter(), m_mainSplitter};
    for (size_t i = 0; i < 3; ++i) {
        const QList<int> sizes = splitters[i]->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        if (total > 0)
            m_ratios[i] = static_cast<double>(sizes.value(0)) / total;
    }
    if (relayout)
        resizeEvent(nullptr);
}

void DorvanF0::applySplitterPositions(int left, int right, int middle)
{
    QSplitter *splitters[3] = {pane(0)->splitter(), pane(1)->splitter(), m_mainSplitter};
    const int first[3] = {left, right, middle};
    for (size_t i = 0; i < 3; ++i) {
        const QList<int> sizes = splitters[i]->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        if (total <= 0 || first[i] <= 0)
            continue;
        const int a = std::min(first[i], std::max(total - 40, 40));
        splitters[i]->setSizes({a, total - a});
    }
}

void DorvanF0::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // The stored positions are placed once the window has its size.
    if (QLayout *l = centralWidget()->layout())
        l->activate();
    const int dl = kDefaultSplitLR / kTwipsPerPixel, dm = kDefaultSplitM / kTwipsPerPixel;
    applySplitterPositions(m_splitL.pixels > 0 ? m_splitL.pixels : dl,
                           m_splitR.pixels > 0 ? m_splitR.pixels : dl,
                           m_splitM.pixels > 0 ? m_splitM.pixels : dm);
    applySplitterMode(false);
}

void DorvanF0::resizeEvent(QResizeEvent *event)
{
    if (event)
        QMainWindow::resizeEvent(event);
    if (!m_shown)
        return;
    if (m_risizeMode == 1) {
        const int dl = kDefaultSplitLR / kTwipsPerPixel;
        applySplitterPositions(dl, dl, kDefaultSplitM / kTwipsPerPixel);
    } else if (m_risizeMode == 0) {
        QSplitter *splitters[3] = {pane(0)->splitter(), pane(1)->splitter(), m_mainSplitter};
        int first[3];
        for (size_t i = 0; i < 3; ++i) {
            const QList<int> sizes = splitters[i]->sizes();
            first[i] =
                static_cast<int>(std::lround(m_ratios[i] * (sizes.value(0) + sizes.value(1))));
        }
        applySplitterPositions(first[0], first[1], first[2]);
    }
}

void DorvanF0::paneMoved(int index, const QString &previous, const QString &now, bool shift)
{
    (void)previous;
    const size_t i = static_cast<size_t>(index);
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
        m_synchronising = true;
        pane(other)->moveTo(target);
        m_previous[static_cast<size_t>(other)] = pane(other)->directory();
        m_synchronising = false;
    }
    updateStatus();
}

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

void DorvanF0::selectSameNames(int button)
{
    if (button < 2) {
        pane(1 - button)->selectNames(pane(button)->selectedNames());
        return;
    }
    const auto a = pane(0)->listedNames();
    const auto b = pane(1)->listedNames();
    const std::set<std::string> inB(b.begin(), b.end());
    std::vector<std::string> both;
    for (const std::string &name : a)
        if (inB.count(name))
            both.push_back(name);
    pane(0)->selectNames(both);
    pane(1)->selectNames(both);
}

void DorvanF0::fileActivated(int index)
{
    if (m_options.OptDbClick != 0) {
        selectSameNames(index);
        return;
    }
    for (const std::string &name : pane(index)->selectedNames()) {
        const std::string dir = pane(index)->directory();
        QDesktopServices::openUrl(
            QUrl::fromLocalFile(qs(dir == "/" ? "/" + name : dir + "/" + name)));
        break;
    }
}

void DorvanF0::showPanePopup(int index, bool onFiles, const QPoint &globalPos)
{
    m_popPane = index;
    m_popMenu->clear();
    auto item = [this](const char *name, const QString &caption, bool visible, auto &&run) {
        if (!visible)
            return static_cast<QAction *>(nullptr);
        QAction *a = action(m_popMenu, QString::fromLatin1(name), caption);
        connect(a, &QAction::triggered, this, run);
        return a;
    };
    const bool files = onFiles;
    const std::string target = files ? selectedFile(index) : std::string();
    QAction *open = item("MenuPopAPStart", QStringLiteral("関連付けAPで開く(&O)"), files,
                         [this, index] { fileActivatedOpen(index); });
    QAction *match = item("MenuPopMatchSelect", QStringLiteral("対Dir同名ﾌｧｲﾙ選択(&S)"), files,
                          [this, index] { selectSameNames(index); });
    // Without a send-to entry the item and the separator after it are hidden.
    if (files && addSendToMenu(m_popMenu, target))
        m_popMenu->addSeparator()->setObjectName(QStringLiteral("POPMenuLine1"));
    item("MenuPopStepCnt",
         files ? QStringLiteral("ｽﾃｯﾌﾟｶｳﾝﾄ(&S)") : QStringLiteral("ｽﾃｯﾌﾟｶｳﾝﾄ(CSV)(&S)"), true,
         [this, index, files] {
             runCommand(files ? WindowCommand::StepCnt : WindowCommand::StepCSV, index);
         });
    item("MenuPopDirClip", QStringLiteral("一覧ﾃｷｽﾄ作成"), true,
         [this, index] { copyListText(this, pane(index)->highlightedDirectory()); });
    item("MenuPopCompClip", QStringLiteral("比較ﾃｷｽﾄ作成"), true, [this] {
        copyCompareText(this, pane(0)->highlightedDirectory(), pane(1)->highlightedDirectory());
    });
    m_popMenu->addSeparator()->setObjectName(QStringLiteral("POPMenuLine2"));
    item("MenuPopDirDatEdit", QStringLiteral("ﾃﾞｨﾚｸﾄﾘ情報作成(&M)"), !files,
         [this, index] { runCommand(WindowCommand::DirEditPane, index); });
    item("MenuPopCurentADD", QStringLiteral("ｶﾚﾝﾄﾃﾞｨﾚｸﾄﾘﾃﾞｰﾀ追加(&A)"), !files,
         [this, index] { jobs::AddHistoryEntry(pane(index)->highlightedDirectory()); });
    item("MenuPOPFileCopy", QStringLiteral("逆ﾌｫﾙﾀﾞへﾌｧｲﾙｺﾋﾟｰ"), files, [this, index, target] {
        if (copyToDirectory(this, target, pane(1 - index)->directory()))
            pane(1 - index)->refresh();
    });
    item("MenuPOPDeleteFile", QStringLiteral("ﾌｧｲﾙ削除"), files && m_options.DELMenuVisible == 0,
         [this, index, target] {
             if (deleteToTrash(this, target))
                 pane(index)->refresh();
         });
    item("MenuPopDirExp", QStringLiteral("ｴｸｽﾌﾟﾛｰﾗを開く(&O)"), !files,
         [this, index] { openFileManager(pane(index)->highlightedDirectory()); });
    m_popMenu->addSeparator()->setObjectName(QStringLiteral("POPMenuLine3"));
    item("MenuPopRefresh", QStringLiteral("最新の情報に更新(&R)"), true,
         [this] { refreshPanes(); });
    item("MenuPopListClear", QStringLiteral("結果一覧ｸﾘｱ(&C)"), true, [this] { clearResults(); });
    // The default item is what a double click on a row does.
    if (files)
        m_popMenu->setDefaultAction(m_options.OptDbClick != 0 ? match : open);
    m_popMenu->popup(globalPos);
}

void DorvanF0::fileActivatedOpen(int index)
{
    const std::vector<std::string> names = pane(index)->selectedNames();
    if (names.empty())
        return;
    openWithApplication(this, selectedFile(index));
}

void DorvanF0::showResultPopup(const QPoint &pos)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("POPMenuList"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const int row = m_outList->currentRow();
    QAction *show = action(menu, QStringLiteral("MenuPopView"), QStringLiteral("Dorvanで表示"));
    show->setEnabled(row >= 0 && !m_outList->pathAt(row).isEmpty());
    connect(show, &QAction::triggered, this, [this, row] { viewResult(row); });
    menu->setDefaultAction(show);
    QAction *open =
        action(menu, QStringLiteral("MenuPopAPStart"), QStringLiteral("関連付けAPで開く(&O)"));
    open->setEnabled(row >= 0 && !m_outList->pathAt(row).isEmpty());
    connect(open, &QAction::triggered, this, [this, row] { openResult(row); });
    const std::string file = row >= 0 ? m_outList->pathAt(row).toStdString() : std::string();
    addSendToMenu(menu, file);
    QAction *del = action(menu, QStringLiteral("MenuPOPDeleteFile"), QStringLiteral("ﾌｧｲﾙ削除"));
    del->setEnabled(!file.empty());
    del->setVisible(m_options.DELMenuVisible == 0);
    connect(del, &QAction::triggered, this, [this, file] { deleteToTrash(this, file); });
    menu->addSeparator();
    connect(action(menu, QStringLiteral("MenuPopListClear"), QStringLiteral("結果一覧ｸﾘｱ(&C)")),
            &QAction::triggered, this, &DorvanF0::clearResults);
    menu->popup(m_outList->viewport()->mapToGlobal(pos));
}

void DorvanF0::openResult(int row)
{
    const QString path = m_outList->pathAt(row);
    if (path.isEmpty())
        return;
    if (!QFile::exists(path)) {
        message(QMessageBox::Warning, path + QStringLiteral("が見つかりません"));
        return;
    }
    openWithApplication(this, path.toStdString());
}

// Every row of the list names a file a job of Dorvan wrote (Shift_JIS):
// it is shown in the report viewer.
void DorvanF0::viewResult(int row)
{
    const QString path = m_outList->pathAt(row);
    if (path.isEmpty())
        return;
    if (!QFile::exists(path)) {
        message(QMessageBox::Warning, path + QStringLiteral("が見つかりません"));
        return;
    }
    openReportViewer(path, view::ReportFile::Code::ShiftJis);
}

void DorvanF0::addResultRow(const QString &text, const QString &path)
{
    auto *item = new QListWidgetItem(text, m_outList);
    item->setData(Qt::UserRole, path);
    m_outList->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    m_outList->scrollToItem(item);
}

void DorvanF0::clearResults()
{
    m_outList->clear();
    resetEntryNumber();
}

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
    QCoreApplication::exit(0);
}

// Opens a help document with its associated application, or says why not.
void DorvanF0::openDocument(const QString &path)
{
    if (!QFile::exists(path)) {
        message(QMessageBox::Information, path + QStringLiteral("が見つかりません"));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        message(QMessageBox::Information,
                path + QStringLiteral("の拡張子に ｱﾌﾟﾘｹｰｼｮﾝが関連付けされていません"));
}

// The HTML help Dorvan.html: the program directory's, else the one installed
// with the program, else the one beside the sources of a build tree.
void DorvanF0::showHelpContents()
{
    QString path = qs(m_programDir) + QStringLiteral("/Dorvan.html");
    for (const char *other : {DORVAN_INSTALLED_HELP, DORVAN_SOURCE_HELP}) {
        if (!QFile::exists(path) && QFile::exists(QString::fromUtf8(other)))
            path = QString::fromUtf8(other);
    }
    openDocument(path);
}

// Readme.txt of the program directory, else the README installed with the
// program.
void DorvanF0::showReadme()
{
    QString path = qs(m_programDir) + QStringLiteral("/Readme.txt");
#ifdef DORVAN_INSTALLED_README
    if (!QFile::exists(path) && QFile::exists(QStringLiteral(DORVAN_INSTALLED_README)))
        path = QStringLiteral(DORVAN_INSTALLED_README);
#endif
    openDocument(path);
}

void DorvanF0::showVersion()
{
    DorvanFv version(false, this);
    version.exec();
}

void DorvanF0::chooseElseDir()
{
    const jobs::PaneState oldPane = pane(0)->state(), newPane = pane(1)->state();
    WindowJobState state;
    state.output = outputState();
    CommandEnv env{this, oldPane, newPane, m_options, m_flags, state, *this};
    if (ui::chooseElseDir(env))
        m_elseDir = state.output.ElseDir;
    updateStatus();
}

// A click on OptListDir i; while the output directory is fixed the user is
// asked to release it first, and keeping it leaves no button on.
void DorvanF0::chooseOutputLocation(int i)
{
    const jobs::PaneState oldPane = pane(0)->state(), newPane = pane(1)->state();
    WindowJobState state;
    state.output = outputState();
    CommandEnv env{this, oldPane, newPane, m_options, m_flags, state, *this};
    if (ui::chooseOutputLocation(env, m_options, i)) {
        m_elseDir = state.output.ElseDir;
    } else {
        clearOutputLocationButtons();
    }
    updateStatus();
}

// No location button on: the fixed output directory is in force.
void DorvanF0::clearOutputLocationButtons()
{
    m_listDirGroup->setExclusive(false);
    for (QRadioButton *r : m_optListDir)
        r->setChecked(false);
    m_listDirGroup->setExclusive(true);
}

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
        pane(i)->setFileTypeRows(jobs::fileTypeRows(m_options), pane(i)->fileTypeIndex());
    }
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

jobs::OutputState DorvanF0::outputState() const
{
    jobs::OutputState out;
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
    return out;
}

void DorvanF0::runCommand(WindowCommand command, int index)
{
    static constexpr Command commands[] = {Command::BtnRun,
                                           Command::MenuDirCompFullPath,
                                           Command::MenuDirCompCurentPath,
                                           Command::MenuDirCompNoPath,
                                           Command::MenuDirDatEdit,
                                           Command::MenuPopStepCntFile,
                                           Command::MenuPopStepCntDir,
                                           Command::MenuPopDirDatEdit};
    if (!runJobCommand(*this, commands[static_cast<int>(command)], index, m_lastOutputDir))
        return;
    // The job may have written into a pane's directory: list it again,
    // keeping what was selected.
    for (int i = 0; i < 2; ++i) {
        const std::vector<std::string> selected = pane(i)->selectedNames();
        pane(i)->refresh();
        pane(i)->selectNames(selected);
    }
    updateStatus();
}

std::string DorvanF0::selectedFile(int index) const
{
    const std::vector<std::string> names = pane(index)->selectedNames();
    if (names.empty())
        return {};
    return core::DirWithSep(pane(index)->directory()) + names.front();
}

bool DorvanF0::addSendToMenu(QMenu *menu, const std::string &file)
{
    const std::vector<jobs::SendToItem> items =
        jobs::listSendToItems(sendToFolder(m_options.SendToDRV != 0, m_programDir, m_sendTo));
    if (items.empty())
        return false;
    QMenu *sendToMenu = menu->addMenu(QStringLiteral("送る(&T)"));
    sendToMenu->setObjectName(QStringLiteral("MenuPopSendTo"));
    for (size_t i = 0; i < items.size(); ++i) {
        QAction *a = sendToMenu->addAction(QString::fromStdString(items[i].caption));
        a->setObjectName(QStringLiteral("MenuPopSendAP_%1").arg(i));
        a->setEnabled(!file.empty());
        connect(a, &QAction::triggered, this,
                [this, item = items[i], file] { sendTo(this, item, file); });
    }
    return true;
}

void DorvanF0::openHistory(int index)
{
    // Window-modal, without a nested event loop: the dialog deletes itself
    // when it closes.
    auto *dlg = new DorvanFr(
        index, [this](int p, const std::string &dir) { movePane(p, dir); }, this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->open();
}

void DorvanF0::setStatusText(const QString &text)
{
    m_statusLabel->setText(text);
}

void DorvanF0::updateStatus()
{
    if (!m_statusLabel || !pane(0) || !pane(1))
        return;
    m_btnListElse->setEnabled(m_options.ContOutDir == 0 && m_optListDir[2]->isChecked());
    if (pane(0)->directory().empty() || pane(1)->directory().empty())
        return; // still loading
    const jobs::Preview preview =
        jobs::statusPreview(outputState(), pane(0)->state(), pane(1)->state(), m_options);
    m_elseDir = preview.elseDir;
    m_statusLabel->setText(QString::fromStdString(preview.text));
}

QMessageBox::StandardButton DorvanF0::message(QMessageBox::Icon icon, const QString &text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton)
{
    return showMessage(this, {icon, QString(), text, buttons, defaultButton});
}

void DorvanF0::closeEvent(QCloseEvent *event)
{
    if (!m_cleared)
        writeWindowSettings();
    m_cleared = true; // written once
    event->accept();
}

} // namespace dorvan::ui
