/*
 * Drives the main window through clicks, keys, menu actions and drops, then checks the panes, the
 * result list, the files written and the stored settings. Each test function starts from a fresh
 * environment and hooks that record messages and give one set answer. A window reads the settings
 * while it is built, so stored values have to be written before it; closing writes its state back,
 * and tests of stored state open a second window on it. Some results are compared with a run of
 * the program on the same input. The start confirmation is a real dialog that a timer answers.
 */
#include "ui/MainWindow.h"
#include "Promptness.h"
#include "UiTestEnv.h"
#include "jobs/History.h"
#include "jobs/JobAssembly.h"
#include "jobs/Patterns.h"
#include "settings/Locations.h"
#include "settings/SettingsStore.h"
#include "ui/MainWindowMessages.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace dorvan;

namespace {

// Makes the missing parents and a file of three bytes; a file that is there already is emptied and
// written anew.
void touch(const QString &path)
{
    std::filesystem::create_directories(std::filesystem::path(path.toStdString()).parent_path());
    std::ofstream(path.toStdString()) << "x\r\n";
}

// Turns UTF-8 names into QStrings, which QCOMPARE can print when a check fails.
QStringList names(const std::vector<std::string> &v)
{
    QStringList out;
    for (const std::string &s : v)
        out << QString::fromStdString(s);
    return out;
}

// A file that cannot be opened reads as empty, so a comparison of two results needs a check that
// there is content as well.
std::string readText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lines of a text split at sep (no empty last line).
std::vector<std::string> lines(const std::string &text, const std::string &sep = "\n")
{
    std::vector<std::string> out;
    // min() turns a missing separator into the end of the text. "a\nb\n" gives "a" at 0 and "b" at
    // 2; then at is 4, the size, and the loop ends. Blank lines in the middle stay as empty
    // entries.
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find(sep, at), text.size());
        out.push_back(text.substr(at, end - at));
        at = end + sep.size();
    }
    return out;
}

// The standard output of a run of the program.
std::string runCli(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(DORVAN_BINARY), args);
    // The exit code is not looked at: a run that fails shows as missing text in the caller's
    // comparison.
    p.waitForFinished(60000);
    return p.readAllStandardOutput().toStdString();
}

} // namespace

