/*
 * Runs the options dialog: eight tabs of controls, filled from the stored options and written back
 * on OK. The constructor builds the pages and then calls optionsToControls. On OK, controlsToForm
 * collects the raw control contents, validate checks them, and only then does applyOptionsForm
 * change m_options. The pattern buttons use the same form and check, but act on m_slots at once
 * instead of waiting for OK. An option shown here therefore needs its control, a line in
 * optionsToControls and a line in controlsToForm, and a pattern field also one in patternToDialog.
 */
#include "OptionsDialog.h"

#include "DigitsOnly.h"
#include "MainWindowMessages.h"
#include "QtText.h"

#include "core/Paths.h"
#include "settings/Locations.h"
#include "settings/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace dorvan::ui {

namespace {

// The tab to open with, counted from 1 and kept while the program runs. It is shared by all
// instances of the dialog: done() writes it and optionsToControls reads it.
int g_rememberedTab = 1;

// Names a control by its design name and gives it the accessible name a
// screen reader announces.
template <typename W> W *named(W *w, const char *objectName, const QString &accessible)
{
    w->setObjectName(QString::fromLatin1(objectName));
    w->setAccessibleName(accessible);
    return w;
}

QCheckBox *checkBox(const char *name, const char *caption)
{
    // The caption doubles as the accessible name, so a screen reader announces what is on the
    // screen.
    const QString text = QString::fromUtf8(caption);
    return named(new QCheckBox(text), name, text);
}

QComboBox *list(const char *name, const char *accessible,
                std::initializer_list<const char *> entries)
{
    auto *box = named(new QComboBox, name, QString::fromUtf8(accessible));
    // The entries are suggestions only: another value can be typed. NoInsert keeps typed text from
    // being added to the list when Enter is pressed.
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    for (const char *e : entries)
        box->addItem(QString::fromUtf8(e));
    return box;
}

QLineEdit *textBox(const char *name, const char *accessible)
{
    return named(new QLineEdit, name, QString::fromUtf8(accessible));
}

QLabel *label(const char *text)
{
    return new QLabel(QString::fromUtf8(text));
}

// accessible is for captions that say too little by themselves, such as "･･･", or that occur on
// several buttons, such as "標準". Without it the caption is announced.
QPushButton *button(const char *name, const char *caption, const char *accessible = nullptr)
{
    const QString text = QString::fromUtf8(caption);
    return named(new QPushButton(text), name, accessible ? QString::fromUtf8(accessible) : text);
}

QGroupBox *frame(const char *caption)
{
    return new QGroupBox(QString::fromUtf8(caption));
}

// A row of widgets and stretch.
QHBoxLayout *row(std::initializer_list<QWidget *> widgets)
{
    auto *h = new QHBoxLayout;
    for (QWidget *w : widgets)
        h->addWidget(w);
    // The stretch takes up the spare width, so the widgets stay together on the left.
    h->addStretch(1);
    return h;
}

// index counts from 1 like the remembered tab and goes into the object name. The controls are
// created without a parent; setLayout makes the page the parent of those in its layout, so they
// are deleted with it.
QWidget *page(int index, QLayout *layout)
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("FrmOpt_%1").arg(index));
    w->setLayout(layout);
    return w;
}

void setTip(QWidget *w, const char *tip)
{
    w->setToolTip(QString::fromUtf8(tip));
}

void setListText(QComboBox *box, const QString &text)
{
    // Sets the text rather than picking an entry, so a stored value that is not in the list still
    // shows: an end column of 100 appears although the list offers 72, 80 and 1000.
    box->setEditText(text);
}

} // namespace

int DorvanFo::rememberedTab()
{
    return g_rememberedTab;
}

DorvanFo::DorvanFo(settings::CompareOptions &options, std::array<jobs::PatternSlot, 3> &slots,
                   QWidget *parent)
    : QDialog(parent), m_options(options), m_slots(slots)
{
    setObjectName(QStringLiteral("DorvanFo"));
    setWindowTitle(QStringLiteral("ｵﾌﾟｼｮﾝ設定"));
    // The order matters: optionsToControls writes to the widgets that createPages makes.
    createPages();
    optionsToControls();
}

DorvanFo::~DorvanFo() = default;

void DorvanFo::createPages()
{
    TabStrip1 = named(new QTabWidget, "TabStrip1", QStringLiteral("ｵﾌﾟｼｮﾝの分類"));
    TabStrip1->setUsesScrollButtons(false); // all eight tabs in view
    // The order of the addTab calls is the tab number that g_rememberedTab holds and page() puts
    // into the names. A tab added or moved here also affects the upper limit of 8 in
    // optionsToControls.
    TabStrip1->addTab(createCompareConditions(), QStringLiteral("ﾃｷｽﾄｺﾝﾍﾟｱ比較条件"));
    TabStrip1->addTab(createOutputFormat(), QStringLiteral("ﾃｷｽﾄｺﾝﾍﾟｱ出力形式"));
    TabStrip1->addTab(createSupplement(), QStringLiteral("ﾃｷｽﾄｺﾝﾍﾟｱ補足"));
    TabStrip1->addTab(createSideOutputs(), QStringLiteral("同時出力機能"));
    TabStrip1->addTab(createDirCompare(), QStringLiteral("ﾃﾞｨﾚｸﾄﾘｺﾝﾍﾟｱ"));
    TabStrip1->addTab(createOtherFunctions(), QStringLiteral("その他機能"));
    TabStrip1->addTab(createScreen1(), QStringLiteral("画面制御(1)"));
    TabStrip1->addTab(createScreen2(), QStringLiteral("画面制御(2)"));

    BtnOk = button("BtnOk", "OK");
    BtnEnd = button("BtnEnd", "閉じる");
    BtnOk->setDefault(true);
    // OK goes through accept(), which can refuse and leave the dialog open. The other button
    // rejects, leaving m_options as it was, but pattern slots already saved or deleted stay
    // changed.
    connect(BtnOk, &QPushButton::clicked, this, &DorvanFo::accept);
    connect(BtnEnd, &QPushButton::clicked, this, &DorvanFo::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnEnd);
    auto *top = new QVBoxLayout(this);
    top->addWidget(TabStrip1);
    top->addLayout(buttons);
}

