// The option table's ranges, the store's hold on them, and the options
// dialog's validation.

#include "settings/Locations.h"
#include "settings/OptionTable.h"
#include "settings/SettingsStore.h"
#include "settings/ValidateOptions.h"

#include "TestEnv.h"

namespace dorvan::settings {
namespace {

using test::writeFile;

// Tests that save or load the settings file use this fixture, so that they run under TempDirTest.
// Those that only apply or validate values in memory are plain TESTs.
class OptionsTest : public test::TempDirTest
{
};

// Read from a default-constructed record, so the expected text follows the default when it changes
// instead of repeating it here.
std::string defaultNoPattern()
{
    return CompareOptions{}.NoPattern;
}

// For a field such as OptMatch, which runs from 1 to 99, this applies 1 and 99 and expects no
// message, then 0 and 100 and expects a refusal. Bounds come from the table itself, so a new
// numeric option is covered without touching the test.
TEST(OptionTableTest, EndsOfEveryRangeAreAcceptedAndOnePastRefused)
{
    for (const OptionSpec &opt : optionTable()) {
        // Text fields follow rules of their own, which TextRules checks.
        if (opt.kind == OptionKind::Text)
            continue;
        const std::string name(opt.name);
        for (long v : {long(opt.min), long(opt.max)}) {
            CompareOptions o;
            EXPECT_EQ(applyOptionText(o, name, std::to_string(v)), "") << name << "=" << v;
            EXPECT_EQ(opt.numberOf(o), v) << name;
        }
        // The bounds are widened to long before stepping past them, so the step itself cannot
        // overflow int at an extreme bound.
        for (long v : {long(opt.min) - 1, long(opt.max) + 1}) {
            CompareOptions o;
            const int before = opt.numberOf(o);
            std::string problem = applyOptionText(o, name, std::to_string(v));
            EXPECT_NE(problem.find(rangeText(opt)), std::string::npos)
                << name << "=" << v << ": the message names the range: " << problem;
            EXPECT_EQ(opt.numberOf(o), before) << name << " unchanged";
        }
    }
}

// An empty text is refused where a name pattern needs its *, as for ComboLstSbn, but is allowed
// for NoPattern. NoPattern refuses *.* standing alone, even with blanks around it, yet takes it as
// one entry of a list such as "*.*;*.o".
TEST(OptionTableTest, TextRules)
{
    struct Case
    {
        const char *name, *value;
        bool ok;
    } cases[] = {
        {"ComboLstLst", "*.LST", true},  {"ComboLstLst", "out.txt", false},
        {"ComboLstSbn", "", false},      {"ComboDLst", "x*", true},
        {"ComboStp", "STP", false},      {"ComboCSVName", "  ", false},
        {"ComboCSVName", "a.csv", true}, {"NoPattern", " *.* ", false},
        {"NoPattern", "*.*;*.o", true},  {"NoPattern", "", true},
        {"FPatternTtl2", "", true},      {"ContOutDirPath", "", true},
    };
    for (const Case &c : cases) {
        CompareOptions o;
        std::string problem = applyOptionText(o, c.name, c.value);
        EXPECT_EQ(problem.empty(), c.ok) << c.name << "=" << c.value << ": " << problem;
    }
}

// The names are compared as a sequence, so a field that moves fails the test just as a missing or
// added one does.
TEST(OptionTableTest, PatternFieldsAreTheSeventeenInFileOrder)
{
    std::vector<std::string> names;
    for (const OptionSpec &opt : patternFields())
        names.emplace_back(opt.name);
    EXPECT_EQ(names, (std::vector<std::string>{
                         "OptSTCol", "OptEDCol", "OptMatch", "OptBuff", "OptSpData",
                         "OptTABtoSPACE", "OptTABtoKETA", "OptUpperCase", "ComboLstLst",
                         "OptLstout", "OptOutLineCnt", "PrintCompLen", "LineNoAdd", "OptOutLineVar",
                         "NoCompList", "NTypeNextLine", "OptSimple"}));
}

TEST_F(OptionsTest, EveryFieldOfTheTableSurvivesSaveAndLoad)
{
    // Each field gets a value other than its default that its rule allows.
    CompareOptions o;
    const CompareOptions defaults;
    // A number goes to its max, or to its min when the default already is the max: OptEDCol goes
    // from 9999 to 1. A text becomes * plus the field's own name, which satisfies the patterns
    // that need a * and differs per field, so two swapped texts would show.
    for (const OptionSpec &opt : optionTable()) {
        if (opt.kind == OptionKind::Text)
            opt.text(o) = "*" + std::string(opt.name);
        else
            opt.number(o) = opt.numberOf(defaults) == opt.max ? opt.min : opt.max;
    }
    o.OptSTCol = 1;    // keeps OptEDCol (9999 -> 1) not below it
    o.DCompOut[2] = 1; // one detail of the directory report stays on
    // Saving writes Charset from CharsetList, and the loop changed only the text. Without this
    // split the old list would be stored and the comparison below would fail.
    o.CharsetList = CompareOptions::splitCharsets(o.Charset);
    SaveOptions(o, "/a/", "/b/");
    // SaveOptions does not write VerDisp, so the round trip has to store it separately.
    WriteSetting("Settings", "VerDisp", o.VerDisp); // stored by the window's closing

    CompareOptions back;
    EXPECT_TRUE(LoadOptions(back).empty());
    for (const OptionSpec &opt : optionTable())
        EXPECT_EQ(opt.valueText(back), opt.valueText(o)) << opt.name;
}

// Loading repairs a bad value instead of failing. Rules that span fields reset the whole group
// with a single warning: a start of 10 with an end of 5 gives 1 and 9999, and three directory
// details all at 0 come back as 1.
TEST_F(OptionsTest, StoredValueOutsideItsRangeReadsAsTheDefaultWithOneWarning)
{
    struct Case
    {
        const char *stored;
        const char *field;
        std::string expected;
        size_t warnings;
    } cases[] = {
        {"PrintCompLen=-90\n", "PrintCompLen", "90", 1},
        {"PrintCompLen=4\nLineNoAdd=1\n", "PrintCompLen", "90", 1},
        {"PrintCompLen=70\n", "PrintCompLen", "70", 0},
        {"PrintCompLen=300\n", "PrintCompLen", "300", 0},
        {"PrintCompLen=301\n", "PrintCompLen", "90", 1},
        {"OptMatch=0\n", "OptMatch", "5", 1},
        {"OptMatch=abc\n", "OptMatch", "5", 1},
        {"OptSpData=3\n", "OptSpData", "1", 1},
        {"ComboLstLst=COMP.TXT\n", "ComboLstLst", "*_COMP.TXT", 1},
        {"NoPattern=*.*\n", "NoPattern", defaultNoPattern(), 1},
        {"OptSimple=5\n", "OptSimple", "1", 0}, // a non-zero flag is on
        {"OptSTCol=10\nOptEDCol=5\n", "OptEDCol", "9999", 1},
        {"OptSTCol=10\nOptEDCol=5\n", "OptSTCol", "1", 1},
        {"DCompOut0=0\nDCompOut1=0\nDCompOut2=0\n", "DCompOut1", "1", 1},
    };
    for (const Case &c : cases) {
        // Each case replaces the whole file, so no line of an earlier case can affect the next.
        writeFile(settingsFilePath(), std::string("[Option]\n") + c.stored);
        CompareOptions o;
        std::vector<std::string> warnings = LoadOptions(o);
        EXPECT_EQ(findOption(c.field)->valueText(o), c.expected) << c.stored;
        EXPECT_EQ(warnings.size(), c.warnings) << c.stored;
    }
}

// A mark or a carriage return taken as part of the header line would hide the section. OptMatch
// would then keep its default 5, so reading 3 proves that the header was recognised.
TEST_F(OptionsTest, SettingsFileWithByteOrderMarkOrCrLfKeepsItsFirstSection)
{
    for (const char *text : {"\xEF\xBB\xBF[Option]\nOptMatch=3\n", "[Option]\r\nOptMatch=3\r\n",
                             "\xEF\xBB\xBF[Option]\r\nOptMatch=3\r\n"}) {
        writeFile(settingsFilePath(), text);
        CompareOptions o;
        LoadOptions(o);
        EXPECT_EQ(o.OptMatch, 3) << text;
    }
}

TEST_F(OptionsTest, SaveKeepsTheByteOrderMarkSoTheSavedValuesReadBack)
{
    // Found by fuzzing: the mark was dropped on saving, so a second mark (or
    // the first section line behind it) came to the front and its stale
    // values hid the ones just saved.
    writeFile(settingsFilePath(), "\xEF\xBB\xBF\xEF\xBB\xBF[Option]\nOptMatch=3\n");
    CompareOptions o;
    LoadOptions(o);
    o.OptMatch = 8;
    SaveOptions(o, "/a/", "/b/");
    CompareOptions back;
    LoadOptions(back);
    EXPECT_EQ(back.OptMatch, 8);
    // With a start position of 0, rfind can match only at the very front, so both marks must still
    // be the first bytes of the file.
    EXPECT_EQ(test::readFile(settingsFilePath()).rfind("\xEF\xBB\xBF\xEF\xBB\xBF", 0), 0u);
}

// The controls as the dialog opens them on the defaults.
OptionsDialogInput valid()
{
    return dialogInputFrom(CompareOptions{});
}

// Each case breaks one thing in an otherwise valid input, so the rule number and message can come
// only from that edit. Rule 17 has two cases because its message tells a missing title from a
// missing pattern and gives the row counted from 1.
TEST(ValidateOptionsTest, EachRuleGivesItsMessage)
{
    using Edit = void (*)(OptionsDialogInput &);
    struct Case
    {
        int rule;
        Edit edit;
        const char *message;
    } cases[] = {
        {1, [](OptionsDialogInput &i) { i.CmbSTCol = "0"; },
         "ﾃｷｽﾄｺﾝﾍﾟｱ：比較範囲（開始）に誤りが有ります（1～9999桁）"},
        {2, [](OptionsDialogInput &i) { i.CmbEDCol = "10000"; },
         "ﾃｷｽﾄｺﾝﾍﾟｱ：比較範囲（終了）に誤りが有ります（1～9999桁）"},
        {3,
         [](OptionsDialogInput &i) {
             // Both columns are within 1 to 9999, so rules 1 and 2 pass and only the order of the
             // two is wrong.
             i.CmbSTCol = "10";
             i.CmbEDCol = "5";
         },
         "ﾃｷｽﾄｺﾝﾍﾟｱ：比較範囲（開始／終了）に誤りが有ります"},
        {4, [](OptionsDialogInput &i) { i.inMatch = "100"; },
         "ﾃｷｽﾄｺﾝﾍﾟｱ：一致条件に誤りが有ります（1～99行）"},
        {5, [](OptionsDialogInput &i) { i.inBuff = "100001"; },
         "ﾃｷｽﾄｺﾝﾍﾟｱ：先読み行数に誤りが有ります（1～100000行）"},
        {6, [](OptionsDialogInput &i) { i.TextNoPattern = " *.* "; },
         "ﾃｷｽﾄｺﾝﾍﾟｱ：対象外ﾌｧｲﾙﾀｲﾌﾟに全て(*.*)は指定できません"},
        {7, [](OptionsDialogInput &i) { i.inLstout = ""; },
         "ﾃｷｽﾄｺﾝﾍﾟｱ：出力幅（縦）に誤りが有ります（1～99行）"},
        {8, [](OptionsDialogInput &i) { i.CmbCompPrintLen = "69"; },
         "ﾃｷｽﾄｺﾝﾍﾟｱ：出力幅（横）に誤りが有ります（70～300桁）"},
        {9, [](OptionsDialogInput &i) { i.OptTABtoKETA = "17"; },
         "ﾃｷｽﾄｺﾝﾍﾟｱ：TAB桁数に誤りが有ります（1～16桁）"},
        {10, [](OptionsDialogInput &i) { i.inComboLstLst = "COMP.TXT"; },
         "ﾃｷｽﾄｺﾝﾍﾟｱ：結果ﾌｧｲﾙ拡張子に誤りが有ります（*文字がありません）"},
        {11, [](OptionsDialogInput &i) { i.inComboCSVName = "  "; },
         "同時出力：CSVﾌｧｲﾙ名称が未設定です"},
        {12, [](OptionsDialogInput &i) { i.inComboLstSbn = "SBN"; },
         "同時出力：差分ﾌｧｲﾙ拡張子に誤りが有ります（*文字がありません）"},
        {13, [](OptionsDialogInput &i) { i.CmbDCompPrintLen = "301"; },
         "ﾃﾞｨﾚｸﾄﾘｺﾝﾍﾟｱ：出力幅に誤りが有ります（70～300桁）"},
        {14,
         [](OptionsDialogInput &i) {
             i.OptDCompOut = {false, false, false};
         },
         "ﾃﾞｨﾚｸﾄﾘｺﾝﾍﾟｱ：出力内容制限の設定に誤りが有ります"},
        {15, [](OptionsDialogInput &i) { i.inComboDLstSts = "ddf"; },
         "ﾃﾞｨﾚｸﾄﾘｺﾝﾍﾟｱ：ﾌｧｲﾙ拡張子に誤りが有ります（*文字がありません）"},
        {16, [](OptionsDialogInput &i) { i.inComboStep = "STP"; },
         "ｽﾃｯﾌﾟｶｳﾝﾄ：出力ﾌｧｲﾙ拡張子に誤りが有ります（*文字がありません）"},
        {17, [](OptionsDialogInput &i) { i.TextPattern[1] = "*.c"; },
         "画面制御：ﾕｰｻﾞ設定 ﾌｧｲﾙﾀｲﾌﾟ ｵﾌﾟｼｮﾝ に誤りが有ります\n（ﾀｲﾄﾙ未設定)  2 番目"},
        {17, [](OptionsDialogInput &i) { i.TextPattern[0] = " "; },
         "画面制御：ﾕｰｻﾞ設定 ﾌｧｲﾙﾀｲﾌﾟ ｵﾌﾟｼｮﾝ に誤りが有ります\n（ﾊﾟﾀｰﾝ未設定)  1 番目"},
    };
    EXPECT_TRUE(ValidateOptions(valid()).ok());
    for (const Case &c : cases) {
        OptionsDialogInput in = valid();
        // Clearing must come before the edit, or it would wipe out what the rule 17 case puts in
        // this row. A row with neither title nor pattern is valid, so the other cases are not
        // disturbed.
        in.TextPatternTtl[1] = ""; // row 2 is otherwise complete
        in.TextPattern[1] = "";
        c.edit(in);
        ValidationResult r = ValidateOptions(in);
        EXPECT_EQ(r.rule, c.rule) << c.message;
        EXPECT_EQ(r.message, c.message) << "rule " << c.rule;
    }
}

// The rules are tried in ascending order and the first failure is returned: with 4, 8 and 16
// broken, the answer is 4, whatever order the controls were filled in.
TEST(ValidateOptionsTest, FirstBrokenRuleWinsAndLeadingNumbersPass)
{
    OptionsDialogInput in = valid();
    in.inComboStep = "STP";   // rule 16
    in.inMatch = "0";         // rule 4
    in.CmbCompPrintLen = "1"; // rule 8
    EXPECT_EQ(ValidateOptions(in).rule, 4);

    in = valid();
    // Only the leading number counts here, so these read as 80, 120 and 3. applyOptionText is
    // stricter and refuses a text such as "3x".
    in.CmbCompPrintLen = "80 (A4横:8ﾎﾟ)";
    in.CmbDCompPrintLen = "120 (A4縦:8ﾎﾟ)";
    in.OptTABtoKETA = "3abc";
    in.TextPatternTtl = {"", " C ", ""};
    in.TextPattern = {"", "*.c", ""};
    EXPECT_TRUE(ValidateOptions(in).ok()) << ValidateOptions(in).message;
}

} // namespace
} // namespace dorvan::settings
