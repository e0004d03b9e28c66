#pragma once
// The options record: every user option of the program, named by the value
// names under which the settings store keeps them. Constructing a record
// yields the defaults; LoadOptions (SettingsStore.h) overwrites them from the
// store. Texts are UTF-8; widths and columns are Shift_JIS byte counts.

#include <array>
#include <string>
#include <vector>

namespace dorvan::settings {

struct CompareOptions
{
    // Text compare conditions.
    int OptSTCol = 1;
    int OptEDCol = 9999;
    int OptMatch = 5;
    int OptBuff = 1000;
    int OptSpData = 1;
    int OptTABtoSPACE = 0;
    int OptTABtoKETA = 8;
    int OptUpperCase = 1;

    // Text compare output format.
    std::string ComboLstLst = "*_COMP.TXT";
    int OptLstout = 10;
    int OptOutLineCnt = 0;
    int PrintCompLen = 90;
    int LineNoAdd = 0;
    int OptOutLineVar = 0;
    int NoCompList = 0;
    int NTypeNextLine = 1;
    int OptSimple = 0;

    // Text compare supplement.
    int OptNoCngNoOut = 1;
    std::string NoPattern =
        "*.exe;*.bin;*.lib;*.frx;*.res;*.ocx;*.oca;*.bmp;*.jpg;*.gif;*_COMP.txt";
    int ContOutDir = 0;
    std::string ContOutDirPath = "C:\\My Documents";

    // Side outputs of the text compare.
    std::string ComboLstSbn = "*_SBN.TXT";
    std::string ComboCSVName = "Dorvan.CSV";
    int CsvStatus = 1;
    int MergeOld = 0;

    // Directory compare.
    std::string ComboDLst = "*.ddf";
    int PrintDCompLen = 120;
    std::array<int, 3> DCompOut = {1, 1, 1};
    int DCompSelect = 0;
    int DComp1s = 0;
    int DComp9h = 0;
    int DCompKana = 1;
    int DCompBinary = 0;

    // Step count.
    std::string ComboStp = "*_STP.TXT";

    // Screen and behaviour.
    int EndPath = 1;
    int VerDisp = 0;
    int StartMsg = 1;
    int OptDbClick = 0;
    int SendToDRV = 0;
    int DELMenuVisible = 1;
    int DirBoxSClick = 1;
    int DirBoxSynchro = 1;
    int OutListClear = 0;
    std::string FontName = "ＭＳ Ｐゴシック";
    int FontSize = 9;

    // User file types.
    std::array<std::string, 3> FPatternTtl = {"CBLｿｰｽ", "VBｿｰｽ", ""};
    std::array<std::string, 3> FPattern = {"*.CBL;*.COB", "*.Frm;*.Bas;*.Cls;*.ctl;*.pag", ""};

    // Character codes.
    std::string Charset = "_autodetect Shift_JIS EUC-JP ISO-2022-JP UTF-8 UNICODE";
    std::vector<std::string> CharsetList = splitCharsets(Charset);
    std::string CharsetCode;

    // The compare range as a start column and a width.
    int compareWidth() const { return OptEDCol - OptSTCol + 1; }

    static std::vector<std::string> splitCharsets(const std::string &text);
    static std::string joinCharsets(const std::vector<std::string> &list);
};

} // namespace dorvan::settings