// Tab 1: which columns and lines of a text are compared, and how. Together with tab 2 it holds the
// fields that a pattern slot saves and restores.
QWidget *DorvanFo::createCompareConditions()
{
    CmbSTCol = list("CmbSTCol", "比較範囲（開始桁）", {"1", "7"});
    CmbEDCol = list("CmbEDCol", "比較範囲（終了桁）", {"72", "80", "1000"});
    // The tip only informs; the typed text itself is checked in validate().
    setTip(CmbEDCol, "（1～9999桁）");
    LblCompCol = named(new QLabel, "LblCompCol", QStringLiteral("比較する桁数"));
    installDigitsOnly(CmbSTCol);
    installDigitsOnly(CmbEDCol);
    // Connected once both lists and the label exist, because updateCompCol reads the two lists and
    // writes the label whenever either text changes.
    connect(CmbSTCol, &QComboBox::editTextChanged, this, &DorvanFo::updateCompCol);
    connect(CmbEDCol, &QComboBox::editTextChanged, this, &DorvanFo::updateCompCol);

    inMatch = textBox("inMatch", "一致条件（行数）");
    setTip(inMatch, "（1～99行）");
    installDigitsOnly(inMatch);
    inBuff = textBox("inBuff", "先読み行数");
    setTip(inBuff, "（1～100000行）");
    installDigitsOnly(inBuff);

    auto *spaces = frame(" 比較範囲内のｽﾍﾟｰｽ判定 ");
    auto *spaceLayout = new QVBoxLayout(spaces);
    const char *spaceCaptions[3] = {"比較対象とする", "右ｽﾍﾟｰｽを無効", "全ｽﾍﾟｰｽを無効"};
    // The index is the value stored in OptSpData, so the captions must keep this order. The
    // buttons become children of the same frame, which makes them exclude one another.
    for (int i = 0; i < 3; ++i) {
        const QString caption = QString::fromUtf8(spaceCaptions[i]);
        OptSpData[i] = new QRadioButton(caption);
        OptSpData[i]->setObjectName(QStringLiteral("OptSpData_%1").arg(i));
        OptSpData[i]->setAccessibleName(caption);
        spaceLayout->addWidget(OptSpData[i]);
    }

    OptTABtoSPACE = checkBox("OptTABtoSPACE", "TABｺｰﾄﾞを SPACE");
    OptTABtoKETA = textBox("OptTABtoKETA", "TAB桁数");
    OptTABtoKETA->setMaximumWidth(60);
    // The tab width matters only while tabs are replaced, so its field follows the tick box.
    connect(OptTABtoSPACE, &QCheckBox::toggled, OptTABtoKETA, &QWidget::setEnabled);
    OptUpperCase = checkBox("OptUpperCase", "大文字と小文字を区別する");

    auto *v = new QVBoxLayout;
    v->addLayout(row({label("比較範囲"), CmbSTCol, label("～"), CmbEDCol, label("桁まで")}));
    v->addLayout(row({LblCompCol, label("桁分の範囲を比較")}));
    v->addLayout(row({label("一致条件"), inMatch, label("行同じ場合に同一行とみなす")}));
    v->addLayout(row({label("先読み行数"), inBuff, label("行先まで検索する")}));
    v->addWidget(spaces);
    v->addLayout(row({OptTABtoSPACE, OptTABtoKETA, label("桁に置換え判定する")}));
    v->addWidget(OptUpperCase);
    v->addStretch(1);
    return page(1, v);
}

// Tab 2: the form of the result file. Like tab 1 it is covered by the pattern slots.
QWidget *DorvanFo::createOutputFormat()
{
    OptSimple = checkBox("OptSimple", "出力形式をシンプルにする（全角文字未使用モード）");
    OptOutLineCnt = checkBox("OptOutLineCnt", "全行出力");
    OptOutLineVar = checkBox("OptOutLineVar", "変更内容を１行毎縦交互に出力する（出力幅未調整）");
    OptLineNoAdd =
        checkBox("OptLineNoAdd", "先頭に行番号を付加する（出力幅を片側5ﾊﾞｲﾄ消費します）");
    OptNoCompList = checkBox("OptNoCompList", "変更内容なしの場合、結果ﾌｧｲﾙを出力しない");
    inComboLstLst = list("inComboLstLst", "結果ﾌｧｲﾙ拡張子", {"*_COMP.TXT", "*.LST", "*.TXT"});
    // The paper notes belong to the entry's text: choosing "80 (A4横:8ﾎﾟ)" hands that whole text to
    // the form, while a stored 80 is shown as plain "80".
    CmbCompPrintLen = list("CmbCompPrintLen", "出力幅（横）",
                           {"70", "72", "80 (A4横:8ﾎﾟ)", "90 (A4縦:6ﾎﾟ)", "100", "120", "150"});
    setTip(CmbCompPrintLen, "（70～300桁）");
    installDigitsOnly(CmbCompPrintLen);
    OptNTypeNextLine = checkBox("OptNTypeNextLine", "折り返し位置丁度の全角文字を次行に出力する");
    inLstout = textBox("inLstout", "出力幅（縦）：変更行の前後に出力する行数");
    setTip(inLstout, "（1～99行）");
    installDigitsOnly(inLstout);
    // Writing every line makes the number of lines around a change pointless, so the field is
    // enabled while the box is off.
    connect(OptOutLineCnt, &QCheckBox::toggled, inLstout,
            [this](bool on) { inLstout->setEnabled(!on); });

    QLabel *vertical[3] = {label("出力幅（縦）"), label("変更行の前後"), label("行を出力")};
    // The labels carry the tip about 99, because the field itself already shows its range.
    for (QLabel *l : vertical)
        setTip(l, "99行指定時は全て出力します");

    auto *v = new QVBoxLayout;
    v->addWidget(OptSimple);
    v->addWidget(OptOutLineCnt);
    v->addWidget(OptOutLineVar);
    v->addWidget(OptLineNoAdd);
    v->addWidget(OptNoCompList);
    v->addLayout(row({label("結果ﾌｧｲﾙ拡張子"), inComboLstLst}));
    v->addLayout(
        row({label("出力幅（横）"), label("片側"), CmbCompPrintLen, label("桁で揃えて出力")}));
    v->addWidget(OptNTypeNextLine);
    v->addLayout(row({vertical[0], vertical[1], inLstout, vertical[2]}));
    v->addStretch(1);
    return page(2, v);
}

