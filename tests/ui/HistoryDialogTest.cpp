// The directory history dialog as a person uses it: jumping with the
// buttons, double click and Enter, deleting rows, closing with 閉じる, the
// close box or クリア, and what the log holds afterwards.

#include "ui/HistoryDialog.h"
#include "UiTestEnv.h"
#include "jobs/History.h"
#include "settings/SettingsStore.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <fstream>
#include <iterator>
#include <memory>

using namespace dorvan;

class HistoryDialogTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::UiTestEnv> m_env;
    // The pane and directory of each jump, in the order the dialog asked for them. It is cleared
    // in init(), not between two dialogs of one test.
    std::vector<std::pair<int, std::string>> m_moves;
    std::string m_a, m_b, m_c; // three directories in the history, in this order

    // Returns null if the window doesn't appear in time. The callback holds this, so the dialog
    // must not outlive the test object. The pane given here is the one that Enter and double click
    // jump in.
    std::unique_ptr<ui::DorvanFr> open(int pane)
    {
        auto dlg = std::make_unique<ui::DorvanFr>(
            pane, [this](int p, const std::string &d) { m_moves.emplace_back(p, d); });
        dlg->show();
        if (!QTest::qWaitForWindowExposed(dlg.get()))
            return nullptr;
        return dlg;
    }
    static QTreeWidget *list(QWidget &dlg)
    {
        return dlg.findChild<QTreeWidget *>(QStringLiteral("DirList"));
    }
    static QStringList rows(QWidget &dlg)
    {
        QStringList out;
        QTreeWidget *l = list(dlg);
        for (int i = 0; i < l->topLevelItemCount(); ++i)
            out << l->topLevelItem(i)->text(0);
        return out;
    }
    // A row past the end gives a null item, which leaves the list without a current item instead
    // of failing.
    static void select(QWidget &dlg, int row)
    {
        QTreeWidget *l = list(dlg);
        l->setCurrentItem(l->topLevelItem(row));
    }
    static void click(QWidget &dlg, const char *name)
    {
        QTest::mouseClick(dlg.findChild<QPushButton *>(QString::fromLatin1(name)), Qt::LeftButton);
    }
    // A missing log reads as empty, so a test that needs the file to exist must check that
    // separately.
    static std::string logText()
    {
        std::ifstream in(jobs::historyLogPath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static int lineCount()
    {
        const std::string text = logText();
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<test::UiTestEnv>();
        m_moves.clear();
        // The capital B makes the order visible: ignoring case gives a, B, c, while plain byte
        // order would put B first. The paths end in a slash, as the list is expected to show them.
        m_a = m_env->path(QStringLiteral("a")).toStdString() + "/";
        m_b = m_env->path(QStringLiteral("B")).toStdString() + "/";
        m_c = m_env->path(QStringLiteral("c")).toStdString() + "/";
        // Added as c, a, B, so neither the order of insertion nor its reverse matches the sorted
        // list the tests expect.
        for (const std::string &d : {m_c, m_a, m_b}) {
            QDir().mkpath(QString::fromStdString(d));
            QVERIFY(jobs::AddHistoryEntry(d));
        }
    }
    void cleanup() { m_env.reset(); }

    void listsTheLogInDirectoryOrderAndJumpsWithTheButtons()
    {
        auto dlg = open(0);
        QVERIFY(dlg);
        QCOMPARE(rows(*dlg), (QStringList{QString::fromStdString(m_a), QString::fromStdString(m_b),
                                          QString::fromStdString(m_c)}));
        QVERIFY(list(*dlg)->isColumnHidden(1));
        click(*dlg, "BtnDirOpen_1"); // nothing selected: nothing happens
        QVERIFY(m_moves.empty());
        // Row 1 is B. The number in the button's name decides the pane, not the pane the dialog
        // was opened for, so the two clicks give {1, B} and {0, B}. Unlike Enter, the buttons
        // leave the dialog open.
        select(*dlg, 1);
        click(*dlg, "BtnDirOpen_1");
        click(*dlg, "BtnDirOpen_0");
        QCOMPARE(m_moves, (std::vector<std::pair<int, std::string>>{{1, m_b}, {0, m_b}}));
        QVERIFY(dlg->isVisible());
    }

    void enterAndDoubleClickJumpThePaneOfTheDialogAndClose()
    {
        auto dlg = open(1);
        QVERIFY(dlg);
        select(*dlg, 2);
        QTest::keyClick(list(*dlg), Qt::Key_Return);
        QCOMPARE(m_moves, (std::vector<std::pair<int, std::string>>{{1, m_c}}));
        QVERIFY(!dlg->isVisible());

        auto again = open(0);
        QTreeWidget *l = list(*again);
        select(*again, 0);
        // The rectangle is in viewport coordinates, so the mouse events go to the viewport and not
        // to the tree widget itself.
        const QRect r = l->visualItemRect(l->topLevelItem(0));
        // The item view accepts a double click on an item that was pressed before, so a single
        // click comes first.
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, r.center());
        // The jump of the first dialog is still in m_moves, hence back().
        QCOMPARE(m_moves.back(), (std::pair<int, std::string>{0, m_a}));
        QVERIFY(!again->isVisible());
    }

    void deleteKeySelectsTheNextRowAndOnlyTheButtonsWriteTheLog()
    {
        const std::string before = logText();
        {
            auto dlg = open(0);
            select(*dlg, 2);
            QTest::keyClick(list(*dlg), Qt::Key_Delete); // the last row: the new last is selected
            QCOMPARE(rows(*dlg).size(), 2);
            QCOMPARE(list(*dlg)->selectedItems().value(0)->text(0), QString::fromStdString(m_b));
            dlg->close(); // the close box keeps the log
        }
        QCOMPARE(logText(), before);
        // The close box drops the deletions but the list width is stored all the same.
        QVERIFY(settings::ReadSetting("Settings", "LViewWidth", "").size() > 0);

        auto dlg = open(0);
        // The dialog reads the log again when opened, so the row deleted before is back.
        QCOMPARE(rows(*dlg).size(), 3);
        select(*dlg, 0);
        QTest::keyClick(list(*dlg), Qt::Key_Delete);
        QCOMPARE(list(*dlg)->selectedItems().value(0)->text(0), QString::fromStdString(m_b));
        QTest::keyClick(list(*dlg), Qt::Key_Delete);
        QTest::keyClick(list(*dlg), Qt::Key_Delete); // the only row: nothing stays selected
        QVERIFY(list(*dlg)->selectedItems().isEmpty());
        QVERIFY(rows(*dlg).isEmpty());
        // The list is empty by now, so this selects nothing. The close button must still work and
        // write the empty list to the log.
        select(*dlg, 0);
        click(*dlg, "BtnClose");
        QVERIFY(!dlg->isVisible());
        QCOMPARE(logText(), std::string());
    }

    // A row in the middle: its successor is selected, not the row before it.
    void deleteInTheMiddleSelectsTheRowThatFollowed()
    {
        auto dlg = open(0);
        QVERIFY(dlg);
        select(*dlg, 1);
        QTest::keyClick(list(*dlg), Qt::Key_Delete);
        QCOMPARE(rows(*dlg),
                 (QStringList{QString::fromStdString(m_a), QString::fromStdString(m_c)}));
        QCOMPARE(list(*dlg)->selectedItems().size(), 1);
        QCOMPARE(list(*dlg)->selectedItems().front()->text(0), QString::fromStdString(m_c));
        // The current item is checked besides the selection because the two are separate in Qt,
        // and keyboard actions start from the current one.
        QCOMPARE(list(*dlg)->currentItem()->text(0), QString::fromStdString(m_c));
    }

    void closeWritesTheDeletionsAndClearLeavesAnEmptyLog()
    {
        {
            auto dlg = open(0);
            select(*dlg, 1);
            QTest::keyClick(list(*dlg), Qt::Key_Delete);
            click(*dlg, "BtnClose");
        }
        const std::string text = logText();
        // A log line begins with the directory followed by a comma. With B deleted, a must come
        // first and two of the three lines remain.
        QVERIFY(text.find(m_a + ",") == 0);
        QVERIFY(text.find(m_b) == std::string::npos);
        QCOMPARE(lineCount(), 2);

        auto dlg = open(0);
        click(*dlg, "BtnClear");
        QVERIFY(!dlg->isVisible());
        // Clearing empties the log but keeps the file. logText() alone couldn't tell that from a
        // removed file.
        QVERIFY(QFile::exists(QString::fromStdString(jobs::historyLogPath())));
        QCOMPARE(logText(), std::string());
    }
};

QTEST_MAIN(HistoryDialogTest)
#include "HistoryDialogTest.moc"
