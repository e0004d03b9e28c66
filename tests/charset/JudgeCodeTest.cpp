/*
 * Pins down how a byte string is matched to a charset code. Tables of byte strings drive the whole
 * judgement, the search for a telling byte, the check for sequences EUC-JP cannot hold, and the
 * single scorers. Randomised rounds then compare two routes to one answer: the judged slice
 * against the whole input, and JudgeCode against JudgeCodeByScores. Many inputs are built around
 * offset 10,000, where the judged range ends, so their lengths matter as much as their bytes.
 */
#include "charset/JudgeCode.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace dorvan::charset {
namespace {

using namespace std::string_literals;

std::string repeat(std::string_view s, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; ++i)
        out.append(s);
    return out;
}

// One input and the code expected for it. The bytes are a std::string built from s-suffixed
// literals where a NUL occurs, since a plain literal would be cut at its first NUL.
struct JudgeCase
{
    const char *name;
    std::string bytes;
    std::string_view code;
};

TEST(JudgeCode, CertaintiesAndTieOrder)
{
    // Much of the filler is chosen by offset. In "xA" the capital lands on an odd offset, where it
    // is the high byte of a little-endian UTF-16 unit and rules UTF-16 out. Range rows count
    // bytes: 9999 letters put ESC at offset 9999, the last one judged, while 2 + 2 * 4999 puts it
    // at 10,000, just outside. The ESC opening the "nul past the range" row is a telling byte,
    // which keeps the judged range at the head and so leaves the NULs out.
    const JudgeCase cases[] = {
        // ISO-2022-JP escapes win whatever else the bytes hold.
        {"jis escape kanji", "\x1B\x24\x42\x46\x7C\x4B\x5C\x1B\x28\x42"s, kCodeJIS},
        {"jis escape paren before utf8 mark", "ab\x1B(Jx\xEF\xBB\xBF"s, kCodeJIS},
        {"jis escape after a utf16 mark", "\xFF\xFE\x1B(B"s, kCodeJIS},
        {"escape in the last two bytes is no escape", "xAbc\x1B("s, kCodeSJIS},
        {"escape followed by another byte", "xAc\x1B\x42xy"s, kCodeSJIS},
        {"escape just inside the range", repeat("a", 9999) + "\x1B(B", kCodeJIS},
        {"escape just past the range", "\x82\xA0"s + repeat("xA", 4999) + "\x1B(B", kCodeSJIS},
        {"escape after a plain ascii head", repeat("xA", 5000) + "\x1B(B", kCodeJIS},
        // UTF-16 little-endian mark at an even offset.
        {"utf16 mark at 0", "\xFF\xFE\x42\x30"s, kCodeUNICODE},
        {"utf16be mark at 0", "\xFE\xFF\x30\x42\x00\x0D\x00\x0A"s, kCodeUTF16BE},
        {"utf16be mark after a byte is no mark", "a\xFE\xFF\x30\x42"s, kCodeSJIS},
        {"utf16 mark at an even offset", "a\x00\xFF\xFE\x42\x30"s, kCodeUNICODE},
        {"utf16 mark at an odd offset", "a\xFF\xFE\x00xA"s, kCodeSJIS},
        {"utf16 mark after a disqualifying unit", "aA\xFF\xFE\xEF\xBB\xBF"s, kCodeUTF8},
        {"utf16 mark before a utf8 mark", "\xFF\xFE\xEF\xBB\xBF"s, kCodeUNICODE},
        // UTF-8 mark anywhere in the range.
        {"utf8 mark at 0", "\xEF\xBB\xBF\x61\x62\x63"s, kCodeUTF8},
        {"utf8 mark at an odd offset in sjis text", "A\x82\xA0\xEF\xBB\xBF"s, kCodeUTF8},
        {"utf8 mark cut at the end", "abc\xEF\xBB"s, kCodeSJIS},
        // Scores without certainty.
        {"ascii with an odd-offset capital ties at 50: sjis", "xAbc\r\n"s, kCodeSJIS},
        {"lower-case ascii without a nul is no utf16", "abcd ef\n"s, kCodeSJIS},
        {"two lines of ascii are no utf16", "hello world\nsecond line\n"s, kCodeSJIS},
        {"lower-case ascii with a nul is utf16", "ab\0d ef\n"s, kCodeUNICODE},
        {"a nul past the range does not count", "\x1B"s + repeat("b", 9999) + "\0\0"s, kCodeSJIS},
        {"sjis kanji", "\x93\xFA\x96\x7B\x8C\xEA\r\n"s, kCodeSJIS},
        {"euc kanji", "\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\r\n"s, kCodeEUC},
        {"euc single shift 3", "\x8F\xB0\xA1\x8F\xB0\xA2"s, kCodeEUC},
        {"utf8 kanji", "日本語のテキスト\r\n", kCodeUTF8},
        {"utf7 section", "A+ZeVnLA-\r\n"s, kCodeUTF7},
        {"utf16 without mark", "\xE5\x65\x2C\x67\x9E\x8A\x0D\x00\x0A\x00"s, kCodeUNICODE},
        // Shift_JIS that pairs up as EUC-JP but holds what EUC-JP cannot.
        {"sjis half-width katakana rich: 日本ｱｲｳｴｵｶﾞﾊﾟｰ｡｢｣ end",
         "\x93\xFA\x96\x7B\xB1\xB2\xB3\xB4\xB5\xB6\xDE\xCA\xDF\xB0\xA1\xA2\xA3 end"s, kCodeSJIS},
        {"ascii head then ｱｲｳ", repeat("int x;\n", 1500) + "\xB1\xB2\xB3"s, kCodeSJIS},
        {"ascii head then ｱｲｳ and a line end", repeat("int x;\n", 1500) + "\xB1\xB2\xB3\r\n"s,
         kCodeSJIS},
        {"euc pairs after a sjis lead 81", "\x81\x40\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE"s, kCodeSJIS},
        {"euc kanji and half-width kana", "\xC6\xFC\x8E\xB1\x8E\xB2\xB8\xEC\r\n"s, kCodeEUC},
        {"one byte", "\xB1"s, kCodeSJIS},
        {"one high byte", "\xA4"s, kCodeSJIS},
        {"no bytes", ""s, kCodeSJIS},
    };
    for (const JudgeCase &c : cases)
        EXPECT_EQ(JudgeCode(c.bytes), c.code) << c.name;
}

