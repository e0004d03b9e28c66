/*
 * Runs view::find on report files written to a temporary directory: a text, a direction and a
 * start position go in, and the nearest match comes back as line and byte, or nothing. The search
 * text is UTF-8 while the files are in code page 932, and the offsets count bytes of the file.
 */
#include "TestEnv.h"

#include "view/Search.h"

#include <gtest/gtest.h>

namespace dorvan {
namespace {

using namespace std::string_literals;

class SearchTest : public test::TempDirTest
{
};

TEST_F(SearchTest, ForwardBackwardWrapAndCaseBlind)
{
    // Line 1 holds 日本語 and "Abc"; line 2 "ＡＢＣ" (full-width) and 　@ (the
    // ideographic space 81 40 ends in the byte of "@").
    test::writeFile(path("r.txt"), "first abc\r\n"
                                   "\x93\xFA\x96\x7B\x8C\xEA Abc\r\n"
                                   "\x82\x60\x82\x61\x82\x62 \x81\x40@\r\n"
                                   "last abc\r\n"s);
    view::ReportFile f;
    ASSERT_TRUE(f.open(path("r.txt")));
    const struct
    {
        const char *name;
        std::string text;
        bool caseBlind, forward;
        size_t line, byte;
        long wantLine; // -1: no match
        size_t wantByte;
    } cases[] = {
        {"forward from the top", "abc", false, true, 0, 0, 0, 6},
        {"forward past a match", "abc", false, true, 0, 6, 3, 5},
        {"wraps round", "first", false, true, 1, 0, 0, 0},
        {"backward", "abc", false, false, 3, 5, 0, 6},
        {"backward wraps", "last", false, false, 0, 0, 3, 0},
        {"japanese", "本語", false, true, 0, 0, 1, 2},
        {"case matters", "Abc", false, true, 0, 6, 1, 7},
        {"case-blind ascii", "ABC", true, true, 0, 6, 1, 7},
        {"case-blind full-width", "ａｂｃ", true, true, 0, 0, 2, 0},
        {"full-width is no ascii", "abc", true, true, 1, 7, 3, 5},
        {"a trail byte starts no match", "@", false, true, 0, 0, 2, 9},
        {"absent", "xyz", false, true, 0, 0, -1, 0},
    };
    for (const auto &c : cases) {
        view::FindRequest request{c.text, c.caseBlind, c.forward};
        const auto m = view::find(f, request, c.line, c.byte);
        if (c.wantLine < 0) {
            EXPECT_FALSE(m.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(m.has_value()) << c.name;
        EXPECT_EQ(m->line, static_cast<size_t>(c.wantLine)) << c.name;
        EXPECT_EQ(m->byte, c.wantByte) << c.name;
    }
}

TEST_F(SearchTest, FindsAcrossRunsOfLines)
{
    // More lines than one run of the search reads (4096).
    std::string bytes;
    // The number in the text equals the line index, so the expected line can be read from the
    // search text.
    for (int i = 0; i < 10000; ++i)
        bytes += "line " + std::to_string(i) + "\r\n";
    test::writeFile(path("big.txt"), bytes);
    view::ReportFile f;
    ASSERT_TRUE(f.open(path("big.txt")));
    auto m = view::find(f, {"line 9999", false, true}, 0, 0);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->line, 9999u);
    m = view::find(f, {"line 5000\r", false, false}, 9999, 0);
    EXPECT_FALSE(m.has_value());
    m = view::find(f, {"line 4095", false, false}, 9000, 0);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->line, 4095u);
}

} // namespace
} // namespace dorvan
