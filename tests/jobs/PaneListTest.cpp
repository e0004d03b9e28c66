/*
 * Holds the rules behind a pane's file list to fixed expectations: the order of names, the file
 * type rows and their filters, directory listings, and the row stored for each pane. Rules that
 * need no disk run as plain tests, while the others build entries in a temporary directory and
 * compare what the listing functions return. The tests of stored rows write the configuration file
 * before they call the reader, so each expectation there depends on the text written just ahead of
 * it.
 */
#include "jobs/PaneList.h"

#include "TestEnv.h"
#include "charset/Utf8.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvan::jobs {
namespace {

TEST(PaneList, OneOrderOfNames)
{
    // Each name comes before the next one.
    const std::vector<std::string> ordered = {
        "A.txt",      "a.txt",  "b.txt",    "C.txt",    "c1.txt",
        "ソース.cbl", "Ｂ.txt", "ｂ２.txt", "\xff.txt",
    };
    // Only neighbours are compared, but in both directions, so a pair that counted as equal would
    // fail the first check.
    for (size_t i = 0; i + 1 < ordered.size(); ++i) {
        EXPECT_TRUE(paneNameBefore(ordered[i], ordered[i + 1]))
            << ordered[i] << " " << ordered[i + 1];
        EXPECT_FALSE(paneNameBefore(ordered[i + 1], ordered[i]))
            << ordered[i] << " " << ordered[i + 1];
    }
    // A name must not come before itself; sorting with this function as the comparison relies on
    // that strictness.
    EXPECT_FALSE(paneNameBefore("a", "a"));
}

// The order without regard to case, held against a plain fold of each whole
// name, on names where folding and byte order disagree: "_" between the
// cases, a folded prefix, accents, the Kelvin sign that folds to "k",
// half-width katakana and a stray byte.
TEST(PaneList, TheOrderIsTheFoldedOrderThenTheBytes)
{
    // Folds a whole name to lower case, one code point at a time. The loop has no step of its own
    // because decodeUtf8 moves i forward; start remembers where the character began, so a stray
    // byte can be copied unchanged.
    const auto folded = [](const std::string &name) {
        std::string out;
        for (size_t i = 0; i < name.size();) {
            const size_t start = i;
            // 0x110000 is one above the last Unicode code point, so a value marking an invalid
            // byte cannot be mistaken for a real character.
            const char32_t c = charset::decodeUtf8(name, i, 0x110000);
            if (charset::isInvalidByte(c, 0x110000))
                out.append(name, start, i - start);
            else
                charset::appendUtf8(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
        }
        return out;
    };
    // The raw bytes decide only between names whose folds are equal: "A" and "a" both fold to "a",
    // and then 0x41 comes before 0x61. Without this second step the two would tie.
    const auto reference = [&](const std::string &a, const std::string &b) {
        const std::string fa = folded(a), fb = folded(b);
        return fa != fb ? fa < fb : a < b;
    };
    const char *pieces[] = {"A", "a", "B",      "b", "_",    "é", "É",
                            "K", "k", "\u212A", "ｱ", "\xff", "."};
    std::vector<std::string> names;
    // A fixed seed gives the same names on every run, so a failure can be repeated. The arithmetic
    // is unsigned because its overflow wraps by definition, whereas signed overflow would be
    // undefined.
    unsigned seed = 7;
    for (int n = 0; n < 400; ++n) {
        std::string name;
        const int length = 1 + static_cast<int>(seed % 4);
        for (int k = 0; k < length; ++k) {
            seed = seed * 1103515245u + 12345u;
            name += pieces[(seed >> 16) % std::size(pieces)];
        }
        names.push_back(name);
    }
    // Covers all 160000 ordered pairs, each name against itself included, and stops at the first
    // disagreement instead of printing thousands.
    for (const std::string &a : names)
        for (const std::string &b : names)
            ASSERT_EQ(paneNameBefore(a, b), reference(a, b)) << a << " " << b;
    // The fold "abc" is a prefix of "abcd" and so comes first, although by raw bytes "A" would put
    // the longer name ahead.
    EXPECT_TRUE(paneNameBefore("abc", "ABCD"));
    // "_" is 0x5F, between "B" (0x42) and "b" (0x62). Folded to lower case, "a_b" comes before
    // "ab"; folding to upper case or comparing raw bytes would turn the result round.
    EXPECT_TRUE(paneNameBefore("a_b", "aB"));
}

TEST(PaneList, FileTypeEntriesAndTheirFilters)
{
    settings::CompareOptions o;
    o.ComboDLst = "*.ddf";
    // Of these three pairs only the first becomes a row: the second has no title and the third has
    // a blank pattern. With three fixed rows ahead and the catch-all behind, the list has rows 0
    // to 4.
    o.FPatternTtl = {"ｿｰｽ", "", "表"};
    o.FPattern = {"*.c;*.h", "*.x", " "};
    EXPECT_EQ(fileTypeEntries(o),
              (std::vector<std::string>{"旧ﾌｧｲﾙ (*.OLD;*.BAK)", "新ﾌｧｲﾙ (*.NEW)",
                                        "ﾃﾞｨﾚｸﾄﾘ情報ﾌｧｲﾙ (*.ddf)", "ｿｰｽ (*.c;*.h)", "全て (*.*)"}));
    EXPECT_EQ(fileTypeEntry(o, 3), "ｿｰｽ (*.c;*.h)");
    // A row keeps its own pattern: a title holding "(" does not change it.
    o.FPatternTtl[0] = "C (old)";
    // The caption is now "C (old) (*.c;*.h)"; a pattern cut out of it at the first "(" would be
    // wrong.
    EXPECT_EQ(fileTypeRows(o)[3].pattern, "*.c;*.h");
    EXPECT_EQ(fileTypeRows(o)[2].pattern, "*.ddf");
    // Row 5 is one past the end; it and a negative row both give the first entry.
    EXPECT_EQ(fileTypeEntry(o, 5), "旧ﾌｧｲﾙ (*.OLD;*.BAK)");
    EXPECT_EQ(fileTypeEntry(o, -1), "旧ﾌｧｲﾙ (*.OLD;*.BAK)");

    // Matching ignores case and covers the whole name, so "a.old.txt" fails "*.OLD". "*.*" accepts
    // a name without a dot, even as one piece among several, and an entry without a pattern in
    // parentheses lets nothing through.
    struct Case
    {
        const char *entry, *name;
        bool passes;
    } cases[] = {
        {"全て (*.*)", "Makefile", true},
        {"旧ﾌｧｲﾙ (*.OLD;*.BAK)", "a.bak", true},
        {"旧ﾌｧｲﾙ (*.OLD;*.BAK)", "a.old.txt", false},
        {"ｿｰｽ (*.c;*.h)", "main.H", true},
        {"ｿｰｽ (*.c;*.h)", "main.cpp", false},
        {"no filter", "a", false},
        {"spaced (*.c; *.h)", "x.h", true},
        {"empty ()", "x.c", false},
        {"a piece of all (*.c;*.*)", "Makefile", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(filterPasses(entryFilter(c.entry), c.name), c.passes) << c.entry << " " << c.name;
}

class PaneFilesTest : public test::TempDirTest
{
};

TEST_F(PaneFilesTest, RegularFilesThatPassInPaneOrder)
{
    for (const char *name : {"b.c", "A.h", "a.c", "z.txt"})
        test::writeFile(path("d/") + name, "x");
    ::mkdir(path("d/sub.c").c_str(), 0755);
    ::symlink(path("d/a.c").c_str(), path("d/link.c").c_str());
    ::symlink(path("d/none").c_str(), path("d/dangling.c").c_str());
    std::vector<std::string> names;
    std::string error;
    // "sub.c" and "dangling.c" match the pattern but are a directory and a link without a target.
    // "link.c" stays because its target is a regular file.
    ASSERT_TRUE(listPaneFiles(path("d"), "*.c;*.h", names, error)) << error;
    EXPECT_EQ(names, (std::vector<std::string>{"a.c", "A.h", "b.c", "link.c"}));
    // The vector still holds four names here, so a count of five also shows that a listing
    // replaces the old contents. The trailing separator makes no difference.
    ASSERT_TRUE(listPaneFiles(path("d/"), "*.*", names, error));
    EXPECT_EQ(names.size(), 5u);

    EXPECT_FALSE(listPaneFiles(path("gone"), "*.*", names, error));
    EXPECT_EQ(error, path("gone") + ": No such file or directory");
}

TEST_F(PaneFilesTest, ListingKeepsSubdirectoriesAndRegularFilesAndLeavesHiddenNamesOut)
{
    std::filesystem::create_directories(path("d/sub"));
    std::filesystem::create_directories(path("d/.hidden"));
    for (const char *name : {"b.txt", "A.txt", ".dot"})
        test::writeFile(path("d/") + name, "x");
    // Creation is asserted because the pipe is expected to be absent from the listing: if mkfifo
    // failed, its absence would prove nothing.
    ASSERT_EQ(::mkfifo(path("d/pipe").c_str(), 0600), 0);
    ::symlink(path("d/sub").c_str(), path("d/Link").c_str());
    ::symlink(path("d/A.txt").c_str(), path("d/c-link.txt").c_str());
    ::symlink(path("d/gone").c_str(), path("d/dangling").c_str());
    test::setMtime(path("d/b.txt"), 1700000000);
    // Without times the entries' own types decide where they can: the same
    // names all the same.
    for (const bool withTimes : {true, false}) {
        // Names the pass in a failure message, since both passes run the same checks.
        SCOPED_TRACE(withTimes);
        const DirListing l = listDirectory(path("d"), withTimes);
        EXPECT_EQ(l.error, 0);
        // A link to a directory counts as a subdirectory, just as a link to a regular file counts
        // as a file.
        EXPECT_EQ(l.subdirs, (std::vector<std::string>{"Link", "sub"}));
        // Must stop the test on a wrong size, because the next lines index the first three
        // elements.
        ASSERT_EQ(l.files.size(), 3u);
        EXPECT_EQ(l.files[0].name, "A.txt");
        EXPECT_EQ(l.files[1].name, "b.txt");
        EXPECT_EQ(l.files[2].name, "c-link.txt");
        // Without times the field stays 0, so callers cannot take it for a real time in that mode.
        EXPECT_EQ(l.files[1].mtime, withTimes ? 1700000000 : 0);
        EXPECT_EQ(listDirectory(path("missing"), withTimes).error, ENOENT);
    }
    // 1700000000 is 2023-11-14 22:13:20 UTC; nine hours more gives 07:13 on the next day, with the
    // seconds dropped.
    EXPECT_EQ(listTimeText(1700000000), "2023/11/15 07:13"); // Asia/Tokyo
}

TEST(PaneList, StoredPositionsOutsideTheListTakeTheFirst)
{
    // A list of five has positions 0 to 4, so 5 is the first one outside it.
    EXPECT_EQ(clampComboIdx(2, 5), 2);
    EXPECT_EQ(clampComboIdx(5, 5), 0);
    EXPECT_EQ(clampComboIdx(-1, 5), 0);
}

TEST_F(PaneFilesTest, StoredFileTypeOfEachPane)
{
    test::writeFile(dir() + "/config/Tenmarsh/Dorvan.conf",
                    "[Option]\nComboIdx0=1\nComboIdx1=9\nComboDLst=*.lst\n");
    settings::CompareOptions o;
    // Pane 0 reads ComboIdx0 and pane 1 reads ComboIdx1. The stored 9 lies outside the list, so
    // pane 1 gets the first row, caption and pattern together.
    EXPECT_EQ(storedFileTypeRow(o, 0).caption, "新ﾌｧｲﾙ (*.NEW)");
    EXPECT_EQ(storedFileTypeRow(o, 1).caption, "旧ﾌｧｲﾙ (*.OLD;*.BAK)");
    EXPECT_EQ(storedFileTypeRow(o, 1).pattern, "*.OLD;*.BAK");
}

TEST_F(PaneFilesTest, FirstStartListsEveryFileAndAStoredChoiceIsHonoured)
{
    struct Case
    {
        const char *conf;
        int index0, index1;
    } cases[] = {
        {"[Option]\nComboDLst=*.lst\n", 3, 3},         // nothing stored: "全て (*.*)"
        {"[Option]\nComboIdx0=\nComboIdx1=0\n", 3, 0}, // blank reads as nothing stored
        {"[Option]\nComboIdx0=0\nComboIdx1=2\n", 0, 2},
        {"[Option]\nComboIdx0=4\nComboIdx1=-1\n", 0, 0}, // outside the list: the first row
    };
    // With titles and patterns cleared, only rows 0 to 3 remain: 3 is the catch-all and 4 is the
    // first index outside.
    settings::CompareOptions o;
    o.FPatternTtl = {};
    o.FPattern = {}; // the rows: the three fixed ones and "全て (*.*)"
    for (const Case &c : cases) {
        // The file is rewritten for each case while the options stay the same, so the reader must
        // take the index from the file on each call.
        test::writeFile(dir() + "/config/Tenmarsh/Dorvan.conf", c.conf);
        EXPECT_EQ(storedFileTypeIndex(o, 0), c.index0) << c.conf;
        EXPECT_EQ(storedFileTypeIndex(o, 1), c.index1) << c.conf;
    }
    test::writeFile(dir() + "/config/Tenmarsh/Dorvan.conf", "");
    EXPECT_EQ(storedFileTypeRow(o, 0).caption, "全て (*.*)");
}

TEST_F(PaneFilesTest, StoredFileTypeKeepsItsOwnPatternWhateverTheTitleHolds)
{
    // Index 3 is the first row after the three fixed ones, the one built from the title and
    // pattern set below.
    test::writeFile(dir() + "/config/Tenmarsh/Dorvan.conf", "[Option]\nComboIdx0=3\n");
    settings::CompareOptions o;
    o.FPatternTtl[0] = "C(ｿｰｽ)";
    o.FPattern[0] = "*.c;*.h";
    EXPECT_EQ(storedFileTypeRow(o, 0).caption, "C(ｿｰｽ) (*.c;*.h)");
    EXPECT_EQ(storedFileTypeRow(o, 0).pattern, "*.c;*.h");
}

} // namespace
} // namespace dorvan::jobs