// The telling bytes tried here are NUL, ESC and bytes from 0x80 up. Filler is plain ASCII, so the
// first hit can only be the planted byte.
TEST(JudgeCode, TellingByteFoundAtEveryOffsetOfAWord)
{
    for (const char telling : {'\x00', '\x1B', '\x80', '\xFF', '\xB1'}) {
        // 24 offsets cover three 8-byte words, so a search that reads a word at a time is tried at
        // each position within a word.
        for (size_t at = 0; at < 24; ++at) {
            std::string bytes(24, 'a');
            bytes[at] = telling;
            // Must stay after the planting line and on a different index. At offset 23 the index
            // wraps to 0, so there the near miss comes before the telling byte instead of after
            // it.
            bytes[(at + 1) % 24] = '\x1A'; // near ESC, no telling byte
            EXPECT_EQ(findTellingByte(bytes), at) << int(telling) << " at " << at;
            // Searching from one past the hit must find nothing. With the hit at 23 the start
            // equals the length, which has to be accepted and give npos.
            EXPECT_EQ(findTellingByte(bytes, at + 1), std::string::npos) << int(telling) << at;
        }
    }
    // 10007 is 8 * 1250 + 7, an offset that is not a multiple of eight and lies beyond the judged
    // range: the search itself is not limited to 10,000 bytes.
    EXPECT_EQ(findTellingByte(std::string(10007, 'z') + "\x1B"), 10007u);
    // Control characters on either side of ESC (0x1A, 0x1C) and 0x7F, the last value below the
    // high bytes, must not count as telling.
    EXPECT_EQ(findTellingByte("\x7F\x01\x1C\x1A~ \r\n\t"), std::string::npos);
}

