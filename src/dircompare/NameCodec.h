#pragma once
// File names and paths in directory information files, compare keys and
// reports.
//
// Names come from the file system as bytes, normally UTF-8. They are written
// in code page 932 (Shift_JIS), but not every name has a code page 932 form:
// accented Latin letters, many symbols, characters outside the BMP, bytes
// that are not UTF-8. Writing those as "?" would make two different files
// one, so every character that does not survive the trip to code page 932
// and back unchanged is written as a numeric reference "&#xHEX;" (upper-case
// hex digits, no leading zeros):
//
//   "café.txt"      -> "caf&#xE9;.txt"
//   byte 0xFF        -> "&#xDCFF;"   (an undecodable byte b: U+DC00 + b)
//   "&#x41;" itself  -> "&#x26;#x41;" (an "&" before "#x" is escaped)
//   CR, LF and the other control codes -> "&#xD;", "&#xA;", ...
//
// Every other character keeps its plain code page 932 form, so a name made
// of ASCII and Japanese characters reads exactly as before. decodeName
// inverts encodeName for every byte string: decodeName(encodeName(s)) == s.
//
// Keys: the raw key text (UTF-8) is normalised as the compare options ask
// (upper case, narrow to wide) and then encoded the same way, so a live name
// and the same name read back from an information file give the same key.

#include <string>
#include <string_view>

namespace dorvan::dircompare {

// Appends the code page 932 form of a UTF-8 (or raw byte) name to out.
void appendEncodedName(std::string &out, std::string_view name);
std::string encodeName(std::string_view name);
// The name back from its code page 932 form, references resolved.
std::string decodeName(std::string_view sjis);

struct KeyOptions
{
    bool binary = false; // DCompBinary: letter case counts
    bool kana = true;    // DCompKana: narrow and wide forms count
};

// The normalised raw key as UTF-8: upper case unless binary, then narrow
// characters to their wide forms unless kana.
std::string NormalizeKey(std::string_view text, KeyOptions options);
// Appends the stored key of a raw key text: NormalizeKey, then code page 932
// with the references above. ASCII text takes a path without decoding.
void appendKey(std::string &out, std::string_view text, KeyOptions options);

} // namespace dorvan::dircompare
