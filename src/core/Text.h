#pragma once
// Small text helpers that every layer shares.
//   trimSpaces("  a b ") == "a b"          isBlank("   ") == true
//   trimBlanks("\t a b ") == "a b"
//   equalsIgnoreAsciiCase("/Dm", "/DM")    formatThousands(-1234) == "-1,234"
//   localTimeText(t) == "2024/05/01 13:45:10" (local time)

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace dorvan::core {

// s without its leading and trailing spaces (only " ", not TABs).
std::string trimSpaces(std::string_view s);
// s without its leading and trailing blanks (spaces and TABs), as the
// settings files read their names and values.
std::string_view trimBlanks(std::string_view s);
// True when s is empty or only spaces.
bool isBlank(std::string_view s);

// True when a and b are equal with ASCII letters folded; other bytes as they are.
bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b);
// -1, 0 or 1 comparing a and b byte by byte (unsigned) with ASCII letters
// folded to upper case; a prefix comes first.
int compareIgnoringAsciiCase(std::string_view a, std::string_view b);

// s with LF, CR, TAB and backslash written as the C escapes \n, \r, \t
// and \\, so that a name holding them stays on one line of a listing and
// can be split back; any other text comes back unchanged.
std::string escapeLineText(std::string_view s);

// "#,##0": digits in groups of three, a "-" before a negative number.
std::string formatThousands(std::int64_t v);
std::string formatThousands(std::uint64_t v);

// The time in local time, by a strftime format ("yyyy/mm/dd hh:mm:ss" by default).
std::string localTimeText(std::time_t t, const char *format = "%Y/%m/%d %H:%M:%S");

// The text of the message that refuses an output which is one of the
// inputs (or another output of the pair): which names that file ("OLD",
// "NEW", or an output's label), path the output.
//   "OUTPUT:出力先が" which "ファイルと同じため作成しません" CR LF path
std::string outputIsInputMessage(std::string_view which, std::string_view path);

} // namespace dorvan::core
