// DorvanF1 and the job commands of the window: confirmation, decline, the
// run, the stop protocol and its responsiveness, and the files of every job
// kind against the command line's files for the same job.

#include "ui/ConfirmDialog.h"
#include "Promptness.h"
#include "UiTestEnv.h"
#include "jobs/JobAssembly.h"
#include "ui/JobCommands.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowMessages.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>

using namespace dorvan;

namespace {

void writeFile(const std::string &path, const std::string &bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool exists(const std::string &path)
{
    return std::filesystem::exists(path);
}

// The time stamps a job writes ("yyyy/mm/dd hh:mm:ss", "yyyy/mm/dd hh:mm")
// differ between two runs; everything else must be byte-equal.
std::string masked(const std::string &bytes)
{
    static const std::regex stamp(R"(\d{4}/\d\d/\d\d \d\d:\d\d(:\d\d)?)");
    return std::regex_replace(bytes, stamp, "DATE");
}

// Runs the program with an argument vector; returns its exit status.
int runProgram(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(DORVAN_BINARY), args);
    if (!p.waitForFinished(60000))
        return -1;
    return p.exitCode();
}

QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

// Collects the result rows a job adds.
class RowSink : public ui::ResultSink
{
public:
    void addResultRow(const QString &text, const QString &path) override
    {
        rows << text;
        paths << path;
    }
    void clearResults() override
    {
        rows.clear();
        paths.clear();
        resetEntryNumber();
    }
    QStringList rows;
    QStringList paths;
};

jobs::PaneState pane(const std::string &dir, std::vector<std::string> names,
                     std::vector<size_t> selected)
{
    jobs::PaneState p;
    p.directory = dir;
    p.highlightedDirectory = dir;
    p.names = std::move(names);
    p.selectedRows = std::move(selected);
    p.fileTypePattern = "*.*";
    return p;
}

// n lines "line i"; every 1000th line of the New side differs, so the
// matcher works through the whole pair.
void writeLongPair(const std::string &oldPath, const std::string &newPath, int n)
{
    std::string o, m;
    o.reserve(static_cast<size_t>(n) * 14);
    m.reserve(static_cast<size_t>(n) * 14);
    for (int i = 0; i < n; ++i) {
        const std::string line = "line " + std::to_string(i) + "\r\n";
        o += line;
        m += i % 1000 == 999 ? "changed " + std::to_string(i) + "\r\n" : line;
    }
    writeFile(oldPath, o);
    writeFile(newPath, m);
}

// A job that answered promptly. By the clock (scaled, without the time the
// thread waited for a processor): it ended within stopMs of the confirmed
// stop, and the event loop never waited 100 ms. By the counts, which no
// load changes: the engine checked the stop flag at least once every
// maxYields yields, and saw the stop within maxYields yields.
void expectPrompt(const ui::DorvanF1 &dialog, const test::Heartbeat &beat, qint64 afterStop,
                  qint64 stopMs, long maxYields)
{
    const ui::ServiceCounts &n = dialog.serviceCounts();
    const QString figures =
        QStringLiteral(
            "stop to end %1 ms, longest gap %2 ms (%3 ms by the wall clock), "
            "%4 yields, %5 stop checks, at most %6 yields between two, %7 after the stop")
            .arg(afterStop)
            .arg(beat.maxGap())
            .arg(beat.maxWallGap())
            .arg(n.yields)
            .arg(n.stopChecks)
            .arg(n.maxYieldsBetweenStopChecks)
            .arg(n.yieldsAfterStop);
    qInfo("%s", qPrintable(figures));
    QVERIFY2(n.yields > 0 && n.stopChecks > 0, qPrintable(figures));
    QVERIFY2(n.maxYieldsBetweenStopChecks <= maxYields, qPrintable(figures));
    QVERIFY2(n.yieldsAfterStop <= maxYields, qPrintable(figures));
    QVERIFY2(afterStop >= 0 && afterStop < test::timeBound(stopMs), qPrintable(figures));
    QVERIFY2(beat.maxGap() < test::timeBound(100), qPrintable(figures));
}

} // namespace

class ConfirmDialogTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::UiTestEnv> m_env;
    std::unique_ptr<ui::ScopedDialogHooks> m_hooks;
    QList<ui::MessageRequest> m_boxes;
    std::function<QMessageBox::StandardButton(const ui::MessageRequest &)> m_answer;
    settings::CompareOptions m_options;
    core::StartupFlags m_flags;
    RowSink m_sink;
    std::unique_ptr<QObject> m_scope; // owns the pollers of one test

    std::string path(const char *name) const
    {
        return m_env->path(QString::fromUtf8(name)).toStdString();
    }

    // Calls act once DorvanF1 is up as the active modal window.
    void onDialog(std::function<void(ui::DorvanF1 &)> act)
    {
        auto *timer = new QTimer(m_scope.get());
        timer->setInterval(5);
        connect(timer, &QTimer::timeout, this, [timer, act] {
            auto *d = qobject_cast<ui::DorvanF1 *>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            act(*d);
        });
        timer->start();
    }

    static QPushButton *button(ui::DorvanF1 &d, const char *name)
    {
        return d.findChild<QPushButton *>(QString::fromLatin1(name));
    }

    jobs::JobRequest compRequest(const std::vector<std::string> &names,
                                 const jobs::OutputState &output = {})
    {
        std::vector<size_t> all;
        for (size_t i = 0; i < names.size(); ++i)
            all.push_back(i);
        jobs::Assembly a = jobs::assembleComp(pane(path("old"), names, all),
                                              pane(path("new"), names, all), output);
        if (!a.request)
            qFatal("no job assembled");
        return *a.request;
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<test::UiTestEnv>();
        m_hooks = std::make_unique<ui::ScopedDialogHooks>();
        m_scope = std::make_unique<QObject>();
        m_boxes.clear();
        m_answer = [](const ui::MessageRequest &) { return QMessageBox::Ok; };
        test::setHook(m_hooks->hooks().message, [this](const ui::MessageRequest &r) {
            m_boxes << r;
            return m_answer(r);
        });
        m_options = settings::CompareOptions();
        m_flags = core::StartupFlags();
        m_sink.clearResults();
    }
    void cleanup()
    {
        m_hooks.reset();
        m_scope.reset();
        m_env.reset();
    }

    void decliningRunsNothingAndAddsNothing()
    {
        writeFile(path("old/a.txt"), "a\r\n");
        writeFile(path("new/a.txt"), "b\r\n");
        m_options.StartMsg = 1;
        bool seen = false;
        onDialog([&](ui::DorvanF1 &d) {
            seen = true;
            QCOMPARE(d.windowTitle(), QStringLiteral("Lumeridge  < Compare >"));
            QCOMPARE(d.findChild<QLabel *>(QStringLiteral("LblMSG"))->text(),
                     QStringLiteral("a.txt と a.txt を判定し\na_txt_COMP.TXT に出力します"));
            QVERIFY(button(d, "BtnYES")->isVisible());
            QVERIFY(button(d, "BtnNO")->isVisible());
            QVERIFY(!button(d, "BtnStop")->isVisible());
            QTest::mouseClick(button(d, "BtnNO"), Qt::LeftButton);
        });
        ui::runJobDialog(nullptr, compRequest({"a.txt"}), m_options, m_flags, m_sink);
        QVERIFY(seen);
        QVERIFY(m_sink.rows.isEmpty());
        QVERIFY(!exists(path("old/a_txt_COMP.TXT")));
        QVERIFY(!exists(path("home/Dorvanr.Log")));
    }

    // The asking dialog shows its whole message; the picture goes to
    // $DORVAN_SCREENSHOT_DIR/DorvanF1.png when that is set.
    void asksWithItsWholeMessageInView()
    {
        writeFile(path("old/長い名前のファイル.txt"), "a\r\n");
        writeFile(path("new/長い名前のファイル.txt"), "b\r\n");
        m_options.StartMsg = 1;
        ui::DorvanF1 dialog(compRequest({"長い名前のファイル.txt"}), m_options, m_flags, m_sink);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *message = dialog.findChild<QLabel *>(QStringLiteral("LblMSG"));
        const QFontMetrics metrics(message->font());
        for (const QString &line : message->text().split(QLatin1Char('\n')))
            QVERIFY2(metrics.horizontalAdvance(line) <= message->width(), qPrintable(line));
        const QPixmap picture = dialog.grab();
        QVERIFY(!picture.isNull());
        const QByteArray dir = qgetenv("DORVAN_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            QVERIFY(picture.save(QFile::decodeName(dir) + QStringLiteral("/DorvanF1.png")));
        QTest::mouseClick(button(dialog, "BtnNO"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
    }

    // A screen reader hears the job dialog's message and status: each label's
    // accessible name, as the accessibility interface reports it, is its text.
    void theMessageAndTheStatusAreWhatAssistiveTechnologyReads()
    {
        writeFile(path("old/a.txt"), "one\r\n");
        writeFile(path("new/a.txt"), "two\r\n");
        m_options.StartMsg = 0;
        ui::DorvanF1 dialog(compRequest({"a.txt"}), m_options, m_flags, m_sink);
        auto *message = dialog.findChild<QLabel *>(QStringLiteral("LblMSG"));
        auto *status = dialog.findChild<QLabel *>(QStringLiteral("LblBar"));
        const auto heard = [](QLabel *label, QAccessible::Text what) {
            return QAccessible::queryAccessibleInterface(label)->text(what);
        };
        const QString asked =
            QStringLiteral("a.txt と a.txt を判定し\na_txt_COMP.TXT に出力します");
        QCOMPARE(heard(message, QAccessible::Name), asked);
        QCOMPARE(heard(message, QAccessible::Description), QStringLiteral("メッセージ"));
        QCOMPARE(heard(status, QAccessible::Name), QStringLiteral("状況")); // empty: its role
        QCOMPARE(heard(status, QAccessible::Description), QStringLiteral("状況"));

        // What a running job says goes to both labels' names.
        ui::WindowServices services(ui::ProgressView{message, status, nullptr, &dialog}, m_sink,
                                    core::JobKind::Comp);
        services.setStatusLine(" 比較中 ･･･ ");
        services.setJobMessage("b.txt と b.txt を判定し");
        QCOMPARE(heard(status, QAccessible::Name), QStringLiteral(" 比較中 ･･･ "));
        QCOMPARE(heard(message, QAccessible::Name), QStringLiteral("b.txt と b.txt を判定し"));
        services.setStatusLine("");
        QCOMPARE(heard(status, QAccessible::Name), QStringLiteral("状況"));
    }

    // StartMsg off: no click; the report equals the command line's, the
    // result list gets the numbered rows, the history and the debug log a line.
    void startMsgOffRunsAtOnceLikeTheCommandLine()
    {
        writeFile(path("old/a.txt"), "one\r\ntwo\r\nthree\r\n");
        writeFile(path("new/a.txt"), "one\r\n2\r\nthree\r\nfour\r\n");
        m_options.StartMsg = 0;
        m_flags.DebugLog = true;
        ui::DorvanF1 dialog(compRequest({"a.txt"}), m_options, m_flags, m_sink);
        bool onlyStop = false;
        connect(&dialog, &ui::DorvanF1::jobStarted, this, [&] {
            onlyStop = button(dialog, "BtnStop")->isVisible() &&
                       !button(dialog, "BtnYES")->isVisible() &&
                       !button(dialog, "BtnNO")->isVisible();
        });
        dialog.exec();
        QVERIFY(onlyStop);
        const std::string report = path("old/a_txt_COMP.TXT");
        QCOMPARE(m_sink.rows.size(), 2);
        QCOMPARE(m_sink.rows[0], QStringLiteral("( 1 Compare ) ") + q(report));
        QVERIFY(m_sink.rows[1].startsWith(QStringLiteral("    UnMatch=")));
        QCOMPARE(m_sink.paths[1], q(report));

        std::filesystem::create_directories(path("cli"));
        QCOMPARE(runProgram({QStringLiteral("--old"), q(path("old/a.txt")), QStringLiteral("--new"),
                             q(path("new/a.txt")), QStringLiteral("--out"),
                             q(path("cli/a_txt_COMP.TXT"))}),
                 0);
        const std::string window = masked(readFile(report));
        const std::string cli = masked(readFile(path("cli/a_txt_COMP.TXT")));
        QVERIFY2(window == cli, (window + "\n----\n" + cli).c_str());

        const std::string history = readFile(path("home/Dorvanr.Log"));
        QVERIFY2(history.find(path("old") + "/,") != std::string::npos, history.c_str());
        QVERIFY2(history.find(path("new") + "/,") != std::string::npos, history.c_str());
        const std::regex timing(
            R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d >> a >> [\d.]+ <- [\d,]+\.\d\d -> [\d.]+ ///// \d+\r\n)");
        const std::string debug = readFile(path("home/drvdebug.log"));
        QVERIFY2(std::regex_match(debug, timing), debug.c_str());
    }

    // OutListClear empties the list before the job: the running number
    // starts again at 1.
    void outListClearStartsTheNumberingAgain()
    {
        writeFile(path("old/a.txt"), "a\r\n");
        writeFile(path("new/a.txt"), "b\r\n");
        m_options.StartMsg = 0;
        ui::runJobDialog(nullptr, compRequest({"a.txt"}), m_options, m_flags, m_sink);
        ui::runJobDialog(nullptr, compRequest({"a.txt"}), m_options, m_flags, m_sink);
        QCOMPARE(m_sink.rows.size(), 4);
        QVERIFY(m_sink.rows[2].startsWith(QStringLiteral("( 2 Compare ) ")));
        m_options.OutListClear = 1;
        ui::runJobDialog(nullptr, compRequest({"a.txt"}), m_options, m_flags, m_sink);
        QCOMPARE(m_sink.rows.size(), 2);
        QVERIFY(m_sink.rows[0].startsWith(QStringLiteral("( 1 Compare ) ")));
    }

    // A deletion longer than the lookahead: the pair's two rows, then one
    // row that says so, keeping the report's path; no message box.
    void differenceBeyondTheLookaheadAddsARow()
    {
        std::string common, block;
        for (int i = 0; i < 10; ++i)
            common += "common " + std::to_string(i) + "\r\n";
        for (int i = 0; i < 30; ++i)
            block += "deleted " + std::to_string(i) + "\r\n";
        writeFile(path("old/a.txt"), "first\r\n" + block + common);
        writeFile(path("new/a.txt"), "first\r\n" + common);
        m_options.StartMsg = 0;
        m_options.OptBuff = 20;
        ui::runJobDialog(nullptr, compRequest({"a.txt"}), m_options, m_flags, m_sink);
        QCOMPARE(m_sink.rows.size(), 3);
        QCOMPARE(m_sink.rows[2], QStringLiteral("    ") + q(path("old/a.txt")) +
                                     QStringLiteral(": a difference longer than OptBuff (20) lines "
                                                    "at Old line 2: the lines after it may be "
                                                    "paired wrongly; raise OptBuff"));
        QCOMPARE(m_sink.paths[2], q(path("old/a_txt_COMP.TXT")));
        QVERIFY(m_boxes.isEmpty());
    }

    // With DCompSelect the directory compare takes the Old pane's file-type
    // pattern as the row keeps it, whatever its caption holds.
    void directoryCompareFiltersByTheRowsOwnPattern()
    {
        writeFile(path("old/a.c"), "1");
        writeFile(path("old/b.txt"), "1");
        std::filesystem::create_directories(path("new"));
        m_options.StartMsg = 0;
        m_options.DCompSelect = 1;
        jobs::PaneState oldPane = pane(path("old"), {"a.c", "b.txt"}, {});
        oldPane.fileTypePattern = "*.c"; // the row "C (ｿｰｽ) (*.c)"
        jobs::Assembly a =
            jobs::assembleDirComp(oldPane, pane(path("new"), {}, {}), core::PathRange::Current,
                                  path("DIR_COMP.lst"), m_options);
        QVERIFY(a.request);
        ui::runJobDialog(nullptr, *a.request, m_options, m_flags, m_sink);
        QCOMPARE(m_sink.rows.size(), 2);
        QVERIFY2(m_sink.rows[1].contains(QStringLiteral("OLD=    1 NEW=    0")),
                 qPrintable(m_sink.rows[1]));
    }

    // A compare by content with an information file side says under the job
    // message that this side is judged by time and size.
    void contentCompareOfAnInformationFileSaysSoInTheMessage()
    {
        writeFile(path("old/a.txt"), "1");
        writeFile(path("infos/info.ddf"), path("old") + "\r\n/,a.txt,2024/01/02 03:04:05,1\r\n");
        m_options.StartMsg = 0;
        m_options.DCompContent = 1;
        jobs::Assembly a = jobs::assembleDirComp(
            pane(path("infos"), {"info.ddf"}, {0}), pane(path("old"), {"a.txt"}, {}),
            core::PathRange::Current, path("DIR_COMP.lst"), m_options);
        QVERIFY(a.request);
        ui::DorvanF1 dialog(*a.request, m_options, m_flags, m_sink);
        QString shown;
        connect(&dialog, &ui::DorvanF1::jobFinished, this,
                [&] { shown = dialog.findChild<QLabel *>(QStringLiteral("LblMSG"))->text(); });
        dialog.exec();
        QVERIFY2(shown.startsWith(
                     QStringLiteral("SORT処理中 ...\nﾃﾞｨﾚｸﾄﾘｺﾝﾍﾟｱ 処理中...\n内容で比較: ")),
                 qPrintable(shown));
        QCOMPARE(shown.count(QStringLiteral("内容で比較")), 1);
    }

    void multiFileRunLeavesOutExcludedTypes()
    {
        const std::vector<std::string> names = {"a.exe", "b.txt", "c.txt", "d.txt", "e.txt"};
        for (const std::string &n : names) {
            writeFile(path("old/") + n, "x\r\n" + n + "\r\n");
            writeFile(path("new/") + n, "y2\r\n" + n + "\r\n"); // sizes differ: never skipped
        }
        m_options.StartMsg = 0;
        m_options.NoPattern = "*.exe";
        m_options.CsvStatus = 1;
        jobs::OutputState output;
        output.OptCsvList = true;
        ui::runJobDialog(nullptr, compRequest(names, output), m_options, m_flags, m_sink);
        QVERIFY(m_sink.rows.contains(QStringLiteral("    対象外ﾌｧｲﾙﾀｲﾌﾟ  a.exe")));
        QVERIFY(!exists(path("old/a_exe_COMP.TXT")));
        QVERIFY(exists(path("old/e_txt_COMP.TXT")));
        // Five pairs and the CSV list: six entries, numbered on.
        QCOMPARE(m_sink.rows.size(), 12);
        QVERIFY(m_sink.rows[10].startsWith(QStringLiteral("( 6 Compare ) ")));
        const std::string csv = readFile(path("old/Dorvan.CSV"));
        // "対象外ﾌｧｲﾙﾀｲﾌﾟ" in code page 932.
        const std::string excluded = "\x91\xce\x8f\xdb\x8a\x4f\xcc\xa7\xb2\xd9\xc0\xb2\xcc\xdf";
        QVERIFY(csv.find(",-," + path("new/a.exe") + "," + excluded + "\r\n") != std::string::npos);
    }

    // The stop button answers at once during a 1,000,000-line compare: the
    // event loop never waits more than 100 ms, the bar moves, "いいえ" lets
    // the job go on (the bar moves again), "はい" ends it within 100 ms.
    void stopAnswersPromptlyDuringAMillionLineCompare()
    {
        writeLongPair(path("old/big.txt"), path("new/big.txt"), 1000000);
        m_options.StartMsg = 0;
        test::Heartbeat beat;
        int questions = 0;
        test::WorkClock sinceYes;
        int valueAtFirstStop = -1, valueAtSecondStop = -1;
        bool defaultNo = false;
        m_answer = [&](const ui::MessageRequest &r) {
            ++questions;
            defaultNo = r.defaultButton == QMessageBox::No;
            if (questions == 1)
                return QMessageBox::No;
            sinceYes.start();
            return QMessageBox::Yes;
        };
        ui::DorvanF1 dialog(compRequest({"big.txt"}), m_options, m_flags, m_sink);
        auto *bar = dialog.findChild<QProgressBar *>(QStringLiteral("PicStsValue"));
        connect(&dialog, &ui::DorvanF1::jobStarted, this, [&] { beat.start(); });
        // The first stop once the bar has moved (いいえ), the second once it
        // has moved on after that (はい): by the job's progress, not the clock.
        connect(bar, &QProgressBar::valueChanged, &dialog, [&](int value) {
            const bool first = valueAtFirstStop < 0 && value > 0;
            const bool second = questions == 1 && valueAtSecondStop < 0 && value > valueAtFirstStop;
            if (!first && !second)
                return;
            (first ? valueAtFirstStop : valueAtSecondStop) = value;
            QTimer::singleShot(0, &dialog, [&, first] {
                const QByteArray dir = qgetenv("DORVAN_SCREENSHOT_DIR");
                if (first && !dir.isEmpty())
                    dialog.grab().save(QFile::decodeName(dir) +
                                       QStringLiteral("/DorvanF1-running.png"));
                QTest::mouseClick(button(dialog, "BtnStop"), Qt::LeftButton);
            });
        });
        qint64 afterYes = -1;
        connect(&dialog, &ui::DorvanF1::jobFinished, this, [&] {
            afterYes = sinceYes.isValid() ? sinceYes.elapsed() : -1;
            beat.stop();
        });
        dialog.exec();
        QCOMPARE(questions, 2);
        QVERIFY(defaultNo);
        QCOMPARE(dialog.outcome().end, core::JobEnd::Stopped);
        expectPrompt(dialog, beat, afterYes, 100, 2);
        QVERIFY(valueAtFirstStop >= 0);
        QVERIFY2(
            valueAtSecondStop > valueAtFirstStop,
            qPrintable(QStringLiteral("%1 -> %2").arg(valueAtFirstStop).arg(valueAtSecondStop)));
    }

    // The close box during a job asks (はい the default) and the dialog stays
    // until the engine has returned.
    void closingWhileRunningWaitsForTheEngine()
    {
        writeLongPair(path("old/big.txt"), path("new/big.txt"), 1000000);
        m_options.StartMsg = 0;
        bool defaultYes = false;
        m_answer = [&](const ui::MessageRequest &r) {
            defaultYes = r.defaultButton == QMessageBox::Yes;
            return QMessageBox::Yes;
        };
        ui::DorvanF1 dialog(compRequest({"big.txt"}), m_options, m_flags, m_sink);
        bool stillOpen = false, stillRunning = false;
        // Closed at the first move of the progress bar: the job is running.
        auto *bar = dialog.findChild<QProgressBar *>(QStringLiteral("PicStsValue"));
        bool closed = false;
        connect(bar, &QProgressBar::valueChanged, &dialog, [&](int value) {
            if (closed || value == 0)
                return;
            closed = true;
            QTimer::singleShot(0, &dialog, [&] { // at the engine's next yield
                dialog.close();
                stillOpen = dialog.isVisible();
                stillRunning = dialog.running();
            });
        });
        dialog.exec();
        QVERIFY(defaultYes);
        QVERIFY(stillOpen);
        QVERIFY(stillRunning);
        QVERIFY(dialog.finished());
        QCOMPARE(dialog.outcome().end, core::JobEnd::Stopped);
        QVERIFY(m_sink.rows.isEmpty() || m_sink.rows.size() == 2);
    }

    // The same responsiveness through a directory compare of 100,000 files
    // in 100 directories.
    void stopAnswersPromptlyDuringALargeDirectoryCompare()
    {
        const std::string dir = path("tree");
        for (int d = 0; d < 100; ++d) {
            const std::string sub = dir + "/d" + std::to_string(d) + "/";
            std::filesystem::create_directories(sub);
            for (int f = 0; f < 1000; ++f)
                std::ofstream(sub + "f" + std::to_string(f) + ".txt");
        }
        m_options.StartMsg = 0;
        jobs::Assembly a =
            jobs::assembleDirComp(pane(dir, {}, {}), pane(dir, {}, {}), core::PathRange::Current,
                                  path("DIR_COMP.lst"), m_options);
        QVERIFY(a.request);
        test::Heartbeat beat;
        test::WorkClock sinceYes;
        m_answer = [&](const ui::MessageRequest &) {
            sinceYes.start();
            return QMessageBox::Yes;
        };
        ui::DorvanF1 dialog(*a.request, m_options, m_flags, m_sink);
        qint64 afterYes = -1;
        connect(&dialog, &ui::DorvanF1::jobStarted, this, [&] {
            beat.start();
            QTimer::singleShot(
                60, &dialog, [&] { QTest::mouseClick(button(dialog, "BtnStop"), Qt::LeftButton); });
        });
        connect(&dialog, &ui::DorvanF1::jobFinished, this, [&] {
            afterYes = sinceYes.isValid() ? sinceYes.elapsed() : -1;
            beat.stop();
        });
        dialog.exec();
        QCOMPARE(dialog.outcome().end, core::JobEnd::Stopped);
        // The walks in flight finish the directory they list: the job ends
        // soon after, the button itself never waits.
        expectPrompt(dialog, beat, afterYes, 500, 1);
    }
};

QTEST_MAIN(ConfirmDialogTest)
#include "ConfirmDialogTest.moc"
