/*
 * Checks how settings travel between the ini file and CompareOptions, and where that file and the
 * program's directories are found. Most tests write raw file text, call LoadOptions and compare
 * fields, or save and then inspect the bytes and load them back. Loading is lenient: unusable
 * values give way to defaults, while applyOptionText refuses them with a message. The tests share
 * one settings path derived from the environment, so those that change variables also change where
 * the store looks.
 */
#include "settings/IniFile.h"
#include "settings/Locations.h"
#include "settings/SettingsStore.h"

#include "TestEnv.h"

#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvan::settings {
namespace {

using test::readFile;
using test::writeFile;

class SettingsTest : public test::TempDirTest
{
protected:
    // Asked for at each call rather than kept, because the path follows the environment variables
    // in force at that moment.
    std::string conf() const { return settingsFilePath(); }
};

// No settings file is written first, so each value below comes from the record's own defaults and
// must survive a load that finds nothing.
TEST_F(SettingsTest, NeverStoredRecordHoldsTheDefaults)
{
    CompareOptions o;
    LoadOptions(o);
    EXPECT_EQ(o.OptSTCol, 1);
    EXPECT_EQ(o.OptEDCol, 9999);
    EXPECT_EQ(o.OptMatch, 5);
    EXPECT_EQ(o.OptBuff, 1000);
    EXPECT_EQ(o.OptUpperCase, 1);
    EXPECT_EQ(o.PrintCompLen, 90);
    EXPECT_EQ(o.ComboLstLst, "*_COMP.TXT");
    EXPECT_EQ(o.DCompOut, (std::array<int, 3>{1, 1, 1}));
    EXPECT_EQ(o.FontName, "ＭＳ Ｐゴシック");
    ASSERT_EQ(o.CharsetList.size(), 6u);
    EXPECT_EQ(o.CharsetList[0], "_autodetect");
    EXPECT_EQ(o.CharsetList[5], "UNICODE");
    EXPECT_EQ(o.CharsetCode, "FULLAUTO(遅め)") << "text is judged on Linux";
    EXPECT_EQ(o.ContOutDirPath, homeDirectory()) << "no user-dirs.dirs: the home directory";
}

// HOME is pointed at a directory of its own to show that $HOME inside user-dirs.dirs is expanded,
// and that the documents entry is taken rather than the desktop one.
TEST_F(SettingsTest, LinuxDefaultsGiveWayToStoredValues)
{
    ::setenv("HOME", path("user").c_str(), 1);
    writeFile(dir() + "/config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                "XDG_DOCUMENTS_DIR=\"$HOME/書類\"\n");
    EXPECT_EQ(CompareOptions().ContOutDirPath, path("user/書類"));

    // A key that is present but empty counts as stored, so it replaces the Linux default; only a
    // missing key leaves that default in place.
    writeFile(conf(), "[Option]\nCharsetCode=\nContOutDirPath=/srv/out\n");
    CompareOptions o;
    LoadOptions(o);
    EXPECT_EQ(o.CharsetCode, "") << "a stored empty code (標準) is honoured";
    EXPECT_EQ(o.ContOutDirPath, "/srv/out");
    writeFile(conf(), "[Option]\nCharsetCode=EUC-JP\n");
    LoadOptions(o);
    EXPECT_EQ(o.CharsetCode, "EUC-JP");
}

// A flag takes the leading number of its text: "-3" and " 1.5x" turn it on, "0.2" turns it off.
// Text without a number falls back to the default. The two fields have opposite defaults, so a
// fallback cannot be mistaken for a plain 0 or 1.
TEST_F(SettingsTest, StoredFlagWithoutANumberReadsAsTheDefaultWithANote)
{
    struct Case
    {
        const char *stored;
        int StartMsg, OptSimple; // defaults 1 and 0
        bool noted;
    } cases[] = {
        {"", 1, 0, true},       {" ", 1, 0, true},    {"abc", 1, 0, true},    {"on", 1, 0, true},
        {"0", 0, 0, false},     {"1", 1, 1, false},   {"12abc", 1, 1, false}, {"-3", 1, 1, false},
        {" 1.5x", 1, 1, false}, {"0.2", 0, 0, false},
    };
    for (const Case &c : cases) {
        writeFile(conf(),
                  std::string("[Option]\nStartMsg=") + c.stored + "\nOptSimple=" + c.stored + "\n");
        CompareOptions o;
        const std::vector<std::string> notes = LoadOptions(o);
        EXPECT_EQ(o.StartMsg, c.StartMsg) << "[" << c.stored << "]";
        EXPECT_EQ(o.OptSimple, c.OptSimple) << "[" << c.stored << "]";
        // An ASSERT, because notes[1] is read next and must exist.
        ASSERT_EQ(notes.size(), c.noted ? 2u : 0u) << "[" << c.stored << "]";
        if (c.noted) {
            // StartMsg comes first in the file but its note is second, so notes do not follow the
            // order of the lines. The stored text is quoted as it stands, blanks included.
            EXPECT_EQ(notes[1], "StartMsg=" + std::string(c.stored) +
                                    " is outside 0 or 1; the default 1 is used");
        }
    }
}

TEST_F(SettingsTest, StoredTextsReadAsLeadingNumbersEmptiesAndDefaults)
{
    // Section and key names match whatever their case, as "[option]" and "OPTBUFF" show. The line
    // without an equals sign is passed over and the keys after it are still read.
    writeFile(conf(), "; kept comment\n"
                      "[option]\n"
                      "OptMatch=12abc\n"
                      "OPTBUFF=letters\n"
                      "OptLstout=2.5\n"
                      "OptTABtoKETA=3.5\n"
                      "PrintCompLen=99999\n"
                      "ComboLstLst=\n"
                      "ContOutDirPath=\n"
                      "garbage line without equals\n"
                      "NoPattern=*.o;*.a\n"
                      "DCompOut1=0\n"
                      "Charset=UTF-8 EUC-JP\n"
                      "[Settings]\n"
                      "VerDisp=1\n");
    CompareOptions o;
    LoadOptions(o);
    EXPECT_EQ(o.OptMatch, 12);
    EXPECT_EQ(o.OptBuff, 1000) << "letters read as 0, outside 1-100000";
    EXPECT_EQ(o.OptLstout, 2) << "halves round to even";
    // Together with 2.5 giving 2, this rules out both truncation and rounding halves upward.
    EXPECT_EQ(o.OptTABtoKETA, 4);
    EXPECT_EQ(o.PrintCompLen, 90) << "outside 16 bits keeps the default";
    EXPECT_EQ(o.ComboLstLst, "*_COMP.TXT") << "a name pattern without * reads as the default";
    EXPECT_EQ(o.ContOutDirPath, "") << "an empty stored text is empty, not the default";
    EXPECT_EQ(o.NoPattern, "*.o;*.a");
    // The digit in the key is the array index, so DCompOut1 clears the middle element and its
    // neighbours keep their default 1.
    EXPECT_EQ(o.DCompOut, (std::array<int, 3>{1, 0, 1}));
    EXPECT_EQ(o.CharsetList, (std::vector<std::string>{"UTF-8", "EUC-JP"}));
    EXPECT_EQ(o.VerDisp, 1);
    EXPECT_EQ(o.OptSTCol, 1) << "a missing value keeps its default";
}

// An unclosed "[Option" opens no section, so the OptMatch=3 below it is not taken and the default
// 5 stands.
TEST_F(SettingsTest, BrokenOrEmptyFileNeverStopsTheLoad)
{
    for (const char *content : {"", "\x01\x02garbage\n[", "[Option\nOptMatch=3\n", "=5\n"}) {
        writeFile(conf(), content);
        CompareOptions o;
        LoadOptions(o);
        EXPECT_EQ(o.OptMatch, 5) << content;
    }
}

TEST_F(SettingsTest, SaveThenLoadRoundTripsAndKeepsForeignLines)
{
    writeFile(conf(), "# mine\n[Other]\nx=1\n");
    CompareOptions o;
    o.OptMatch = 8;
    o.ComboLstSbn = "*_DIFF.TXT";
    // Only the list is set; saving joins it with blanks into the Charset key, and loading fills
    // both forms again.
    o.CharsetList = {"UTF-8", "Shift_JIS"};
    o.FPattern[2] = "*.txt";
    SaveOptions(o, "/old/dir/", "/new/dir/");
    std::string text = readFile(conf());
    // Searching for the three lines as one piece also proves that nothing was inserted between
    // them.
    EXPECT_NE(text.find("# mine\n[Other]\nx=1\n"), std::string::npos);
    EXPECT_NE(text.find("Charset=UTF-8 Shift_JIS\n"), std::string::npos);
    EXPECT_NE(text.find("EndPathOld=/old/dir/\n"), std::string::npos);
    // Saving the options leaves this key out, so whoever wants it kept must write it with
    // WriteSetting.
    EXPECT_EQ(text.find("VerDisp"), std::string::npos);

    CompareOptions back;
    LoadOptions(back);
    EXPECT_EQ(back.OptMatch, 8);
    EXPECT_EQ(back.ComboLstSbn, "*_DIFF.TXT");
    EXPECT_EQ(back.Charset, "UTF-8 Shift_JIS");
    EXPECT_EQ(back.FPattern[2], "*.txt");
    EXPECT_EQ(ReadSetting("Option", "EndPathNew", "x"), "/new/dir/");
}

TEST_F(SettingsTest, SavingReplacesTheFileWholeAndKeepsALinkToIt)
{
    writeFile(path("dotfiles/Dorvan.conf"), "[Option]\nOptMatch=3\n");
    // symlink() does not create directories, so the one that will hold the link has to exist
    // first.
    std::filesystem::create_directories(dir() + "/config/Tenmarsh");
    ::symlink(path("dotfiles/Dorvan.conf").c_str(), conf().c_str());
    EXPECT_TRUE(WriteSetting("Option", "OptBuff", 20L));
    // Renaming a temporary file onto the link's own path would have replaced the link. It must
    // still be a link, with the new key added to the file it points to.
    EXPECT_TRUE(std::filesystem::is_symlink(conf()));
    EXPECT_EQ(readFile(path("dotfiles/Dorvan.conf")), "[Option]\nOptMatch=3\nOptBuff=20\n");
    // The empty braces make the end iterator, so this counts the directory's entries.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path("dotfiles")), {}), 1)
        << "no temporary file is left beside it";
}

// A missing key yields the caller's default, a stored empty one yields the empty text. Deleting a
// named section leaves the others alone, while an empty section name removes the whole file.
TEST_F(SettingsTest, PrimitivesWriteReadAndDelete)
{
    EXPECT_EQ(ReadSetting("Settings", "MainLeft", "def"), "def");
    EXPECT_TRUE(WriteSetting("Settings", "MainLeft", 1200L));
    EXPECT_TRUE(WriteSetting("Option", "Empty", ""));
    EXPECT_EQ(ReadSetting("settings", "mainleft", "def"), "1200");
    EXPECT_EQ(ReadSetting("Option", "Empty", "def"), "");
    DeleteSettingsKey("Settings");
    EXPECT_EQ(ReadSetting("Settings", "MainLeft", "def"), "def");
    EXPECT_EQ(ReadSetting("Option", "Empty", "def"), "");
    DeleteSettingsKey("");
    EXPECT_FALSE(test::fileExists(conf()));
}

// Stricter than loading a file: "3x" is refused here although a stored "12abc" reads as 12, and a
// flag accepts only 0 or 1 although any stored non-zero number turns it on.
TEST_F(SettingsTest, ApplyOptionTextChecksNameAndType)
{
    struct Case
    {
        const char *name, *value;
        bool ok;
    } cases[] = {
        {"OptMatch", "3", true},     {"optmatch", "7", true},      {"OptMatch", "3x", false},
        {"OptMatch", "", false},     {"OptMatch", "40000", false}, {"OptSimple", "2", false},
        {"OptSimple", "1", true},    {"NoSuchField", "1", false},  {"CharsetCode", "UTF-8", true},
        {"ComboLstLst", "", false},  {"DCompOut2", "0", true},     {"OptSTCol", "-1", false},
        {"OptBuff", "100000", true}, {"OptBuff", "100001", false}, {"OptBuff", "0", false},
    };
    for (const Case &c : cases) {
        CompareOptions o;
        std::string problem = applyOptionText(o, c.name, c.value);
        EXPECT_EQ(problem.empty(), c.ok) << c.name << "=" << c.value << ": " << problem;
    }
    CompareOptions o;
    // Applying Charset must also refresh the split list, since saving writes from the list.
    applyOptionText(o, "Charset", "A B");
    EXPECT_EQ(o.CharsetList, (std::vector<std::string>{"A", "B"}));
}

// DORVAN_HOME decides the program directory when set; without it the data directory is used. The
// settings file stays under the configuration directory either way.
TEST_F(SettingsTest, ProgramDirectoryFollowsTheEnvironment)
{
    EXPECT_EQ(programDirectory(), dir() + "/home");
    ::unsetenv("DORVAN_HOME");
    EXPECT_EQ(programDirectory(), dir() + "/data/Dorvan");
    EXPECT_EQ(settingsFilePath(), dir() + "/config/Tenmarsh/Dorvan.conf");
}

TEST_F(SettingsTest, NoDirectoryIsMadeRelativeToTheCurrentOne)
{
    // Copied into a string at once, because getpwuid may return storage that a later call
    // overwrites.
    const std::string accountHome = ::getpwuid(::getuid())->pw_dir;
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::create_directories(path("cwd"));
    // An empty directory becomes the current one, so anything created through a relative path
    // would turn up there.
    std::filesystem::current_path(path("cwd"));
    ::unsetenv("DORVAN_HOME");
    ::unsetenv("HOME");
    ::setenv("XDG_DATA_HOME", "rel/data", 1);
    ::setenv("XDG_CONFIG_HOME", "rel/config", 1);
    EXPECT_EQ(homeDirectory(), accountHome) << "HOME unset: the account's home";
    EXPECT_EQ(settingsFilePath(), accountHome + "/.config/Tenmarsh/Dorvan.conf")
        << "a relative XDG_CONFIG_HOME is ignored";
    ::setenv("HOME", path("user").c_str(), 1);
    EXPECT_EQ(programDirectory(), path("user/.local/share/Dorvan"))
        << "a relative XDG_DATA_HOME is ignored";
    // The current directory belongs to the whole process, so it is put back for the tests that
    // follow.
    std::filesystem::current_path(cwd);
    EXPECT_TRUE(std::filesystem::is_empty(path("cwd"))) << "nothing made in the current directory";
}

} // namespace
} // namespace dorvan::settings

namespace dorvan::settings {
namespace {

// A saved settings file keeps the permission bits it had (the temporary
// file it is written through is made 0600), whatever the umask.
TEST_F(SettingsTest, ASaved0644SettingsFileStays0644)
{
    writeFile(conf(), "[Option]\nPrintCompLen=100\n");
    ::chmod(conf().c_str(), 0644);
    // Under this mask a newly created file could get at most 0600, so a result of 0644 shows that
    // the old bits were restored explicitly.
    const mode_t mask = ::umask(077);
    const bool written = WriteSetting("Option", "PrintCompLen", 120L);
    ::umask(mask);
    // Checked only after the mask is back, because a failing ASSERT leaves the test at once and
    // would pass 077 on to later tests.
    ASSERT_TRUE(written);
    EXPECT_EQ(std::filesystem::status(conf()).permissions(), std::filesystem::perms(0644));
    EXPECT_NE(readFile(conf()).find("PrintCompLen=120"), std::string::npos);
}

} // namespace
} // namespace dorvan::settings
