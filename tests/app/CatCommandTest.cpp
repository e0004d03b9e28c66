/*
 * Runs the dorvan program with --cat and --view and checks its standard output, standard error and
 * exit status. The fixture writes a small old and new tree in CP932, and the tests let other
 * dorvan commands make their reports from it in the same directory, then hand those reports to
 * --cat. The expected text comes from the iconv program, so the command is measured against a
 * converter outside the project. Colour is checked apart from the text, by stripping the SGR
 * sequences or by looking at how a line starts.
 */
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace dorvan {
namespace {

using namespace std::string_literals;
using test::RunResult;
using test::writeFile;

// What iconv -f CP932 -t UTF-8 makes of the file, with every CR LF turned
// into LF: the form --cat must write byte for byte.
std::string iconvWithLf(const std::string &file)
{
    std::string out;
    // The path stands between single quotes in a shell command, so it must not hold a single quote
    // itself.
    FILE *p = ::popen(("iconv -f CP932 -t UTF-8 '" + file + "'").c_str(), "r");
    if (!p)
        return "(iconv failed)";
    char buf[65536];
    // fread gives 0 at the end and on an error alike; the status from pclose below is what tells a
    // conversion that broke off from a finished one.
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    if (::pclose(p) != 0)
        return "(iconv failed)";
    std::string lf;
    // A CR is dropped only when LF follows it, so "a\rb\r\n" becomes "a\rb\n" and a CR as the very
    // last byte stays.
    for (size_t i = 0; i < out.size(); ++i)
        if (!(out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n'))
            lf.push_back(out[i]);
    return lf;
}

std::string withoutSgr(const std::string &s)
{
    std::string plain;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\x1B' && i + 1 < s.size() && s[i + 1] == '[') {
            // i lands on the closing m, and the loop's ++i steps over it.
            i = s.find('m', i);
            continue;
        }
        plain.push_back(s[i]);
    }
    return plain;
}

// The first line of text that holds needle.
std::string lineWith(const std::string &text, const std::string &needle)
{
    const size_t at = text.find(needle);
    if (at == std::string::npos)
        return {};
    // When no LF stands before the needle, rfind gives npos and npos + 1 wraps to 0, the start of
    // the text.
    const size_t start = text.rfind('\n', at) + 1;
    // The LF is part of the returned line; the check for the colour reset before it relies on
    // that.
    return text.substr(start, text.find('\n', at) + 1 - start);
}

class CatCommandTest : public test::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // Japanese text with half-width kana, a NEC special (①, 87 40), an
        // IBM extension (ⅰ, FA 40), the wave dash and the yen-less backslash.
        const std::string common =
            "int a = 1;\r\n"
            "\x93\xFA\x96\x7B\x8C\xEA \xB6\xC5 \x87\x40 \xFA\x40 \x81\x60 \\\r\n"s;
        // The two versions differ by one replaced line and one added line, so a report has a
        // changed, an added and unchanged rows to colour.
        writeFile(path("old/a.c"), common + "same\r\nold line\r\nend\r\n");
        writeFile(path("new/a.c"), common + "same\r\nnew line\r\nadded\r\nend\r\n");
        // One file exists only in old and one only in new, which gives --dircomp an entry for
        // either side. The old one has a Japanese name, so the listing itself holds double-byte
        // text.
        writeFile(path("old/\xE6\x97\xA5.txt"), "x\r\n");
        writeFile(path("new/b.txt"), "y\r\n");
    }
    RunResult dorvan(const std::vector<std::string> &args)
    {
        return test::runDorvan(args, dir(), dir());
    }
};

TEST_F(CatCommandTest, EveryOutputKindIsIconvsUtf8WithLf)
{
    // ASSERT stops the test here when a command fails, since the loop below would otherwise run on
    // outputs that were not made.
    ASSERT_EQ(
        dorvan({"--comp", "old", "new", "a.c", "--sbn", "--mrg", "--csv", "--outdir", "."}).status,
        0);
    ASSERT_EQ(dorvan({"--set", "OptSimple=1", "--set", "OptOutLineVar=1", "--set", "LineNoAdd=1",
                      "--old", "old/a.c", "--new", "new/a.c", "--out", "vertical.txt"})
                  .status,
              0);
    ASSERT_EQ(dorvan({"--dircomp", "old", "new", "--out", "dir.lst"}).status, 0);
    ASSERT_EQ(dorvan({"--diredit", "old", "--out", "old.ddf"}).status, 0);
    ASSERT_EQ(dorvan({"--stepcount", "new/a.c", "--out", "step.txt"}).status, 0);
    ASSERT_EQ(dorvan({"--stepcsv", "new", "--out", "STEP.CSV"}).status, 0);
    // The first four names are those --comp forms from a.c and for its CSV; the other five are the
    // --out names given above.
    const char *outputs[] = {"a_c_COMP.TXT", "a_c_SBN.TXT",  "a_MRG.c",
                             "Dorvan.CSV",   "vertical.txt", "dir.lst",
                             "old.ddf",      "step.txt",     "STEP.CSV"};
    for (const char *name : outputs) {
        ASSERT_TRUE(test::fileExists(path(name))) << name;
        const std::string expected = iconvWithLf(path(name));
        // The test captures the output, so auto must come out as plain as never.
        for (const char *color : {"--color=never", "--color=auto"}) {
            RunResult r = dorvan({"--cat", name, color});
            EXPECT_EQ(r.status, 0) << name << " " << color;
            EXPECT_EQ(r.err, "") << name;
            EXPECT_EQ(r.out, expected) << name << " " << color;
        }
        // Colour adds only SGR sequences.
        RunResult colored = dorvan({"--cat", "--color=always", name});
        EXPECT_EQ(withoutSgr(colored.out), expected) << name;
    }
}

TEST_F(CatCommandTest, BytesOutsideLineEndsStayAsTheyAre)
{
    // A lone CR, a last line without LF, control codes and every half-width
    // katakana.
    std::string kana;
    // 0xA1 to 0xDF are the 63 single-byte katakana codes of CP932, each becoming three bytes in
    // UTF-8.
    for (int c = 0xA1; c <= 0xDF; ++c)
        kana.push_back(static_cast<char>(c));
    writeFile(path("odd.txt"), "a\rb\r\n\x01\x1A\x7F\t" + kana + "\r\nlast\r"s);
    // The file is read 4 MiB at a time: a CR LF and a double-byte
    // character across the edges of the blocks.
    std::string big(4u * 1024 * 1024 - 1, 'x');
    big += "\r\n";
    // The text so far is 4 MiB + 1 bytes long, and the y's bring it to 8 MiB - 3. The bytes 93 FA
    // then fill two of the three left, 96 is the last of the second block and 7B the first of the
    // third.
    big += std::string(4u * 1024 * 1024 - 4, 'y') + "\x93\xFA\x96\x7B\r\n";
    writeFile(path("big.txt"), big);
    for (const char *name : {"odd.txt", "big.txt"}) {
        RunResult r = dorvan({"--cat", name});
        EXPECT_EQ(r.status, 0) << name;
        // A plain bool compare keeps a failure from printing both texts of more than 8 MiB.
        EXPECT_TRUE(r.out == iconvWithLf(path(name))) << name;
    }
}

TEST_F(CatCommandTest, ColourMarksTheLinesOfEachClass)
{
    ASSERT_EQ(dorvan({"--old", "old/a.c", "--new", "new/a.c", "--out", "r.txt"}).status, 0);
    const std::string out = dorvan({"--cat", "r.txt", "--color=always"}).out;
    // Yellow (33) marks a changed row, green (32) an added one and faint (2) the row with the
    // "(S001)" mark; an unchanged row starts with its own text.
    EXPECT_EQ(lineWith(out, "old line").substr(0, 5), "\x1B[33m") << out;
    EXPECT_EQ(lineWith(out, " \xE8\xBF\xBD\xE5\x8A\xA0 ").substr(0, 5), "\x1B[32m") << out; // 追加
    EXPECT_EQ(lineWith(out, "(S001)").substr(0, 4), "\x1B[2m") << out;
    EXPECT_EQ(lineWith(out, "same").substr(0, 4), "same");
    const std::string changed = lineWith(out, "old line");
    // The reset stands before the LF, so the colour ends with its line.
    EXPECT_EQ(changed.substr(changed.size() - 4), "\x1B[m\n");

    // The comma expression runs --dircomp for the file it writes and then yields that file's name.
    // The local dir hides the fixture's dir() from here on.
    const std::string dir = (dorvan({"--dircomp", "old", "new", "--out", "d.lst"}), "d.lst");
    const std::string listed = dorvan({"--cat", dir, "--color=always"}).out;
    // A file found only in new is green, one found only in old is red.
    EXPECT_EQ(lineWith(listed, "b.txt").substr(0, 5), "\x1B[32m") << listed;
    EXPECT_EQ(lineWith(listed, "\xE6\x97\xA5.txt").substr(0, 5), "\x1B[31m") << listed;

    // Piped, auto writes no colour, NO_COLOR or not; never writes none.
    ::setenv("NO_COLOR", "1", 1);
    EXPECT_EQ(dorvan({"--cat", "r.txt", "--color"}).out.find('\x1B'), std::string::npos);
    ::unsetenv("NO_COLOR");
    EXPECT_EQ(dorvan({"--cat", "r.txt"}).out.find('\x1B'), std::string::npos);
    EXPECT_EQ(dorvan({"--cat", "r.txt", "--color=never"}).out.find('\x1B'), std::string::npos);
}

TEST_F(CatCommandTest, UsageAndReadErrorsExit2)
{
    // /dev/zero never ends, so it has to be refused by its kind before reading starts.
    const struct
    {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--cat"}, "dorvan: --cat needs a FILE\n"},
        {{"--cat", "a", "b"}, "dorvan: --cat takes one FILE\n"},
        {{"--cat", "x", "--color=sometimes"},
         "dorvan: --color takes auto, always or never: --color=sometimes\n"},
        {{"--cat", "missing.txt"}, "dorvan: missing.txt: No such file or directory\n"},
        {{"--cat", "old"}, "dorvan: old: Is a directory\n"},
        {{"--cat", "/dev/zero"}, "dorvan: /dev/zero: Not a regular file\n"},
    };
    for (const auto &c : cases) {
        RunResult r = dorvan(c.args);
        EXPECT_EQ(r.status, 2) << c.args.back();
        EXPECT_EQ(r.out, "") << c.args.back();
        // The first line is compared with its LF; a message without one leaves an empty string
        // here and fails.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.err) << c.args.back();
    }
}

TEST_F(CatCommandTest, ViewNeedsOneReadableFileAndADisplay)
{
    // Without a display the viewer says so and points to --cat; a file that
    // cannot be read is said first.
    const char *vars[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
    std::vector<std::pair<std::string, std::string>> saved;
    // Variables that are set are saved and the rest passed over, so the last loop restores just
    // what was there.
    for (const char *v : vars)
        if (const char *value = std::getenv(v))
            saved.emplace_back(v, value);
    for (const char *v : vars)
        ::unsetenv(v);
    // This file must exist for the first case to get past the file check and reach the missing
    // display.
    writeFile(path("r.txt"), "x\r\n");
    const struct
    {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--view", "r.txt"},
         "dorvan: no display to open the viewer on; try dorvan --cat " + path("r.txt") + "\n"},
        {{"--view", "missing.txt"},
         "dorvan: " + path("missing.txt") + ": No such file or directory\n"},
        {{"--view"}, "dorvan: --view takes one FILE\n"},
        {{"--view", "a", "b"}, "dorvan: --view takes one FILE\n"},
    };
    for (const auto &c : cases) {
        RunResult r = dorvan(c.args);
        EXPECT_EQ(r.status, 2) << c.args.back();
        EXPECT_EQ(r.out, "") << c.args.back();
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.err) << c.args.back();
    }
    // The checks above are EXPECT, not ASSERT, so a failed one still gets here and later tests
    // find their environment again.
    for (const auto &[name, value] : saved)
        ::setenv(name.c_str(), value.c_str(), 1);
}

} // namespace
} // namespace dorvan
