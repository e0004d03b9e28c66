// Condition pattern files: the format written, what reading accepts, and
// what applying a pattern changes.

#include "jobs/Patterns.h"
#include "jobs/clsIniFile.h"
#include "settings/OptionTable.h"

#include "TestEnv.h"

#include <filesystem>

namespace dorvan::jobs {
namespace {

using test::fileExists;
using test::readFile;
using test::writeFile;

class PatternsTest : public test::TempDirTest
{
};

// "ﾊﾟﾀｰﾝ" in Shift_JIS.
const std::string kPatternSjis = "\xCA\xDF\xC0\xB0\xDD";

TEST_F(PatternsTest, SavedFileHoldsTheTrimmedNameAndTheSeventeenFieldsInOrder)
{
    // Slots count from zero but files from one, so slot 1 is written to DorvanPtn2.ini.
    PatternSlot slot;
    slot.Name = "  ﾊﾟﾀｰﾝ2 ";
    slot.Values.OptMatch = 8;
    slot.Values.ComboLstLst = "*.LST";
    slot.Values.OptSimple = 1;
    slot.Values.ContOutDir = 1; // not a pattern field: never written
    // An empty string means success. Saving also trims the name in the slot itself, not only in
    // the file, as the next check shows.
    ASSERT_EQ(SavePattern(slot, 1), "");
    EXPECT_EQ(slot.Name, "ﾊﾟﾀｰﾝ2");
    EXPECT_EQ(readFile(dir() + "/home/DorvanPtn2.ini"),
              "[Pattern]\r\nName=" + kPatternSjis +
                  "2\r\n[Option]\r\nOptSTCol=1\r\nOptEDCol=9999\r\nOptMatch=8\r\n"
                  "OptBuff=1000\r\nOptSpData=1\r\nOptTABtoSPACE=0\r\nOptTABtoKETA=8\r\n"
                  "OptUpperCase=1\r\nComboLstLst=*.LST\r\nOptLstout=10\r\nOptOutLineCnt=0\r\n"
                  "PrintCompLen=90\r\nLineNoAdd=0\r\nOptOutLineVar=0\r\nNoCompList=0\r\n"
                  "NTypeNextLine=1\r\nOptSimple=1\r\n");

    // Loads into a fresh slot, so values that match the saved ones must have come from the file.
    // The empty result means that no value was refused.
    PatternSlot back;
    EXPECT_TRUE(LoadPattern(back, 1).empty());
    EXPECT_EQ(back.Name, "ﾊﾟﾀｰﾝ2");
    // Walks the field table instead of naming members, so a field added to the pattern is compared
    // here too.
    for (const settings::OptionSpec &opt : settings::patternFields())
        EXPECT_EQ(opt.valueText(back.Values), opt.valueText(slot.Values)) << opt.name;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir() + "/home"), {}), 1)
        << "no temporary file is left beside it";
}

TEST_F(PatternsTest, BlankNameOrDeleteRemovesTheFileAndAMissingFileIsAFreeSlot)
{
    const std::string file = dir() + "/home/DorvanPtn3.ini";
    PatternSlot slot;
    slot.Name = "x";
    // The file has to exist first; otherwise the blank name below would have nothing to remove.
    ASSERT_EQ(SavePattern(slot, 2), "");
    slot.Name = "   ";
    EXPECT_EQ(SavePattern(slot, 2), "");
    EXPECT_FALSE(fileExists(file));
    EXPECT_EQ(SavePattern(slot, 2), "") << "a missing file is no error";

    slot.Name = "x";
    SavePattern(slot, 2);
    EXPECT_EQ(deletePattern(slot, 2), "");
    EXPECT_FALSE(fileExists(file));
    EXPECT_EQ(slot.Name, "");

    // A line break in a name would spill into the file: the first of these would add an [Option]
    // section with its own OptMatch. Even a break at the very end is refused, not trimmed away.
    // The file was deleted above, so its absence shows that a refused save writes nothing.
    for (const char *name : {"two\n[Option]\nOptMatch=0", "lone\rcr", "cr lf\r\n"}) {
        slot.Name = name;
        EXPECT_NE(SavePattern(slot, 2), "") << "a name is one line: " << name;
        EXPECT_FALSE(fileExists(file)) << name;
    }

    // Loading a slot without a file clears the name, which marks it as free, and leaves the values
    // alone.
    PatternSlot loaded;
    loaded.Name = "stale";
    loaded.Values.OptMatch = 42;
    LoadPattern(loaded, 2);
    EXPECT_EQ(loaded.Name, "");
    EXPECT_EQ(loaded.Values.OptMatch, 42) << "a free slot keeps its values";
}

