/*
 * Copies a validated options form into the record, one half of the tabs at a time. Ticks become 1
 * or 0, number texts are read by leadingNumber, and combo box and font values are taken as given.
 * Nothing is compared with the ranges of the option table here, so validation has to come first.
 * Record fields that are not assigned here keep their values.
 */
#include "OptionsForm.h"

#include "SettingsStore.h"
#include "core/Text.h"

namespace dorvan::settings {

namespace {

// A text without a number gives 0, and the result is narrowed to int with no range test, which
// relies on the form having been validated.
int number(const std::string &text)
{
    return static_cast<int>(leadingNumber(text));
}

int flag(bool ticked)
{
    return ticked ? 1 : 0;
}

void applyCompareTabs(const OptionsDialogInput &f, CompareOptions &o)
{
    o.OptSTCol = number(f.CmbSTCol);
    o.OptEDCol = number(f.CmbEDCol);
    o.OptMatch = number(f.inMatch);
    o.OptBuff = number(f.inBuff);
    // An index outside 0-2 leaves the record's earlier choice in place.
    if (f.OptSpData >= 0 && f.OptSpData < 3)
        o.OptSpData = f.OptSpData;
    o.OptTABtoSPACE = flag(f.OptTABtoSPACE);
    o.OptTABtoKETA = number(f.OptTABtoKETA);
    o.OptUpperCase = flag(f.OptUpperCase);

    o.OptSimple = flag(f.OptSimple);
    o.OptOutLineCnt = flag(f.OptOutLineCnt);
    o.OptOutLineVar = flag(f.OptOutLineVar);
    o.LineNoAdd = flag(f.OptLineNoAdd);
    o.NoCompList = flag(f.OptNoCompList);
    o.ComboLstLst = f.inComboLstLst;
    o.PrintCompLen = number(f.CmbCompPrintLen);
    o.NTypeNextLine = flag(f.OptNTypeNextLine);
    o.OptLstout = number(f.inLstout);

    o.ContOutDir = flag(f.OptContOutDir);
    o.ContOutDirPath = f.OptContOutDirPath;
    o.OptNoCngNoOut = flag(f.OptNoCngNoOut);
    o.NoPattern = std::string(core::trimBlanks(f.TextNoPattern));

    o.ComboLstSbn = f.inComboLstSbn;
    o.CsvStatus = flag(f.OptCsvStatus);
    o.ComboCSVName = f.inComboCSVName;
    o.MergeOld = flag(f.OptMrgOld);
}

void applyOtherTabs(const OptionsDialogInput &f, CompareOptions &o)
{
    o.PrintDCompLen = number(f.CmbDCompPrintLen);
    o.ComboDLst = f.inComboDLstSts;
    o.DCompSelect = flag(f.OptDCompSelect);
    for (size_t i = 0; i < 3; ++i)
        o.DCompOut[i] = flag(f.OptDCompOut[i]);
    o.DCompKana = flag(f.OptDCompKana);
    o.DCompBinary = flag(f.OptDCompBinary);
    o.DComp1s = flag(f.OptDComp1s);
    o.DComp9h = flag(f.OptDComp9h);
    o.DCompContent = flag(f.OptDCompContent);

    o.ComboStp = f.inComboStep;

    o.DirBoxSynchro = flag(f.OptDirBoxSynchro);
    o.DELMenuVisible = flag(f.OptDELMenuVisible);
    o.VerDisp = flag(f.OptVerDisp);
    if (f.OptDbClick == 0 || f.OptDbClick == 1)
        o.OptDbClick = f.OptDbClick;
    o.SendToDRV = flag(f.OptSendToDRV);
    o.DirBoxSClick = flag(f.OptDirBoxSClick);
    o.OutListClear = flag(f.OptOutListClear);
    o.EndPath = flag(f.OptEndPath);
    o.StartMsg = flag(f.OptStartMsg);

    // Both arrays are emptied first so that slots beyond the last filled row end up blank. next
    // never passes i, so it stays within the three slots. With rows 0 and 2 filled and row 1
    // empty, row 2 lands in slot 1 and slot 2 is empty.
    o.FPatternTtl = {};
    o.FPattern = {};
    size_t next = 0;
    for (size_t i = 0; i < 3; ++i) {
        const std::string_view title = core::trimBlanks(f.TextPatternTtl[i]);
        const std::string_view pattern = core::trimBlanks(f.TextPattern[i]);
        if (title.empty() || pattern.empty())
            continue;
        o.FPatternTtl[next] = std::string(title);
        o.FPattern[next] = std::string(pattern);
        ++next;
    }
    o.FontName = f.FontName;
    o.FontSize = f.FontSize;
}

} // namespace

void applyOptionsForm(const OptionsDialogInput &form, CompareOptions &options)
{
    applyCompareTabs(form, options);
    applyOtherTabs(form, options);
}

} // namespace dorvan::settings
