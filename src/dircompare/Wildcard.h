#pragma once
// Whole-name wildcard matching, as the file-type filters and name patterns
// of the program use it.
//
// Both the name and the pattern are UTF-8 and are matched character by
// character (Unicode code points), so "?" takes one character however many
// bytes it has ("?.txt" matches "あ.txt"). A byte that is not part of a valid
// UTF-8 sequence counts as one character of its own.
//
//   *        any run of characters, including none
//   ?        any one character
//   #        any one digit 0-9
//   [list]   any one character in the list; ranges such as a-z are allowed,
//            a "-" first or last in the list stands for itself
//   [!list]  any one character not in the list
//   []       matches nothing at all (a zero-length piece: "a[]b" matches "ab")
//   other    the character itself; a "[" without a closing "]" is literal
//
// With ignoreCase, characters are compared through Unicode's simple
// upper-case mapping (full-width letters included); a character is in a
// range when it, its upper-case or its lower-case form lies in the range.

#include <string_view>

namespace dorvan::dircompare {

bool WildcardMatch(std::string_view name, std::string_view pattern, bool ignoreCase);

} // namespace dorvan::dircompare
