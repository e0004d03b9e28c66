// The options dialog as a person uses it: typing into its boxes, ticking,
// pressing OK or 閉じる, and reading the messages it shows.

#include "ui/OptionsDialog.h"
#include "UiTestEnv.h"
#include "settings/Locations.h"
#include "ui/DigitsOnly.h"
#include "ui/MainWindowMessages.h"

#include <fstream>
#include <iterator>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using namespace dorvan;

// Drives the options dialog through its real widgets and checks both what it says and what it
// writes back. Each test builds a dialog over its own options record and the shared pattern slots,
// edits controls by object name, and then compares the recorded messages, the widgets and the
// record. Message and input boxes are replaced by hooks that note their text and answer at once,
// so a test never waits for a person. The hooks, the messages and the slots are set afresh before
// each test, while the dialog's remembered tab outlives a dialog and has to be put back by the
// test that moves it.
class OptionsDialogTest : public QObject
{
    Q_OBJECT
private:
    // Owned through a pointer so that init() can build a new environment for each test, and each
    // data row, and cleanup() can drop it.
    std::unique_ptr<test::UiTestEnv> m_env;
    std::unique_ptr<ui::ScopedDialogHooks> m_hooks;
    // What the dialog showed, in order. An input request is stored as "title|prompt|proposed", a
    // message as its bare text. Tests that check one step clear the list first.
    QStringList m_messages;
    std::array<jobs::PatternSlot, 3> m_slots;
    // The reply the input hook gives. Disengaged means no answer at all, while an engaged empty
    // string is an answer left blank; init() starts with the former.
    std::optional<QString> m_answer;