// Tab 3: the fixed output directory, the skip conditions and the three pattern slots. The pattern
// buttons work on the slot chosen in cmbMatchPatternNum.
QWidget *DorvanFo::createSupplement()
{
    OptContOutDir =
        checkBox("OptContOutDir", "出力結果ﾌｧｲﾙを出力するﾃﾞｨﾚｸﾄﾘを常に固定する（最優先）");
    // The directory is a label, so it cannot be typed. It changes only through the chooser or
    // through the fallback in reactContOutDir, and controlsToForm reads it from here.
    OptContOutDirPath =
        named(new QLabel, "OptContOutDirPath", QStringLiteral("固定する出力ﾃﾞｨﾚｸﾄﾘ"));
    OptContOutDirPath->setFrameShape(QFrame::StyledPanel);
    OptContOutDirPath->setMinimumWidth(300);
    BtnContOutDirPath = button("BtnContOutDirPath", "･･･", "出力ﾃﾞｨﾚｸﾄﾘの選択");
    // clicked, unlike toggled, is not sent when the program sets the tick. Filling the controls
    // therefore cannot raise the warning about a missing directory while the dialog is still being
    // built; showEvent makes that check.
    connect(OptContOutDir, &QCheckBox::clicked, this, &DorvanFo::reactContOutDir);
    connect(BtnContOutDirPath, &QPushButton::clicked, this, &DorvanFo::chooseContOutDir);

    auto *skip = frame(" 処理対象外(SKIP)条件 ");
    OptNoCngNoOut = checkBox("OptNoCngNoOut", "ﾌｧｲﾙ日時ｻｲｽﾞが同じ場合、変更なし(SKIP)とする");
    TextNoPattern = textBox("TextNoPattern", "処理対象外のﾌｧｲﾙﾀｲﾌﾟ");
    BtnDefltNo = button("BtnDefltNo", "標準", "処理対象外ﾌｧｲﾙﾀｲﾌﾟを標準に戻す");
    // The default text comes from a freshly built CompareOptions. Only the field changes; the
    // option itself waits for OK.
    connect(BtnDefltNo, &QPushButton::clicked, this,
            [this] { TextNoPattern->setText(fromUtf8(settings::CompareOptions().NoPattern)); });
    auto *skipLayout = new QVBoxLayout(skip);
    skipLayout->addWidget(OptNoCngNoOut);
    auto *typeRow = new QHBoxLayout;
    typeRow->addWidget(label("ﾌｧｲﾙﾀｲﾌﾟ"));
    typeRow->addWidget(TextNoPattern, 1);
    typeRow->addWidget(BtnDefltNo);
    skipLayout->addLayout(typeRow);

    auto *patterns = frame(" 条件ﾊﾟﾀｰﾝ ");
    cmbMatchPatternNum = named(new QComboBox, "cmbMatchPatternNum", QStringLiteral("ﾊﾟﾀｰﾝ番号"));
    // The user sees 1 to 3, while the code uses the list position 0 to 2 as the slot index.
    cmbMatchPatternNum->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    BtnMPtnDEL = button("BtnMPtnDEL", "削除", "ﾊﾟﾀｰﾝを削除");
    BtnMPtnUPD = button("BtnMPtnUPD", "保存", "ﾊﾟﾀｰﾝを保存");
    BtnMPtnSEL = button("BtnMPtnSEL", "展開", "ﾊﾟﾀｰﾝを展開");
    connect(BtnMPtnDEL, &QPushButton::clicked, this, &DorvanFo::deletePattern);
    connect(BtnMPtnUPD, &QPushButton::clicked, this, &DorvanFo::savePattern);
    connect(BtnMPtnSEL, &QPushButton::clicked, this, &DorvanFo::loadPattern);
    auto *patternLayout = new QGridLayout(patterns);
    patternLayout->addLayout(row({label("ﾊﾟﾀｰﾝ( "), cmbMatchPatternNum, label(" )を"), BtnMPtnDEL,
                                  BtnMPtnUPD, BtnMPtnSEL}),
                             0, 0, 1, 2);
    for (int i = 0; i < 3; ++i) {
        const QString caption = QStringLiteral("ﾊﾟﾀｰﾝ(%1)").arg(i + 1);
        txtMatchPattern[i] = new QLineEdit;
        txtMatchPattern[i]->setObjectName(QStringLiteral("txtMatchPattern_%1").arg(i));
        txtMatchPattern[i]->setAccessibleName(caption + QStringLiteral("の名称"));
        // The names are for display; a new one is entered in the prompt of savePattern.
        txtMatchPattern[i]->setReadOnly(true);
        patternLayout->addWidget(new QLabel(caption), i + 1, 0);
        patternLayout->addWidget(txtMatchPattern[i], i + 1, 1);
    }
    auto *note = new QLabel(QStringLiteral("※ﾃｷｽﾄｺﾝﾍﾟｱ比較条件\nと ﾃｷｽﾄｺﾝﾍﾟｱ出力形式\nが対象"));
    // Placed in the third column beside the three name rows, whose tool row above spans just the
    // first two.
    patternLayout->addWidget(note, 1, 2, 3, 1);

    auto *v = new QVBoxLayout;
    v->addWidget(OptContOutDir);
    v->addLayout(row({OptContOutDirPath, BtnContOutDirPath}));
    v->addWidget(skip);
    v->addWidget(patterns);
    v->addStretch(1);
    return page(3, v);
}