// A true result means some sequence cannot be EUC-JP: a byte that starts nothing there, or a lead
// whose trail bytes are absent or out of range. The last row puts 0x81 at offset 10,000, where it
// is no longer looked at.
TEST(JudgeCode, SequencesEucJpCannotHold)
{
    const struct
    {
        const char *name;
        std::string bytes;
        bool impossible;
    } cases[] = {
        {"ascii", "abc\r\n"s, false},
        {"pairs, single shifts 2 and 3", "\xA4\xA2\x8E\xDF\x8F\xA1\xFE"s, false},
        {"sjis lead 81", "\x81\x40"s, true},
        {"byte A0", "\xA0\xA1"s, true},
        {"byte FF", "\xFF"s, true},
        {"lead before a line end", "\xB1\r\n"s, true},
        {"lead at the end", "ab\xB1"s, true},
        {"single shift 2 before E0", "\x8E\xE0"s, true},
        {"single shift 3 with one trail", "\x8F\xA1\x41"s, true},
        {"past the scanned range", repeat("a", 10000) + "\x81"s, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(impossibleInEUC(c.bytes), c.impossible) << c.name;
}

// Expected scores are points * 100 / (2 * bytes). A plain character earns 1 point and a valid
// multi-byte sequence 2 per byte, so ASCII alone gives 50. For C3 A9 61 that is 4 + 1 points over
// 3 bytes, or 500 / 6.
struct ScoreCase
{
    const char *name;
    double (*scorer)(std::string_view);
    std::string bytes;
    double score;
};

TEST(JudgeCode, ScorerPoints)
{
    // The UTF-7 rows turn on bits left over after whole bytes. Three Base64 characters carry 18
    // bits, leaving 2 that must be zero: "AAA" passes, "AAB" sets one and earns nothing. Two
    // characters leave 4 bits and five leave 6, and neither earns anything.
    const ScoreCase cases[] = {
        {"jis: esc earns nothing", ScoreJIS, "a\x1B\x62"s, 200.0 / 6},
        {"jis: high bytes earn nothing", ScoreJIS, "a\x80\xFF"s, 100.0 / 6},
        {"jis: escape", ScoreJIS, "\x1B$B"s, kCertain},
        {"unicode: perfect units", ScoreUnicode, "a\x00\x42\x30"s, 100},
        {"unicode: a lone last byte is skipped", ScoreUnicode, "a\x00\x62"s, 400.0 / 6},
        {"unicode: high byte 34 disqualifies", ScoreUnicode, "a\x00\x00\x34"s, 0},
        {"unicode: high byte 4D disqualifies", ScoreUnicode, "a\x4D"s, 0},
        {"unicode: high byte 4E counts", ScoreUnicode, "a\x4E"s, 100},
        {"unicode: high byte A0 disqualifies", ScoreUnicode, "a\xA0"s, 0},
        {"unicode: high byte D8 counts", ScoreUnicode, "a\xD8"s, 100},
        {"unicode: high byte E0 disqualifies", ScoreUnicode, "a\xE0"s, 0},
        {"unicode: high byte F8 counts", ScoreUnicode, "a\xF8"s, 100},
        {"utf8: two-byte", ScoreUTF8, "\xC3\xA9\x61"s, 500.0 / 6},
        {"utf8: three-byte", ScoreUTF8, "\xE3\x81\x82"s, 100},
        {"utf8: four-byte", ScoreUTF8, "\xF0\x9F\x98\x80"s, 100},
        {"utf8: five-byte lead", ScoreUTF8, "\xF8\x80\x80\x80\x80"s, 100},
        {"utf8: six-byte lead", ScoreUTF8, "\xFC\x80\x80\x80\x80\x80"s, 100},
        {"utf8: cut sequence earns nothing", ScoreUTF8, "\xE3\x81"s, 0},
        {"utf8: bad continuation, scan goes on", ScoreUTF8, "\xE3\x41\x42"s, 200.0 / 6},
        {"utf8: lone continuation bytes", ScoreUTF8, "\x80\xBF\x61"s, 100.0 / 6},
        {"sjis: pair", ScoreSJIS, "\x82\xA0"s, 100},
        {"sjis: pair with trail 40", ScoreSJIS, "\x81\x40"s, 100},
        {"sjis: trail 7F is no trail", ScoreSJIS, "\x81\x7F"s, 50.0 / 2},
        {"sjis: lead at the end", ScoreSJIS, "a\x82"s, 100.0 / 4},
        {"sjis: half-width katakana", ScoreSJIS, "\xA1\xDF"s, 50},
        {"sjis: 80 A0 F0 FF earn nothing", ScoreSJIS, "\x80\xA0\xF0\xFF"s, 0},
        {"sjis: F0 leads nothing", ScoreSJIS, "\xF0\x40"s, 25},
        {"euc: ss2", ScoreEUC, "\x8E\xB1"s, 100},
        {"euc: ss2 with a bad trail", ScoreEUC, "\x8E\x41"s, 25},
        {"euc: ss3", ScoreEUC, "\x8F\xA1\xFE"s, 100},
        {"euc: ss3 cut", ScoreEUC, "\x8F\xA1"s, 0},
        {"euc: pair", ScoreEUC, "\xA4\xA2"s, 100},
        {"euc: FF and 80 earn nothing", ScoreEUC, "\xFF\x80"s, 0},
        {"utf7: plus-minus", ScoreUTF7, "+-"s, 100},
        {"utf7: lone minus", ScoreUTF7, "a-"s, 50},
        {"utf7: two base64 characters earn nothing", ScoreUTF7, "+AA-"s, 0},
        {"utf7: three with zero leftover bits", ScoreUTF7, "+AAA-"s, 100},
        {"utf7: three with leftover bits set", ScoreUTF7, "+AAB-"s, 0},
        {"utf7: four characters", ScoreUTF7, "+AAAA-"s, 100},
        {"utf7: five characters leave six bits", ScoreUTF7, "+AAAAA-"s, 0},
        {"utf7: section closed by a space", ScoreUTF7, "+AAA b"s, 100.0 / 12},
        {"utf7: plus inside a section is base64", ScoreUTF7, "+A+A-"s, 100},
        {"utf7: section left open", ScoreUTF7, "ab+AAA"s, 200.0 / 12},
    };
    for (const ScoreCase &c : cases)
        EXPECT_DOUBLE_EQ(c.scorer(c.bytes), c.score) << c.name;
}

TEST(JudgeCode, ScanStopsAtTenThousandBytes)
{
    // Past the range nothing counts; a sequence begun inside it is completed.
    std::string ascii = repeat("a", 10000);
    // The divisor stops growing with the range: 10,000 points over 20,000 is 50, and the three
    // high bytes behind it change neither number.
    EXPECT_DOUBLE_EQ(ScoreJIS(ascii + "\x80\x80\x80"), 50);
    // The lead at offset 9999 is inside the range, so its two continuation bytes are read past the
    // end and it earns all 6 points, while the divisor stays at 20,000. The result is 50.025.
    EXPECT_DOUBLE_EQ(ScoreUTF8(repeat("a", 9999) + "\xE3\x81\x82"), (9999 + 6) * 100.0 / 20000);
    // This mark starts at offset 10,000, so it gives no certainty and the score stays at the ASCII
    // 50.
    EXPECT_DOUBLE_EQ(ScoreUTF8(ascii + "\xEF\xBB\xBF"), 50);
    EXPECT_DOUBLE_EQ(ScoreSJIS(repeat("a", 9999) + "\x82\xA0"), (9999 + 4) * 100.0 / 20000);
}

TEST(JudgeCode, JudgedBytesJudgeAsWholeFile)
{
    // A reader keeps only kJudgeBytes from judgedStart on; the result must
    // equal the whole file's, around the range's end and past a plain head.
    std::mt19937 rng(7);
    // The s suffix is needed: without it the string would end at the NUL, dropping that byte and
    // all the high bytes after it from the draw.
    const std::string alphabet = "aA+-/\x1B($\r\n\x00\x80\x82\xA4\xBB\xBF\xE3\xEF\xFC\xFE\xFF"s;
    for (int round = 0; round < 400; ++round) {
        // The first 200 rounds give lengths from 6 below the range to 5 above it, so the random
        // tail straddles the range's end. Later rounds run up to 29,993 past it, which mostly
        // leaves a long plain head to skip.
        std::string bytes(kJudgeRange - 6 + rng() % (round < 200 ? 12 : 30000), 'a');
        for (size_t i = bytes.size() - 20; i < bytes.size(); ++i)
            bytes[i] = alphabet[rng() % alphabet.size()];
        // Guarantees a telling byte in each input, and gives a sequence begun at the very end of
        // the random tail more bytes to run into.
        bytes += repeat("\x80", 10);
        EXPECT_EQ(JudgeCode(bytes.substr(judgedStart(bytes), kJudgeBytes)), JudgeCode(bytes))
            << round;
    }
}

TEST(JudgeCode, PlainAsciiHeadIsJudgedByTheBytesAfterIt)
{
    // Repeated until it is longer than the judged range, which the assertion below checks. If it
    // were shorter, the comment bytes would fall inside the first 10,000 and the skipping of a
    // plain head would go untested.
    const std::string licence = repeat("// Licensed under the terms of the licence.\n", 300);
    ASSERT_GT(licence.size(), kJudgeRange);
    // Written as escapes because the source text is UTF-8, while these bytes have to be EUC-JP.
    const std::string eucComment = "/* \xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE */\n"s;
    EXPECT_EQ(JudgeCode(licence + "/* 日本語のコメント */\n"), kCodeUTF8);
    EXPECT_EQ(JudgeCode(licence + eucComment), kCodeEUC);
    EXPECT_EQ(JudgeCode(licence), kCodeSJIS);
    EXPECT_EQ(judgedStart(licence + "\x80"), licence.size());
    // A telling byte inside the first 10,000 keeps the judgement at the head.
    EXPECT_EQ(judgedStart("\x80" + licence + "\x80"), 0u);
}

// Ordinary ASCII scores 50, but "+-" scores 100 as UTF-7, so plain ASCII cannot simply be answered
// with the tie winner.
TEST(JudgeCode, PlainAsciiAnswerEqualsEveryScorersAnswer)
{
    // Plain ASCII is answered without most scorers: the answer must be the
    // one all six give, above all where UTF-7's "+" sections score.
    const std::string edges[] = {"",
                                 "a",
                                 "+",
                                 "-",
                                 "+-",
                                 "a+-b",
                                 "+AAA-",
                                 "+AA-",
                                 "+AAAA",
                                 "+A+-",
                                 "C++ -*- C++ -*-",
                                 repeat("+-", 6000),
                                 repeat("a", 9999) + "+-",
                                 repeat("a", 10000) + repeat("+-", 50)};
    // The last two edges sit on the boundary: a "+" at offset 9999 whose "-" lies just past the
    // range, and sections that begin only at 10,000.
    for (const std::string &bytes : edges)
        EXPECT_EQ(JudgeCode(bytes), JudgeCodeByScores(bytes)) << bytes.substr(0, 40);
    // A fixed seed repeats the same inputs on each run, so the round number printed on failure is
    // enough to find the input again.
    std::mt19937 rng(11);
    // Mostly Base64 with "+" and "-" (sections that score), or mixed text.
    const std::string alphabets[] = {"aZ09+-/.+- \r\n\t+AB-"s, "+-Aa0/+-AQgw"s};
    const std::string telling = "\x00\x1B\x80\xA4\xE3\xFE"s;
    for (int round = 0; round < 2000; ++round) {
        // Every fourth round is sized from 40 below the range to 39 above it; the others have 0 to
        // 63 bytes. Multiples of four are even, so the long inputs always draw from the first
        // alphabet.
        const size_t size = round % 4 == 0 ? kJudgeRange - 40 + rng() % 80 : rng() % 64;
        std::string bytes(size, 'a');
        const std::string &alphabet = alphabets[round % 2];
        for (char &c : bytes)
            c = alphabet[rng() % alphabet.size()];
        // The check for empty also protects the modulo below, which would otherwise divide by
        // zero.
        if (round % 5 == 0 && !bytes.empty()) // some inputs leave the fast path
            bytes[rng() % bytes.size()] = telling[rng() % telling.size()];
        // JudgeCodeByScores is the reference here, so it has to stay independent of the plain
        // ASCII shortcut for this comparison to mean anything.
        EXPECT_EQ(JudgeCode(bytes), JudgeCodeByScores(bytes)) << round;
    }
}

} // namespace
} // namespace dorvan::charset
