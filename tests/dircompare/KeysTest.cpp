#include "dircompare/DateText.h"
#include "dircompare/Expand.h"
#include "dircompare/InfoRecord.h"
#include "dircompare/NameCodec.h"

#include "charset/Sjis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <random>

namespace dorvan::dircompare {
namespace {

TEST(NameCodec, EncodesWithoutLossAndReadsBack)
{
    struct Case
    {
        const char *name;
        const char *sjis;
    };
    const Case cases[] = {
        {"plain.txt", "plain.txt"},
        {"a,b c.txt", "a,b c.txt"},
        {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "\x93\xFA\x96\x7B.txt"}, // 日本.txt
        {"\xEF\xBD\xB6\xEF\xBE\x9E", "\xB6\xDE"},                 // ｶﾞ half-width
        {"caf\xC3\xA9.txt", "caf&#xE9;.txt"},                     // é has no form
        {"\xC3\xA9\xC3\x89", "&#xE9;&#xC9;"},
        {"\xE3\x80\x9C", "&#x301C;"},      // 〜 would come back as ～ (U+FF5E)
        {"\xEF\xBD\x9E", "\x81\x60"},      // ～ itself keeps its form
        {"\xF0\x9F\x98\x80", "&#x1F600;"}, // outside the BMP
        {"a\xFF"
         "b",
         "a&#xDCFF;b"},                               // a byte that is no UTF-8
        {"\xED\xA0\x80", "&#xDCED;&#xDCA0;&#xDC80;"}, // an encoded surrogate is three bytes
        {"x&#x41;y", "x&#x26;#x41;y"},                // a literal reference is escaped
        {"R&D", "R&D"},
        {"a\nb\rc", "a&#xA;b&#xD;c"},
        {"?", "?"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(encodeName(c.name), c.sjis) << c.name;
        EXPECT_EQ(decodeName(encodeName(c.name)), c.name) << c.name;
    }
    // Files written elsewhere: a reference that is not one stays as it is.
    EXPECT_EQ(decodeName("&#xZZ;&#x;&#x110000;&#x41"), "&#xZZ;&#x;&#x110000;&#x41");
}

TEST(NameCodec, KeysNormaliseCaseAndWidth)
{
    struct Case
    {
        const char *text;
        bool binary;
        bool kana;
        const char *key;
    };
    const Case cases[] = {
        {"/Sub/a.txt", true, true, "/Sub/a.txt"},
        {"/Sub/a.txt", false, true, "/SUB/A.TXT"},
        {"a b", true, false, "\x82\x81\x81\x40\x82\x82"},              // ａ　ｂ
        {"a", false, false, "\x82\x60"},                               // Ａ
        {"\xEF\xBD\x81", false, true, "\x82\x60"},                     // full-width ａ -> Ａ
        {"\xEF\xBD\xB6\xEF\xBE\x9E", true, false, "\x83\x4B"},         // ｶﾞ -> ガ
        {"\xEF\xBE\x8A\xEF\xBE\x9F", true, false, "\x83\x70"},         // ﾊﾟ -> パ
        {"\xEF\xBD\xB3\xEF\xBE\x9E", true, false, "\x83\x94"},         // ｳﾞ -> ヴ
        {"\xEF\xBE\x9C\xEF\xBE\x9E", true, false, "\x83\x8F\x81\x4A"}, // ﾜﾞ -> ワ゛
        {"\xEF\xBD\xB1\xEF\xBD\xA1", true, false, "\x83\x41\x81\x42"}, // ｱ｡ -> ア。
        {"\xEF\xBD\xB6\xEF\xBE\x9E", true, true, "\xB6\xDE"},          // kept apart with DCompKana
        {"caf\xC3\xA9", false, true, "CAF&#xC9;"},                     // é -> É, then referenced
        {"x&#x41;", true, true, "x&#x26;#x41;"},
    };
    for (const Case &c : cases) {
        KeyOptions o{c.binary, c.kana};
        std::string key;
        appendKey(key, c.text, o);
        EXPECT_EQ(key, c.key) << c.text << " binary " << c.binary << " kana " << c.kana;
        EXPECT_EQ(key, encodeName(NormalizeKey(c.text, o))) << c.text;
    }
}

TEST(DateText, FormatsAndParses)
{
    EXPECT_EQ(DateText(civilFromFields(2024, 1, 2, 3, 4, 5)), "2024/01/02 03:04:05");
    EXPECT_EQ(DateText(civilFromFields(2024, 12, 31, 0, 0, 0)), "2024/12/31");
    EXPECT_EQ(DateText(civilFromFields(1999, 2, 28, 23, 59, 59)), "1999/02/28 23:59:59");
    struct Case
    {
        const char *text;
        bool ok;
        CivilTime expected;
    };
    const Case cases[] = {
        {"2024/01/02 03:04:05", true, civilFromFields(2024, 1, 2, 3, 4, 5)},
        {"2024/1/2 3:04:05", true, civilFromFields(2024, 1, 2, 3, 4, 5)},
        {"2024/02/29", true, civilFromFields(2024, 2, 29, 0, 0, 0)},
        {"2023/02/29", false, 0},
        {"2100/02/29", false, 0}, // a century that is no leap year
        {"2000/02/29", true, civilFromFields(2000, 2, 29, 0, 0, 0)},
        {"10000/01/01", true, civilFromFields(10000, 1, 1, 0, 0, 0)},
        {"-0044/03/15 12:00:00", true, civilFromFields(-44, 3, 15, 12, 0, 0)},
        {"024/01/02", false, 0},
        {"-/01/02", false, 0},
        {"2024/13/01", false, 0},
        {"2024/01/02 24:00:00", false, 0},
        {"2024/01/02 ", false, 0},
        {"2024/01/02 03:04", false, 0},
        {"24/01/02", false, 0},
        {"", false, 0},
    };
    // The reader takes every date the writer writes.
    for (CivilTime t :
         {civilFromFields(1, 1, 1, 0, 0, 0), civilFromFields(9999, 12, 31, 23, 59, 59),
          civilFromFields(10000, 1, 1, 0, 0, 1), civilFromFields(123456, 7, 8, 9, 10, 11),
          civilFromFields(0, 2, 29, 0, 0, 0), civilFromFields(-1, 12, 31, 23, 59, 59)}) {
        CivilTime back = 0;
        EXPECT_TRUE(parseDateText(DateText(t), back)) << DateText(t);
        EXPECT_EQ(back, t) << DateText(t);
    }
    for (const Case &c : cases) {
        CivilTime t = 0;
        EXPECT_EQ(parseDateText(c.text, t), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(t, c.expected) << c.text;
        }
    }
}

// The walk's converter of file times gives what the C library gives, also
// across the changes of a zone: whole hours, half an hour (Lord Howe), a
// rule at odd seconds, leap seconds (right/UTC), far past and future.
TEST(DateText, LocalTimesEqualTheLibraryAcrossZoneChanges)
{
    const char *saved = std::getenv("TZ");
    const std::string before = saved != nullptr ? saved : "";
    const char *zones[] = {"Asia/Tokyo", "America/New_York", "Australia/Lord_Howe", "right/UTC",
                           "AAA3BBB,M3.2.0/2:07:30,M11.1.0/1:03:10"};
    std::mt19937_64 random(61);
    for (const char *zone : zones) {
        ::setenv("TZ", zone, 1);
        ::tzset();
        LocalTimes times;
        auto check = [&](std::time_t t) {
            ASSERT_EQ(times.civil(t), civilFromLocal(t)) << zone << " at " << t;
        };
        // Every 7 seconds through days around changes of 2016 (a leap
        // second at its end) and 2024, then at random.
        for (std::time_t start : {std::time_t{1457568000}, std::time_t{1483142400},
                                  std::time_t{1710028800}, std::time_t{1730592000}})
            for (std::time_t t = start; t < start + 2 * 86400; t += 7)
                check(t);
        for (int i = 0; i < 20000; ++i)
            check(static_cast<std::time_t>(random() % (std::uint64_t{1} << 36)) -
                  (std::time_t{1} << 35));
        check(std::numeric_limits<std::time_t>::max());
        check(std::numeric_limits<std::time_t>::min());
    }
    if (saved != nullptr)
        ::setenv("TZ", before.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TEST(InfoRecord, SplitsFromTheRight)
{
    struct Case
    {
        const char *line;
        bool ok;
        const char *dir;
        const char *name;
        const char *date;
        const char *size;
    };
    const Case cases[] = {
        {"/,a.txt,2024/01/02 03:04:05,12", true, "/", "a.txt", "2024/01/02 03:04:05", "12"},
        {"/,a,b.txt,2024/01/02,1", true, "/", "a,b.txt", "2024/01/02", "1"},
        {"/x,y/,z,2024/01/02,1", true, "/x,y/", "z", "2024/01/02", "1"},
        {"/a,/,,b,2024/01/02,1", true, "/a,/", ",b", "2024/01/02", "1"},
        {"\\sub\\,a.txt,2024/01/02,3", true, "\\sub\\", "a.txt", "2024/01/02", "3"},
        {"/,a.txt,2024/01/02", false, "", "", "", ""},
        {"a.txt", false, "", "", "", ""},
        {"", false, "", "", "", ""},
        {"/x,y,z,2024/01/02,1", false, "", "", "", ""}, // two commas and no "/," to split at
    };
    for (const Case &c : cases) {
        InfoRecord r;
        ASSERT_EQ(splitInfoRecord(c.line, r), c.ok) << c.line;
        if (!c.ok)
            continue;
        EXPECT_EQ(r.relativeDir, c.dir) << c.line;
        EXPECT_EQ(r.name, c.name) << c.line;
        EXPECT_EQ(r.dateText, c.date) << c.line;
        EXPECT_EQ(r.sizeText, c.size) << c.line;
    }
    long long size = 0;
    EXPECT_TRUE(parseSize("5368709120", size));
    EXPECT_EQ(size, 5368709120LL);
    EXPECT_FALSE(parseSize("-1", size));
    EXPECT_FALSE(parseSize("12a", size));
    EXPECT_FALSE(parseSize("", size));
}

TEST(Sorting, CompareKeyIsUnsignedBytesPrefixFirst)
{
    EXPECT_EQ(CompareKey("a", "a"), 0);
    EXPECT_EQ(CompareKey("a", "ab"), -1);
    EXPECT_EQ(CompareKey("ab", "a"), 1);
    EXPECT_EQ(CompareKey("", "a"), -1);
    EXPECT_EQ(CompareKey("\x82\xA0", "z"), 1); // a lead byte sorts after ASCII
    EXPECT_EQ(CompareKey("Z", "a"), -1);
}

TEST(Sorting, EqualKeysKeepTheirListingOrder)
{
    std::vector<std::string> keys = {"b", "a", "a", "c", "a"};
    std::vector<int> data = {0, 1, 2, 3, 4};
    SortKeyed(keys, data, 0, 4);
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "a", "a", "b", "c"}));
    EXPECT_EQ(data, (std::vector<int>{1, 2, 4, 0, 3}));
    keys = {"z", "b", "a", "b", "y"};
    data = {0, 1, 2, 3, 4};
    SortKeyed(keys, data, 1, 3); // only the given range moves
    EXPECT_EQ(data, (std::vector<int>{0, 2, 1, 3, 4}));

    // Many entries of one name (a site with index.html in every directory):
    // the order among them is the listing order.
    Side many;
    many.addDirectory("", "", "");
    for (int i = 0; i < 40000; ++i)
        many.addEntry(i % 3 == 0 ? "INDEX.HTML" : "A" + std::to_string(i % 7), std::to_string(i), 0,
                      0);
    sortEntries(many);
    for (size_t i = 1; i < many.entries.size(); ++i) {
        const std::string before = keyText(many.key(many.entries[i - 1]));
        const std::string key = keyText(many.key(many.entries[i]));
        ASSERT_LE(CompareKey(before, key), 0) << i;
        if (before == key) {
            ASSERT_LT(std::stoi(std::string(many.entries[i - 1].Name())),
                      std::stoi(std::string(many.entries[i].Name())))
                << i;
        }
    }

    // Entries sort exactly as SortKeyed sorts their keys, also with long
    // shared prefixes and many duplicates.
    Side side;
    side.addDirectory("", "", "");
    std::vector<std::string> k2;
    std::vector<int> d2;
    for (int i = 0; i < 300; ++i) {
        std::string key = "/common/prefix/" + std::to_string((i * 7919) % 37);
        side.addEntry(key, std::to_string(i), 0, 0);
        k2.push_back(key);
        d2.push_back(i);
    }
    sortEntries(side);
    SortKeyed(k2, d2, 0, static_cast<std::ptrdiff_t>(k2.size()) - 1);
    for (size_t i = 0; i < side.entries.size(); ++i)
        ASSERT_EQ(side.entries[i].Name(), std::to_string(d2[i])) << i;

    std::vector<std::string> names = {"b", "B", "a", "\xE3\x81\x82", "A"};
    SortNames(names, 0, 4);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "a", "b", "\xE3\x81\x82"}));
}