// Tab 4: the additional outputs, namely the difference file, the CSV list and the merged source.
// They are not part of a pattern slot.
QWidget *DorvanFo::createSideOutputs()
{
    auto *diff = frame(" 差分ﾌｧｲﾙ （New側のみ抜粋した形式のﾌｧｲﾙ）");
    inComboLstSbn = list("inComboLstSbn", "差分ﾌｧｲﾙ拡張子", {"*_SBN.TXT", "*.SBN"});
    diff->setLayout(row({label("拡張子"), inComboLstSbn}));

    auto *csv = frame(" CSVﾌｧｲﾙ （ｺﾝﾍﾟｱ結果行数だけをまとめた一覧形式）");
    OptCsvStatus = checkBox("OptCsvStatus", "ｺﾝﾍﾟｱｽﾃｰﾀｽ(ｴﾗｰ、SKIP情報など)を出力する");
    inComboCSVName = list("inComboCSVName", "CSVﾌｧｲﾙ名称", {"Dorvan.csv", "Compare.csv"});
    auto *csvLayout = new QVBoxLayout(csv);
    csvLayout->addWidget(OptCsvStatus);
    csvLayout->addLayout(row({label("ﾌｧｲﾙ名称"), inComboCSVName}));

    auto *merge = frame(" ﾏｰｼﾞｿｰｽ （OLD・NEWﾌｧｲﾙから自動的に新しいｿｰｽを作成）");
    OptMrgOld = checkBox("OptMrgOld", "ﾏｰｼﾞｿｰｽ作成時、旧ｿｰｽを優先する");
    merge->setLayout(row({OptMrgOld}));

    auto *v = new QVBoxLayout;
    v->addWidget(diff);
    v->addWidget(csv);
    v->addWidget(merge);
    v->addStretch(1);
    return page(4, v);
}

// Tab 5: the width, contents and equality rules of the directory comparison. None of its fields
// goes into a pattern slot.
QWidget *DorvanFo::createDirCompare()
{
    CmbDCompPrintLen = list("CmbDCompPrintLen", "ﾃﾞｨﾚｸﾄﾘｺﾝﾍﾟｱの出力幅",
                            {"70", "100", "120 (A4縦:8ﾎﾟ)", "150", "180 (A4横:8ﾎﾟ)"});
    setTip(CmbDCompPrintLen, "（70～300桁）");
    installDigitsOnly(CmbDCompPrintLen);
    inComboDLstSts = list("inComboDLstSts", "ﾃﾞｨﾚｸﾄﾘ情報ﾌｧｲﾙ拡張子", {"*.ddf", "*.dat"});

    auto *limit = frame(" 出力内容制限 ");
    OptDCompSelect =
        checkBox("OptDCompSelect", "対象拡張子の絞込みを行う(OLDﾃﾞｨﾚｸﾄﾘﾌｧｲﾙﾀｲﾌﾟに合わせる)");
    auto *limitLayout = new QVBoxLayout(limit);
    limitLayout->addWidget(OptDCompSelect);
    // The positions correspond to DCompOut: 0 for added, 1 for deleted and 2 for changed entries.
    // Reordering the captions alone would switch the wrong kind of entry.
    const char *outCaptions[3] = {"追加明細を出力", "削除明細を出力", "変更明細を出力"};
    for (int i = 0; i < 3; ++i) {
        const QString caption = QString::fromUtf8(outCaptions[i]);
        OptDCompOut[i] = new QCheckBox(caption);
        OptDCompOut[i]->setObjectName(QStringLiteral("OptDCompOut_%1").arg(i));
        OptDCompOut[i]->setAccessibleName(caption);
        limitLayout->addWidget(OptDCompOut[i]);
    }

    auto *judge = frame(" 比較判定 ");
    OptDCompKana = checkBox("OptDCompKana", "名称比較 半角全角を区別する");
    OptDCompBinary = checkBox("OptDCompBinary", "名称比較 大小文字を区別する");
    OptDComp1s = checkBox("OptDComp1s", "更新時刻 1秒のズレは同一とみなす ( NT x 9X 対応 )");
    OptDComp9h = checkBox("OptDComp9h", "更新時刻 9時間のズレは同一とみなす ( GMT +09:00 対応 )");
    OptDCompContent = checkBox("OptDCompContent", "内容で比較");
    setTip(OptDCompContent, "ｻｲｽﾞが同じﾌｧｲﾙは中身のﾊﾞｲﾄで判定する（日時は見ない）");
    auto *judgeLayout = new QVBoxLayout(judge);
    for (QCheckBox *c : {OptDCompKana, OptDCompBinary, OptDComp1s, OptDComp9h, OptDCompContent})
        judgeLayout->addWidget(c);

    auto *v = new QVBoxLayout;
    v->addLayout(row({label("出力幅"), CmbDCompPrintLen, label("桁で揃えて出力")}));
    v->addLayout(row({label("ﾃﾞｨﾚｸﾄﾘ情報ﾌｧｲﾙ拡張子"), inComboDLstSts}));
    v->addWidget(limit);
    v->addWidget(judge);
    v->addStretch(1);
    return page(5, v);
}

QWidget *DorvanFo::createOtherFunctions()
{
    auto *step = frame("ｽﾃｯﾌﾟｶｳﾝﾄ ");
    inComboStep = list("inComboStep", "ｽﾃｯﾌﾟｶｳﾝﾄ出力ﾌｧｲﾙ拡張子", {"*_STP.TXT", "*.STP", "*.TXT"});
    step->setLayout(row({label("出力ﾌｧｲﾙ拡張子 "), inComboStep}));
    auto *v = new QVBoxLayout;
    v->addWidget(step);
    v->addStretch(1);
    return page(6, v);
}

