#pragma once
// The validation of the options dialog, as a plain function: the dialog
// fills an OptionsDialogInput from its controls and calls ValidateOptions
// when OK or the pattern save button is pressed. The rules are checked in
// their fixed order and the first broken one is reported; the dialog shows
// its message (exclamation icon, the application's title) and stays open.
//
// Rules, in order ("number" is the leading decimal number of the text, 0 when
// the text does not start with one; ranges come from OptionTable.h):
//    1 CmbSTCol number outside 1-9999      10 inComboLstLst holds no "*"
//    2 CmbEDCol number outside 1-9999      11 inComboCSVName blank
//    3 CmbEDCol number below CmbSTCol's    12 inComboLstSbn holds no "*"
//    4 inMatch outside 1-99                13 CmbDCompPrintLen outside 70-300
//    5 inBuff outside 1-100000             14 no OptDCompOut box ticked
//    6 TextNoPattern trimmed is "*.*"      15 inComboDLstSts holds no "*"
//    7 inLstout outside 1-99               16 inComboStep holds no "*"
//    8 CmbCompPrintLen outside 70-300      17 a user file-type row with only
//    9 OptTABtoKETA outside 1-16              one of title and pattern
// Rules 7 and 9 hold even while their boxes are disabled.
//
// Message texts are UTF-8; rule 17's two lines are separated by "\n".

#include "Options.h"

#include <array>
#include <string>
#include <string_view>

namespace dorvan::settings {

// The options form: the texts and ticks of the dialog's controls, named as
// the controls. The validation reads the first group; applyOptionsForm
// (OptionsForm.h) writes all of them into the record.
struct OptionsDialogInput
{
    std::string CmbSTCol;
    std::string CmbEDCol;
    std::string inMatch;
    std::string inBuff;
    std::string TextNoPattern;
    std::string inLstout;
    std::string CmbCompPrintLen;
    std::string OptTABtoKETA;
    std::string inComboLstLst;
    std::string inComboCSVName;
    std::string inComboLstSbn;
    std::string CmbDCompPrintLen;
    std::array<bool, 3> OptDCompOut = {true, true, true};
    std::string inComboDLstSts;
    std::string inComboStep;
    std::array<std::string, 3> TextPatternTtl;
    std::array<std::string, 3> TextPattern;

    // Ticks and choices that no rule reads. A radio group with no button
    // chosen (-1) leaves its option as it was.
    int OptSpData = -1; // 0-2
    bool OptTABtoSPACE = false, OptUpperCase = false;
    bool OptSimple = false, OptOutLineCnt = false, OptOutLineVar = false, OptLineNoAdd = false,
         OptNoCompList = false, OptNTypeNextLine = false;
    bool OptContOutDir = false, OptNoCngNoOut = false;
    std::string OptContOutDirPath; // the label showing the fixed output directory
    bool OptCsvStatus = false, OptMrgOld = false;
    bool OptDCompSelect = false, OptDCompKana = false, OptDCompBinary = false, OptDComp1s = false,
         OptDComp9h = false, OptDCompContent = false;
    bool OptDirBoxSynchro = false, OptDELMenuVisible = false, OptVerDisp = false,
         OptSendToDRV = false, OptDirBoxSClick = false, OptOutListClear = false, OptEndPath = false,
         OptStartMsg = false;
    int OptDbClick = -1; // 0-1
    std::string FontName;
    int FontSize = 9;
};

struct ValidationResult
{
    int rule = 0;             // the broken rule 1-17, 0 when every rule holds
    std::string_view control; // the control of the broken rule ("CmbSTCol"), empty when valid
    std::string message;      // the text to show, empty when valid

    bool ok() const { return rule == 0; }
};

ValidationResult ValidateOptions(const OptionsDialogInput &input);

// The controls as the dialog's opening fills them from a record (numbers as
// decimal text, flags as ticks), so that a record can be checked by the same
// rules; applyOptionsForm of it gives the record back.
OptionsDialogInput dialogInputFrom(const CompareOptions &options);

} // namespace dorvan::settings
