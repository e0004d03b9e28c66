#pragma once
// The options dialog DorvanFo: every option of the record but the character
// codes, on eight tabs, validated when OK is pressed and written back into
// the record at once. It never touches the settings store: the values reach
// it when the main window closes. It also hosts the buttons of the condition
// patterns (save, load, delete).

#include "jobs/Patterns.h"
#include "settings/Options.h"
#include "settings/OptionsForm.h"
#include "settings/ValidateOptions.h"

#include <QDialog>

#include <QFont>

#include <array>
#include <functional>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace dorvan::ui {

class DorvanFo : public QDialog
{
    Q_OBJECT
public:
    // options is read when the dialog opens and written only by OK; slots are
    // the program's three condition patterns, which the pattern buttons read
    // and write at once.
    DorvanFo(settings::CompareOptions &options, std::array<jobs::PatternSlot, 3> &slots,
             QWidget *parent = nullptr);
    ~DorvanFo() override;

    // The number (1 to 8) of the tab shown when the dialog last closed in this
    // run; 1 before the first closing.
    static int rememberedTab();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void createPages();
    QWidget *createCompareConditions();
    QWidget *createOutputFormat();
    QWidget *createSupplement();
    QWidget *createSideOutputs();
    QWidget *createDirCompare();
    QWidget *createOtherFunctions();
    QWidget *createScreen1();
    QWidget *createScreen2();

    void optionsToControls();
    settings::OptionsDialogInput controlsToForm() const;
    bool validate(const settings::OptionsDialogInput &form);
    void accept() override;

    void updateCompCol();
    void reactContOutDir(bool ticked);
    void chooseContOutDir();
    void chooseFont();
    void showFont();

    void savePattern();
    void loadPattern();
    void deletePattern();
    void showPatternNames();
    void patternToDialog(const jobs::PatternSlot &slot);
    jobs::PatternSlot dialogToPattern() const;
    int chosenPattern() const;

    settings::CompareOptions &m_options;
    std::array<jobs::PatternSlot, 3> &m_slots;
    QString m_fontName;
    int m_fontSize = 9;
    bool m_shown = false;

    QTabWidget *TabStrip1 = nullptr;
    // Tab 1
    QComboBox *CmbSTCol = nullptr, *CmbEDCol = nullptr;
    QLabel *LblCompCol = nullptr;
    QLineEdit *inMatch = nullptr, *inBuff = nullptr, *OptTABtoKETA = nullptr;
    std::array<QRadioButton *, 3> OptSpData{};
    QCheckBox *OptTABtoSPACE = nullptr, *OptUpperCase = nullptr;
    // Tab 2
    QCheckBox *OptSimple = nullptr, *OptOutLineCnt = nullptr, *OptOutLineVar = nullptr,
              *OptLineNoAdd = nullptr, *OptNoCompList = nullptr, *OptNTypeNextLine = nullptr;
    QComboBox *inComboLstLst = nullptr, *CmbCompPrintLen = nullptr;
    QLineEdit *inLstout = nullptr;
    // Tab 3
    QCheckBox *OptContOutDir = nullptr, *OptNoCngNoOut = nullptr;
    QLabel *OptContOutDirPath = nullptr;
    QPushButton *BtnContOutDirPath = nullptr, *BtnDefltNo = nullptr;
    QLineEdit *TextNoPattern = nullptr;
    QComboBox *cmbMatchPatternNum = nullptr;
    QPushButton *BtnMPtnDEL = nullptr, *BtnMPtnUPD = nullptr, *BtnMPtnSEL = nullptr;
    std::array<QLineEdit *, 3> txtMatchPattern{};
    // Tab 4
    QComboBox *inComboLstSbn = nullptr, *inComboCSVName = nullptr;
    QCheckBox *OptCsvStatus = nullptr, *OptMrgOld = nullptr;
    // Tab 5
    QComboBox *CmbDCompPrintLen = nullptr, *inComboDLstSts = nullptr;
    QCheckBox *OptDCompSelect = nullptr, *OptDCompKana = nullptr, *OptDCompBinary = nullptr,
              *OptDComp1s = nullptr, *OptDComp9h = nullptr, *OptDCompContent = nullptr;
    std::array<QCheckBox *, 3> OptDCompOut{};
    // Tab 6
    QComboBox *inComboStep = nullptr;
    // Tab 7
    QCheckBox *OptDirBoxSynchro = nullptr, *OptDELMenuVisible = nullptr, *OptVerDisp = nullptr,
              *OptSendToDRV = nullptr, *OptDirBoxSClick = nullptr, *OptOutListClear = nullptr,
              *OptEndPath = nullptr, *OptStartMsg = nullptr;
    std::array<QRadioButton *, 2> OptDbClick{}; // index 1 and 0 as the record holds them
    // Tab 8
    std::array<QLineEdit *, 3> TextPatternTtl{}, TextPattern{};
    QPushButton *BtnDeflt = nullptr, *DefFontNameSize = nullptr, *BtnFontNameSize = nullptr;
    QLabel *OptFontNameSize = nullptr;

    QPushButton *BtnOk = nullptr, *BtnEnd = nullptr;
};

} // namespace dorvan::ui