// Tab 7: how the main window behaves at start-up, in its lists and when a job begins.
QWidget *DorvanFo::createScreen1()
{
    OptDirBoxSynchro = checkBox("OptDirBoxSynchro", "ﾃﾞｨﾚｸﾄﾘﾎﾞｯｸｽはｼﾝｸﾛする (Shift+Clickで逆動作)");
    // A tick hides the delete menu, the reverse of what the name suggests, so a stored value other
    // than 0 means hidden.
    OptDELMenuVisible = checkBox("OptDELMenuVisible", "「ﾌｧｲﾙ削除」のﾒﾆｭｰを非表示にする");
    // Here too a tick means leaving something out: startMainWindow skips the start-up screen when
    // VerDisp is not 0.
    OptVerDisp = checkBox("OptVerDisp", "起動時のﾊﾞｰｼﾞｮﾝ情報表示を省略する");
    auto *dbl = frame(" ﾌｧｲﾙﾘｽﾄﾎﾞｯｸｽでﾀﾞﾌﾞﾙｸﾘｯｸ ");
    auto *dblLayout = new QVBoxLayout(dbl);
    const char *dblCaptions[2] = {"関連付けAP起動", "対ﾃﾞｨﾚｸﾄﾘ同名ﾌｧｲﾙ一発検索"};
    // Search is placed above launch, but the index stays the stored value: 0 starts the associated
    // program and 1 searches for the file of the same name. Looping from 0 to 1 would only swap
    // the places on the screen.
    for (int i : {1, 0}) {
        const QString caption = QString::fromUtf8(dblCaptions[i]);
        OptDbClick[i] = new QRadioButton(caption);
        OptDbClick[i]->setObjectName(QStringLiteral("OptDbClick_%1").arg(i));
        OptDbClick[i]->setAccessibleName(caption);
        dblLayout->addWidget(OptDbClick[i]);
    }
    OptSendToDRV = checkBox("OptSendToDRV", "「送る」ｺﾏﾝﾄﾞはDorvanﾃﾞｨﾚｸﾄﾘ内のSendToを使用する");
    OptDirBoxSClick = checkBox("OptDirBoxSClick", "ﾃﾞｨﾚｸﾄﾘﾎﾞｯｸｽはｼﾝｸﾞﾙｸﾘｯｸで開く");
    OptOutListClear = checkBox("OptOutListClear", "実行毎に結果一覧ﾘｽﾄﾎﾞｯｸｽをｸﾘｱする");
    OptEndPath = checkBox("OptEndPath", "起動時に前回終了したパスから再開する");
    OptStartMsg = checkBox("OptStartMsg", "処理開始時に「はい」「いいえ」の確認をする");

    auto *v = new QVBoxLayout;
    v->addWidget(OptDirBoxSynchro);
    v->addWidget(OptDELMenuVisible);
    v->addWidget(OptVerDisp);
    v->addWidget(dbl);
    for (QCheckBox *c : {OptSendToDRV, OptDirBoxSClick, OptOutListClear, OptEndPath, OptStartMsg})
        v->addWidget(c);
    v->addStretch(1);
    return page(7, v);
}

// Tab 8: the user's own file types and the font of the lists. Both "標準" buttons put back default
// values in the dialog only, so closing without OK drops them.
QWidget *DorvanFo::createScreen2()
{
    auto *types = frame(" ﾕｰｻﾞ設定 ﾌｧｲﾙﾀｲﾌﾟ ");
    auto *grid = new QGridLayout(types);
    grid->addWidget(label("ﾀｲﾄﾙ"), 0, 0);
    grid->addWidget(label("ﾊﾟﾀｰﾝ"), 0, 1);
    for (int i = 0; i < 3; ++i) {
        TextPatternTtl[i] = new QLineEdit;
        TextPatternTtl[i]->setObjectName(QStringLiteral("TextPatternTtl_%1").arg(i));
        TextPatternTtl[i]->setAccessibleName(
            QStringLiteral("ﾕｰｻﾞ設定 ﾌｧｲﾙﾀｲﾌﾟ%1のﾀｲﾄﾙ").arg(i + 1));
        TextPattern[i] = new QLineEdit;
        TextPattern[i]->setObjectName(QStringLiteral("TextPattern_%1").arg(i));
        TextPattern[i]->setAccessibleName(QStringLiteral("ﾕｰｻﾞ設定 ﾌｧｲﾙﾀｲﾌﾟ%1のﾊﾟﾀｰﾝ").arg(i + 1));
        grid->addWidget(TextPatternTtl[i], i + 1, 0);
        grid->addWidget(TextPattern[i], i + 1, 1);
    }
    grid->setColumnStretch(1, 1);
    BtnDeflt = button("BtnDeflt", "標準", "ﾕｰｻﾞ設定 ﾌｧｲﾙﾀｲﾌﾟを標準に戻す");
    // Row 0 holds the headings and rows 1 to 3 the file types, which leaves row 4 for the button.
    grid->addWidget(BtnDeflt, 4, 1, Qt::AlignRight);
    connect(BtnDeflt, &QPushButton::clicked, this, [this] {
        const settings::CompareOptions defaults;
        for (int i = 0; i < 3; ++i) {
            TextPatternTtl[i]->setText(fromUtf8(defaults.FPatternTtl[i]));
            TextPattern[i]->setText(fromUtf8(defaults.FPattern[i]));
        }
    });

    auto *font = frame(" 画面ﾌｫﾝﾄ設定 ");
    OptFontNameSize = named(new QLabel, "OptFontNameSize", QStringLiteral("画面ﾌｫﾝﾄ"));
    OptFontNameSize->setFrameShape(QFrame::StyledPanel);
    DefFontNameSize = button("DefFontNameSize", "標準", "画面ﾌｫﾝﾄを標準に戻す");
    BtnFontNameSize = button("BtnFontNameSize", "･･･", "画面ﾌｫﾝﾄの選択");
    // m_fontName and m_fontSize hold the choice and the label merely shows it, so showFont() has
    // to follow each change of the two.
    connect(DefFontNameSize, &QPushButton::clicked, this, [this] {
        const settings::CompareOptions defaults;
        m_fontName = fromUtf8(defaults.FontName);
        m_fontSize = defaults.FontSize;
        showFont();
    });
    connect(BtnFontNameSize, &QPushButton::clicked, this, &DorvanFo::chooseFont);
    auto *fontLayout = new QVBoxLayout(font);
    auto *fontRow = new QHBoxLayout;
    fontRow->addWidget(OptFontNameSize, 1);
    fontRow->addWidget(DefFontNameSize);
    fontRow->addWidget(BtnFontNameSize);
    fontLayout->addLayout(fontRow);
    fontLayout->addWidget(label("※ ﾃﾞｨﾚｸﾄﾘﾎﾞｯｸｽ、ﾌｧｲﾙﾘｽﾄﾎﾞｯｸｽ、結果一覧ﾘｽﾄﾎﾞｯｸｽ の ﾌｫﾝﾄ設定"));

    auto *v = new QVBoxLayout;
    v->addWidget(types);
    v->addWidget(font);
    v->addStretch(1);
    return page(8, v);
}

} // namespace dorvan::ui