    template <typename W> static W *control(QWidget &dlg, const char *name)
    {
        // The search covers all descendants, so a control is found on whichever page it sits. A
        // wrong name or a wrong widget type ends the whole run here instead of handing a null
        // pointer to the caller.
        W *w = dlg.findChild<W *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    static void setText(QWidget &dlg, const char *name, const QString &text)
    {
        // The list is tried first because an editable combo box takes its text through
        // setEditText; a name that is no combo box must then be a line edit. Both calls set the
        // text directly and pass by key handling, so characters that typing would refuse can still
        // be put in.
        if (auto *combo = dlg.findChild<QComboBox *>(QString::fromLatin1(name)))
            combo->setEditText(text);
        else
            control<QLineEdit>(dlg, name)->setText(text);
    }
    // Clicks a button as a person does: first the tab of its page.
    static void click(QWidget &dlg, const char *name)
    {
        auto *button = control<QAbstractButton>(dlg, name);
        auto *tabs = control<QTabWidget>(dlg, "TabStrip1");
        // Walks from the button up through its parents. indexOf gives -1 for a widget that is not
        // a page, so the tab changes just when the walk meets the page holding the button. A
        // button outside the pages leaves the current tab alone. Without this the click could go
        // to a widget on a hidden page.
        for (QWidget *w = button; w; w = w->parentWidget()) {
            if (int i = tabs->indexOf(w); i >= 0)
                tabs->setCurrentIndex(i);
        }
        // A check box or option button answers on its box and caption, which
        // sit at its left end; a push button anywhere.
        const QPoint at = qobject_cast<QPushButton *>(button) ? button->rect().center()
                                                              : QPoint(8, button->height() / 2);
        QTest::mouseClick(button, Qt::LeftButton, {}, at);
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and before each row of a data-driven one, so
    // nothing recorded by one row reaches the next.
    void init()
    {
        m_env = std::make_unique<test::UiTestEnv>();
        m_hooks = std::make_unique<ui::ScopedDialogHooks>();
        m_messages.clear();
        m_slots = {};
        m_answer.reset();
        // Says Yes wherever Yes is offered, which lets the delete question go through, and OK
        // otherwise. A test that needs a refusal would have to install its own hook.
        test::setHook(m_hooks->hooks().message, [this](const ui::MessageRequest &r) {
            m_messages << r.text;
            return r.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        });
        // Reads m_answer at the time of the request, so a test may change the reply between two
        // clicks.
        test::setHook(m_hooks->hooks().input, [this](const ui::InputRequest &r) {
            m_messages << r.title + QLatin1Char('|') + r.prompt + QLatin1Char('|') + r.proposed;
            return m_answer;
        });
    }
    void cleanup()
    {
        // Taken down in the reverse order of init(): the hooks go while the environment still
        // exists.
        m_hooks.reset();
        m_env.reset();
    }

    // One row per rule: the first broken rule's message, the dialog stays
    // open and the record is untouched.
    void validationShowsTheFirstBrokenRule_data()
    {
        // Each edit is split at its first equals sign, so the text after it may hold blanks or
        // further equals signs. The edits of a row are applied in the order given.
        QTest::addColumn<QStringList>("edits"); // "control=text"
        QTest::addColumn<QString>("message");
        auto row = [](const char *name, std::initializer_list<const char *> edits,
                      const char *msg) {
            QStringList list;
            for (const char *e : edits)
                list << QString::fromUtf8(e);
            // Texts go through fromUtf8 because the messages hold Japanese characters; the row
            // name is plain ASCII and shows up in the test log.
            QTest::newRow(name) << list << QString::fromUtf8(msg);
        };
        // The numeric rows sit just outside a limit: 0 is one below the lowest start column 1, and
        // 10000 in the next row is one above 9999.
        row("1 start 0", {"CmbSTCol=0"},
            "ﾃｷｽﾄｺﾝﾍﾟｱ：比較範囲（開始）に誤りが有ります（1～9999桁）");
        row("2 end 10000", {"CmbEDCol=10000"},
            "ﾃｷｽﾄｺﾝﾍﾟｱ：比較範囲（終了）に誤りが有ります（1～9999桁）");
        // Both ends are valid alone; the pair is refused because 10 lies after 5. An equal pair is
        // accepted, as the 12 to 12 case further down shows.
        row("3 start 10 end 5", {"CmbSTCol=10", "CmbEDCol=5"},
            "ﾃｷｽﾄｺﾝﾍﾟｱ：比較範囲（開始／終了）に誤りが有ります");
        row("4 match 0", {"inMatch=0"}, "ﾃｷｽﾄｺﾝﾍﾟｱ：一致条件に誤りが有ります（1～99行）");
        row("5 lookahead 100001", {"inBuff=100001"},
            "ﾃｷｽﾄｺﾝﾍﾟｱ：先読み行数に誤りが有ります（1～100000行）");
        // The blanks around the pattern show that it is compared after trimming, so " *.* " still
        // counts as all files.
        row("6 all files", {"TextNoPattern= *.* "},
            "ﾃｷｽﾄｺﾝﾍﾟｱ：対象外ﾌｧｲﾙﾀｲﾌﾟに全て(*.*)は指定できません");
        row("7 context 100", {"inLstout=100"},
            "ﾃｷｽﾄｺﾝﾍﾟｱ：出力幅（縦）に誤りが有ります（1～99行）");
        row("8 width 69", {"CmbCompPrintLen=69"},
            "ﾃｷｽﾄｺﾝﾍﾟｱ：出力幅（横）に誤りが有ります（70～300桁）");
        // The tab width box is disabled while tab conversion is off, which is the default here,
        // yet its value is still checked on OK.
        row("9 tab 17", {"OptTABtoKETA=17"}, "ﾃｷｽﾄｺﾝﾍﾟｱ：TAB桁数に誤りが有ります（1～16桁）");
        // A file name setting must contain an asterisk, so a fixed name is refused. The later name
        // rows test the same rule on other boxes.
        row("10 report name", {"inComboLstLst=COMP.TXT"},
            "ﾃｷｽﾄｺﾝﾍﾟｱ：結果ﾌｧｲﾙ拡張子に誤りが有ります（*文字がありません）");
        // Two blanks count as no name at all.
        row("11 csv blank", {"inComboCSVName=  "}, "同時出力：CSVﾌｧｲﾙ名称が未設定です");
        row("12 diff name", {"inComboLstSbn=SBN.TXT"},
            "同時出力：差分ﾌｧｲﾙ拡張子に誤りが有ります（*文字がありません）");
        row("13 dir width 301", {"CmbDCompPrintLen=301"},
            "ﾃﾞｨﾚｸﾄﾘｺﾝﾍﾟｱ：出力幅に誤りが有ります（70～300桁）");
        row("15 info name", {"inComboDLstSts=x.ddf"},
            "ﾃﾞｨﾚｸﾄﾘｺﾝﾍﾟｱ：ﾌｧｲﾙ拡張子に誤りが有ります（*文字がありません）");
        row("16 step name", {"inComboStep=STP.TXT"},
            "ｽﾃｯﾌﾟｶｳﾝﾄ：出力ﾌｧｲﾙ拡張子に誤りが有ります（*文字がありません）");
        // Control suffixes count from 0 and the message counts from 1, so TextPatternTtl_1 is
        // reported as row 2. The blank title fails because that row still has its default pattern.
        row("17 title missing in row 2", {"TextPatternTtl_1= "},
            "画面制御：ﾕｰｻﾞ設定 ﾌｧｲﾙﾀｲﾌﾟ ｵﾌﾟｼｮﾝ に誤りが有ります\n（ﾀｲﾄﾙ未設定)  2 番目");
        // The reverse case: row 3 is empty by default, so giving it a title alone leaves its
        // pattern missing.
        row("17 pattern missing in row 3", {"TextPatternTtl_2=Cｿｰｽ"},
            "画面制御：ﾕｰｻﾞ設定 ﾌｧｲﾙﾀｲﾌﾟ ｵﾌﾟｼｮﾝ に誤りが有ります\n（ﾊﾟﾀｰﾝ未設定)  3 番目");
        // The look-ahead is edited first but the match message is expected: the order of the rules
        // decides, not the order of the edits, and one message is shown although two values are
        // wrong.
        row("first broken rule wins", {"inBuff=0", "inMatch=0"},
            "ﾃｷｽﾄｺﾝﾍﾟｱ：一致条件に誤りが有ります（1～99行）");
    }
    void validationShowsTheFirstBrokenRule()
    {
        QFETCH(QStringList, edits);
        QFETCH(QString, message);
        settings::CompareOptions options;
        // A copy taken before the dialog exists, to compare with after the refused OK.
        const settings::CompareOptions before = options;
        ui::DorvanFo dlg(options, m_slots);
        dlg.show();
        // Mouse events need a window that is really on screen, so the test waits for it before the
        // first click.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        for (const QString &edit : edits) {
            const QString name = edit.section(QLatin1Char('='), 0, 0);
            setText(dlg, name.toLatin1().constData(), edit.section(QLatin1Char('='), 1));
        }
        click(dlg, "BtnOk");
        // Comparing the whole list also proves that no second message followed the first.
        QCOMPARE(m_messages, QStringList{message});
        QVERIFY(dlg.isVisible());
        QCOMPARE(options.OptSTCol, before.OptSTCol);
        QCOMPARE(options.NoPattern, before.NoPattern);
        QCOMPARE(options.FPatternTtl, before.FPatternTtl);
    }

    void validationNeedsOneDetailOfTheDirectoryReport()
    {
        settings::CompareOptions options;
        ui::DorvanFo dlg(options, m_slots);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // A click flips a box, so these three clicks take away the details that were ticked at the
        // start. The record must still hold 1 for the first one after the refusal.
        for (const char *box : {"OptDCompOut_0", "OptDCompOut_1", "OptDCompOut_2"})
            click(dlg, box);
        click(dlg, "BtnOk");
        QCOMPARE(m_messages,
                 QStringList{QStringLiteral("ﾃﾞｨﾚｸﾄﾘｺﾝﾍﾟｱ：出力内容制限の設定に誤りが有ります")});
        QCOMPARE(options.DCompOut[0], 1);
    }

    void okWritesEveryShownFieldAtOnce()
    {
        settings::CompareOptions options;
        // Stands in for the font dialog. The size 10.6 is deliberately not whole: both the label
        // and the record must show it rounded to 11.
        test::setHook(m_hooks->hooks().optionsFont, [](QWidget *, const QFont &) {
            QFont f(QStringLiteral("Noto Sans CJK JP"));
            f.setPointSizeF(10.6);
            return std::optional<QFont>(f);
        });
        ui::DorvanFo dlg(options, m_slots);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto *width = control<QComboBox>(dlg, "CmbCompPrintLen");
        // Picks a list entry with a remark behind the number; the record must receive just the
        // leading 80.
        width->setCurrentIndex(width->findText(QStringLiteral("80 (A4横:8ﾎﾟ)")));
        setText(dlg, "CmbSTCol", QStringLiteral("7"));
        setText(dlg, "CmbEDCol", QStringLiteral("72"));
        // The label counts both ends of the range: 72 - 7 + 1 = 66. It follows the edits at once,
        // without OK.
        QCOMPARE(control<QLabel>(dlg, "LblCompCol")->text(), QStringLiteral("66"));
        // The outer blanks must be gone in the record, which expects "*.o;*.a".
        setText(dlg, "TextNoPattern", QStringLiteral("  *.o;*.a  "));
        click(dlg, "OptSpData_2");
        click(dlg, "OptDbClick_1");
        click(dlg, "OptSimple");
        // Rows 1 and 3 filled, row 2 emptied: stored as elements 0 and 1.
        setText(dlg, "TextPatternTtl_1", QString());
        setText(dlg, "TextPattern_1", QString());
        setText(dlg, "TextPatternTtl_2", QStringLiteral(" Cｿｰｽ "));
        setText(dlg, "TextPattern_2", QStringLiteral("*.c;*.h"));
        click(dlg, "BtnFontNameSize");
        QCOMPARE(control<QLabel>(dlg, "OptFontNameSize")->text(),
                 QStringLiteral("Noto Sans CJK JP : 11 ﾎﾟｲﾝﾄ"));
        click(dlg, "BtnOk");

        QVERIFY(m_messages.isEmpty());
        QVERIFY(!dlg.isVisible());
        QCOMPARE(options.PrintCompLen, 80);
        QCOMPARE(options.OptSTCol, 7);
        QCOMPARE(options.OptEDCol, 72);
        QCOMPARE(options.NoPattern, std::string("*.o;*.a"));
        QCOMPARE(options.OptSpData, 2);
        QCOMPARE(options.OptDbClick, 1);
        QCOMPARE(options.OptSimple, 1);
        QCOMPARE(options.FPatternTtl[0], std::string("CBLｿｰｽ"));
        // The third row has moved up into element 1 with its title trimmed, and its pattern moved
        // along with it. Element 2 is left empty, so the record has no gap between filled rows.
        QCOMPARE(options.FPatternTtl[1], std::string("Cｿｰｽ"));
        QCOMPARE(options.FPattern[1], std::string("*.c;*.h"));
        QCOMPARE(options.FPatternTtl[2], std::string());
        QCOMPARE(options.FontName, std::string("Noto Sans CJK JP"));
        QCOMPARE(options.FontSize, 11);
    }

    // OK on an untouched dialog changes nothing, DCompBinary above all (its
    // box is read back as it was shown); a range of one column is a range.
    void okWithTheDefaultsKeepsThemAndAOneColumnRangeIsAccepted()
    {
        settings::CompareOptions options;
        // An untouched record to compare with, since the dialog writes into options.
        const settings::CompareOptions defaults;
        {
            ui::DorvanFo dlg(options, m_slots);
            dlg.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            click(dlg, "BtnOk");
            QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(QStringLiteral(" // "))));
        }
        // Checked against a literal 0, so a change of the default itself would fail here too.
        QCOMPARE(options.DCompBinary, 0);
        QCOMPARE(options.DCompKana, defaults.DCompKana);
        QCOMPARE(options.DCompSelect, defaults.DCompSelect);
        QCOMPARE(options.OptSTCol, defaults.OptSTCol);
        QCOMPARE(options.OptEDCol, defaults.OptEDCol);

