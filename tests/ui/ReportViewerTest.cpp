/*
 * Drives the report viewer the way a user does, with key presses, mouse clicks and menu actions,
 * and checks the cursor, the labels, the painted pixels and the exported PDF. Some tests show a
 * report that the built program writes from a generated pair of files; others show small files
 * whose exact Shift_JIS bytes fix the expected columns. Each test gets a fresh environment and
 * fresh dialog hooks, and viewers still open at its end are closed before these go away. The
 * helpers signal failure through their return value, and the tests check it.
 */
#include "ui/ReportViewer.h"
#include "UiTestEnv.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowMessages.h"
#include "ui/ReportPrint.h"
#include "ui/ReportView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

#include <fstream>
#include <memory>

using namespace dorvan;

namespace {

void writeBytes(const QString &path, const std::string &bytes)
{
    // The temporary stream is closed at the end of this statement, so the bytes are on file before
    // a viewer or another process opens the path. Binary mode keeps the CRLF and Shift_JIS bytes
    // exactly as given.
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
}

// Old and new files whose compare gives three blocks far apart.
void writePair(const QString &oldPath, const QString &newPath)
{
    std::string a, b;
    for (int i = 1; i <= 90; ++i) {
        const std::string line = "line " + std::to_string(i) + "\r\n";
        a += i == 5 || i == 40 ? "old " + line : line;
        b += i == 5 || i == 40 ? "new " + line : line;
        if (i == 75)
            b += "added line\r\n";
    }
    writeBytes(oldPath, a);
    writeBytes(newPath, b);
}

// Runs the built program to its end and returns its standard output followed by its standard
// error. waitForFinished is also false when the program cannot be started, so "(timed out)" covers
// that case too.
QString run(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(DORVAN_BINARY), args);
    if (!p.waitForFinished(30000))
        return QStringLiteral("(timed out)");
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// Full path of a tool on the search path, or an empty string when it is not installed, which lets
// a test skip itself.
QString program(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// The first visible viewer, or null. A closed window can stay in the list of top-level widgets
// until it is deleted, hence the check for visibility.
ui::ReportViewer *openViewer()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *v = qobject_cast<ui::ReportViewer *>(w); v && v->isVisible())
            return v;
    return nullptr;
}

void closeViewers()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<ui::ReportViewer *>(w))
            w->close();
    // A deletion posted by closing would otherwise wait for the event loop. Sending it now means
    // that no closed viewer lingers into the next step.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The rightmost dark pixel column in the band of one line of the image.
int rightmostInk(const QImage &image, int top, int height)
{
    // Stays -1 when the band holds no dark pixel, which a caller can tell from ink in column 0.
    // The band is cut off at the bottom of the image.
    int right = -1;
    for (int y = top; y < top + height && y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                right = std::max(right, x);
    return right;
}

} // namespace