namespace dorvan::ui {

namespace {

int leading(const QString &text)
{
    return static_cast<int>(settings::leadingNumber(utf8(text)));
}

QString number(int n)
{
    return QString::number(n);
}

void tick(QCheckBox *box, int flag)
{
    // Options are stored as numbers; anything other than 0 counts as on.
    box->setChecked(flag != 0);
}

} // namespace

// Copies m_options into the controls and changes no option. It is the counterpart of
// controlsToForm, and it also sets the states that depend on a tick, because signals alone do not
// cover them.
void DorvanFo::optionsToControls()
{
    const settings::CompareOptions &o = m_options;
    // Patterns always start at the first slot; the last choice is not remembered.
    cmbMatchPatternNum->setCurrentIndex(0);
    setListText(CmbSTCol, number(o.OptSTCol));
    setListText(CmbEDCol, number(o.OptEDCol));
    inMatch->setText(number(o.OptMatch));
    inBuff->setText(number(o.OptBuff));
    // A value outside 0 to 2 would index past the array. It leaves all three buttons off, and
    // controlsToForm then keeps the form's initial value.
    if (o.OptSpData >= 0 && o.OptSpData < 3)
        OptSpData[o.OptSpData]->setChecked(true);
    tick(OptTABtoSPACE, o.OptTABtoSPACE);
    OptTABtoKETA->setText(number(o.OptTABtoKETA));
    // Needed beside the connection: a new box is off, so loading 0 changes nothing, sends no
    // toggled signal and would leave the field enabled.
    OptTABtoKETA->setEnabled(o.OptTABtoSPACE != 0);
    tick(OptUpperCase, o.OptUpperCase);

    tick(OptSimple, o.OptSimple);
    tick(OptOutLineCnt, o.OptOutLineCnt);
    tick(OptOutLineVar, o.OptOutLineVar);
    tick(OptLineNoAdd, o.LineNoAdd);
    tick(OptNoCompList, o.NoCompList);
    setListText(inComboLstLst, fromUtf8(o.ComboLstLst));
    setListText(CmbCompPrintLen, number(o.PrintCompLen));
    tick(OptNTypeNextLine, o.NTypeNextLine);
    inLstout->setText(number(o.OptLstout));
    // Set directly for the same reason as the tab width, but the other way round: enabled while
    // the box is off.
    inLstout->setEnabled(o.OptOutLineCnt == 0);

    tick(OptContOutDir, o.ContOutDir);
    OptContOutDirPath->setText(fromUtf8(o.ContOutDirPath));
    // The box is connected through clicked, which loading does not send, so the button's state is
    // set here.
    BtnContOutDirPath->setEnabled(o.ContOutDir != 0);
    tick(OptNoCngNoOut, o.OptNoCngNoOut);
    TextNoPattern->setText(fromUtf8(o.NoPattern));

    setListText(inComboLstSbn, fromUtf8(o.ComboLstSbn));
    tick(OptCsvStatus, o.CsvStatus);
    setListText(inComboCSVName, fromUtf8(o.ComboCSVName));
    tick(OptMrgOld, o.MergeOld);

    setListText(CmbDCompPrintLen, number(o.PrintDCompLen));
    setListText(inComboDLstSts, fromUtf8(o.ComboDLst));
    tick(OptDCompSelect, o.DCompSelect);
    for (int i = 0; i < 3; ++i)
        tick(OptDCompOut[i], o.DCompOut[i]);
    tick(OptDCompKana, o.DCompKana);
    tick(OptDCompBinary, o.DCompBinary);
    tick(OptDComp1s, o.DComp1s);
    tick(OptDComp9h, o.DComp9h);
    tick(OptDCompContent, o.DCompContent);

    setListText(inComboStep, fromUtf8(o.ComboStp));

    tick(OptDirBoxSynchro, o.DirBoxSynchro);
    tick(OptDELMenuVisible, o.DELMenuVisible);
    tick(OptVerDisp, o.VerDisp);
    // Only 0 and 1 have a button; another value selects neither.
    if (o.OptDbClick == 0 || o.OptDbClick == 1)
        OptDbClick[o.OptDbClick]->setChecked(true);
    tick(OptSendToDRV, o.SendToDRV);
    tick(OptDirBoxSClick, o.DirBoxSClick);
    tick(OptOutListClear, o.OutListClear);
    tick(OptEndPath, o.EndPath);
    tick(OptStartMsg, o.StartMsg);

    for (int i = 0; i < 3; ++i) {
        TextPatternTtl[i]->setText(fromUtf8(o.FPatternTtl[i]));
        TextPattern[i]->setText(fromUtf8(o.FPattern[i]));
    }
    showPatternNames();
    // Called outright, because stored columns equal to the texts already in the lists change
    // nothing and send no signal, which would leave the label empty.
    updateCompCol();
    m_fontName = fromUtf8(o.FontName);
    m_fontSize = o.FontSize;
    showFont();
    // Turns the number counted from 1 into a tab index: 1 gives 0 and 8 gives 7. The clamp keeps
    // the index on an existing tab.
    TabStrip1->setCurrentIndex(std::clamp(g_rememberedTab, 1, 8) - 1);
}

// Makes the directory check on the first showing only. The constructor would be too early, since
// the warning would come up before the dialog itself.
void DorvanFo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    // Set before the check, so that a show event arriving while the warning is open does not start
    // it again.
    m_shown = true;
    // Once the label holds the stored directory: a missing fixed directory
    // is reported when the dialog opens with the option on.
    if (OptContOutDir->isChecked())
        reactContOutDir(true);
}

// QDialog passes both accept and reject through done(), so the tab is remembered whichever way the
// dialog is closed.
void DorvanFo::done(int result)
{
    g_rememberedTab = TabStrip1->currentIndex() + 1;
    QDialog::done(result);
}

