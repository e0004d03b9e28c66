// The code page 932 table against iconv's own stream conversion: every
// character one way, every byte and byte pair the other, and random bytes
// both ways (invalid sequences included).

#include "charset/Cp932.h"
#include "charset/Sjis.h"
#include "charset/Utf8.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <iconv.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace dorvan::charset {
namespace {

// iconv over the whole text from a reset state (one handle per direction
// for the whole test); at a sequence it cannot convert, skip(p, left)
// appends a replacement and says how many bytes to drop.
template <typename Skip> std::string iconvStream(iconv_t cd, std::string_view in, Skip skip)
{
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    char *src = const_cast<char *>(in.data());
    size_t left = in.size();
    char buffer[4096];
    while (left > 0) {
        char *dst = buffer;
        size_t room = sizeof buffer;
        size_t r = iconv(cd, &src, &left, &dst, &room);
        int err = errno;
        out.append(buffer, static_cast<size_t>(dst - buffer));
        if (r != static_cast<size_t>(-1) || err == E2BIG)
            continue;
        size_t drop = skip(out, src, left);
        src += drop;
        left -= drop;
    }
    return out;
}

std::string iconvToSjis(std::string_view utf8)
{
    static iconv_t cd = iconv_open("CP932", "UTF-8");
    return iconvStream(cd, utf8, [](std::string &o, const char *p, size_t left) {
        o.push_back('?');
        size_t i = 0;
        decodeUtf8(std::string_view(p, left), i, 0);
        return i;
    });
}

std::string iconvFromSjis(std::string_view sjis)
{
    static iconv_t cd = iconv_open("UTF-8", "CP932");
    return iconvStream(cd, sjis, [](std::string &o, const char *p, size_t left) {
        o.append("\xEF\xBF\xBD");
        return isSjisLead(static_cast<unsigned char>(*p)) && left >= 2 ? size_t{2} : size_t{1};
    });
}

TEST(Cp932Table, EveryCharacterAndEveryPairAsIconvConvertsThem)
{
    std::string utf8;
    for (char32_t cp = 0; cp < 0x10000; ++cp)
        if (cp < 0xD800 || cp > 0xDFFF)
            appendUtf8(utf8, cp);
    for (char32_t cp : {0x10000, 0x1F600, 0x20B9F, 0x10FFFF})
        appendUtf8(utf8, cp);
    const std::string expected = iconvToSjis(utf8);
    EXPECT_TRUE(toSjis(utf8) == expected); // a 200 KB text: no dump on failure
    EXPECT_EQ(sjisWidth(utf8), expected.size());

    // Each pair on its own, with an ASCII byte after it, so that a pair
    // iconv rejects shows how many bytes it takes.
    for (unsigned lead = 0; lead < 256; ++lead) {
        for (unsigned trail = 0; trail < 256; ++trail) {
            std::string pair = {static_cast<char>(lead), static_cast<char>(trail), 'z'};
            ASSERT_EQ(fromSjis(pair), iconvFromSjis(pair)) << std::hex << lead << " " << trail;
        }
    }
}

TEST(Cp932Table, RandomBytesBothWays)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(rng() % 24, '\0');
        for (char &c : bytes)
            c = static_cast<char>(rng() % 3 == 0 ? 0x80 + rng() % 0x80 : rng() % 256);
        EXPECT_EQ(toSjis(bytes), iconvToSjis(bytes)) << round;
        EXPECT_EQ(fromSjis(bytes), iconvFromSjis(bytes)) << round;
    }
}

TEST(Cp932Table, LookAlikesAndDuplicates)
{
    struct Case
    {
        char32_t cp;
        unsigned form; // 0: none
    };
    const Case cases[] = {
        {0x301C, 0x8160},                   // wave dash: written as the full-width tilde's code
        {0xFF5E, 0x8160}, {0x2252, 0x81E0}, // also at 87 90
        {0x2170, 0xFA40},                   // small roman one: IBM extension, not EE EF
        {0x2160, 0x8754},                   // roman one: NEC row 13, not FA 4A
        {0xFFE2, 0x81CA}, {0x20AC, 0},      {0x1A, 0x1A}, {0x7F, 0x7F}, {0xFF61, 0xA1},
    };
    for (const Case &c : cases) {
        const cp932::Form &f = cp932::encode(c.cp);
        unsigned form = f.size == 0 ? 0 : f.size == 1 ? f.bytes[0] : (f.bytes[0] << 8) | f.bytes[1];
        EXPECT_EQ(form, c.form) << std::hex << static_cast<unsigned>(c.cp);
    }
    size_t length = 0;
    const unsigned char necSelected[] = {0xED, 0x40};
    EXPECT_EQ(static_cast<unsigned>(cp932::decode(necSelected, 2, length)), 0x7E8Au);
    EXPECT_EQ(length, 2u);
    const unsigned char cutLead[] = {0x82};
    EXPECT_TRUE(cp932::decode(cutLead, 1, length) == cp932::kNoChar);
    EXPECT_EQ(length, 1u);
}

// Threads that meet the empty table at once (the directory walk converts
// names on several): each page is filled once and every thread reads the
// same forms. Run in a fresh process, where no page is filled yet.
TEST(Cp932Table, FirstFillFromManyThreads)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto run = [] {
        std::string utf8, sjis;
        for (char32_t cp = 0x80; cp < 0x10000; ++cp)
            if (cp < 0xD800 || cp > 0xDFFF)
                appendUtf8(utf8, cp);
        for (unsigned lead = 0x80; lead < 256; ++lead)
            for (unsigned trail = 0x40; trail < 256; ++trail)
                sjis += {static_cast<char>(lead), static_cast<char>(trail)};
        std::vector<std::string> encoded(8), decoded(8);
        std::vector<std::thread> threads;
        for (size_t t = 0; t < encoded.size(); ++t)
            threads.emplace_back([&, t] {
                encoded[t] = toSjis(utf8);
                decoded[t] = fromSjis(sjis);
            });
        for (std::thread &t : threads)
            t.join();
        for (size_t t = 1; t < encoded.size(); ++t)
            if (encoded[t] != encoded[0] || decoded[t] != decoded[0])
                std::exit(1);
        std::exit(encoded[0] == iconvToSjis(utf8) && decoded[0] == iconvFromSjis(sjis) ? 0 : 2);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace dorvan::charset
