// Every job started from the main window as a person starts it: files
// clicked in the panes, the buttons and popup commands, DorvanF1 confirmed;
// the result list, the files on disk (equal to the command line's for the
// same job) and the directory history checked.

#include "ui/JobCommands.h"
#include "UiTestEnv.h"
#include "ui/ConfirmDialog.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowMessages.h"

#include <QApplication>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sys/time.h>

using namespace dorvan;

namespace {

void writeFile(const std::string &path, const std::string &bytes)
{
    // An ofstream does not create missing directories and would fail without a word, so the
    // parents are made first. Binary mode in the next line keeps the \r\n of the test texts as
    // given.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Sets a file's modification time (seconds since the epoch).
void setMtime(const std::string &path, long seconds)
{
    struct timeval tv[2] = {{seconds, 0}, {seconds, 0}};
    ::utimes(path.c_str(), tv);
}

// A file that cannot be opened reads as an empty string, so a caller that compares two files has
// to check that they exist or hold something.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Time stamps of the run differ between two runs; file times do not.
std::string masked(const std::string &bytes)
{
    // Matches a stamp with or without seconds: "2024/01/02 03:04" and "2024/01/02 03:04:05" both
    // become DATE. Being static, the expression is compiled once for the run.
    static const std::regex stamp(R"(\d{4}/\d\d/\d\d \d\d:\d\d(:\d\d)?)");
    return std::regex_replace(bytes, stamp, "DATE");
}

QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

// The question an output dialog asks before it takes a name that does not exist yet.
QString createQuestion(const std::string &file)
{
    return q(file) + QStringLiteral("\nこのファイルは存在しません。\nファイルを作成しますか？");
}

// Gives -1 if the program does not start or is still running after 60 s, so a comparison with 0
// fails in both cases.
int runProgram(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(DORVAN_BINARY), args);
    if (!p.waitForFinished(60000))
        return -1;
    return p.exitCode();
}

} // namespace