        // Opened on the record the first dialog has just written. The block above has already
        // destroyed that dialog, so the two never exist together.
        ui::DorvanFo dlg(options, m_slots);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        setText(dlg, "CmbSTCol", QStringLiteral("12"));
        setText(dlg, "CmbEDCol", QStringLiteral("12"));
        click(dlg, "BtnOk");
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(QStringLiteral(" // "))));
        QVERIFY(!dlg.isVisible());
        QCOMPARE(options.OptSTCol, 12);
        QCOMPARE(options.OptEDCol, 12);
    }

    // The directory compare's "内容で比較" shows DCompContent and stores a click.
    void contentCheckBoxShowsAndStoresDCompContent()
    {
        settings::CompareOptions options;
        // The record lives across both passes. The first finds 0 and stores 1; the second opens on
        // that 1 and stores 0 again, which covers ticking and unticking.
        for (int before : {0, 1}) {
            ui::DorvanFo dlg(options, m_slots);
            dlg.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            auto *box = control<QCheckBox>(dlg, "OptDCompContent");
            QCOMPARE(box->accessibleName(), QStringLiteral("内容で比較"));
            QCOMPARE(box->text(), QStringLiteral("内容で比較"));
            QCOMPARE(box->isChecked(), before == 1);
            click(dlg, "OptDCompContent");
            click(dlg, "BtnOk");
            QVERIFY(m_messages.isEmpty());
            QCOMPARE(options.DCompContent, 1 - before);
        }
    }

    void closeLeavesTheRecordAndTheLastTabIsShownAgain()
    {
        settings::CompareOptions options;
        // Differs both from the default 5 and from the 3 typed below, so a stray write or a reset
        // to defaults would be noticed.
        options.OptMatch = 7;
        {
            ui::DorvanFo dlg(options, m_slots);
            dlg.show();
            setText(dlg, "inMatch", QStringLiteral("3"));
            control<QTabWidget>(dlg, "TabStrip1")->setCurrentIndex(4);
            click(dlg, "BtnEnd");
            QVERIFY(!dlg.isVisible());
        }
        QCOMPARE(options.OptMatch, 7);
        // The remembered tab counts from 1 while the tab widget counts from 0, so index 4 is
        // remembered as 5. It is static and survives the closed dialog.
        QCOMPARE(ui::DorvanFo::rememberedTab(), 5);
        ui::DorvanFo again(options, m_slots);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(control<QTabWidget>(again, "TabStrip1")->currentIndex(), 4);
        // The new dialog is filled from the record, so the abandoned 3 is gone although the tab
        // was kept.
        QCOMPARE(control<QLineEdit>(again, "inMatch")->text(), QStringLiteral("7"));
        // Puts the first tab back before closing, so that later tests don't open on this one.
        control<QTabWidget>(again, "TabStrip1")->setCurrentIndex(0);
        again.close();
    }

    void digitsOnlyBoxesSwallowOtherCharacters()
    {
        settings::CompareOptions options;
        ui::DorvanFo dlg(options, m_slots);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto *match = control<QLineEdit>(dlg, "inMatch");
        match->setFocus();
        match->selectAll();
        // Real key events are needed here, as setText would bypass the filter. Of "1a2-" the
        // letter and the minus are swallowed, leaving "12".
        QTest::keyClicks(match, QStringLiteral("1a2-"));
        QCOMPARE(match->text(), QStringLiteral("12"));
        // Backspace is no digit but must still reach the box, or a typed value could not be
        // corrected.
        QTest::keyClick(match, Qt::Key_Backspace);
        QCOMPARE(match->text(), QStringLiteral("1"));
        auto *tab = control<QLineEdit>(dlg, "OptTABtoKETA");
        QVERIFY(!tab->isEnabled());
        click(dlg, "OptTABtoSPACE");
        QVERIFY(tab->isEnabled());
        tab->setFocus();
        tab->selectAll();
        QTest::keyClicks(tab, QStringLiteral("4x"));
        // This box does not filter its keys, so "4x" stays visible; on OK the record gets the
        // leading 4.
        QCOMPARE(tab->text(), QStringLiteral("4x"));
        click(dlg, "OptOutLineCnt");
        QVERIFY(!control<QLineEdit>(dlg, "inLstout")->isEnabled());
        click(dlg, "BtnOk");
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(options.OptMatch, 1);
        QCOMPARE(options.OptTABtoKETA, 4);
        QCOMPARE(options.OptTABtoSPACE, 1);
    }

    void aMissingFixedDirectoryIsReportedAndReplacedByTheProgramDirectory()
    {
        settings::CompareOptions options;
        // A path below the test environment that this test does not create, so the dialog finds no
        // directory there.
        options.ContOutDirPath = m_env->path(QStringLiteral("gone")).toStdString();
        ui::DorvanFo dlg(options, m_slots);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // Opening the dialog with a missing directory stays silent while the option is off. The
        // check comes when the box is ticked.
        QVERIFY(m_messages.isEmpty());
        QVERIFY(!control<QPushButton>(dlg, "BtnContOutDirPath")->isEnabled());
        click(dlg, "OptContOutDir");
        const QString programDir =
            QString::fromStdString(settings::programDirectory()) + QLatin1Char('/');
        QCOMPARE(m_messages,
                 QStringList{QStringLiteral("出力結果ﾌｧｲﾙを出力するﾃﾞｨﾚｸﾄﾘが見つかりません") +
                             programDir + QStringLiteral(" を仮定します")});
        QCOMPARE(control<QLabel>(dlg, "OptContOutDirPath")->text(), programDir);
        QVERIFY(control<QPushButton>(dlg, "BtnContOutDirPath")->isEnabled());

        const QString chosen = m_env->path(QStringLiteral("out"));
        // The hook captures locals by reference, so it must not be called once this test has
        // returned. It notes the title and start folder and then acts as if a folder was picked.
        test::setHook(m_hooks->hooks().optionsFolder,
                      [&](QWidget *, const QString &title, const QString &start) {
                          m_messages << title + QLatin1Char('|') + start;
                          return chosen;
                      });
        click(dlg, "BtnContOutDirPath");
        // The picker starts from the replacement directory, not from the missing one. last() is
        // used because the earlier message is still in the list.
        QCOMPARE(m_messages.last(), QStringLiteral("結果ﾘｽﾄﾌｧｲﾙ出力先の選択|") + programDir);
        click(dlg, "BtnOk");
        QCOMPARE(options.ContOutDir, 1);
        QCOMPARE(options.ContOutDirPath, chosen.toStdString());
    }

    void aPatternIsSavedLoadedAndDeletedWithTheExactFile()
    {
        settings::CompareOptions options;
        ui::DorvanFo dlg(options, m_slots);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto *number = control<QComboBox>(dlg, "cmbMatchPatternNum");
        // The list index counts from 0, as do the slots and patternFilePath(1), while the messages
        // call this pattern number 2.
        number->setCurrentIndex(1);
        setText(dlg, "inMatch", QStringLiteral("3"));
        setText(dlg, "CmbCompPrintLen", QStringLiteral("120"));
        click(dlg, "OptSimple");

        // An engaged but empty answer, unlike the disengaged state after init(). No file may
        // appear for it.
        m_answer = QString(); // a blank answer is a cancel
        click(dlg, "BtnMPtnUPD");
        const std::string file = jobs::patternFilePath(1);
        QVERIFY(!QFile::exists(QString::fromStdString(file)));

        m_answer = QStringLiteral("ﾊﾟﾀｰﾝ2");
        // The cancelled attempt has also recorded its prompt, so the list is emptied before the
        // second try.
        m_messages.clear();
        click(dlg, "BtnMPtnUPD");
        QCOMPARE(m_messages,
                 QStringList{QStringLiteral(
                     "パターン名称の設定|保存するパターン名称を入力してください|ﾊﾟﾀｰﾝ2")});
        // Binary mode keeps the carriage returns, which a text stream may drop on some platforms.
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        // The comparison fixes key order, line ends and encoding. The five half-width kana of the
        // name take one byte each, so the file is not UTF-8. The literal is split before the 2
        // because a hex escape would otherwise take that digit in. OptMatch=3, PrintCompLen=120
        // and OptSimple=1 come from the edits above, which shows that saving reads the controls
        // and not the record.
        QCOMPARE(bytes, std::string("[Pattern]\r\nName=\xCA\xDF\xC0\xB0\xDD"
                                    "2\r\n[Option]\r\n"
                                    "OptSTCol=1\r\nOptEDCol=9999\r\nOptMatch=3\r\nOptBuff=1000\r\n"
                                    "OptSpData=1\r\nOptTABtoSPACE=0\r\nOptTABtoKETA=8\r\n"
                                    "OptUpperCase=1\r\nComboLstLst=*_COMP.TXT\r\nOptLstout=10\r\n"
                                    "OptOutLineCnt=0\r\nPrintCompLen=120\r\nLineNoAdd=0\r\n"
                                    "OptOutLineVar=0\r\nNoCompList=0\r\nNTypeNextLine=1\r\n"
                                    "OptSimple=1\r\n"));
        QCOMPARE(control<QLineEdit>(dlg, "txtMatchPattern_1")->text(), QStringLiteral("ﾊﾟﾀｰﾝ2"));
        QCOMPARE(options.OptMatch, 5); // the options in force wait for OK

        // Loading brings the saved values back over edits; the width shows bare.
        setText(dlg, "inMatch", QStringLiteral("9"));
        // The second click unticks the box, so the check after loading can tell a restored value
        // from an untouched one.
        click(dlg, "OptSimple");
        click(dlg, "BtnMPtnSEL");
        QCOMPARE(control<QLineEdit>(dlg, "inMatch")->text(), QStringLiteral("3"));
        QCOMPARE(control<QComboBox>(dlg, "CmbCompPrintLen")->currentText(), QStringLiteral("120"));
        QVERIFY(control<QCheckBox>(dlg, "OptSimple")->isChecked());

        // A free slot: the message, the controls stay.
        number->setCurrentIndex(2);
        m_messages.clear();
        click(dlg, "BtnMPtnSEL");
        QCOMPARE(m_messages, QStringList{QStringLiteral("読み込むﾊﾟﾀｰﾝ番号3の情報がありません")});
        QCOMPARE(control<QLineEdit>(dlg, "inMatch")->text(), QStringLiteral("3"));

        // Back to the saved slot, since deleting acts on the number selected in the list.
        number->setCurrentIndex(1);
        m_messages.clear();
        // The message hook answers Yes to the question, so the file, the name box and the slot
        // must all be cleared afterwards.
        click(dlg, "BtnMPtnDEL");
        QCOMPARE(m_messages,
                 QStringList{QStringLiteral("ﾊﾟﾀｰﾝ番号2[ ﾊﾟﾀｰﾝ2 ]を削除します。よろしいですか？")});
        QVERIFY(!QFile::exists(QString::fromStdString(file)));
        QVERIFY(control<QLineEdit>(dlg, "txtMatchPattern_1")->text().isEmpty());
        QVERIFY(m_slots[1].Name.empty());
    }

    void everyControlHasItsDesignNameAndAnAccessibleName()
    {
        settings::CompareOptions options;
        ui::DorvanFo dlg(options, m_slots);
        // The dialog is never shown here; its controls exist from construction on. Other widgets,
        // such as labels and pages, are passed over.
        for (QWidget *w : dlg.findChildren<QWidget *>()) {
            if (!qobject_cast<QAbstractButton *>(w) && !qobject_cast<QLineEdit *>(w) &&
                !qobject_cast<QComboBox *>(w))
                continue;
            if (w->parent() && qobject_cast<QComboBox *>(w->parent()))
                continue; // the line edit inside an editable list
            // Names with this prefix belong to widgets Qt creates for itself, which the dialog
            // does not name.
            if (w->objectName().startsWith(QLatin1String("qt_")))
                continue;
            QVERIFY2(!w->objectName().isEmpty(), qPrintable(w->metaObject()->className()));
            // A visible caption is enough, since Qt offers it to assistive tools; a box without
            // text needs an explicit accessible name.
            QVERIFY2(!w->accessibleName().isEmpty() || !w->property("text").toString().isEmpty(),
                     qPrintable(w->objectName()));
        }
        // An arrow key carries no text and must be let through, or the cursor could not be moved
        // in a digits box.
        QVERIFY(ui::digitsOnlyAccepts(Qt::Key_Left, QString()));
    }
};

// Supplies main() with an application object and runs the private slots in order of declaration.
// The .moc file is included below because the Q_OBJECT class is declared in a source file rather
// than in a header.
QTEST_MAIN(OptionsDialogTest)
#include "OptionsDialogTest.moc"