// Collects the contents of the controls without checking or converting the numbers, which travel
// as typed text. accept, savePattern and dialogToPattern all read the dialog through it, so they
// see the same values.
settings::OptionsDialogInput DorvanFo::controlsToForm() const
{
    settings::OptionsDialogInput in;
    in.CmbSTCol = utf8(CmbSTCol->currentText());
    in.CmbEDCol = utf8(CmbEDCol->currentText());
    in.inMatch = utf8(inMatch->text());
    in.inBuff = utf8(inBuff->text());
    in.TextNoPattern = utf8(TextNoPattern->text());
    in.inLstout = utf8(inLstout->text());
    in.CmbCompPrintLen = utf8(CmbCompPrintLen->currentText());
    in.OptTABtoKETA = utf8(OptTABtoKETA->text());
    in.inComboLstLst = utf8(inComboLstLst->currentText());
    in.inComboCSVName = utf8(inComboCSVName->currentText());
    in.inComboLstSbn = utf8(inComboLstSbn->currentText());
    in.CmbDCompPrintLen = utf8(CmbDCompPrintLen->currentText());
    for (int i = 0; i < 3; ++i) {
        in.OptDCompOut[i] = OptDCompOut[i]->isChecked();
        in.TextPatternTtl[i] = utf8(TextPatternTtl[i]->text());
        in.TextPattern[i] = utf8(TextPattern[i]->text());
    }
    in.inComboDLstSts = utf8(inComboDLstSts->currentText());
    in.inComboStep = utf8(inComboStep->currentText());

    // With no button on, the form keeps its initial OptSpData.
    for (int i = 0; i < 3; ++i)
        if (OptSpData[i]->isChecked())
            in.OptSpData = i;
    in.OptTABtoSPACE = OptTABtoSPACE->isChecked();
    in.OptUpperCase = OptUpperCase->isChecked();
    in.OptSimple = OptSimple->isChecked();
    in.OptOutLineCnt = OptOutLineCnt->isChecked();
    in.OptOutLineVar = OptOutLineVar->isChecked();
    in.OptLineNoAdd = OptLineNoAdd->isChecked();
    in.OptNoCompList = OptNoCompList->isChecked();
    in.OptNTypeNextLine = OptNTypeNextLine->isChecked();
    in.OptContOutDir = OptContOutDir->isChecked();
    // The label is the only place where the dialog holds the directory, including one put there by
    // reactContOutDir.
    in.OptContOutDirPath = utf8(OptContOutDirPath->text());
    in.OptNoCngNoOut = OptNoCngNoOut->isChecked();
    in.OptCsvStatus = OptCsvStatus->isChecked();
    in.OptMrgOld = OptMrgOld->isChecked();
    in.OptDCompSelect = OptDCompSelect->isChecked();
    in.OptDCompKana = OptDCompKana->isChecked();
    in.OptDCompBinary = OptDCompBinary->isChecked();
    in.OptDComp1s = OptDComp1s->isChecked();
    in.OptDComp9h = OptDComp9h->isChecked();
    in.OptDCompContent = OptDCompContent->isChecked();
    in.OptDirBoxSynchro = OptDirBoxSynchro->isChecked();
    in.OptDELMenuVisible = OptDELMenuVisible->isChecked();
    in.OptVerDisp = OptVerDisp->isChecked();
    for (int i = 0; i < 2; ++i)
        if (OptDbClick[i]->isChecked())
            in.OptDbClick = i;
    in.OptSendToDRV = OptSendToDRV->isChecked();
    in.OptDirBoxSClick = OptDirBoxSClick->isChecked();
    in.OptOutListClear = OptOutListClear->isChecked();
    in.OptEndPath = OptEndPath->isChecked();
    in.OptStartMsg = OptStartMsg->isChecked();
    // Taken from the members, since the label text joins name and size for display.
    in.FontName = utf8(m_fontName);
    in.FontSize = m_fontSize;
    return in;
}

// Returns true for a form that may be applied. Otherwise it shows the reason and returns false; it
// changes neither options nor controls, so the user can correct the entry.
bool DorvanFo::validate(const settings::OptionsDialogInput &form)
{
    const settings::ValidationResult result = settings::ValidateOptions(form);
    if (result.ok())
        return true;
    showMessage(this, {QMessageBox::Warning, QStringLiteral("Dorvan"), fromUtf8(result.message)});
    return false;
}

void DorvanFo::accept()
{
    // Read once, so the values that pass the check are the very ones applied. A refusal returns
    // before m_options is touched and the dialog stays open.
    const settings::OptionsDialogInput form = controlsToForm();
    if (!validate(form))
        return;
    settings::applyOptionsForm(form, m_options);
    QDialog::accept();
}

// Counts both end columns: 7 to 72 gives 72 - (7 - 1) = 66, and 7 to 7 gives 1.
void DorvanFo::updateCompCol()
{
    const int width = leading(CmbEDCol->currentText()) - (leading(CmbSTCol->currentText()) - 1);
    LblCompCol->setText(number(width));
}

// Runs on a click of the box and, with the option on, at the first showing. Turning the option on
// requires an existing directory; when there is none, the program's own directory takes its place
// after a warning.
void DorvanFo::reactContOutDir(bool ticked)
{
    BtnContOutDirPath->setEnabled(ticked);
    if (!ticked)
        return;
    // The empty text is tested separately, because QDir treats an empty path as the current
    // directory, which exists.
    if (QDir(OptContOutDirPath->text()).exists() && !OptContOutDirPath->text().isEmpty())
        return;
    const QString programDir =
        QString::fromStdString(core::DirWithSep(settings::programDirectory()));
    showMessage(this, {QMessageBox::Warning, QStringLiteral("Dorvan"),
                       QStringLiteral("出力結果ﾌｧｲﾙを出力するﾃﾞｨﾚｸﾄﾘが見つかりません") +
                           programDir + QStringLiteral(" を仮定します")});
    // Only the label changes here; the directory reaches m_options with OK.
    OptContOutDirPath->setText(programDir);
}

void DorvanFo::chooseContOutDir()
{
    const QString title = QStringLiteral("結果ﾘｽﾄﾌｧｲﾙ出力先の選択");
    QString start = OptContOutDirPath->text();
    if (!start.endsWith(QLatin1Char('/')))
        start += QLatin1Char('/');
    // A chooser set in dialogHooks() replaces Qt's dialog and gets the same title and start
    // directory.
    const OptionsFolderChooser &choose = dialogHooks().optionsFolder;
    const QString chosen =
        choose ? choose(this, title, start) : QFileDialog::getExistingDirectory(this, title, start);
    // An empty result means the choice was cancelled, and the directory shown stays.
    if (!chosen.isEmpty())
        OptContOutDirPath->setText(chosen);
}