// Dialogs are answered in two ways: message boxes and the output file dialog go through hooks fed
// from queues, while DorvanF1 really opens and a timer presses its button. init() builds fresh
// files and hooks for each test function.
class JobCommandsTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::UiTestEnv> m_env;
    std::unique_ptr<ui::ScopedDialogHooks> m_hooks;
    // Parent of the polling timers. cleanup() deletes it, so a timer whose dialog did not come
    // cannot click in the next test.
    std::unique_ptr<QObject> m_scope;
    QStringList m_messages;
    std::vector<QMessageBox::StandardButton> m_answers; // the answers of message boxes, in turn
    std::vector<std::string> m_choices; // the answers of the output file dialog, in turn
    // One title for each showing of the output file dialog, so its size tells how often the dialog
    // came back.
    QStringList m_dialogTitles;

    std::string path(const char *name) const
    {
        return m_env->path(QString::fromUtf8(name)).toStdString();
    }

    // The caller owns the window, which goes at the end of the test function, before cleanup()
    // drops the hooks and the environment. A null result means it did not appear in time; callers
    // check with QVERIFY.
    std::unique_ptr<ui::DorvanF0> openWindow(const std::string &oldDir, const std::string &newDir)
    {
        ui::WindowStart start;
        start.OldDir = oldDir;
        start.NewDir = newDir;
        auto w = std::make_unique<ui::DorvanF0>(start);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        for (int i = 0; i < 2; ++i)
            w->pane(i)->setFileTypeIndex(w->pane(i)->fileTypeCount() - 1); // "全て (*.*)"
        return w;
    }

    // Clicks the rows of names in a pane's file list, Ctrl held from the second.
    static void clickFiles(ui::FilePane *pane, const QStringList &names)
    {
        QTreeWidget *list = pane->fileList();
        for (int n = 0; n < names.size(); ++n) {
            const auto found = list->findItems(names[n], Qt::MatchExactly, 0);
            // QVERIFY2 returns from this helper alone: the failure is recorded, but the calling
            // test goes on.
            QVERIFY2(!found.isEmpty(), qPrintable(names[n]));
            // A row outside the viewport has a rectangle outside it too, and the click would miss.
            list->scrollToItem(found.front());
            // The plain first click replaces the earlier selection and the Ctrl clicks add to it.
            // After a.txt and d.txt, clicking a.txt and b.txt leaves just those two.
            QTest::mouseClick(list->viewport(), Qt::LeftButton,
                              n == 0 ? Qt::NoModifier : Qt::ControlModifier,
                              list->visualItemRect(found.front()).center());
        }
    }

    // Presses はい in DorvanF1 once it asks.
    void confirmWhenAsked()
    {
        // Has to be called before the click that starts the job: the rows are checked as soon as
        // that click returns, so the timer must fire from the event loop that runs while the
        // dialog is up.
        auto *timer = new QTimer(m_scope.get());
        timer->setInterval(5);
        connect(timer, &QTimer::timeout, this, [timer] {
            auto *d = qobject_cast<ui::DorvanF1 *>(QApplication::activeModalWidget());
            auto *yes = d ? d->findChild<QPushButton *>(QStringLiteral("BtnYES")) : nullptr;
            if (!yes || !yes->isVisible())
                return;
            // Stopped before the click, since events handled during the click could bring another
            // tick and a second press.
            timer->stop();
            QTest::mouseClick(yes, Qt::LeftButton);
        });
        timer->start();
    }

    // A finished job takes two rows in these tests, the result's path and a line of detail below
    // it, so results stand at 0, 2 and so on.
    static QStringList rows(ui::DorvanF0 &w)
    {
        QStringList out;
        auto *list = w.findChild<QListWidget *>(QStringLiteral("OutList"));
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }

    void clickButton(ui::DorvanF0 &w, const char *name)
    {
        QTest::mouseClick(w.findChild<QPushButton *>(QString::fromLatin1(name)), Qt::LeftButton);
    }

    // Existence is checked first because two missing files would both read as empty and pass as
    // equal.
    void expectSameAsCommandLine(const std::string &window, const std::string &cli)
    {
        QVERIFY2(std::filesystem::exists(window), window.c_str());
        QVERIFY2(std::filesystem::exists(cli), cli.c_str());
        const std::string a = masked(readFile(window));
        const std::string b = masked(readFile(cli));
        QVERIFY2(a == b, (window + " differs from " + cli).c_str());
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<test::UiTestEnv>();
        m_hooks = std::make_unique<ui::ScopedDialogHooks>();
        m_scope = std::make_unique<QObject>();
        m_messages.clear();
        m_choices.clear();
        m_dialogTitles.clear();
        m_answers.clear();
        // With no answer queued the box gets Yes, so tests that queue nothing accept the question
        // about creating a file.
        test::setHook(m_hooks->hooks().message, [this](const ui::MessageRequest &r) {
            m_messages << r.text;
            if (m_answers.empty())
                return QMessageBox::Yes;
            const QMessageBox::StandardButton next = m_answers.front();
            m_answers.erase(m_answers.begin());
            return next;
        });
        // An empty queue gives no name, which stands for cancelling the dialog. Both returns build
        // the optional explicitly because a lambda without a stated return type needs the same
        // type in each.
        test::setHook(m_hooks->hooks().outputFile, [this](QWidget *, const jobs::DialogSpec &opt) {
            m_dialogTitles << q(opt.title);
            if (m_choices.empty())
                return std::optional<std::string>();
            std::string next = m_choices.front();
            m_choices.erase(m_choices.begin());
            return std::optional<std::string>(next);
        });
        // a.txt differs in content and size (10 and 15 bytes), b.txt is equal, c.exe grows from 4
        // to 5 bytes, and d.txt exists on the New side alone.
        writeFile(path("old/a.txt"), "one\r\ntwo\r\n");
        writeFile(path("old/b.txt"), "same\r\n");
        writeFile(path("old/c.exe"), "MZ\r\n");
        writeFile(path("new/a.txt"), "one\r\n2\r\nthree\r\n");
        writeFile(path("new/b.txt"), "same\r\n");
        writeFile(path("new/c.exe"), "MZ!\r\n");
        writeFile(path("new/d.txt"), "only new\r\n");
        // b.txt is one size on both sides: written within one clock tick the
        // pair would have one time stamp too and be skipped as unchanged.
        for (const char *name : {"a.txt", "b.txt", "c.exe"})
            setMtime(path((std::string("old/") + name).c_str()), 1700000000);
        for (const char *name : {"a.txt", "b.txt", "c.exe", "d.txt"})
            setMtime(path((std::string("new/") + name).c_str()), 1700000100);
        // The window writes to out and the program to cli, so equally named results do not
        // overwrite each other.
        std::filesystem::create_directories(path("out"));
        std::filesystem::create_directories(path("cli"));
    }
    void cleanup()
    {
        // The hooks hold lambdas that use this object's queues and go first; the environment that
        // supplies the paths goes last.
        m_hooks.reset();
        m_scope.reset();
        m_env.reset();
    }

    void textCompareChecksThenRunsTheSelectedPairs()
    {
        auto w = openWindow(path("old"), path("new"));
        QVERIFY(w);
        clickButton(*w, "BtnRun");
        QCOMPARE(m_messages, QStringList{QStringLiteral("旧ファイルが未設定です")});
        QVERIFY(rows(*w).isEmpty());

        clickFiles(w->pane(0), {QStringLiteral("a.txt"), QStringLiteral("b.txt")});
        // a.txt pairs up, but b.txt has no partner since d.txt is selected instead, so the message
        // names b.txt against No Select.
        clickFiles(w->pane(1), {QStringLiteral("a.txt"), QStringLiteral("d.txt")});
        m_messages.clear();
        clickButton(*w, "BtnRun");
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0], QStringLiteral("旧ファイルと新ファイルが一致していません\n"
                                               "（旧） [ b.txt ]　　（新） [ No Select ]"));

        clickFiles(w->pane(1), {QStringLiteral("a.txt"), QStringLiteral("b.txt")});
        m_messages.clear();
        confirmWhenAsked();
        clickButton(*w, "BtnRun");
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(QStringLiteral(" // "))));
        const QStringList got = rows(*w);
        // Two pairs with two rows each. b.txt is compared although its contents are equal, since
        // its times differ.
        QCOMPARE(got.size(), 4);
        QCOMPARE(got[0], QStringLiteral("( 1 Compare ) ") + q(path("old/a_txt_COMP.TXT")));
        QCOMPARE(got[2], QStringLiteral("( 2 Compare ) ") + q(path("old/b_txt_COMP.TXT")));
        QVERIFY(m_messages.isEmpty());

        QCOMPARE(runProgram({QStringLiteral("--comp"), q(path("old")), q(path("new")),
                             QStringLiteral("a.txt"), QStringLiteral("b.txt"),
                             QStringLiteral("--outdir"), q(path("cli"))}),
                 0);
        expectSameAsCommandLine(path("old/a_txt_COMP.TXT"), path("cli/a_txt_COMP.TXT"));
        expectSameAsCommandLine(path("old/b_txt_COMP.TXT"), path("cli/b_txt_COMP.TXT"));
        const std::string history = readFile(path("home/Dorvanr.Log"));
        QVERIFY2(history.find(path("new") + "/,") != std::string::npos, history.c_str());
    }

    void directoryInformationFileThenACompareAgainstIt()
    {
        auto w = openWindow(path("old"), path("new"));
        QVERIFY(w);
        // With StartMsg off DorvanF1 does not ask, so this test needs no timer.
        w->options().StartMsg = 0;
        // A wrong extension reopens the dialog; the second name is taken.
        m_choices = {path("out/snap.txt"), path("out/SNAP.DDF")};
        w->runCommand(ui::Command::MenuPopDirDatEdit, 0);
        // snap.txt is agreed to, then refused for its extension, which brings the second dialog;
        // SNAP.DDF is agreed to and used. Hence two titles and three messages.
        QCOMPARE(m_dialogTitles.size(), 2);
        QCOMPARE(m_dialogTitles[0], QStringLiteral("ﾃﾞｨﾚｸﾄﾘｺﾝﾍﾟｱﾌｧｲﾙの指定"));
        QCOMPARE(m_messages, QStringList({createQuestion(path("out/snap.txt")),
                                          QStringLiteral("ﾃﾞｨﾚｸﾄﾘｺﾝﾍﾟｱﾌｧｲﾙの拡張子が違います\n"
                                                         "拡張子は *.ddf のみ有功です"),
                                          createQuestion(path("out/SNAP.DDF"))}));
        QCOMPARE(runProgram({QStringLiteral("--diredit"), q(path("old")), QStringLiteral("--out"),
                             q(path("cli/SNAP.DDF"))}),
                 0);
        expectSameAsCommandLine(path("out/SNAP.DDF"), path("cli/SNAP.DDF"));
        const std::string history = readFile(path("home/Dorvanr.Log"));
        QVERIFY2(history.find(path("old") + "/,") != std::string::npos, history.c_str());
        QVERIFY2(history.find(path("out") + "/,") != std::string::npos, history.c_str());

        // The information file on the Old side against the New directory.
        w->movePane(0, path("out"));
        clickFiles(w->pane(0), {QStringLiteral("SNAP.DDF")});
        // Kept to show that the refused job leaves its input as it was, byte for byte.
        const std::string snapshot = readFile(path("out/SNAP.DDF"));
        m_messages.clear();
        m_choices = {path("out/SNAP.DDF")}; // over its own input: refused
        clickButton(*w, "BtnDirRun");
        // The name exists, so no question about creating it comes before the refusal.
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages[0].startsWith(QStringLiteral("OUTPUT:出力先がOLDファイルと同じため")));
        QCOMPARE(readFile(path("out/SNAP.DDF")), snapshot);

        m_choices = {path("out/DIR_COMP.lst")};
        clickButton(*w, "BtnDirRun");
        QCOMPARE(runProgram({QStringLiteral("--dircomp"), q(path("cli/SNAP.DDF")), q(path("new")),
                             QStringLiteral("--out"), q(path("cli/DIR_COMP.lst"))}),
                 0);
        QVERIFY(rows(*w).last().startsWith(QStringLiteral("    ")));
        // The information file made earlier was entry 1, so this compare is number 2.
        QVERIFY(rows(*w).contains(QStringLiteral("( 2 DirComp ) ") + q(path("out/DIR_COMP.lst"))));
        // The reports name their information file, so compare with that path replaced.
        std::string viaWindow = readFile(path("out/DIR_COMP.lst"));
        std::string viaCli = readFile(path("cli/DIR_COMP.lst"));
        QVERIFY(!viaWindow.empty());
        // "out/SNAP.DDF" and "cli/SNAP.DDF" both become "SNAP", after masked() has evened out the
        // stamps.
        for (std::string *text : {&viaWindow, &viaCli})
            *text = std::regex_replace(masked(*text), std::regex("(out|cli)/SNAP\\.DDF"), "SNAP");
        QVERIFY(viaWindow == viaCli);
    }

    void aNewOutputNameIsConfirmedBeforeItIsTaken()
    {
        auto w = openWindow(path("old"), path("new"));
        QVERIFY(w);
        w->options().StartMsg = 0;
        // No to the first new name shows the dialog again; the second is confirmed.
        m_choices = {path("out/first.lst"), path("out/second.lst")};
        m_answers = {QMessageBox::No, QMessageBox::Yes};
        clickButton(*w, "BtnDirRun");
        QCOMPARE(m_dialogTitles.size(), 2);
        QCOMPARE(m_messages, QStringList({createQuestion(path("out/first.lst")),
                                          createQuestion(path("out/second.lst"))}));
        QVERIFY(!std::filesystem::exists(path("out/first.lst")));
        QVERIFY(std::filesystem::exists(path("out/second.lst")));

        // Cancelling the question's dialog starts no job.
        m_messages.clear();
        m_choices = {path("out/third.lst")};
        // No brings the dialog back, and as the one queued name is used up it is cancelled that
        // time, which ends the command.
        m_answers = {QMessageBox::No};
        const int before = static_cast<int>(rows(*w).size());
        w->runCommand(ui::Command::MenuPopStepCntDir, 1);
        QCOMPARE(m_messages, QStringList{createQuestion(path("out/third.lst"))});
        QCOMPARE(static_cast<int>(rows(*w).size()), before);
        QVERIFY(!std::filesystem::exists(path("out/third.lst")));

        // An existing name is not asked about here.
        m_messages.clear();
        m_choices = {path("out/second.lst")};
        clickButton(*w, "BtnDirRun");
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(QStringLiteral(" // "))));
    }

    void stepCountsFromThePopups()
    {
        auto w = openWindow(path("old"), path("new"));
        QVERIFY(w);
        w->options().StartMsg = 0;
        m_choices = {path("out/STEP.CSV")};
        w->runCommand(ui::Command::MenuPopStepCntDir, 1);
        QCOMPARE(m_dialogTitles, QStringList{QStringLiteral("出力CSVﾌｧｲﾙの指定")});
        QCOMPARE(runProgram({QStringLiteral("--stepcsv"), q(path("new")), QStringLiteral("--out"),
                             q(path("cli/STEP.CSV"))}),
                 0);
        expectSameAsCommandLine(path("out/STEP.CSV"), path("cli/STEP.CSV"));

        clickFiles(w->pane(1), {QStringLiteral("a.txt")});
        // Asks for no output name: the queue is used up by now and the result goes beside the
        // source, a.txt giving a_txt_STP.TXT.
        w->runCommand(ui::Command::MenuPopStepCntFile, 1);
        QCOMPARE(runProgram({QStringLiteral("--stepcount"), q(path("new/a.txt")),
                             QStringLiteral("--out"), q(path("cli/a_txt_STP.TXT"))}),
                 0);
        expectSameAsCommandLine(path("new/a_txt_STP.TXT"), path("cli/a_txt_STP.TXT"));
        const QStringList got = rows(*w);
        QCOMPARE(got.size(), 4);
        QCOMPARE(got[0], QStringLiteral("( 1 StepCSV ) ") + q(path("out/STEP.CSV")));
        QCOMPARE(got[2], QStringLiteral("( 2 StepCnt ) ") + q(path("new/a_txt_STP.TXT")));
    }
};

// Creates a QApplication, which widgets need. The .moc include below is there because a Q_OBJECT
// class is declared in a .cpp file.
QTEST_MAIN(JobCommandsTest)
#include "JobCommandsTest.moc"
