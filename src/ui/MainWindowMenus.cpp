/*
 * Builds the menu bar and the context menus and answers their items. createMenus sets up the fixed
 * items once, while the match, pattern and character set entries get their captions and marks from
 * refresh methods that read m_options and m_patternSlots. Choosing a match line or a pattern
 * writes m_options and then refreshes the marks. The pane and result popups are filled each time
 * they open, and their items capture the pane, row or file of that moment. createMenus and
 * createPopups have to run before the methods that touch their menus.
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

// The menu owns the new action, so clearing the menu also deletes it.
QAction *action(QMenu *menu, const QString &name, const QString &caption)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(name);
    return a;
}

} // namespace

void DorvanF0::createMenus()
{
    QMenuBar *bar = menuBar();
    QMenu *manual = bar->addMenu(QStringLiteral("操作(&M)"));
    manual->setObjectName(QStringLiteral("MenuMainManual"));
    // Commands of the menu bar belong to no particular pane and pass 0, while those of the pane
    // popup pass the pane it was opened on.
    connect(
        action(manual, QStringLiteral("MenuTextCompStart"), QStringLiteral("ﾃｷｽﾄｺﾝﾍﾟｱ開始(&S)")),
        &QAction::triggered, this, [this] { runCommand(Command::BtnRun, 0); });
    QMenu *dirComp = manual->addMenu(QStringLiteral("ﾃﾞｨﾚｸﾄﾘｺﾝﾍﾟｱ開始(&D)"));
    dirComp->setObjectName(QStringLiteral("MenuDirComp"));
    connect(action(dirComp, QStringLiteral("MenuDirCompFullPath"), QStringLiteral("フルパス(&F)")),
            &QAction::triggered, this, [this] { runCommand(Command::MenuDirCompFullPath, 0); });
    connect(action(dirComp, QStringLiteral("MenuDirCompCurentPath"),
                   QStringLiteral("カレントパス(&C)")),
            &QAction::triggered, this, [this] { runCommand(Command::MenuDirCompCurentPath, 0); });
    connect(action(dirComp, QStringLiteral("MenuDirCompNoPath"), QStringLiteral("パスなし(&N)")),
            &QAction::triggered, this, [this] { runCommand(Command::MenuDirCompNoPath, 0); });
    connect(action(manual, QStringLiteral("MenuDirDatEdit"), QStringLiteral("ﾃﾞｨﾚｸﾄﾘ情報作成(&E)")),
            &QAction::triggered, this, [this] { runCommand(Command::MenuDirDatEdit, 0); });
    manual->addSeparator()->setObjectName(QStringLiteral("MenuLine01"));
    QAction *end = action(manual, QStringLiteral("MenuEnd"), QStringLiteral("Dorvan の終了(&X)"));
    // Ends through closeEvent, so leaving by the menu stores the window values too.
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
    // The items are checkable but share no action group; refreshMatchMenu is what keeps a single
    // mark. It also replaces the caption of the fifth item.
    for (int i = 0; i < 5; ++i) {
        QAction *a = action(match, QStringLiteral("MenuMatchLine_%1").arg(i), matchCaptions[i]);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, i] { chooseMatchLine(i); });
        m_matchLine[static_cast<size_t>(i)] = a;
    }
    m_patternMenu = option->addMenu(QStringLiteral("条件ﾊﾟﾀｰﾝ(&P)"));
    m_patternMenu->setObjectName(QStringLiteral("MenuPatternGrp"));
    // Created without captions; refreshPatternMenu names, shows or hides them through the kept
    // pointers once the slots are loaded.
    for (int i = 0; i < 3; ++i) {
        QAction *a = action(m_patternMenu, QStringLiteral("MenuPattern_%1").arg(i), QString());
        connect(a, &QAction::triggered, this, [this, i] { applyPattern(i); });
        m_pattern[static_cast<size_t>(i)] = a;
    }
    // Stays empty here; buildCharsetMenu fills it, and does so again whenever the mark has to be
    // restored.
    m_charsetMenu = option->addMenu(QStringLiteral("文字ｺｰﾄﾞ"));
    m_charsetMenu->setObjectName(QStringLiteral("MenuCharsetGrp"));
    option->addSeparator()->setObjectName(QStringLiteral("MenuLine03"));
    QAction *refresh =
        action(option, QStringLiteral("MenuRefresh"), QStringLiteral("最新の情報に更新(&R)"));
    refresh->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    refresh->setShortcutContext(Qt::WindowShortcut);
    // Registers the action with the window as well as with the menu, so that Ctrl+R does not
    // depend on the menu alone.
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

// Creates both popups as children of the window, to be reused for its lifetime. showPanePopup
// fills m_popMenu at each opening, while m_popChangeDir gets its fixed items here. Those items
// read m_popPane when they are chosen, so it must name the right pane before the menu opens.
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
        // When the settings name no such folder, the pane goes to the home directory instead.
        movePane(m_popPane, dir.empty() ? settings::homeDirectory() : dir);
    });
    connect(programDir, &QAction::triggered, this, [this] { movePane(m_popPane, m_programDir); });
}

void DorvanF0::refreshMatchMenu()
{
    const jobs::MatchMenuState s = jobs::matchMenuState(m_options.OptMatch);
    // Sets all five marks from the option value and not from the click, so exactly the item at
    // s.marked ends up checked, if there is one.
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
    // Qt has already toggled the clicked item by now, so choosing the marked one again has just
    // unmarked it. The refresh puts the mark back.
    refreshMatchMenu();
}

void DorvanF0::reloadPatterns()
{
    // The slots stay in memory, and applyPattern takes its values from them, so the menu and what
    // it applies agree until the next reload.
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
        // Hiding the item as well keeps an unnamed slot from leaving a blank row.
        a->setVisible(!name.empty());
        any = any || !name.empty();
    }
    m_patternMenu->setEnabled(any);
    // menuAction is the entry in the option menu that opens this submenu.
    m_patternMenu->menuAction()->setEnabled(any);
}

void DorvanF0::applyPattern(int slot)
{
    jobs::ApplyPattern(m_patternSlots[static_cast<size_t>(slot)], m_options);
    // A pattern can bring another OptMatch, so the match marks are set again.
    refreshMatchMenu();
}

void DorvanF0::buildCharsetMenu()
{
    // Deletes the items of the previous build, so pointers to them must not be used afterwards.
    // m_directCharset is assigned afresh when the loop below reaches the direct entry.
    m_charsetMenu->clear();
    auto *group = new QActionGroup(m_charsetMenu);
    group->setExclusive(true);
    // Object names count in display order: MenuCharset_0 is the standard entry and the listed
    // names follow from 1.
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
    // An empty CharsetCode stands for the standard entry. Otherwise marked stays null until the
    // loop finds the first name equal to the code.
    QAction *marked = m_options.CharsetCode.empty() ? standard : nullptr;
    for (const std::string &name : jobs::charsetMenuNames(m_options)) {
        QAction *a = add(QString::fromStdString(name), n++);
        // The data tells chooseCharset what kind of item was clicked. A listed name carries none,
        // and its caption is the name itself.
        if (name == "直接指定") {
            a->setData(QStringLiteral("direct"));
            m_directCharset = a;
        } else if (!marked && name == m_options.CharsetCode) {
            marked = a;
        }
    }
    // If CharsetCode is EUC-JP and the list does not hold it, the direct item takes EUC-JP as its
    // caption and gets the mark. Its data stays "direct", so choosing it again asks for a name
    // again.
    if (!marked && m_directCharset) {
        // A name entered directly during this run.
        m_directCharset->setText(QString::fromStdString(m_options.CharsetCode));
        marked = m_directCharset;
    }
    if (marked)
        marked->setChecked(true);
}

// Turns the clicked item into CharsetCode, by the kind held in its data. The exclusive group has
// moved the mark to the item before this runs, so a path that refuses the choice has to rebuild
// the menu, which derives the mark from CharsetCode again.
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
        // A cancelled dialog and an answer of blanks only are treated alike.
        name = answer ? answer->trimmed() : QString();
        if (name.isEmpty()) {
            // Nothing entered: the choice in force stays marked.
            buildCharsetMenu();
            // The rebuild has deleted item, the action that was clicked, so nothing may touch it
            // from here on.
            return;
        }
    }
    if (!jobs::charsetUsable(utf8(name))) {
        message(QMessageBox::Warning, QStringLiteral("ご使用の環境では ") + name +
                                          QStringLiteral(" の文字コードは使用できません"));
        if (kind == QLatin1String("direct")) {
            // An unusable direct entry falls back to the standard one, not to the name that was in
            // force before.
            m_options.CharsetCode.clear();
            buildCharsetMenu();
            return;
        }
    }
    // Shows the entered name at once without a rebuild; a later rebuild takes the caption from
    // CharsetCode.
    if (kind == QLatin1String("direct"))
        item->setText(name);
    m_options.CharsetCode = utf8(name);
}

// Refills the one pane menu for the file list (onFiles) or the directory side of a pane and opens
// it at a screen position. Items that do not apply are never created, so the order of the calls
// below is the order on screen.
void DorvanF0::showPanePopup(int index, bool onFiles, const QPoint &globalPos)
{
    // The change-directory items read this member too, so the last popup decides which pane they
    // move.
    m_popPane = index;
    m_popMenu->clear();
    // Answers null for an item that does not apply. open and match are therefore used only where
    // files is true.
    auto item = [this](const char *name, const QString &caption, bool visible, auto &&run) {
        if (!visible)
            return static_cast<QAction *>(nullptr);
        QAction *a = action(m_popMenu, QString::fromLatin1(name), caption);
        connect(a, &QAction::triggered, this, run);
        return a;
    };
    const bool files = onFiles;
    // Fixes the file at opening time: send-to, copy and delete act on this path even if the
    // selection changes while the menu is open. It is empty when nothing is selected or the popup
    // is for directories.
    const std::string target = files ? selectedFile(index) : std::string();
    QAction *open = item("MenuPopAPStart", QStringLiteral("関連付けAPで開く(&O)"), files,
                         [this, index] { fileActivatedOpen(index); });
    QAction *match = item("MenuPopMatchSelect", QStringLiteral("対Dir同名ﾌｧｲﾙ選択(&S)"), files,
                          [this, index] { selectSameNames(index); });
    // Without a send-to entry the item and the separator after it are hidden.
    if (files && addSendToMenu(m_popMenu, target))
        m_popMenu->addSeparator()->setObjectName(QStringLiteral("POPMenuLine1"));
    // One object name serves both cases; the caption and the command differ.
    item("MenuPopStepCnt",
         files ? QStringLiteral("ｽﾃｯﾌﾟｶｳﾝﾄ(&S)") : QStringLiteral("ｽﾃｯﾌﾟｶｳﾝﾄ(CSV)(&S)"), true,
         [this, index, files] {
             runCommand(files ? Command::MenuPopStepCntFile : Command::MenuPopStepCntDir, index);
         });
    item("MenuPopDirClip", QStringLiteral("一覧ﾃｷｽﾄ作成"), true,
         [this, index] { copyListText(this, pane(index)->highlightedDirectory()); });
    item("MenuPopCompClip", QStringLiteral("比較ﾃｷｽﾄ作成"), true, [this] {
        copyCompareText(this, pane(0)->highlightedDirectory(), pane(1)->highlightedDirectory());
    });
    m_popMenu->addSeparator()->setObjectName(QStringLiteral("POPMenuLine2"));
    item("MenuPopDirDatEdit", QStringLiteral("ﾃﾞｨﾚｸﾄﾘ情報作成(&M)"), !files,
         [this, index] { runCommand(Command::MenuPopDirDatEdit, index); });
    item("MenuPopCurentADD", QStringLiteral("ｶﾚﾝﾄﾃﾞｨﾚｸﾄﾘﾃﾞｰﾀ追加(&A)"), !files,
         [this, index] { jobs::AddHistoryEntry(pane(index)->highlightedDirectory()); });
    // 1 - index is the opposite pane: 0 gives 1 and 1 gives 0. Its directory is read when the item
    // is chosen, and its list is refreshed only after the copy reports success.
    item("MenuPOPFileCopy", QStringLiteral("逆ﾌｫﾙﾀﾞへﾌｧｲﾙｺﾋﾟｰ"), files, [this, index, target] {
        if (copyToDirectory(this, target, pane(1 - index)->directory()))
            pane(1 - index)->refresh();
    });
    // The option works by its value 0: that shows the item, and any other value leaves it out.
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
    // popup returns before a choice is made, which is why the items capture index, files and
    // target by value and not by reference.
    m_popMenu->popup(globalPos);
}

// Builds a new menu for each call, which deletes itself on closing. The items act on the list's
// current row; pos only places the menu. Without a current row, row is -1 and viewing, opening and
// deleting are disabled.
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
    // The answer can be ignored because no separator depends on it here. With an empty file the
    // send-to entries show up disabled.
    addSendToMenu(menu, file);
    QAction *del = action(menu, QStringLiteral("MenuPOPDeleteFile"), QStringLiteral("ﾌｧｲﾙ削除"));
    del->setEnabled(!file.empty());
    // Follows the same option as the pane popup, but the item exists and is hidden instead of
    // being left out.
    del->setVisible(m_options.DELMenuVisible == 0);
    connect(del, &QAction::triggered, this, [this, file] { deleteToTrash(this, file); });
    menu->addSeparator();
    connect(action(menu, QStringLiteral("MenuPopListClear"), QStringLiteral("結果一覧ｸﾘｱ(&C)")),
            &QAction::triggered, this, &DorvanF0::clearResults);
    // pos is relative to the list's viewport, while popup expects screen coordinates.
    menu->popup(m_outList->viewport()->mapToGlobal(pos));
}

// Opens a help document with its associated application, or says why not.
void DorvanF0::openDocument(const QString &path)
{
    // Tested first, so that a missing file gets its own message and not the one about a missing
    // association.
    if (!QFile::exists(path)) {
        message(QMessageBox::Information, path + QStringLiteral("が見つかりません"));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        message(QMessageBox::Information,
                path + QStringLiteral("の拡張子に ｱﾌﾟﾘｹｰｼｮﾝが関連付けされていません"));
}

// The HTML help Dorvan.html: the program directory's, else the one installed
// with the program (bin/../share/dorvan, for any install prefix), else the
// one beside the sources of a build tree.
void DorvanF0::showHelpContents()
{
    QString path = qs(m_programDir) + QStringLiteral("/Dorvan.html");
    // A round changes nothing once path names an existing file, so the order of the list is the
    // order of preference. When no candidate exists, path still names the file in the program
    // directory, and openDocument reports that one.
    for (const std::string &other :
         {settings::installedShareFile("dorvan/Dorvan.html"), std::string(DORVAN_SOURCE_HELP)}) {
        if (!QFile::exists(path) && !other.empty() && QFile::exists(qs(other)))
            path = qs(other);
    }
    openDocument(path);
}

// Readme.txt of the program directory, else the README installed with the
// program.
void DorvanF0::showReadme()
{
    QString path = qs(m_programDir) + QStringLiteral("/Readme.txt");
    const std::string installed = settings::installedShareFile("doc/dorvan/README.md");
    // Unlike the help, the installed file is taken without testing that it exists. If it is
    // missing as well, openDocument names it in the message instead of Readme.txt.
    if (!QFile::exists(path) && !installed.empty())
        path = qs(installed);
    openDocument(path);
}

void DorvanF0::showVersion()
{
    DorvanFv version(false, this);
    // exec returns only when the dialog is closed, so the dialog can live on the stack.
    version.exec();
}

std::string DorvanF0::selectedFile(int index) const
{
    const std::vector<std::string> names = pane(index)->selectedNames();
    // Leaves before the directory is put in front, so callers can recognise a missing selection by
    // an empty text.
    if (names.empty())
        return {};
    return core::DirWithSep(pane(index)->directory()) + names.front();
}

bool DorvanF0::addSendToMenu(QMenu *menu, const std::string &file)
{
    // The folder is listed again for each popup, so entries added in the meantime appear at the
    // next opening.
    const std::vector<jobs::SendToItem> items =
        jobs::listSendToItems(sendToFolder(m_options.SendToDRV != 0, m_programDir, m_sendTo));
    // Leaves before the submenu is created, so no empty submenu appears and the caller can drop
    // its separator.
    if (items.empty())
        return false;
    QMenu *sendToMenu = menu->addMenu(QStringLiteral("送る(&T)"));
    sendToMenu->setObjectName(QStringLiteral("MenuPopSendTo"));
    for (size_t i = 0; i < items.size(); ++i) {
        QAction *a = sendToMenu->addAction(QString::fromStdString(items[i].caption));
        a->setObjectName(QStringLiteral("MenuPopSendAP_%1").arg(i));
        a->setEnabled(!file.empty());
        // The entry and the path are captured as copies, because items and the caller's text are
        // gone by the time the action is triggered.
        connect(a, &QAction::triggered, this,
                [this, item = items[i], file] { sendTo(this, item, file); });
    }
    return true;
}

} // namespace dorvan::ui