// Asks for a font through the hook if one is set, otherwise through Qt's dialog. Both ways end in
// chosen, which stays empty on a cancel so that the current font is kept.
void DorvanFo::chooseFont()
{
    const QFont current(m_fontName, m_fontSize);
    std::optional<QFont> chosen;
    if (dialogHooks().optionsFont) {
        chosen = dialogHooks().optionsFont(this, current);
    } else {
        bool ok = false;
        // getFont returns a font even after a cancel, so ok decides whether it counts.
        QFont f = QFontDialog::getFont(&ok, current, this);
        if (ok)
            chosen = f;
    }
    if (!chosen || chosen->family().isEmpty())
        return;
    m_fontName = chosen->family();
    // The option holds whole points, so a size of 10.5 becomes 11.
    m_fontSize = static_cast<int>(std::lround(chosen->pointSizeF()));
    showFont();
}

void DorvanFo::showFont()
{
    OptFontNameSize->setText(m_fontName + QStringLiteral(" : ") + number(m_fontSize) +
                             QStringLiteral(" ﾎﾟｲﾝﾄ"));
}

} // namespace dorvan::ui

namespace dorvan::ui {

// Gives 0 to 2, which indexes m_slots and is also the number handed to the functions in jobs.
int DorvanFo::chosenPattern() const
{
    return cmbMatchPatternNum->currentIndex();
}

void DorvanFo::showPatternNames()
{
    for (int i = 0; i < 3; ++i)
        txtMatchPattern[i]->setText(fromUtf8(m_slots[i].Name));
}

// The seventeen pattern fields as the controls of tabs 1 and 2 hold them,
// read as OK reads them; the slot's other fields are not used.
jobs::PatternSlot DorvanFo::dialogToPattern() const
{
    jobs::PatternSlot slot;
    // Makes no check of its own, so savePattern validates the form first. The name stays unset for
    // the caller to fill in.
    settings::applyOptionsForm(controlsToForm(), slot.Values);
    return slot;
}

// Sets the seventeen controls from a slot: numbers as plain decimal text (the
// width list shows "90", not "90 (A4縦:6ﾎﾟ)").
void DorvanFo::patternToDialog(const jobs::PatternSlot &slot)
{
    // Only the controls change: a loaded pattern takes effect with OK, like typed values, and
    // closing the dialog drops it.
    const settings::CompareOptions &v = slot.Values;
    setListText(CmbSTCol, number(v.OptSTCol));
    setListText(CmbEDCol, number(v.OptEDCol));
    inMatch->setText(number(v.OptMatch));
    inBuff->setText(number(v.OptBuff));
    // A value outside 0 to 2 leaves the button that is on as it was.
    if (v.OptSpData >= 0 && v.OptSpData < 3)
        OptSpData[v.OptSpData]->setChecked(true);
    tick(OptTABtoSPACE, v.OptTABtoSPACE);
    OptTABtoKETA->setText(number(v.OptTABtoKETA));
    OptTABtoKETA->setEnabled(v.OptTABtoSPACE != 0);
    tick(OptUpperCase, v.OptUpperCase);
    setListText(inComboLstLst, fromUtf8(v.ComboLstLst));
    inLstout->setText(number(v.OptLstout));
    tick(OptOutLineCnt, v.OptOutLineCnt);
    // Set directly because the tick may already have had this state, in which case no signal is
    // sent.
    inLstout->setEnabled(v.OptOutLineCnt == 0);
    setListText(CmbCompPrintLen, number(v.PrintCompLen));
    tick(OptLineNoAdd, v.LineNoAdd);
    tick(OptOutLineVar, v.OptOutLineVar);
    tick(OptNoCompList, v.NoCompList);
    tick(OptNTypeNextLine, v.NTypeNextLine);
    tick(OptSimple, v.OptSimple);
    updateCompCol();
}

// Stores the dialog's current values under the chosen number. The check comes before the question,
// so the user is not asked to name a pattern that would be refused.
void DorvanFo::savePattern()
{
    if (!validate(controlsToForm()))
        return;
    const int n = chosenPattern();
    const std::optional<QString> answer =
        askText(this, {fromUtf8(jobs::kSavePatternTitle), fromUtf8(jobs::kSavePatternPrompt),
                       fromUtf8(jobs::proposedPatternName(n))});
    // A blank answer is a cancel: only the delete button removes a pattern.
    if (!answer || answer->trimmed().isEmpty())
        return;
    jobs::PatternSlot slot = dialogToPattern();
    slot.Name = utf8(*answer);
    const std::string problem = jobs::SavePattern(slot, n);
    // The slot in memory takes the new values even if saving reports a problem; the warning then
    // tells the user that they were not stored.
    m_slots[n] = slot;
    if (!problem.empty())
        showMessage(this, {QMessageBox::Warning, QStringLiteral("Dorvan"),
                           QStringLiteral("ﾊﾟﾀｰﾝを保存できません: ") + fromUtf8(problem)});
    txtMatchPattern[n]->setText(fromUtf8(m_slots[n].Name));
}

void DorvanFo::loadPattern()
{
    const int n = chosenPattern();
    // Reads the slot afresh before use. An empty name afterwards means that there is no such
    // pattern: a message appears and the controls keep their values.
    jobs::LoadPattern(m_slots[n], n);
    if (!m_slots[n].Name.empty())
        patternToDialog(m_slots[n]);
    else
        showMessage(this, {QMessageBox::Warning, QStringLiteral("Dorvan"),
                           fromUtf8(jobs::noPatternMessage(n))});
    // Done in both cases, so the name shown agrees with the slot just read.
    txtMatchPattern[n]->setText(fromUtf8(m_slots[n].Name));
}

void DorvanFo::deletePattern()
{
    const int n = chosenPattern();
    // A slot without a name holds no pattern, so there is nothing to ask or delete.
    if (m_slots[n].Name.empty())
        return;
    const QString question = fromUtf8(jobs::deletePatternQuestion(n, m_slots[n].Name));
    // Only an explicit Yes goes on; any other answer leaves the slot alone.
    if (showMessage(this, {QMessageBox::Question, QStringLiteral("Dorvan"), question,
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes}) !=
        QMessageBox::Yes)
        return;
    // The deletion is made now and not held back until OK. The controls of tabs 1 and 2 keep their
    // values, so the pattern could be saved again from them if it was loaded.
    jobs::deletePattern(m_slots[n], n);
    txtMatchPattern[n]->setText(QString());
}

} // namespace dorvan::ui