// Message and input dialogs are answered by hooks, while the confirmation dialog DorvanF1 really
// opens and is clicked by a timer. A test function owns its windows, so they go before cleanup()
// takes the hooks and the environment away.
class MainWindowTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::UiTestEnv> m_env;
    std::unique_ptr<ui::ScopedDialogHooks> m_hooks;
    // Texts of the message boxes in the order they were asked, since init() or the last clear().
    QStringList m_messages;
    // One answer for the message boxes until a test changes it, so a test sets it just before the
    // step that asks.
    QMessageBox::StandardButton m_answer = QMessageBox::Ok;

    QString path(const QString &name) const { return m_env->path(name); }
    // The same path as UTF-8 in a std::string, the form the panes and the settings take.
    std::string spath(const QString &name) const { return path(name).toStdString(); }

    // Empty directories make the window start from the stored EndPathOld and EndPathNew; tests of
    // stored panes rely on that. The result is null if the window does not appear in time, and the
    // caller owns it.
    std::unique_ptr<ui::DorvanF0> openWindow(const QString &oldDir, const QString &newDir)
    {
        ui::WindowStart start;
        start.OldDir = oldDir.toStdString();
        start.NewDir = newDir.toStdString();
        auto w = std::make_unique<ui::DorvanF0>(start);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        return w;
    }

    // Chooses the file-type entry "全て (*.*)" in both panes.
    static void listAll(ui::DorvanF0 &w)
    {
        // The entry is found by counting from the end, since named filters in the settings add
        // rows in front of it.
        for (int i = 0; i < 2; ++i)
            w.pane(i)->setFileTypeIndex(w.pane(i)->fileTypeCount() - 1);
    }

    // Clicks where the entry is drawn, as the directory box reacts to the mouse, with the modifier
    // keys a test wants held. The move itself may come later, so callers wait for it with
    // QTRY_COMPARE.
    static void clickDirEntry(ui::FilePane *pane, const QString &text,
                              Qt::KeyboardModifiers mods = {})
    {
        QListWidget *box = pane->dirBox();
        const auto found = box->findItems(text, Qt::MatchEndsWith);
        // Leaves this helper alone; the calling test goes on with the failure recorded.
        QVERIFY2(!found.isEmpty(), qPrintable(text));
        // Parent directories stand in the box too and could end in the same letters, so the last
        // match is taken. From o/x/sub, "x" finds the parent to go up to.
        QListWidgetItem *item = found.back();
        QTest::mouseClick(box->viewport(), Qt::LeftButton, mods,
                          box->visualItemRect(item).center());
    }

    // Clicks a button of the confirmation dialog once it is up.
    void answerConfirmation(const char *button)
    {
        // Has to be called before the click that starts the job: the timer then fires from the
        // event loop that runs while the dialog is up.
        auto *poll = new QTimer(this);
        // The lambda keeps the pointer button and reads it later, so callers must pass a literal
        // or other text that lives on.
        connect(poll, &QTimer::timeout, this, [poll, button] {
            QWidget *modal = QApplication::activeModalWidget();
            // Another modal window is left alone, and the next tick looks again.
            if (!modal || modal->objectName() != QStringLiteral("DorvanF1"))
                return;
            auto *b = modal->findChild<QPushButton *>(QString::fromLatin1(button));
            if (!b || !b->isVisible())
                return;
            // The timer is stopped before the click, so events handled during the click cannot
            // press the button twice. It is deleted later and not at once because its own timeout
            // is still being handled.
            poll->deleteLater();
            poll->stop();
            QTest::mouseClick(b, Qt::LeftButton);
        });
        poll->start(20);
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<test::UiTestEnv>();
        m_hooks = std::make_unique<ui::ScopedDialogHooks>();
        m_messages.clear();
        m_answer = QMessageBox::Ok;
        // m_answer is read when a box asks, not when the hook is set, so changing the member is
        // enough to change the answer.
        test::setHook(m_hooks->hooks().message, [this](const ui::MessageRequest &r) {
            m_messages << r.text;
            return m_answer;
        });
    }
    void cleanup()
    {
        // The hooks go before the environment; their lambda writes to members of this object and
        // is not needed once the test function is over.
        m_hooks.reset();
        m_env.reset();
    }

    // At the default size each pane's drive list and file-type list show
    // their whole captions, and the file-type drop-down its widest one.
    void theDriveAndFileTypeListsShowWholeCaptionsAtTheDefaultSize()
    {
        auto w = openWindow(path("o"), path("n"));
        QVERIFY(w);
        // Asks the style for the part of the combo box left for text, without frame and arrow. The
        // option needs the box's own size and state, and whether it is editable, since the style
        // may lay out the two kinds differently.
        const auto textRoom = [](QComboBox *box) {
            QStyleOptionComboBox option;
            option.initFrom(box);
            option.editable = box->isEditable();
            return box->style()
                ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box)
                .width();
        };
        for (const char *n : {"0", "1"}) {
            auto *types = w->findChild<QComboBox *>(QStringLiteral("inCombo_") + QLatin1String(n));
            auto *drive = w->findChild<QComboBox *>(QStringLiteral("inDrive_") + QLatin1String(n));
            QVERIFY(types && drive);
            const QFontMetrics metrics(types->font());
            // The widest caption over the whole list, used below as the least width of the
            // drop-down.
            int widest = 0;
            for (int i = 0; i < types->count(); ++i) {
                types->setCurrentIndex(i);
                const int need = metrics.horizontalAdvance(types->itemText(i));
                widest = std::max(widest, need);
                QVERIFY2(need <= textRoom(types), qPrintable(types->itemText(i)));
            }
            // The list that drops down is a widget of its own, so captions that fit the closed box
            // do not prove that they fit here.
            QVERIFY(types->view()->minimumWidth() >= widest);
            // Just the current drive is measured, as its caption is the one shown.
            QVERIFY2(QFontMetrics(drive->font()).horizontalAdvance(drive->currentText()) <=
                         textRoom(drive),
                     qPrintable(drive->currentText()));
        }
    }

    // The standard dialogs inside the Japanese window speak Japanese.
    void qtsOwnDialogsSpeakJapanese()
    {
        // The translation goes in before the dialog is made, since the dialog takes its texts as
        // it is built.
        QVERIFY(ui::installQtJapanese(*QCoreApplication::instance()));
        QFileDialog dialog(nullptr, QStringLiteral("ﾃﾞｨﾚｸﾄﾘｺﾝﾍﾟｱ結果ﾌｧｲﾙの指定"));
        // A native dialog has no Qt child widgets, and the lookups below would find nothing.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        auto *box = dialog.findChild<QDialogButtonBox *>();
        QVERIFY(box);
        QCOMPARE(box->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
        for (const char *name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
            auto *label = dialog.findChild<QLabel *>(QString::fromLatin1(name));
            QVERIFY2(label, name);
            const QString text = label->text();
            // One character above U+3000, where kana and kanji lie, is enough: "ファイル名(&N):" also
            // holds ASCII for its shortcut key.
            QVERIFY2(
                std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0x3000; }),
                qPrintable(text)); // "場所:", "ファイル名(&N):", ...
        }
    }

    // The start-up screen is a top-level widget of its own, so it is looked for by name among
    // those and not below the main window. A hidden one counts as gone.
    static QWidget *startUpScreen()
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QStringLiteral("DorvanFv") && top->isVisible())
                return top;
        return nullptr;
    }

    // The start-up screen stands for 1.5 s in front of a window that is
    // already up; with VerDisp set there is none.
    void startUpScreenShowsForOneAndAHalfSecondsUnlessVerDisp()
    {
        QElapsedTimer clock;
        // Started before the window is made, so the time the screen stands lies wholly inside the
        // measured time.
        clock.start();
        auto w = ui::startMainWindow({spath("o"), spath("n"), false, false});
        QVERIFY(startUpScreen());
        QVERIFY(w->isVisible());
        // The flag stays off while the screen stands and is on once it has gone, which the later
        // checks confirm.
        QVERIFY(!w->startupFlags().StartupComplete);
        QTRY_VERIFY_WITH_TIMEOUT(!startUpScreen(), test::timeBound(5000));
        QVERIFY(clock.elapsed() >= 1500);
        QVERIFY(w->startupFlags().StartupComplete);
        QVERIFY(w->isVisible());
        // The first window goes before the second start, so the search over top-level widgets sees
        // the second one alone.
        w.reset();

        // Written before the start, as the window looks at it while starting. The last value of
        // the start data in the next line switches DebugLog on, which is checked at the end.
        settings::WriteSetting("Settings", "VerDisp", 1);
        w = ui::startMainWindow({spath("o"), spath("n"), false, true});
        QVERIFY(w->isVisible());
        QVERIFY(!startUpScreen());
        QVERIFY(w->startupFlags().DebugLog);
    }

    // A click on the window while the start-up screen shows goes through to
    // its control and dismisses the screen; so does a key.
    void inputDuringTheStartUpScreenGoesThroughAndDismissesIt()
    {
        auto w = ui::startMainWindow({spath("o"), spath("n"), false, false});
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY(startUpScreen());
        auto *box = w->findChild<QCheckBox *>(QStringLiteral("OptSbnList"));
        QVERIFY(box);
        // A changed tick shows that the click reached the control and did not merely close the
        // screen.
        const bool before = box->isChecked();
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(box->isChecked(), !before);
        QCoreApplication::processEvents(); // one turn of the loop: no waiting for its time
        QVERIFY(!startUpScreen());
        QVERIFY(w->startupFlags().StartupComplete);
        w.reset();

        // A new start, since the first screen is already gone. Shift alone changes no control, so
        // the key is seen purely as input.
        w = ui::startMainWindow({spath("o"), spath("n"), false, false});
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY(startUpScreen());
        QTest::keyClick(w.get(), Qt::Key_Shift);
        QCoreApplication::processEvents();
        QVERIFY(!startUpScreen());
    }

    // dorvan --window FILE1 FILE2 (the desktop entry with two files).
    void twoFilesOpenThePanesOnTheirDirectoriesWithTheFilesSelected()
    {
        for (const char *name : {"o/a.c", "o/b.c", "n/b.c", "n/c.c"}) {
            std::filesystem::create_directories(std::filesystem::path(spath(name)).parent_path());
            std::ofstream(spath(name)) << "x\r\n";
        }
        // The directories carry a closing slash and the files are full paths; the panes must still
        // find b.c and c.c in their lists.
        ui::WindowStart start{spath("o") + "/", spath("n") + "/", false, false};
        start.OldFile = spath("o/b.c");
        start.NewFile = spath("n/c.c");
        // The window is not shown: the selection has to be in place once the constructor is done.
        auto w = std::make_unique<ui::DorvanF0>(start);
        QCOMPARE(w->pane(0)->selectedNames(), std::vector<std::string>{"b.c"});
        QCOMPARE(w->pane(1)->selectedNames(), std::vector<std::string>{"c.c"});
    }

    void aTextCompareFromTheWindowWritesWhatTheCommandLineWrites()
    {
        std::filesystem::create_directories(spath("o"));
        std::filesystem::create_directories(spath("n"));
        // QFile::copy makes no directories and does not overwrite, so both directories are made
        // first and a failed copy stops the test here.
        QVERIFY(QFile::copy(QStringLiteral(DORVAN_SAMPLES "/old/hello.c"), path("o/hello.c")));
        QVERIFY(QFile::copy(QStringLiteral(DORVAN_SAMPLES "/new/hello.c"), path("n/hello.c")));
        ui::WindowStart start{spath("o"), spath("n"), false, true}; // "/Dg"
        auto w = std::make_unique<ui::DorvanF0>(start);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        listAll(*w);
        // The files are selected through the pane and not by mouse; the click under test is the
        // one on the run button.
        w->pane(0)->selectFile("hello.c");
        w->pane(1)->selectFile("hello.c");
        auto *run = w->findChild<QPushButton *>(QStringLiteral("BtnRun"));
        auto *results = w->findChild<QListWidget *>(QStringLiteral("OutList"));

        // StartMsg asks first in DorvanF1; いいえ runs nothing.
        answerConfirmation("BtnNO");
        QTest::mouseClick(run, Qt::LeftButton);
        QVERIFY(!QFile::exists(path("o/hello_c_COMP.TXT")));
        QCOMPARE(results->count(), 0);

        // The selection outlives the refresh after the declined job.
        answerConfirmation("BtnYES");
        QTest::mouseClick(run, Qt::LeftButton);
        // One pair gives two rows, the path and its detail line. If they do not come, the failure
        // text shows the messages the window gave instead.
        QTRY_VERIFY2_WITH_TIMEOUT(results->count() == 2,
                                  qPrintable(m_messages.join(QStringLiteral(" / "))),
                                  test::timeBound(10000));
        QCOMPARE(results->item(0)->text(),
                 QStringLiteral("( 1 Compare ) ") + path("o/hello_c_COMP.TXT"));
        QVERIFY(results->item(1)->text().startsWith(QStringLiteral("    ")));

        // Both rows of the entry drag out as the one result file.
        results->selectAll();
        // OutList is found as a QListWidget but is made as a ui::ResultList, which has dragData().
        const auto mime = static_cast<ui::ResultList *>(results)->dragData();
        QVERIFY(mime);
        QCOMPARE(mime->urls(), QList<QUrl>({QUrl::fromLocalFile(path("o/hello_c_COMP.TXT"))}));

        QProcess cli;
        // The same two files as in the window, with a result name of its own so that the window's
        // report stays for the comparison.
        cli.start(QStringLiteral(DORVAN_BINARY),
                  {QStringLiteral("--old"), path("o/hello.c"), QStringLiteral("--new"),
                   path("n/hello.c"), QStringLiteral("--out"), path("cli_COMP.TXT")});
        QVERIFY(cli.waitForFinished(20000));
        // Compared byte for byte with nothing masked. The check for content after it is needed
        // because two files that could not be read would also be equal.
        QCOMPARE(readText(spath("o/hello_c_COMP.TXT")), readText(spath("cli_COMP.TXT")));
        QVERIFY(!readText(spath("cli_COMP.TXT")).empty());
        // The log is written because the window was started with its debug value on.
        QVERIFY(readText(settings::programDirectory() + "/drvdebug.log").find("hello >> ") !=
                std::string::npos);
    }

    // ｻﾌﾞﾌｫﾙﾀﾞ runs the text compare over the panes' whole trees, whatever
    // is selected, and is kept for the next start (CompRecursive). The
    // pairs differ in size: a pair of one size and time would be skipped.
    void theSubfolderBoxComparesTheWholeTreesAndIsKept()
    {
        // Both pairs hold 3 bytes on the Old side and 4 on the New side; sub/only.txt has no Old
        // partner.
        for (const auto &[name, text] :
             {std::pair{"o/a.txt", "1\r\n"}, std::pair{"n/a.txt", "22\r\n"},
              std::pair{"o/sub/x.txt", "x\r\n"}, std::pair{"n/sub/x.txt", "yy\r\n"},
              std::pair{"n/sub/only.txt", "n\r\n"}}) {
            std::filesystem::create_directories(std::filesystem::path(spath(name)).parent_path());
            std::ofstream(spath(name), std::ios::binary) << text;
        }
        {
            // The window lives in a block of its own, so it is closed and gone before the stored
            // value is read.
            auto w = openWindow(path("o"), path("n"));
            QVERIFY(w);
            // No file is selected: the ticked box has to be enough to start the job.
            listAll(*w);
            auto *box = w->findChild<QCheckBox *>(QStringLiteral("ChkSubDir"));
            QVERIFY(box);
            QCOMPARE(box->text(), QStringLiteral("ｻﾌﾞﾌｫﾙﾀﾞ"));
            // A spoken name is wanted besides the half-width caption.
            QVERIFY(!box->accessibleName().isEmpty());
            QVERIFY(!box->isChecked());
            QTest::mouseClick(box, Qt::LeftButton);
            QVERIFY(box->isChecked());
            auto *results = w->findChild<QListWidget *>(QStringLiteral("OutList"));
            answerConfirmation("BtnYES");
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("BtnRun")),
                              Qt::LeftButton);
            // Three entries with two rows each: a.txt, sub/only.txt and sub/x.txt, in this order.
            QTRY_VERIFY2_WITH_TIMEOUT(results->count() == 6,
                                      qPrintable(m_messages.join(QStringLiteral(" / "))),
                                      test::timeBound(10000));
            QCOMPARE(results->item(0)->text(),
                     QStringLiteral("( 1 Compare ) ") + path("o/a_txt_COMP.TXT"));
            // A file without a partner has no report, so its entry names the file itself and the
            // row below says which side it is on.
            QCOMPARE(results->item(2)->text(),
                     QStringLiteral("( 2 Compare ) ") + path("n/sub/only.txt"));
            QCOMPARE(results->item(3)->text(), QStringLiteral("    NEWのみ"));
            QCOMPARE(results->item(4)->text(),
                     QStringLiteral("( 3 Compare ) ") + path("o/sub/x_txt_COMP.TXT"));
            // The report lies beside its Old file in the subdirectory, not at the top of the tree.
            QVERIFY(QFile::exists(path("o/sub/x_txt_COMP.TXT")));
            w->close();
        }
        QCOMPARE(settings::ReadSetting("Option", "CompRecursive", ""), std::string("1"));
        auto w = openWindow(path("o"), path("n"));
        QVERIFY(w);
        // A fresh window shows that the tick came from the settings and not from the first window.
        QVERIFY(w->findChild<QCheckBox *>(QStringLiteral("ChkSubDir"))->isChecked());
    }

    void everyControlHasItsDesignNameAndAnAccessibleName()
    {
        auto w = openWindow(path("o"), path("n"));
        QVERIFY(w);
        // The names ending in _0 and _1 mostly come in pairs, one for each pane; here one of a
        // pair stands for both.
        for (const char *name :
             {"FileFrame_0",  "inDrive_0",    "inDirBox_0",   "inCombo_0",   "inListView_1",
              "inTextFile_1", "BtnDirOpen_1", "BtnEQ_2",      "BtnEQSel_0",  "BtnWinMode",
              "OutList",      "ChkFrame",     "OptListDir_2", "BtnListElse", "OptSbnList",
              "OptCsvList",   "OptMrgSrc",    "ChkSubDir",    "BtnRun",      "BtnDirRun",
              "BtnClose",     "BtnListClear", "sbStatusBar"}) {
            auto *widget = w->findChild<QWidget *>(QString::fromLatin1(name));
            QVERIFY2(widget, name);
            // Asking by property works for different widget classes in one loop: a class without
            // "text" or "title" gives an empty string. One of the three labels is enough.
            const bool labelled = !widget->accessibleName().isEmpty() ||
                                  !widget->property("text").toString().isEmpty() ||
                                  !widget->property("title").toString().isEmpty();
            QVERIFY2(labelled || QByteArray(name) == "sbStatusBar", name);
        }
        // Menu entries are QActions and not widgets, so the loop above could not find them.
        for (const char *name : {"MenuTextCompStart", "MenuDirCompCurentPath", "MenuMatchLine_4",
                                 "MenuRefresh", "MenuRegClear", "menuReadme"})
            QVERIFY2(w->findChild<QAction *>(QString::fromLatin1(name)), name);
        QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("BtnRun"))->text(),
                 QStringLiteral("ﾃｷｽﾄｺﾝﾍﾟｱ開始"));
    }

    // Tab from the first control reaches the controls in the order they
    // stand on the screen, left to right and top to bottom.
    void tabFollowsTheScreen()
    {
        auto w = openWindow(path("o"), path("n"));
        QVERIFY(w);
        // Focus and Tab keys work within the active window, so it is made active before the first
        // control gets the focus.
        w->activateWindow();
        auto *first = w->findChild<QWidget *>(QStringLiteral("inDrive_0"));
        first->setFocus(Qt::TabFocusReason);
        QStringList visited;
        // The bound of 40 ends the walk if the Tab order runs in a circle without reaching
        // BtnClose.
        for (int i = 0; i < 40 && !visited.contains(QStringLiteral("BtnClose")); ++i) {
            visited << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // A selection of landmarks: other controls may stand between them, but these must come in
        // this order.
        const QStringList expected = {"BtnDirOpen_0", "BtnEQ_0",      "BtnWinMode",
                                      "inDrive_1",    "BtnDirOpen_1", "OutList",
                                      "BtnDirRun",    "BtnListClear", "BtnClose"};
        qsizetype at = 0;
        for (const QString &name : expected) {
            // The search goes on behind the last hit. If BtnDirOpen_0 is found at 2, BtnEQ_0 is
            // looked for from 3, so a control visited too early counts as missing.
            const qsizetype found = visited.indexOf(name, at);
            QVERIFY2(found >= 0, qPrintable(name + " after " + visited.mid(0, at).join(' ') +
                                            " in " + visited.join(' ')));
            at = found + 1;
        }
    }

    void panesListTheFilesOfTheirFileType()
    {
        touch(path("o/a.txt"));
        touch(path("o/B.OLD"));
        touch(path("o/c.bak"));
        touch(path("o/.hidden"));
        // Both panes show one directory; the checks on sorting and selection use the Old one.
        auto w = openWindow(path("o"), path("o"));
        QVERIFY(w);
        ui::FilePane *p = w->pane(0);
        // A first start, with no stored choice, lists every file: "全て (*.*)".
        QCOMPARE(p->fileTypeIndex(), p->fileTypeCount() - 1);
        QCOMPARE(w->pane(1)->fileTypeIndex(), p->fileTypeCount() - 1);
        // Sorted without regard to case, as B.OLD stands between a.txt and c.bak; the hidden file
        // is left out even by *.*.
        QCOMPARE(names(p->listedNames()), QStringList({"a.txt", "B.OLD", "c.bak"}));
        p->setFileTypeIndex(0); // "旧ﾌｧｲﾙ (*.OLD;*.BAK)"
        // The patterns *.OLD and *.BAK ignore case, so c.bak passes too.
        QCOMPARE(names(p->listedNames()), QStringList({"B.OLD", "c.bak"}));
        p->setFileTypeIndex(p->fileTypeCount() - 1);

        // Header clicks sort by name, again in reverse.
        QTreeWidget *list = p->fileList();
        QHeaderView *header = list->header();
        // The list starts out sorted by name, so one click on that column turns the order round.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        QCOMPARE(names(p->listedNames()), QStringList({"c.bak", "B.OLD", "a.txt"}));

        // One selected file shows its path; Ctrl+I inverts the selection.
        p->selectFile("a.txt");
        auto *box = w->findChild<QLineEdit *>(QStringLiteral("inTextFile_0"));
        QCOMPARE(box->text(), path("o/a.txt"));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_I, Qt::ControlModifier);
        // Names come in list order, which is reversed by now.
        QCOMPARE(names(p->selectedNames()), QStringList({"c.bak", "B.OLD"}));
        // With two files selected no single path can be shown, so the box goes back to the
        // directory.
        QCOMPARE(box->text(), path("o"));

        // Ctrl+R refreshes: a new file shows, the selection stays.
        touch(path("o/d.old"));
        QTest::keyClick(list, Qt::Key_R, Qt::ControlModifier);
        // d.old comes first because the refresh keeps the reversed order, and the selection is
        // found again by name.
        QCOMPARE(names(p->listedNames()), QStringList({"d.old", "c.bak", "B.OLD", "a.txt"}));
        QCOMPARE(names(p->selectedNames()), QStringList({"c.bak", "B.OLD"}));
    }

    // One listing for every reader of a directory: the window's pane, the
    // jobs it builds from the pane, and the command line list the same
    // files in the same order. Hidden names, a FIFO, a dangling link and a
    // subdirectory are left out; a link to a file is listed; names that
    // differ in case or width only keep their one order (a name beyond the
    // BMP sorts after full-width letters, as its code point does).
    void theWindowAndTheCommandLineListTheSameFiles()
    {
        const QStringList files = {"a.txt",  ".h.txt", "B.txt", "b.txt",
                                   "Ｂ.txt", "ｂ.txt", "😀.txt"};
        // Both sides get the same names, so the text compare can pair them and its pairs can be
        // held against one pane's list.
        for (const QString &name : files) {
            touch(path("o/") + name);
            touch(path("n/") + name);
        }
        QVERIFY(::mkfifo(spath("o/pipe").c_str(), 0600) == 0);
        // The targets are relative and resolve beside the link. The FIFO and the dangling link
        // exist on the Old side alone, the side whose names are read below.
        QVERIFY(::symlink("a.txt", spath("o/link.txt").c_str()) == 0);
        QVERIFY(::symlink("a.txt", spath("n/link.txt").c_str()) == 0);
        QVERIFY(::symlink("gone", spath("o/dangling.txt").c_str()) == 0);
        QDir().mkpath(path("o/sub"));
        QDir().mkpath(path("out"));
        // Names are ordered without regard to case, and where that leaves two equal, as with B.txt
        // and b.txt, the capital comes first.
        const std::vector<std::string> paneOrder = {"a.txt",  "B.txt",  "b.txt", "link.txt",
                                                    "Ｂ.txt", "ｂ.txt", "😀.txt"};

        auto w = openWindow(path("o"), path("n"));
        QVERIFY(w);
        listAll(*w);
        w->pane(0)->selectAllFiles();
        w->pane(1)->selectAllFiles();
        std::vector<std::string> windowPairs;
        // Builds the job's request from the panes without running it, which is enough to read the
        // pairs. If the request is refused, its message goes into the failure text.
        const jobs::Assembly comp =
            jobs::assembleComp(w->pane(0)->state(), w->pane(1)->state(), jobs::OutputState{});
        QVERIFY2(comp.request, comp.message ? comp.message->text.c_str() : "");
        // The Old name stands for the pair, as both sides hold the same names.
        for (const jobs::NamePair &pair : comp.request->pairs)
            windowPairs.push_back(pair.oldName);
        const jobs::Assembly csv =
            jobs::assembleStepCsv(w->pane(0)->state(), 0, spath("out/w.csv"));
        QVERIFY(csv.request);
        // Puts the list text on the clipboard, which is read at once, before something else can
        // replace it.
        QVERIFY(triggerPopupItem(*w, 0, false, "MenuPopDirClip"));
        const std::string windowListText = QGuiApplication::clipboard()->text().toStdString();

        std::vector<std::string> cliComp;
        const QStringList compArgs = {"--comp", path("o"), path("n"), "--outdir", path("out")};
        for (const std::string &line : lines(runCli(compArgs))) {
            // Takes the text before the tab and then the part behind the last slash:
            // "/t/out/a_txt_COMP.TXT\t..." gives "a_txt_COMP.TXT". A line without a tab is kept
            // whole.
            const std::string result = line.substr(0, line.find('\t'));
            cliComp.push_back(result.substr(result.rfind('/') + 1));
        }
        runCli({"--stepcsv", path("o"), "--out", path("out/c.csv")});
        std::vector<std::string> cliCsv;
        // Rows of data start with a digit, and other lines are skipped. The cast is needed because
        // a byte above 0x7F can be negative as a char, which isdigit does not allow.
        for (const std::string &line : lines(readText(spath("out/c.csv")), "\r\n"))
            if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) {
                // The name lies between the first and the last comma, so a row "1,a.txt,12" would
                // give "a.txt".
                const size_t first = line.find(','), last = line.rfind(',');
                cliCsv.push_back(line.substr(first + 1, last - first - 1));
            }

        // One row for each reader, with what it listed and what it should list. In the CSV the
        // full-width letters take two Shift_JIS bytes and the emoji, which that code does not
        // hold, becomes "?". By code points "B" (0x42) comes before "a" (0x61), hence the other
        // order of the list text.
        struct Row
        {
            const char *source;
            std::vector<std::string> got, want;
        } rows[] = {
            {"the pane", w->pane(0)->listedNames(), paneOrder},
            {"the window's text compare", windowPairs, paneOrder},
            {"the window's step CSV", csv.request->rows, paneOrder},
            {"--comp",
             cliComp,
             {"a_txt_COMP.TXT", "B_txt_COMP.TXT", "b_txt_COMP.TXT", "link_txt_COMP.TXT",
              "Ｂ_txt_COMP.TXT", "ｂ_txt_COMP.TXT", "😀_txt_COMP.TXT"}},
            {"--stepcsv (Shift_JIS)",
             cliCsv,
             {"a.txt", "B.txt", "b.txt", "link.txt", "\x82\x61.txt", "\x82\x82.txt", "?.txt"}},
            // The list text keeps its own order, by code points.
            {"the window's list text",
             lines(windowListText),
             {"B.txt", "a.txt", "b.txt", "link.txt", "Ｂ.txt", "ｂ.txt", "😀.txt"}},
            {"--list-text", lines(runCli({"--list-text", path("o")})), lines(windowListText)},
        };
        // Differences are gathered and reported together, so one run shows which readers disagree
        // and not just the first.
        QStringList wrong;
        for (const Row &row : rows)
            if (row.got != row.want)
                wrong << QString::fromLatin1(row.source) + QStringLiteral(": ") +
                             names(row.got).join(QLatin1Char(' '));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(" / "))));
    }

    void aSingleClickMovesBothPanesWhileTheyAreInStep()
    {
        // sub exists on both sides, so the other pane can follow there; only_old exists on the Old
        // side alone.
        std::filesystem::create_directories(spath("o/x/sub"));
        std::filesystem::create_directories(spath("n/x/sub"));
        std::filesystem::create_directories(spath("o/x/only_old"));
        auto w = openWindow(path("o/x"), path("n/x"));
        QVERIFY(w);
        // Both panes end in "x" and are in step, so "sub" is joined to the New pane's path as
        // well.
        clickDirEntry(w->pane(0), QStringLiteral("sub"));
        QTRY_COMPARE(w->pane(0)->directory(), spath("o/x/sub"));
        QTRY_COMPARE(w->pane(1)->directory(), spath("n/x/sub"));
        // Clicking the parent moves the Old pane up one level, and the New pane has to follow out
        // of its own sub.
        clickDirEntry(w->pane(0), QStringLiteral("x"));
        QTRY_COMPARE(w->pane(1)->directory(), spath("n/x"));

        // The joined path is no directory: the other pane stays.
        clickDirEntry(w->pane(0), QStringLiteral("only_old"));
        QTRY_COMPARE(w->pane(0)->directory(), spath("o/x/only_old"));
        QTRY_COMPARE(w->pane(1)->directory(), spath("n/x"));

        // Shift turns the synchronisation off for one click.
        clickDirEntry(w->pane(0), QStringLiteral("x"));
        QTRY_COMPARE(w->pane(0)->directory(), spath("o/x"));
        // n/x/sub exists and the panes are in step again, so without Shift the New pane would have
        // followed.
        clickDirEntry(w->pane(0), QStringLiteral("sub"), Qt::ShiftModifier);
        QTRY_COMPARE(w->pane(0)->directory(), spath("o/x/sub"));
        QTRY_COMPARE(w->pane(1)->directory(), spath("n/x"));
    }

    void anUnreadableDirectoryIsReportedAndThePaneStaysUsable()
    {
        // Permission bits do not hold root back, so the directory would open and no message would
        // come.
        if (::geteuid() == 0)
            QSKIP("root reads every directory");
        std::filesystem::create_directories(spath("o/locked"));
        std::filesystem::create_directories(spath("o/open"));
        std::filesystem::permissions(spath("o/locked"), std::filesystem::perms::none);
        auto w = openWindow(path("o"), path("o"));
        QVERIFY(w);
        clickDirEntry(w->pane(0), QStringLiteral("locked"));
        QTRY_COMPARE(m_messages.size(), 1);
        // The rights are given back before the remaining checks, because a failed check leaves the
        // function at once and the locked directory would stay behind.
        std::filesystem::permissions(spath("o/locked"), std::filesystem::perms::owner_all);
        // Counted once more after the wait: the failure is reported a single time.
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages[0].contains(path("o/locked")));
        // The pane ends up in the readable directory, and the next click proves that it still
        // reacts.
        QTRY_COMPARE(w->pane(0)->directory(), spath("o"));
        clickDirEntry(w->pane(0), QStringLiteral("open"));
        QTRY_COMPARE(w->pane(0)->directory(), spath("o/open"));
    }

    void buttonsBetweenThePanesMoveAndSelect()
    {
        // b.txt is the one name both sides have, so it is the one a selection can be carried over
        // with.
        touch(path("o/a.txt"));
        touch(path("o/b.txt"));
        touch(path("n/b.txt"));
        touch(path("n/c.txt"));
        auto w = openWindow(path("o"), path("n"));
        QVERIFY(w);
        listAll(*w);
        w->pane(0)->selectFile("b.txt");
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("BtnEQSel_0")),
                          Qt::LeftButton);
        QCOMPARE(names(w->pane(1)->selectedNames()), QStringList({"b.txt"}));
        // With the New side cleared, BtnEQSel_2 has a selection on the Old side alone and must end
        // with b.txt selected on both.
        w->pane(1)->fileList()->clearSelection();
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("BtnEQSel_2")),
                          Qt::LeftButton);
        QCOMPARE(names(w->pane(0)->selectedNames()), QStringList({"b.txt"}));
        QCOMPARE(names(w->pane(1)->selectedNames()), QStringList({"b.txt"}));

        // BtnEQ_2 swaps the two directories. BtnEQ_0 then gives the New pane the Old pane's
        // directory, which is n after the swap.
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("BtnEQ_2")), Qt::LeftButton);
        QCOMPARE(w->pane(0)->directory(), spath("n"));
        QCOMPARE(w->pane(1)->directory(), spath("o"));
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("BtnEQ_0")), Qt::LeftButton);
        QCOMPARE(w->pane(1)->directory(), spath("n"));
    }

    void droppedFileMovesThePaneAndSelectsIt()
    {
        touch(path("drop/here.txt"));
        std::filesystem::create_directories(spath("o"));
        auto w = openWindow(path("o"), path("o"));
        QVERIFY(w);
        listAll(*w);
        // The events carry a pointer to this object, so it has to live until both have been sent.
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path("drop/here.txt"))});
        // In an item view the viewport under the mouse gets the drag events, not the list around
        // it.
        QWidget *target = w->pane(1)->fileList()->viewport();
        // As in a real drag, the enter event comes first and must be accepted before the drop is
        // sent.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(target, &drop);
        // Dropping a file opens its directory in that pane; the last check shows that the other
        // pane does not follow.
        QCOMPARE(w->pane(1)->directory(), spath("drop"));
        QCOMPARE(names(w->pane(1)->selectedNames()), QStringList({"here.txt"}));
        QCOMPARE(w->pane(0)->directory(), spath("o"));
    }

    void matchConditionMenuFollowsOptMatch()
    {
        // 7 has no item of its own, so the window has to start with the Else item, its number in
        // the caption.
        settings::WriteSetting("Option", "OptMatch", 7);
        auto w = openWindow(path("o"), path("n"));
        QVERIFY(w);
        auto *elseItem = w->findChild<QAction *>(QStringLiteral("MenuMatchLine_4"));
        QVERIFY(elseItem->isVisible() && elseItem->isChecked());
        QCOMPARE(elseItem->text(), QStringLiteral("Else(7行)"));
        // Item 1 stands for 5 lines. Choosing it changes the option, moves the mark and hides the
        // Else item, which has no number left to show.
        w->findChild<QAction *>(QStringLiteral("MenuMatchLine_1"))->trigger();
        QCOMPARE(w->options().OptMatch, 5);
        QVERIFY(!elseItem->isVisible());
        QVERIFY(w->findChild<QAction *>(QStringLiteral("MenuMatchLine_1"))->isChecked());
    }

    void patternMenuOffersNamedSlotsAndAppliesOne()
    {
        {
            // With no pattern saved the menu is greyed out. This window is gone before the pattern
            // is written, and the next one reads it.
            auto w = openWindow(path("o"), path("n"));
            QVERIFY(w);
            QVERIFY(!w->findChild<QMenu *>(QStringLiteral("MenuPatternGrp"))->isEnabled());
        }
        jobs::PatternSlot slot;
        slot.Name = "Wide";
        slot.Values.OptMatch = 8;
        slot.Values.OptSimple = 1;
        slot.Values.PrintCompLen = 150;
        // Index 1 is the second slot, so it belongs to MenuPattern_1; slot 0 stays without a name
        // and its item hidden.
        QCOMPARE(jobs::SavePattern(slot, 1), std::string());
        // Applying a pattern must leave this value alone: it is stored before the window opens and
        // checked again after the trigger.
        settings::WriteSetting("Option", "ContOutDirPath", "/nowhere/else");

        auto w = openWindow(path("o"), path("n"));
        QVERIFY(w);
        QVERIFY(w->findChild<QMenu *>(QStringLiteral("MenuPatternGrp"))->isEnabled());
        auto *first = w->findChild<QAction *>(QStringLiteral("MenuPattern_0"));
        auto *second = w->findChild<QAction *>(QStringLiteral("MenuPattern_1"));
        QVERIFY(!first->isVisible());
        QVERIFY(second->isVisible());
        QCOMPARE(second->text(), QStringLiteral("Wide"));
        second->trigger();
        QCOMPARE(w->options().OptMatch, 8);
        QCOMPARE(w->options().OptSimple, 1);
        QCOMPARE(w->options().PrintCompLen, 150);
        QCOMPARE(w->options().ContOutDirPath, std::string("/nowhere/else"));
        // The match menu has to follow the applied pattern: item 2 stands for the 8 lines it sets.
        QVERIFY(w->findChild<QAction *>(QStringLiteral("MenuMatchLine_2"))->isChecked());
    }

    // On Linux the code is judged unless a choice is stored, 標準 included.
    void characterCodeMenuMarksTheJudgementUnlessAChoiceIsStored()
    {
        // Looks for the ticked entry among the actions with the prefix MenuCharset_ and gives its
        // caption, or an empty string if none is ticked, which fails the comparison.
        auto checkedCaption = [](ui::DorvanF0 &w) {
            for (QAction *a : w.findChildren<QAction *>())
                if (a->objectName().startsWith(QLatin1String("MenuCharset_")) && a->isChecked())
                    return a->text();
            return QString();
        };
        {
            auto w = openWindow(path("o"), path("n"));
            QVERIFY(w);
            QCOMPARE(w->options().CharsetCode, std::string("FULLAUTO(遅め)"));
            QCOMPARE(checkedCaption(*w), QStringLiteral("FULLAUTO(遅め)"));
        }
        // This time a choice is stored, so the judgement must not replace it.
        settings::WriteSetting("Option", "CharsetCode", "");
        auto w = openWindow(path("o"), path("n"));
        QVERIFY(w);
        QCOMPARE(w->options().CharsetCode, std::string());
        QCOMPARE(checkedCaption(*w), QStringLiteral("標準"));
    }

    void directCharsetEntryIsCheckedAndLastsOneRun()
    {
        settings::WriteSetting("Option", "CharsetCode", "CP1252"); // an earlier direct entry
        auto w = openWindow(path("o"), path("n"));
        QVERIFY(w);
        // CP1252 is no code of the menu, so it counts as a direct entry and is dropped at the
        // start.
        QCOMPARE(w->options().CharsetCode, std::string());
        QVERIFY(w->findChild<QAction *>(QStringLiteral("MenuCharset_0"))->isChecked()); // 標準

        QString asked;
        // Answers the input dialog with an unknown code between blanks and keeps the question
        // asked. The lambda refers to a local variable, so the hook must not be used after this
        // function.
        test::setHook(m_hooks->hooks().input,
                      [&](const ui::InputRequest &r) -> std::optional<QString> {
                          asked = r.prompt;
                          return QStringLiteral("  no-such-charset ");
                      });
        // The entry is found by its caption, as the text on the menu is what a person goes by.
        QAction *direct = nullptr;
        for (QAction *a : w->findChildren<QAction *>())
            if (a->text() == QStringLiteral("直接指定"))
                direct = a;
        QVERIFY(direct);
        direct->trigger();
        QCOMPARE(asked, QStringLiteral("直接使用する文字コード(Charset)を指定してください\r\n"
                                       "なお exe再起動時にはリセットされます"));
        // The blanks are gone from the name in the message. value(0) gives an empty string if no
        // message came, where an index would stop the program.
        QCOMPARE(m_messages.value(0),
                 QStringLiteral("ご使用の環境では no-such-charset の文字コードは使用できません"));
        QCOMPARE(w->options().CharsetCode, std::string());

        // The second answer is a code the system knows, so it must be taken over without a
        // complaint.
        test::setHook(m_hooks->hooks().input,
                      [](const ui::InputRequest &) -> std::optional<QString> {
                          return QStringLiteral("EUC-JP");
                      });
        for (QAction *a : w->findChildren<QAction *>())
            if (a->text() == QStringLiteral("直接指定"))
                a->trigger();
        QCOMPARE(w->options().CharsetCode, std::string("EUC-JP"));
    }

    void storedPanesThatAreGoneStartAtTheNearestParent()
    {
        std::filesystem::create_directories(spath("kept"));
        // gone and deeper do not exist, so the Old pane has to climb to kept.
        settings::WriteSetting("Option", "EndPathOld", spath("kept/gone/deeper"));
        settings::WriteSetting("Option", "EndPathNew", spath("kept"));
        // 42 lies beyond the file types and falls back to 0, while 4 is inside the range and is
        // kept.
        settings::WriteSetting("Option", "ComboIdx0", 42);
        settings::WriteSetting("Option", "ComboIdx1", 4);
        auto w = openWindow(QString(), QString());
        QVERIFY(w);
        QCOMPARE(w->pane(0)->directory(), spath("kept"));
        QCOMPARE(w->pane(0)->fileTypeIndex(), 0);
        QCOMPARE(w->pane(1)->fileTypeIndex(), 4);
    }

    void closingWritesWindowStateAndAPreparedFileComesBackUnchanged()
    {
        std::filesystem::create_directories(spath("o/sub"));
        std::filesystem::create_directories(spath("n"));
        const std::string now = jobs::historyTimeText(std::time(nullptr));
        // The history starts with one directory listed twice. The stream is a temporary and closes
        // at the end of the statement, so both lines are on disk before the window opens.
        std::ofstream(jobs::historyLogPath(), std::ios::binary)
            << spath("n") << "/," << now << "\r\n"
            << spath("n") << "/," << now << "\r\n";
        {
            auto w = openWindow(path("o"), path("n"));
            QVERIFY(w);
            w->resize(700, 500);
            // movePane moves one pane alone, so the New path stored on close stays n.
            w->movePane(0, spath("o/sub"));
            w->pane(1)->setFileTypeIndex(3);
            // Closing is what writes the state; the values are read after the block, when the
            // window is gone.
            w->close();
        }
        QCOMPARE(jobs::ReadHistory().size(), size_t(1)); // the history is tidied on close
        QCOMPARE(settings::ReadSetting("Option", "EndPathOld", ""), spath("o/sub"));
        QCOMPARE(settings::ReadSetting("Option", "EndPathNew", ""), spath("n"));
        QCOMPARE(settings::ReadSetting("Option", "ComboIdx1", ""), std::string("3"));
        // Sizes are stored as 15 units to the pixel: 700 pixels give 10500.
        QCOMPARE(settings::ReadSetting("Settings", "MainWidth", ""), std::string("10500"));
        QCOMPARE(settings::ReadSetting("Settings", "Major", ""), std::string("00"));
        QVERIFY(!settings::ReadSetting("Settings", "SplitterM", "").empty());
        QVERIFY(!settings::ReadSetting("Settings", "ColWidthNew2", "").empty());

        // Values that are no whole number of pixels come back as written.
        settings::WriteSetting("Settings", "MainWidth", "10501");
        settings::WriteSetting("Settings", "ColWidthOld1", "1507");
        settings::WriteSetting("Settings", "SplitterL", "2041");
        // Taken after the last write, so the whole file and not just these three values is
        // compared at the end.
        const std::string prepared = readText(settings::settingsFilePath());
        {
            auto w = openWindow(QString(), QString());
            QVERIFY(w);
            QCOMPARE(w->pane(0)->directory(), spath("o/sub"));
            QCOMPARE(w->width(), 700);
            w->close();
        }
        QCOMPARE(readText(settings::settingsFilePath()), prepared);
    }

    void aFixedOutputDirectoryComesFirstUntilReleased()
    {
        // The fixed directory is switched on but does not exist: the window says so, turns the
        // option off and falls back to the first radio button.
        settings::WriteSetting("Option", "ContOutDir", 1);
        settings::WriteSetting("Option", "ContOutDirPath", spath("gone"));
        {
            auto w = openWindow(path("o"), path("n"));
            QVERIFY(w);
            QCOMPARE(
                m_messages,
                QStringList({QStringLiteral("出力結果ﾌｧｲﾙを出力するﾃﾞｨﾚｸﾄﾘが見つかりません")}));
            QCOMPARE(w->options().ContOutDir, 0);
            QVERIFY(w->findChild<QRadioButton *>(QStringLiteral("OptListDir_0"))->isChecked());
        }
        m_messages.clear();
        std::filesystem::create_directories(spath("fixed"));
        // The path alone is written here. ContOutDir must still be stored as 1, so the fallback of
        // the first window may not have changed the stored option.
        settings::WriteSetting("Option", "ContOutDirPath", spath("fixed"));
        auto w = openWindow(path("o"), path("n"));
        QVERIFY(w);
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(w->outputState().OutputLocation, core::ResultLocation::ContOutDirPath);
        // While the fixed directory is in use, none of the three places may look chosen.
        for (int i = 0; i < 3; ++i)
            QVERIFY(
                !w->findChild<QRadioButton *>(QStringLiteral("OptListDir_%1").arg(i))->isChecked());
        auto *newDir = w->findChild<QRadioButton *>(QStringLiteral("OptListDir_1"));

        // The click asks first; after No the button must spring back and the place of output stay
        // as it was.
        m_answer = QMessageBox::No; // keep the fixed directory
        QTest::mouseClick(newDir, Qt::LeftButton);
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(!newDir->isChecked());
        QCOMPARE(w->outputState().OutputLocation, core::ResultLocation::ContOutDirPath);

        m_answer = QMessageBox::Yes;
        QTest::mouseClick(newDir, Qt::LeftButton);
        QVERIFY(newDir->isChecked());
        QCOMPARE(w->options().ContOutDir, 0);
        // After Yes the clicked button counts at once, and the fixed directory is switched off.
        QCOMPARE(w->outputState().OutputLocation, core::ResultLocation::NewDir);
    }

    void splitterModeButtonCyclesAndModeOneResetsOnResize()
    {
        auto w = openWindow(path("o"), path("n"));
        QVERIFY(w);
        // The button goes through three modes in turn, and each shows its own sign and hint.
        auto *mode = w->findChild<QToolButton *>(QStringLiteral("BtnWinMode"));
        QCOMPARE(w->risizeMode(), ui::SplitterMode::KeepRatios);
        QCOMPARE(mode->text(), QStringLiteral("▽"));
        QCOMPARE(mode->toolTip(), QStringLiteral("区切バー位置比率固定"));
        QTest::mouseClick(mode, Qt::LeftButton);
        QCOMPARE(mode->text(), QStringLiteral("⊿"));
        QCOMPARE(mode->toolTip(), QStringLiteral("フォームリサイズ時に区切バー位置リセット"));

        // Mode 1: a resize puts a moved splitter back to its default place.
        QSplitter *left = w->pane(0)->splitter();
        // The sum of both parts is kept while the second is squeezed to 60 pixels, a place clearly
        // away from the default.
        const int total = left->sizes().value(0) + left->sizes().value(1);
        left->setSizes({total - 60, 60});
        w->resize(w->width() - 20, w->height());
        // The default is 2040 units, and at 15 to the pixel that makes 136 pixels.
        QTRY_COMPARE(left->sizes().value(0), 2040 / 15);

        QTest::mouseClick(mode, Qt::LeftButton);
        QCOMPARE(mode->text(), QStringLiteral("◇"));
        QCOMPARE(mode->toolTip(), QStringLiteral("区切バー位置は常に可変"));
        w->close();
        // The third mode has index 2, and closing stores it.
        QCOMPARE(settings::ReadSetting("Settings", "RisizeMode", ""), std::string("2"));
    }

    void clearCommandRemovesTheSettingsAndWritesNothing()
    {
        // Makes sure a settings file exists for the command to remove.
        settings::WriteSetting("Option", "OptMatch", 8);
        auto w = openWindow(path("o"), path("n"));
        QVERIFY(w);
        auto *clear = w->findChild<QAction *>(QStringLiteral("MenuRegClear"));
        m_answer = QMessageBox::No;
        clear->trigger();
        QVERIFY(std::filesystem::exists(settings::settingsFilePath()));
        m_answer = QMessageBox::Yes;
        clear->trigger();
        QVERIFY(!std::filesystem::exists(settings::settingsFilePath()));
        // The declined question is one message; the accepted one and the closing notice make
        // three.
        QCOMPARE(m_messages.size(), 3);
        QVERIFY(m_messages[2].startsWith(QStringLiteral("処理が終了しました")));
        // Closing normally writes the window's state, which would bring the removed file back.
        w->close();
        QVERIFY(!std::filesystem::exists(settings::settingsFilePath()));
    }

    // Opens a pane's popup as a right click does and triggers one item.
    static bool triggerPopupItem(ui::DorvanF0 &w, int pane, bool onFiles, const char *item)
    {
        // Emits the pane's signal directly in place of a right click; onFiles chooses between the
        // file list's popup and the directory's.
        Q_EMIT w.pane(pane)->contextMenuWanted(onFiles, QPoint(0, 0));
        auto *menu = w.findChild<QMenu *>(QStringLiteral("POPMenu"));
        if (!menu)
            return false;
        auto *action = menu->findChild<QAction *>(QString::fromLatin1(item));
        // The popup is closed before the action runs, as after a real choice. The action belongs
        // to the menu object, which is still there. A missing popup or item gives false, so the
        // caller's check fails.
        menu->close();
        if (!action)
            return false;
        action->trigger();
        return true;
    }

    void popupItemsCopyAddToTheHistoryAndFillTheClipboard()
    {
        touch(path("o/a.txt"));
        touch(path("o/b.txt"));
        QDir().mkpath(path("n"));
        auto w = openWindow(path("o"), path("n"));
        QVERIFY(w);
        listAll(*w);
        // One of the two files is selected, so a copy of a.txt in n would show that the selection
        // was ignored.
        w->pane(0)->selectNames({"b.txt"});
        QVERIFY(triggerPopupItem(*w, 0, true, "MenuPOPFileCopy"));
        QVERIFY(QFile::exists(path("n/b.txt")));
        // The New pane lists the copy without a refresh by the test.
        QCOMPARE(names(w->pane(1)->listedNames()), QStringList{QStringLiteral("b.txt")});

        QVERIFY(triggerPopupItem(*w, 1, false, "MenuPopCurentADD"));
        const std::vector<jobs::HistoryRow> rows = jobs::ReadHistory();
        QCOMPARE(rows.size(), size_t(1));
        // The history keeps directories with a closing slash, unlike the pane's own path.
        QCOMPARE(QString::fromStdString(rows[0].Directory), path("n") + QLatin1Char('/'));

        QVERIFY(triggerPopupItem(*w, 0, false, "MenuPopCompClip"));
        // By now b.txt lies on both sides and counts as matching, a.txt exists on the Old side
        // alone and counts as deleted, and the heading for added files stays without a name.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("OLD : ") + path("o") + QStringLiteral("\nNEW : ") + path("n") +
                     QStringLiteral("\n\n追加されたファイル\n\n削除されたファイル\na.txt\n\n"
                                    "一致するファイル\nb.txt\n"));
        QVERIFY(m_messages.isEmpty());
    }

    void holdingTheDirectoryButtonOpensThePopup()
    {
        auto w = openWindow(path("o"), path("n"));
        QVERIFY(w);
        auto *button = w->findChild<QWidget *>(QStringLiteral("BtnDirOpen_1"));
        auto *popup = w->findChild<QMenu *>(QStringLiteral("POP_ChangeDir"));
        // Pressed without a release; the wait below runs the event loop so that the hold can be
        // noticed.
        QTest::mousePress(button, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), test::timeBound(3000));
        popup->close();
        QTest::mouseRelease(button, Qt::LeftButton);
        QVERIFY(m_messages.isEmpty()); // the release after the popup does nothing more

        // A quick click opens the history dialog instead (closed here as the
        // close box would).
        QTest::mouseClick(button, Qt::LeftButton);
        // The click returns while the dialog is still up, so it can be found and closed from here.
        auto *history = w->findChild<QDialog *>(QStringLiteral("DorvanFr"));
        QVERIFY(history && history->isVisible());
        history->reject();
        QVERIFY(m_messages.isEmpty());
    }
};

// The tests need a QApplication for widgets, the clipboard and the top-level window list, so the
// full main function is used.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
