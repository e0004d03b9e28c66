/*
 * Checks the texts and ticks of the options form against a fixed sequence of rules and turns an
 * options record into such a form. ValidateOptions returns at the first broken rule, so a later
 * rule can rely on the earlier ones holding. Number ranges are looked up in the option table by
 * field name, and texts are read with the store's own number reader, so form and store agree on
 * what a text means. A record passed through dialogInputFrom can be judged by the same rules.
 * Neither function keeps state or changes its argument.
 */
#include "ValidateOptions.h"

#include "OptionTable.h"
#include "SettingsStore.h"
#include "core/Text.h"

namespace dorvan::settings {

namespace {

// The lookup result is dereferenced unchecked, so field must be a name the option table holds. A
// text without a leading number reads as 0: "abc" or "" in CmbSTCol falls below the minimum of 1
// and breaks rule 1.
bool outside(std::string_view field, const std::string &text)
{
    return !numberAllowed(*findOption(field), leadingNumber(text));
}

bool noStar(const std::string &text)
{
    return text.find('*') == std::string::npos;
}

// The result keeps control as a view, not a copy, so callers pass string literals, which outlive
// it.
ValidationResult broken(int rule, std::string_view control, std::string message)
{
    return ValidationResult{rule, control, std::move(message)};
}

} // namespace

ValidationResult ValidateOptions(const OptionsDialogInput &in)
{
    if (outside("OptSTCol", in.CmbSTCol))
        return broken(1, "CmbSTCol", "ﾃｷｽﾄｺﾝﾍﾟｱ：比較範囲（開始）に誤りが有ります（1～9999桁）");
    if (outside("OptEDCol", in.CmbEDCol))
        return broken(2, "CmbEDCol", "ﾃｷｽﾄｺﾝﾍﾟｱ：比較範囲（終了）に誤りが有ります（1～9999桁）");
    // Both numbers are within range here. They compare as numbers, so "10" to "9" is refused
    // although the text "9" sorts after "10"; equal columns pass.
    if (leadingNumber(in.CmbEDCol) < leadingNumber(in.CmbSTCol))
        return broken(3, "CmbEDCol", "ﾃｷｽﾄｺﾝﾍﾟｱ：比較範囲（開始／終了）に誤りが有ります");
    if (outside("OptMatch", in.inMatch))
        return broken(4, "inMatch", "ﾃｷｽﾄｺﾝﾍﾟｱ：一致条件に誤りが有ります（1～99行）");
    if (outside("OptBuff", in.inBuff))
        return broken(5, "inBuff", "ﾃｷｽﾄｺﾝﾍﾟｱ：先読み行数に誤りが有ります（1～100000行）");
    // Only a text that is exactly "*.*" after trimming is refused; an empty one, or a longer list
    // containing it, passes.
    if (core::trimBlanks(in.TextNoPattern) == "*.*")
        return broken(6, "TextNoPattern", "ﾃｷｽﾄｺﾝﾍﾟｱ：対象外ﾌｧｲﾙﾀｲﾌﾟに全て(*.*)は指定できません");
    if (outside("OptLstout", in.inLstout))
        return broken(7, "inLstout", "ﾃｷｽﾄｺﾝﾍﾟｱ：出力幅（縦）に誤りが有ります（1～99行）");
    if (outside("PrintCompLen", in.CmbCompPrintLen))
        return broken(8, "CmbCompPrintLen", "ﾃｷｽﾄｺﾝﾍﾟｱ：出力幅（横）に誤りが有ります（70～300桁）");
    if (outside("OptTABtoKETA", in.OptTABtoKETA))
        return broken(9, "OptTABtoKETA", "ﾃｷｽﾄｺﾝﾍﾟｱ：TAB桁数に誤りが有ります（1～16桁）");
    if (noStar(in.inComboLstLst))
        return broken(10, "inComboLstLst",
                      "ﾃｷｽﾄｺﾝﾍﾟｱ：結果ﾌｧｲﾙ拡張子に誤りが有ります（*文字がありません）");
    if (core::trimBlanks(in.inComboCSVName).empty())
        return broken(11, "inComboCSVName", "同時出力：CSVﾌｧｲﾙ名称が未設定です");
    if (noStar(in.inComboLstSbn))
        return broken(12, "inComboLstSbn",
                      "同時出力：差分ﾌｧｲﾙ拡張子に誤りが有ります（*文字がありません）");
    if (outside("PrintDCompLen", in.CmbDCompPrintLen))
        return broken(13, "CmbDCompPrintLen", "ﾃﾞｨﾚｸﾄﾘｺﾝﾍﾟｱ：出力幅に誤りが有ります（70～300桁）");
    if (!in.OptDCompOut[0] && !in.OptDCompOut[1] && !in.OptDCompOut[2])
        return broken(14, "OptDCompOut", "ﾃﾞｨﾚｸﾄﾘｺﾝﾍﾟｱ：出力内容制限の設定に誤りが有ります");
    if (noStar(in.inComboDLstSts))
        return broken(15, "inComboDLstSts",
                      "ﾃﾞｨﾚｸﾄﾘｺﾝﾍﾟｱ：ﾌｧｲﾙ拡張子に誤りが有ります（*文字がありません）");
    if (noStar(in.inComboStep))
        return broken(16, "inComboStep",
                      "ｽﾃｯﾌﾟｶｳﾝﾄ：出力ﾌｧｲﾙ拡張子に誤りが有ります（*文字がありません）");
    // A row passes when both halves are filled or both blank. With only the title of the second
    // row filled, i is 1, the message ends in "2 番目" and the control is TextPattern, the blank
    // half. The control name carries no row number; only the message does.
    for (int i = 0; i < 3; ++i) {
        bool title = !core::trimBlanks(in.TextPatternTtl[i]).empty();
        bool pattern = !core::trimBlanks(in.TextPattern[i]).empty();
        if (title == pattern)
            continue;
        std::string message = "画面制御：ﾕｰｻﾞ設定 ﾌｧｲﾙﾀｲﾌﾟ ｵﾌﾟｼｮﾝ に誤りが有ります\n";
        message += title ? "（ﾊﾟﾀｰﾝ未設定)  " : "（ﾀｲﾄﾙ未設定)  ";
        message += std::to_string(i + 1) + " 番目";
        return broken(17, title ? "TextPattern" : "TextPatternTtl", std::move(message));
    }
    return {};
}

// Numbers become plain decimal text, which leadingNumber reads back unchanged, so the rules judge
// the record's own values.
OptionsDialogInput dialogInputFrom(const CompareOptions &o)
{
    OptionsDialogInput in;
    in.CmbSTCol = std::to_string(o.OptSTCol);
    in.CmbEDCol = std::to_string(o.OptEDCol);
    in.inMatch = std::to_string(o.OptMatch);
    in.inBuff = std::to_string(o.OptBuff);
    in.TextNoPattern = o.NoPattern;
    in.inLstout = std::to_string(o.OptLstout);
    in.CmbCompPrintLen = std::to_string(o.PrintCompLen);
    in.OptTABtoKETA = std::to_string(o.OptTABtoKETA);
    in.inComboLstLst = o.ComboLstLst;
    in.inComboCSVName = o.ComboCSVName;
    in.inComboLstSbn = o.ComboLstSbn;
    in.CmbDCompPrintLen = std::to_string(o.PrintDCompLen);
    for (int i = 0; i < 3; ++i) {
        in.OptDCompOut[i] = o.DCompOut[i] != 0;
        in.TextPatternTtl[i] = o.FPatternTtl[i];
        in.TextPattern[i] = o.FPattern[i];
    }
    in.inComboDLstSts = o.ComboDLst;
    in.inComboStep = o.ComboStp;

    // A value without a button, such as 3, becomes -1 rather than selecting a wrong one.
    in.OptSpData = o.OptSpData >= 0 && o.OptSpData < 3 ? o.OptSpData : -1;
    in.OptTABtoSPACE = o.OptTABtoSPACE != 0;
    in.OptUpperCase = o.OptUpperCase != 0;
    in.OptSimple = o.OptSimple != 0;
    in.OptOutLineCnt = o.OptOutLineCnt != 0;
    in.OptOutLineVar = o.OptOutLineVar != 0;
    in.OptLineNoAdd = o.LineNoAdd != 0;
    in.OptNoCompList = o.NoCompList != 0;
    in.OptNTypeNextLine = o.NTypeNextLine != 0;
    in.OptContOutDir = o.ContOutDir != 0;
    in.OptContOutDirPath = o.ContOutDirPath;
    in.OptNoCngNoOut = o.OptNoCngNoOut != 0;
    in.OptCsvStatus = o.CsvStatus != 0;
    in.OptMrgOld = o.MergeOld != 0;
    in.OptDCompSelect = o.DCompSelect != 0;
    in.OptDCompKana = o.DCompKana != 0;
    in.OptDCompBinary = o.DCompBinary != 0;
    in.OptDComp1s = o.DComp1s != 0;
    in.OptDComp9h = o.DComp9h != 0;
    in.OptDCompContent = o.DCompContent != 0;
    in.OptDirBoxSynchro = o.DirBoxSynchro != 0;
    in.OptDELMenuVisible = o.DELMenuVisible != 0;
    in.OptVerDisp = o.VerDisp != 0;
    in.OptDbClick = o.OptDbClick == 0 || o.OptDbClick == 1 ? o.OptDbClick : -1;
    in.OptSendToDRV = o.SendToDRV != 0;
    in.OptDirBoxSClick = o.DirBoxSClick != 0;
    in.OptOutListClear = o.OutListClear != 0;
    in.OptEndPath = o.EndPath != 0;
    in.OptStartMsg = o.StartMsg != 0;
    in.FontName = o.FontName;
    in.FontSize = o.FontSize;
    return in;
}

} // namespace dorvan::settings
