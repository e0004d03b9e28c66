/*
 * Checks the rules behind the main window as plain functions, with no window: values go in and the
 * results are compared. The path rules decide where the second pane follows and where a lost
 * directory falls back to; the others build the file-type rows, filter names, tidy stored options,
 * mark the match menu and list a directory. The test functions share no state, so their order does
 * not matter, and those that need real directories make a temporary one that goes with the test.
 */
#include "ui/MainWindowRules.h"

#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <sys/stat.h>

using namespace dorvan;

class MainWindowRulesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void synchronisationMovesTheOtherPaneOneLevelWhenInStep()
    {
        struct Case
        {
            // The panes are in step when their last names agree, ignoring case; going up, the
            // parents' names must agree too. /a/x to /a/x/sub takes /b/X to /b/X/sub, in the other
            // pane's own spelling. An empty expectation means the other pane stays.
            const char *name, *previous, *now, *other, *expected;
        } cases[] = {
            {"down", "/a/x", "/a/x/sub", "/b/x", "/b/x/sub"},
            {"down, other's case differs", "/a/x", "/a/x/sub", "/b/X", "/b/X/sub"},
            {"up", "/a/x/sub", "/a/x", "/b/x/sub", "/b/x"},
            {"up to the root", "/x", "/", "/x", "/"},
            {"not in step", "/a/x", "/a/x/sub", "/b/y", ""},
            {"several levels up", "/a/x/y/z", "/a/x", "/b/x/y/z", ""},
            {"up, other's parent differs", "/a/x/sub", "/a/x", "/b/q/sub", ""},
            {"sideways", "/a/x", "/a/y", "/b/x", ""},
            {"unchanged", "/a/x", "/a/x", "/b/x", ""},
        };
        for (const Case &c : cases)
            QVERIFY2(ui::synchroTarget(c.previous, c.now, c.other) == c.expected, c.name);
    }

    void filterRowsKeepTheirOwnPattern()
    {
        settings::CompareOptions o;
        // Three fixed rows, the one slot with both a caption and a pattern, and *.* at the end
        // make five. The slots left out must not shift a pattern to another caption.
        o.FPatternTtl = {"C (old)", "blank pattern", ""};
        o.FPattern = {"*.c;*.h", " ", "*.x"};
        const auto rows = ui::fileTypeRows(o);
        QCOMPARE(rows.size(), size_t(5));
        QCOMPARE(rows[0].caption, std::string("旧ﾌｧｲﾙ (*.OLD;*.BAK)"));
        QCOMPARE(rows[2].pattern, std::string("*.ddf"));
        QCOMPARE(rows[3].caption, std::string("C (old) (*.c;*.h)"));
        QCOMPARE(rows[3].pattern, std::string("*.c;*.h"));
        QCOMPARE(rows[4].pattern, std::string("*.*"));

        struct Case
        {
            const char *name, *pattern;
            bool listed;
        } cases[] = {
            {"a.bak", "*.OLD;*.BAK", true}, {"a.OLD", "*.OLD;*.BAK", true},
            {"a.cpp", "*.c;*.h", false},    {"noext", "*.*", true},
            {"x.h", "*.c; *.h", true},      {"x.c", "", false},
        };
        for (const Case &c : cases)
            QVERIFY2(ui::nameMatchesFilter(c.name, c.pattern) == c.listed, c.name);
    }

    void storedValuesOutsideTheirRangeFallBack()
    {
        QCOMPARE(ui::clampComboIdx(2, 5), 2);
        // Five entries have the indexes 0 to 4, so 5 is already outside and falls back to 0.
        QCOMPARE(ui::clampComboIdx(5, 5), 0);
        QCOMPARE(ui::clampComboIdx(-1, 5), 0);

        QTemporaryDir tmp;
        const std::string base = tmp.path().toStdString();
        std::filesystem::create_directories(base + "/kept");
        // Two missing levels are climbed until kept is found.
        QCOMPARE(ui::nearestExistingDirectory(base + "/kept/gone/deeper"), base + "/kept");
        QCOMPARE(ui::nearestExistingDirectory(base + "/kept/"), base + "/kept");

        settings::CompareOptions o;
        for (const char *kept : {"EUC-JP", "FULLAUTO(遅め)", ""}) {
            o.CharsetCode = kept;
            ui::clearDirectCharsetCode(o);
            QCOMPARE(o.CharsetCode, std::string(kept));
        }
        o.CharsetCode = "CP1252"; // entered directly during an earlier run
        ui::clearDirectCharsetCode(o);
        QCOMPARE(o.CharsetCode, std::string());
    }

    void matchMenuMarksTheItemOfOptMatch()
    {
        const ui::MatchMenuState five = ui::matchMenuState(5);
        QCOMPARE(five.marked, 1);
        QVERIFY(!five.elseVisible);
        const ui::MatchMenuState seven = ui::matchMenuState(7);
        // No item stands for 7 lines, so the last one, index 4, appears with the number in its
        // caption.
        QCOMPARE(seven.marked, 4);
        QVERIFY(seven.elseVisible);
        QCOMPARE(seven.elseCaption, std::string("Else(7行)"));
    }

    void listingKeepsRegularFilesAndLeavesHiddenOut()
    {
        QTemporaryDir tmp;
        const std::string base = tmp.path().toStdString();
        std::filesystem::create_directories(base + "/Sub");
        std::filesystem::create_directories(base + "/.hidden");
        for (const char *name : {"b.txt", "A.txt", ".dot"})
            QFile(QString::fromUtf8(base + "/" + name)).open(QIODevice::WriteOnly);
        // A FIFO is neither a directory nor a regular file and must turn up in neither list.
        QVERIFY(::mkfifo((base + "/pipe").c_str(), 0600) == 0);
        const ui::DirListing l = ui::listDirectory(base);
        QCOMPARE(l.error, 0);
        QCOMPARE(l.subdirs, std::vector<std::string>{"Sub"});
        QCOMPARE(l.files.size(), size_t(2));
        QCOMPARE(l.files[0].name, std::string("A.txt"));
        QCOMPARE(l.files[1].name, std::string("b.txt"));
        QVERIFY(ui::listDirectory(base + "/missing").error != 0);
    }
};

// No widget is made here, so the test runs without a display.
QTEST_GUILESS_MAIN(MainWindowRulesTest)
#include "MainWindowRulesTest.moc"