// The entry sort and the key compare against a plain stable sort of the
// keys written out, on keys made to meet their hard cases: long shared
// prefixes, keys ending at and around each eight-byte step, keys that are
// prefixes of others, bytes 0x01 and 0xFF, bytes beside the letters and
// letters with the top bit set (0xE1), many duplicates; each key split
// at any byte between its directory's part and the entry's own, which is
// kept as the name itself, as the name in lower case or as a text of its
// own. The directories may hold each other's keys as prefixes, or hold
// names that run into another directory's key ("B/X" in "/A/" beside
// "/A/B/").
TEST(Sorting, EntrySortEqualsAStableSortOfTheKeys)
{
    std::mt19937 random(20261218);
    const std::string prefixes[] = {"", "/DRIVERS/GPU/DRM/AMD/DISPLAY/DC/", "/A/", "/A/B",
                                    "/DRIVERS/GPU/DRM/"};
    const std::string pieces[] = {"",         "X",         "\x01",     "\xFF", "ABCDEFG",
                                  "ABCDEFGH", "ABCDEFGHI", "/",        ".C",   "\x81\x5E",
                                  "12345678", "`@[{",      "\xE1\xFAZ"};
    int forms[3] = {};
    for (int round = 0; round < 200; ++round) {
        Side side;
        std::vector<std::string> keys;
        const size_t count = 1 + random() % 400;
        for (size_t i = 0; i < count; ++i) {
            std::string key = prefixes[random() % std::size(prefixes)];
            for (int n = random() % 4; n > 0; --n)
                key += pieces[random() % std::size(pieces)];
            keys.push_back(key);
            // Every other round splits after the last "/", as a tree's
            // directories do.
            const size_t split = round % 2 == 0 ? key.rfind('/') + 1 : random() % (key.size() + 1);
            const std::string own = key.substr(split);
            std::string name = own;
            if (random() % 3 == 1)
                for (char &c : name)
                    c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
            else if (random() % 2 == 1)
                name = "n" + std::to_string(i);
            side.addDirectory(key.substr(0, split), "/", "");
            ASSERT_TRUE(side.addEntry(own, name, static_cast<CivilTime>(i), 0));
            ASSERT_EQ(keyText(side.key(side.entries.back())), key) << i;
            ++forms[static_cast<int>(side.entries.back().keyForm())];
        }
        std::vector<size_t> order(count);
        for (size_t i = 0; i < count; ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return CompareKey(keys[a], keys[b]) < 0; });
        sortEntries(side);
        for (size_t i = 0; i < count; ++i)
            ASSERT_EQ(side.entries[i].Time, static_cast<CivilTime>(order[i]))
                << "round " << round << " at " << i;
        for (size_t i = 0; i < count; ++i) {
            const size_t j = random() % count;
            const DirEntry &a = side.entries[i];
            const DirEntry &b = side.entries[j];
            ASSERT_EQ(
                compareKeys(side.key(a), side.key(b)),
                CompareKey(keys[static_cast<size_t>(a.Time)], keys[static_cast<size_t>(b.Time)]))
                << "round " << round << ": " << i << " against " << j;
        }
    }
    for (int form : forms)
        EXPECT_GT(form, 1000);
}

TEST(FileTypes, PatternAndFilter)
{
    EXPECT_EQ(fileTypePattern(false, "*.OLD;*.BAK"), "*.*");
    EXPECT_EQ(fileTypePattern(true, "*.OLD;*.BAK"), "*.OLD;*.BAK");
    EXPECT_EQ(fileTypePattern(true, ""), "");
    struct Case
    {
        const char *pattern;
        const char *name;
        bool takes;
    };
    const Case cases[] = {
        {"*.*", "noext", true},         {"*.CBL", "a.CBL", true},         {"*.CBL", "a.cbl", false},
        {"*.OLD;*.BAK", "x.BAK", true}, {"*.OLD; *.BAK", "x.BAK", false}, // pieces are not trimmed
        {"", "a.txt", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FileTypeFilter(c.pattern).IsTargetFile(c.name), c.takes)
            << c.pattern << " " << c.name;
}

} // namespace
} // namespace dorvan::dircompare
