#include "dircompare/Wildcard.h"

#include <gtest/gtest.h>

namespace dorvan::dircompare {
namespace {

struct WildcardCase
{
    const char *name;
    const char *pattern;
    bool ignoreCase;
    bool expected;
};

TEST(WildcardMatch, Table)
{
    const WildcardCase cases[] = {
        // Whole name against whole pattern.
        {"a.txt", "a.txt", false, true},
        {"a.txt", "a.tx", false, false},
        {"a.tx", "a.txt", false, false},
        {"", "", false, true},
        {"", "*", false, true},
        {"a", "", false, false},
        // Star: any run, including none, with backtracking.
        {"a.txt", "*.txt", false, true},
        {".txt", "*.txt", false, true},
        {"a.txt.bak", "*.txt", false, false},
        {"a.b.c", "*.*", false, true},
        {"abc", "*.*", false, false},
        {"aXbXc", "a*b*c", false, true},
        {"abcbd", "a*bd", false, true},
        {"abcbe", "a*bd", false, false},
        {"aaaaaaaaaaaaaaaaaaaaaaaab", "a*a*a*a*a*a*b", false, true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaa", "a*a*a*a*a*a*b", false, false},
        // Question mark and hash count characters, not bytes.
        {"a1", "a?", false, true},
        {"a", "a?", false, false},
        {"\xE3\x81\x82.txt", "?.txt", false, true},      // あ.txt
        {"\xE3\x81\x82\xE3\x81\x84", "?", false, false}, // あい
        {"\xEF\xBD\xB1", "?", false, true},              // half-width ｱ
        {"f7", "f#", false, true},
        {"f0", "f#", false, true},
        {"f9", "f#", false, true},
        {"fx", "f#", false, false},
        {"f\xEF\xBC\x97", "f#", false, false}, // full-width ７ is no digit
        // Bracket lists, ranges, negation, literal "-" and unclosed "[".
        {"b", "[abc]", false, true},
        {"d", "[abc]", false, false},
        {"m", "[a-z]", false, true},
        {"M", "[a-z]", false, false},
        {"M", "[a-z]", true, true},
        {"-", "[a-]", false, true},
        {"-", "[-a]", false, true},
        {"b", "[a-c-]", false, true},
        {"d", "[!abc]", false, true},
        {"a", "[!abc]", false, false},
        {"x", "[!]", false, true},
        {"\xE3\x81\x84", "[\xE3\x81\x82-\xE3\x81\x86]", false, true}, // い in あ-う
        {"ab", "a[]b", false, true},
        {"[a", "[a", false, true},
        {"a]", "a]", false, true},
        {"file1.log", "file[0-9].log", false, true},
        {"file10.log", "file[0-9].log", false, false},
        // Case: exact unless asked, then Unicode upper case (full-width too).
        {"A.TXT", "*.txt", false, false},
        {"A.TXT", "*.txt", true, true},
        {"a.cbl", "*.CBL", false, false},
        {"\xEF\xBD\x81", "\xEF\xBC\xA1", true, true}, // full-width ａ and Ａ
        {"\xEF\xBD\x81", "\xEF\xBC\xA1", false, false},
        {"\xC3\xA9", "\xC3\x89", true, true}, // é and É
        // Invalid UTF-8 bytes are characters of their own.
        {"\xFF", "?", false, true},
        {"\xFF", "\xFF", false, true},
        {"\xFE", "\xFF", false, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WildcardMatch(c.name, c.pattern, c.ignoreCase), c.expected)
            << "name \"" << c.name << "\" pattern \"" << c.pattern << "\" ignoreCase "
            << c.ignoreCase;
}

} // namespace
} // namespace dorvan::dircompare