TEST_F(PatternsTest, ReadingAcceptsHandEditsAndPutsRefusedValuesBackToTheirDefaults)
{
    // 300 bytes in all, 45 more than the 255 that are kept.
    std::string longStar = "*" + std::string(299, 'a');
    // Section and key names match in any case, spaces around them and around values are dropped,
    // and plain LF line ends are accepted. The OptMatch under [other] must not be picked up, so 7
    // is expected and not 3.
    writeFile(dir() + "/home/DorvanPtn1.ini",
              "; mine\n[other]\nOptMatch=3\n\n[PATTERN]\n name = Mine \n\n[option]\n"
              "optmatch = 7\nOptBuff=\nOPTSTCOL=20\nOptEDCol=10\nOptLstout=0\n"
              "PrintCompLen=-1\nOptSimple=2\nComboLstLst=" +
                  longStar + "\n");
    PatternSlot slot;
    std::vector<std::string> notes = LoadPattern(slot, 0);
    EXPECT_EQ(slot.Name, "Mine");
    EXPECT_EQ(slot.Values.OptMatch, 7);
    EXPECT_EQ(slot.Values.OptBuff, 1000) << "an empty value reads as the default";
    // Start 20 and end 10 are each acceptable alone but not as a pair, so neither is kept.
    EXPECT_EQ(slot.Values.OptSTCol, 1) << "an end below the start: both defaults";
    EXPECT_EQ(slot.Values.OptEDCol, 9999);
    EXPECT_EQ(slot.Values.OptLstout, 10);
    EXPECT_EQ(slot.Values.PrintCompLen, 90);
    EXPECT_EQ(slot.Values.OptSimple, 1);
    EXPECT_EQ(slot.Values.ComboLstLst, longStar.substr(0, 255));
    // The empty OptBuff, the OptSimple of 2 that reads as 1 and the shortened text are put right
    // without a note.
    EXPECT_EQ(notes.size(), 3u) << "OptLstout, PrintCompLen, the column pair";

    writeFile(dir() + "/home/DorvanPtn1.ini", "[Pattern]\nName=n\n[Option]\nComboLstLst=x.txt\n");
    LoadPattern(slot, 0);
    EXPECT_EQ(slot.Values.ComboLstLst, "*_COMP.TXT") << "a name pattern needs a *";
}

TEST_F(PatternsTest, ValuesAreCutTo255BytesNeverInsideACharacter)
{
    clsIniFile ini;
    ini.pFileName = path("p.ini");
    // Each kana takes two bytes in Shift_JIS. After 254 letters the first would end at byte 256,
    // so it is dropped whole; after 253 it ends exactly at 255 and stays. Counted in UTF-8, at
    // three bytes each, it would not fit in the second case either.
    ASSERT_TRUE(ini.mSetString("S", "K", std::string(254, 'a') + "あい"));
    EXPECT_EQ(ini.mGetString("s", "k"), std::string(254, 'a'));
    ASSERT_TRUE(ini.mSetString("S", "K", std::string(253, 'a') + "あい"));
    EXPECT_EQ(ini.mGetString("S", "K"), std::string(253, 'a') + "あ");
    EXPECT_EQ(ini.mGetString("S", "missing", "def"), "def");
    ASSERT_TRUE(ini.mSetString("S", "N", "12abc"));
    // Leading digits are read and the rest is ignored; the default is for a missing key.
    EXPECT_EQ(ini.mGetInteger("S", "N"), 12);
    EXPECT_EQ(ini.mGetInteger("S", "none", 4), 4);
}

TEST_F(PatternsTest, ApplyChangesExactlyTheSeventeenFields)
{
    // The two options set below are not pattern fields, so they must come through the apply
    // unchanged.
    settings::CompareOptions options;
    options.ContOutDir = 1;
    options.PrintDCompLen = 200;
    const settings::CompareOptions before = options;
    PatternSlot slot;
    slot.Name = "p";
    // Fills every option in the slot, also those outside the pattern, so that an apply copying the
    // whole structure would be caught.
    for (const settings::OptionSpec &opt : settings::optionTable()) {
        if (opt.kind == settings::OptionKind::Text)
            opt.text(slot.Values) = "*changed";
        else
            opt.number(slot.Values) = opt.max;
    }
    ApplyPattern(slot, options);
    const auto fields = settings::patternFields();
    for (const settings::OptionSpec &opt : settings::optionTable()) {
        // Fields are matched by name: those in the pattern must now equal the slot, and the others
        // the copy taken before the apply.
        bool inPattern = std::any_of(fields.begin(), fields.end(),
                                     [&](const auto &f) { return f.name == opt.name; });
        EXPECT_EQ(opt.valueText(options), opt.valueText(inPattern ? slot.Values : before))
            << opt.name;
    }
}

TEST(PatternTextsTest, ButtonTextsNameTheSlotFromOne)
{
    // The functions take the slot index counted from zero and add one for display, so 1 is shown
    // as 2.
    EXPECT_EQ(noPatternMessage(1), "読み込むﾊﾟﾀｰﾝ番号2の情報がありません");
    EXPECT_EQ(deletePatternQuestion(2, "mine"), "ﾊﾟﾀｰﾝ番号3[ mine ]を削除します。よろしいですか？");
    EXPECT_EQ(proposedPatternName(0), "ﾊﾟﾀｰﾝ1");
}

} // namespace
} // namespace dorvan::jobs
