// Display forms and keys of single lines. Shift_JIS bytes as hex escapes:
// \x82\xa0 is "あ", \x81\x40 the full-width space, \x82\x81 "ａ", \x82\x60 "Ａ".
#include "compare/LineKeys.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace dorvan::compare {
namespace {

using Tweak = std::function<void(settings::CompareOptions &)>;

// Every call builds its own options and maker, so no setting leaks from one case to the next. The
// entry is read after the maker, and often the line, is gone, so its display and key must not
// point into either.
LineEntry entryOf(const std::string &line, const Tweak &tweak, std::int64_t *weight = nullptr)
{
    settings::CompareOptions options;
    // Runs before the maker is built, so the maker sees the final options from its construction
    // on.
    tweak(options);
    LineKeyMaker maker(options);
    LineEntry e;
    std::int64_t w = maker.MakeLineEntry(line, e);
    if (weight)
        *weight = w;
    return e;
}

// A TAB fills up to the next multiple of width: with width 8, "a\tb" has its TAB in column 2,
// which becomes seven spaces and puts b in column 9. Space mode 0 keeps the spaces a trailing TAB
// turns into.
Tweak tabs(int width, int spaceMode = 0)
{
    return [=](settings::CompareOptions &o) {
        o.OptTABtoSPACE = 1;
        o.OptTABtoKETA = width;
        o.OptSpData = spaceMode;
    };
}

Tweak spaces(int mode)
{
    return [=](settings::CompareOptions &o) { o.OptSpData = mode; };
}

// Columns count bytes from 1 and both ends belong to the range: 2 to 5 of "x a b y" is " a b",
// which mode 2 turns into "ab". A double-byte character may be cut in half.
Tweak range(int from, int to, int mode = 0)
{
    return [=](settings::CompareOptions &o) {
        o.OptSTCol = from;
        o.OptEDCol = to;
        o.OptSpData = mode;
    };
}

Tweak foldCase(int mode = 1)
{
    return [=](settings::CompareOptions &o) {
        // 0 is the value that turns folding on; keys then come out in upper case.
        o.OptUpperCase = 0;
        o.OptSpData = mode;
    };
}

TEST(LineKeys, DisplayAndKey)
{
    struct Case
    {
        const char *name;
        std::string line;
        Tweak tweak;
        // TABs are expanded and trailing spaces dropped here, but the range, the folding and mode
        // 2's removal of inner spaces leave it alone.
        std::string display;
        // The space mode applies after the cut: "ab  cd" in columns 1 to 4 gives "ab  ", then "ab"
        // in mode 1.
        std::string key;
    } cases[] = {
        {"TAB to column 9", "a\tb", tabs(8), "a       b", "a       b"},
        {"TAB in column 8 is one space", "1234567\tb", tabs(8), "1234567 b", "1234567 b"},
        {"TAB in column 9 is eight spaces", "12345678\tb", tabs(8), "12345678        b",
         "12345678        b"},
        {"TAB width 4 in column 1", "\tx", tabs(4), "    x", "    x"},
        {"TAB width 4 after abc", "abc\td", tabs(4), "abc d", "abc d"},
        {"full-width character before a TAB counts 2", "\x82\xa0\tb", tabs(8), "\x82\xa0      b",
         "\x82\xa0      b"},
        {"two TABs", "\t\tz", tabs(4), "        z", "        z"},
        {"TABs stay without conversion", "a\tb", spaces(0), "a\tb", "a\tb"},
        {"trailing TAB spaces are dropped in mode 1", "a\t", tabs(8, 1), "a", "a"},
        {"mode 0 keeps trailing spaces", "abc   ", spaces(0), "abc   ", "abc   "},
        {"mode 1 drops trailing spaces", "abc   ", spaces(1), "abc", "abc"},
        {"mode 1 keeps inner spaces", " a b", spaces(1), " a b", " a b"},
        {"mode 2 drops every space",
         " a b\x81\x40"
         "c  ",
         spaces(2),
         " a b\x81\x40"
         "c",
         "abc"},
        {"mode 2 keeps TABs", "a\tb", spaces(2), "a\tb", "a\tb"},
        {"mode 2 finds a full-width space only where a character starts", "\x88\x81\x40", spaces(2),
         "\x88\x81\x40", "\x88\x81\x40"},
        {"range cuts the key, not the display", "123456abc", range(7, 72), "123456abc", "abc"},
        {"range end", "abcdefgh", range(1, 3), "abcdefgh", "abc"},
        {"start beyond the line gives an empty key", "abc", range(7, 72), "abc", ""},
        {"mode 1 strips the range again", "ab  cd", range(1, 4, 1), "ab  cd", "ab"},
        {"mode 2 works on the range", "x a b y", range(2, 5, 2), "x a b y", "ab"},
        {"a straddling character keeps its bytes inside", "\x82\xa0\x82\xa2\x82\xa4", range(2, 3),
         "\x82\xa0\x82\xa2\x82\xa4", "\xa0\x82"},
        {"case folded", "Abc", foldCase(), "Abc", "ABC"},
        {"full-width letters folded",
         "\x82\x81"
         "b",
         foldCase(),
         "\x82\x81"
         "b",
         "\x82\x60"
         "B"},
        {"case folded in mode 2", "a B", foldCase(2), "a B", "AB"},
        {"case kept by default", "Abc", spaces(1), "Abc", "Abc"},
    };
    for (const Case &c : cases) {
        LineEntry e = entryOf(c.line, c.tweak);
        EXPECT_EQ(e.display, c.display) << c.name;
        EXPECT_EQ(e.key(), c.key) << c.name;
        // An empty key does not make an entry the end: "abc" cut to columns 7 to 72 is still a
        // line.
        EXPECT_FALSE(e.end) << c.name;
    }
}

TEST(LineKeys, EqualKeys)
{
    struct Case
    {
        const char *name;
        std::string a, b;
        Tweak tweak;
        bool equal;
    } cases[] = {
        {"trailing spaces in mode 1", "abc   ", "abc", spaces(1), true},
        {"trailing spaces in mode 0", "abc   ", "abc", spaces(0), false},
        {"all spaces in mode 2",
         "a b\x81\x40"
         "c",
         "abc", spaces(2), true},
        {"outside the range", "XXXXXXabc", "YYYYYYabc", range(7, 72), true},
        {"beyond the range end", "abc1", "abc2", range(1, 3), true},
        {"both lines shorter than the start", "ab", "cd", range(7, 72), true},
        {"letter case folded", "Abc", "ABC", foldCase(), true},
        {"letter case counts", "Abc", "ABC", spaces(1), false},
        {"one byte differs", "abcdefghijklmnopq", "abcdefghijklmnopr", spaces(1), false},
    };
    for (const Case &c : cases) {
        // Both sides use one tweak, since keys made under different options are not comparable.
        LineEntry a = entryOf(c.a, c.tweak), b = entryOf(c.b, c.tweak);
        // The last case differs only in its 17th byte, so a comparison that stops after 8 or 16
        // bytes fails here.
        EXPECT_EQ(keysEqual(a, b), c.equal) << c.name;
    }
}

TEST(LineKeys, EndOfFileEqualsNoLine)
{
    LineEntry ff = entryOf("\xFF", spaces(1));
    LineEntry empty = entryOf("", spaces(1));
    LineEntry end, end2;
    end.setEnd();
    end2.setEnd();
    EXPECT_FALSE(keysEqual(ff, end));
    EXPECT_FALSE(keysEqual(end, empty));
    // Even two ends are unequal, so a caller has to test for the end itself and cannot rely on the
    // keys.
    EXPECT_FALSE(keysEqual(end, end2));
    EXPECT_TRUE(keysEqual(ff, entryOf("\xFF", spaces(1))));
}

TEST(LineKeys, ProgressWeightIsExpandedLengthPlusTwo)
{
    std::int64_t weight = 0;
    LineEntry e = entryOf("a\t", tabs(8, 1), &weight);
    EXPECT_EQ(e.display, "a");
    // The TAB expands the line to 8 bytes, and 8 + 2 = 10: the weight is taken before mode 1
    // shortens the display to one byte.
    EXPECT_EQ(weight, 10);
    // The literal is split because b is a hex digit and would be read as part of the escape. The
    // weight counts bytes, not characters: 2 + 1 + 2 = 5.
    entryOf("\x82\xa0"
            "b",
            spaces(1), &weight);
    EXPECT_EQ(weight, 5);
}

TEST(LineKeys, EntryBuffersAreReused)
{
    settings::CompareOptions options;
    LineKeyMaker maker(options);
    LineEntry e;
    // The long line comes first so that the buffer is already large enough for the short one; in
    // the other order it would have to grow and could move.
    maker.MakeLineEntry(std::string(200, 'x'), e);
    const char *buffer = e.display.data();
    maker.MakeLineEntry("short line   ", e);
    EXPECT_EQ(e.display, "short line");
    EXPECT_EQ(e.display.data(), buffer);
}

} // namespace
} // namespace dorvan::compare