// The private functions are helpers; the private slots are what QtTest runs, with init before and
// cleanup after each test.
class ReportViewerTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::UiTestEnv> m_env;
    // Declared after m_env, so it is also destroyed before it, the same order that cleanup
    // follows.
    std::unique_ptr<ui::ScopedDialogHooks> m_hooks;
    QString path(const QString &name) const { return m_env->path(name); }

    // A three-block report of the pair, written by the program itself.
    QString report()
    {
        writePair(path(QStringLiteral("old.txt")), path(QStringLiteral("new.txt")));
        const QString out = path(QStringLiteral("r_COMP.TXT"));
        // The text that run returns is not looked at: a failed run shows up when a test tries to
        // open the returned path.
        run({QStringLiteral("--old"), path(QStringLiteral("old.txt")), QStringLiteral("--new"),
             path(QStringLiteral("new.txt")), QStringLiteral("--out"), out});
        return out;
    }

    // Opens a file in a new viewer and waits until its window is exposed, so that keys, clicks and
    // grabs reach a window that is really shown. Returns null on failure because QVERIFY leaves
    // its function with a bare return and cannot stand in one that returns a value; callers verify
    // the pointer instead.
    std::unique_ptr<ui::ReportViewer>
    viewerOn(const QString &file, view::ReportFile::Code code = view::ReportFile::Code::ShiftJis)
    {
        auto v = std::make_unique<ui::ReportViewer>();
        if (!v->openFile(file, code))
            return nullptr;
        v->show();
        if (!QTest::qWaitForWindowExposed(v.get()))
            return nullptr;
        return v;
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<test::UiTestEnv>();
        m_hooks = std::make_unique<ui::ScopedDialogHooks>();
    }
    void cleanup()
    {
        // A check that fails leaves its test at once, possibly with a viewer still open. Closing
        // it here keeps the next test's openViewer from finding it, and the hooks and the
        // environment are still there while it closes.
        closeViewers();
        m_hooks.reset();
        m_env.reset();
    }

    // Opens the same row in three ways. The viewer is closed after the first and the second, since
    // openViewer would otherwise find the old window and the next check would pass without a new
    // one.
    void aResultRowOpensInTheViewerByDoubleClickEnterAndThePopup()
    {
        const QString file = report();
        ui::DorvanF0 w(ui::WindowStart{});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        static_cast<ui::ResultSink &>(w).addResultRow(QStringLiteral("( 1 Compare ) ") + file,
                                                      file);
        auto *list = w.findChild<QListWidget *>(QStringLiteral("OutList"));
        QVERIFY(list);
        const QRect row = list->visualItemRect(list->item(0));
        // A double click: the first press and release, then the second press.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QTRY_VERIFY(openViewer() != nullptr);
        QCOMPARE(openViewer()->filePath(), file);
        QCOMPARE(openViewer()->objectName(), QStringLiteral("ReportViewer"));
        closeViewers();

        // Return acts on the current row of the focused list, so both are set first and do not
        // depend on what the double click left behind.
        list->setFocus();
        list->setCurrentRow(0);
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(openViewer() != nullptr);
        closeViewers();

        // Emits the signal itself in place of a right click. The lookup comes after the emit, so
        // the popup has to be a child of the window that still exists once the signal has
        // returned.
        Q_EMIT list->customContextMenuRequested(row.center());
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = w.findChild<QMenu *>(QStringLiteral("POPMenuList"))) != nullptr);
        auto *show = menu->findChild<QAction *>(QStringLiteral("MenuPopView"));
        QVERIFY(show);
        QCOMPARE(show->text(), QStringLiteral("Dorvanで表示"));
        QCOMPARE(menu->defaultAction(), show);
        QVERIFY(menu->findChild<QAction *>(QStringLiteral("MenuPopAPStart")));
        show->trigger();
        QTRY_VERIFY(openViewer() != nullptr);
        menu->close();
    }

    void nextAndPreviousDifferenceLandOnEachBlockInOrder()
    {
        auto v = viewerOn(report());
        QVERIFY(v);
        const auto &diffs = v->file().differences();
        QCOMPARE(diffs.size(), size_t{3});
        auto *line = v->findChild<QLabel *>(QStringLiteral("LblLine"));
        auto *block = v->findChild<QLabel *>(QStringLiteral("LblBlock"));
        // Differences hold zero-based line indexes while the labels count from 1: a difference at
        // index 9 must read "行 10 / ", and the first one "ブロック 1".
        for (size_t i = 0; i < diffs.size(); ++i) {
            QTest::keyClick(v.get(), Qt::Key_F8);
            QCOMPARE(v->reportView()->cursor().line, diffs[i].line);
            QCOMPARE(block->text(), QStringLiteral("ブロック %1").arg(i + 1));
            QVERIFY(line->text().startsWith(QStringLiteral("行 %1 / ").arg(diffs[i].line + 1)));
        }
        QTest::keyClick(v.get(), Qt::Key_F8); // past the last: stays
        QCOMPARE(v->reportView()->cursor().line, diffs[2].line);
        // From here the cursor goes from the third block to the second by key, to the first by
        // button, and back to the second by button, so keys and buttons must share one position.
        QTest::keyClick(v.get(), Qt::Key_F8, Qt::ShiftModifier);
        QCOMPARE(v->reportView()->cursor().line, diffs[1].line);
        auto *prev = v->findChild<QToolButton *>(QStringLiteral("BtnPrevDiff"));
        QVERIFY(prev);
        QTest::mouseClick(prev, Qt::LeftButton);
        QCOMPARE(v->reportView()->cursor().line, diffs[0].line);
        QTest::mouseClick(v->findChild<QToolButton *>(QStringLiteral("BtnNextDiff")),
                          Qt::LeftButton);
        QCOMPARE(v->reportView()->cursor().line, diffs[1].line);
    }

    void findGoToLineAndCopy()
    {
        // 日本語 once in Shift_JIS, "Abc" in two cases.
        const QString file = path(QStringLiteral("f.txt"));
        writeBytes(file, "top\r\n\x93\xFA\x96\x7B\x8C\xEA abc\r\nline Abc\r\nend\r\n");
        auto v = viewerOn(file);
        QVERIFY(v);
        QTest::keyClick(v.get(), Qt::Key_F, Qt::ControlModifier);
        auto *text = v->findChild<QLineEdit *>(QStringLiteral("FindText"));
        QTRY_VERIFY(text->isVisible() && text->hasFocus());
        text->insert(QStringLiteral("本語")); // as an input method commits it
        QTest::keyClick(text, Qt::Key_Return);
        QCOMPARE(v->reportView()->cursor(), (view::Position{1, 2}));
        // Copies without selecting anything first, so the find itself must have left its match
        // selected.
        QTest::keyClick(v.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("本語"));

        // Neither "abc" nor "Abc" equals "ABC", so a search that heeds case finds nothing and the
        // cursor must not move. The same key finds both once the box is checked.
        text->setText(QStringLiteral("ABC"));
        QTest::keyClick(v.get(), Qt::Key_F3);
        QCOMPARE(v->reportView()->cursor().line, size_t{1}); // not found: stays
        v->findChild<QCheckBox *>(QStringLiteral("OptFindCaseBlind"))->setChecked(true);
        QTest::keyClick(v.get(), Qt::Key_F3);
        // Three kanji of two bytes and a space come before "abc", which gives 3 * 2 + 1 = 7.
        QCOMPARE(v->reportView()->cursor(), (view::Position{1, 7}));
        QTest::keyClick(v.get(), Qt::Key_F3);
        QCOMPARE(v->reportView()->cursor(), (view::Position{2, 5}));
        QTest::keyClick(v.get(), Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(v->reportView()->cursor(), (view::Position{1, 7}));

        test::setHook(m_hooks->hooks().input,
                      [](const ui::InputRequest &r) -> std::optional<QString> {
                          return r.title == QStringLiteral("行へ移動")
                                     ? std::optional<QString>(QStringLiteral("4"))
                                     : std::nullopt;
                      });
        QTest::keyClick(v.get(), Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(v->reportView()->cursor().line, size_t{3});
    }

    // The byte strings are split before "b" and "ab" because a hex escape takes in every hex digit
    // that follows it: "\xFAb" would be one escape and not two characters.
    void rulerMarksLineUpWhateverTheCharactersBeforeThem()
    {
        // Each line: a different mix of single- and double-byte characters
        // (kanji, box-drawing, half-width kana) filling the same bytes, then
        // "+"; the "+" must stand at the same pixel x on every line.
        const std::string prefixes4[] = {"----", "\x91\x53\x8A\x70", "\x84\xAB\x84\xAB",
                                         "\xB1\xB2\xB3\xB4",
                                         "a\x93\xFA"
                                         "b"};
        // 9 kanji and "ab"; ten box-drawing characters: 20 bytes each.
        const std::string kanji =
            "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x95\xB6\x8E\x9A\x97\xF1\x82\xC5\x82\xB7"
            "ab";
        std::string bytes;
        for (const std::string &p : prefixes4)
            bytes += p + "+\r\n";
        std::string boxes;
        for (int i = 0; i < 10; ++i)
            boxes += "\x84\xAA";
        bytes += "----+----1----+----2+\r\n" + kanji + "+\r\n" + boxes + "+\r\n";
        const QString file = path(QStringLiteral("ruler.txt"));
        writeBytes(file, bytes);
        auto v = viewerOn(file);
        QVERIFY(v);
        ui::ReportView *view = v->reportView();
        view->clearFocus(); // no cursor bar in the picture
        const QImage image = view->viewport()->grab().toImage();
        const int h = view->lineHeight();
        const qreal ratio = view->viewport()->devicePixelRatioF();
        auto inkOf = [&](int line) {
            return rightmostInk(image, static_cast<int>(line * h * ratio),
                                static_cast<int>(h * ratio));
        };
        const int at4 = inkOf(0);
        // Rules out the -1 of a blank band; otherwise a view that painted nothing would match
        // itself on every line.
        QVERIFY(at4 > 0);
        for (int line = 1; line < 5; ++line)
            QVERIFY2(
                std::abs(inkOf(line) - at4) <= 1,
                qPrintable(
                    QStringLiteral("line %1: %2 against %3").arg(line).arg(inkOf(line)).arg(at4)));
        const int at20 = inkOf(5);
        for (int line = 6; line < 8; ++line)
            QVERIFY2(
                std::abs(inkOf(line) - at20) <= 1,
                qPrintable(
                    QStringLiteral("line %1: %2 against %3").arg(line).arg(inkOf(line)).arg(at20)));
        // The "+" lies in the cell of its byte column, 16 cells further on.
        QVERIFY(at4 / ratio >= view->columnX(0, 4) && at4 / ratio < view->columnX(0, 5));
        // The same sign stands in columns 4 and 20, so its offset inside the cell cancels out and
        // 20 - 4 = 16 cell widths remain. The tolerance takes up the rounding to whole pixels at
        // both ends.
        QVERIFY(std::abs((at20 - at4) / ratio - 16 * view->cellWidth()) <= 1.5);

        const qreal before = view->cellWidth();
        QTest::keyClick(v.get(), Qt::Key_Plus, Qt::ControlModifier);
        QVERIFY(view->cellWidth() > before);
        QTest::keyClick(v.get(), Qt::Key_Minus, Qt::ControlModifier);
        // One step in and one step out must lead back to the starting width; QCOMPARE allows for
        // floating-point rounding here.
        QCOMPARE(view->cellWidth(), before);
    }

    void aTwoPagePdfHoldsItsPagesAndText()
    {
        if (program("pdfinfo").isEmpty() || program("pdftotext").isEmpty())
            QSKIP("pdfinfo and pdftotext (poppler-utils) are not installed");
        const QString file = path(QStringLiteral("two.txt"));
        writeBytes(file, "x\r\n");
        view::ReportFile probe;
        QVERIFY(probe.open(file.toStdString()));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        // The one-line probe file serves only to ask how many lines fit on a page. The real file
        // gets three more than that, so it needs a second page whatever the fonts and the paper
        // give. This relies on the viewer's export using the same layout as this printer.
        const int perPage = ui::planPrint(probe, printer).linesPerPage;
        QVERIFY(!ui::planPrint(probe, printer).landscape);
        std::string bytes;
        for (int i = 1; i <= perPage + 3; ++i)
            bytes += "\x93\xFA\x96\x7B line " + std::to_string(i) + "\r\n";
        writeBytes(file, bytes);
        auto v = viewerOn(file);
        QVERIFY(v);
        const QString pdf = path(QStringLiteral("out.pdf"));
        QVERIFY(v->exportPdf(pdf));
        // Looks for hidden .tmp files in the test directory: a finished export must leave none
        // behind.
        QVERIFY(QDir(path(QString()))
                    .entryList({QStringLiteral(".*.tmp")}, QDir::Hidden | QDir::Files)
                    .isEmpty());

        QProcess info;
        info.start(program("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished(30000));
        QVERIFY2(QString::fromUtf8(info.readAllStandardOutput())
                     .contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))),
                 "not two pages");
        QProcess text;
        text.start(program("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString got = QString::fromUtf8(text.readAllStandardOutput());
        // pdftotext ends each page with a form feed, so two pages split into three parts, the last
        // one empty. That is why the check asks for at least two.
        const QStringList pages = got.split(QLatin1Char('\f'));
        QVERIFY2(pages.size() >= 2, qPrintable(got));
        QVERIFY2(pages[0].contains(QStringLiteral("two.txt")) &&
                     pages[0].contains(QStringLiteral("1 / 2")),
                 qPrintable(pages[0]));
        // (pdftotext reads the glyph of 日 as its radical form: 本 is the check.)
        QVERIFY2(pages[0].contains(QStringLiteral("本 line 1\n")), qPrintable(pages[0].left(300)));
        QVERIFY(pages[1].contains(QStringLiteral("2 / 2")));
        QVERIFY2(pages[1].contains(QStringLiteral("本 line %1\n").arg(perPage + 3)),
                 qPrintable(pages[1]));
        QVERIFY(!pages[0].contains(QStringLiteral("line %1\n").arg(perPage + 1)));

        // A report as wide as PrintCompLen 90 writes it goes across a landscape page.
        writeBytes(file, std::string(186, '-') + "\r\n");
        // The probe is opened again because the file has been rewritten since; the plan has to see
        // the wide line.
        QVERIFY(probe.open(file.toStdString()));
        QVERIFY(ui::planPrint(probe, printer).landscape);
    }

    void everyControlHasANameAndAnAccessibleName()
    {
        auto v = viewerOn(report());
        QVERIFY(v);
        for (QWidget *w : v->findChildren<QWidget *>()) {
            const bool control = qobject_cast<QToolButton *>(w) || qobject_cast<QLineEdit *>(w) ||
                                 qobject_cast<QCheckBox *>(w) || qobject_cast<ui::ReportView *>(w);
            // The skipped name is that of the extension button which Qt itself adds to a toolbar.
            if (!control || w->objectName() == QStringLiteral("qt_toolbar_ext_button"))
                continue;
            // A control without an object name is reported by its class, the only thing left to
            // tell it by; after this check the object name can serve as the message.
            QVERIFY2(!w->objectName().isEmpty(), w->metaObject()->className());
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
        }
    }
};

// Supplies main, which creates the application object before the tests build any widget.
QTEST_MAIN(ReportViewerTest)
#include "ReportViewerTest.moc"
