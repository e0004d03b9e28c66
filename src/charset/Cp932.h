#pragma once
// Code page 932 both ways, as glibc's iconv "CP932" converts: control codes
// map to themselves, a character the table holds twice is written with its
// IBM extension code, and some characters are written with the code of a
// look-alike (U+301C as 81 60, which reads back as U+FF5E).
//
// One table for the process, filled from iconv a page of 256 entries at a
// time as a page is first met (code page 932 is stateless, so a character
// alone converts as it does in a stream); after that no conversion calls
// iconv. The table holds the program's only code page 932 iconv handles,
// one per direction. Safe from several threads: a page is filled once under
// a lock, and read without one after that.

#include <cstddef>

namespace dorvan::charset::cp932 {

// The code page 932 bytes of a character: size 0 when it has none.
struct Form
{
    unsigned char size = 0;
    unsigned char bytes[2] = {0, 0};
};

// The form of a code point (none outside the BMP, none for a surrogate).
const Form &encode(char32_t cp);

// The forms of the 256 code points from high * 256 on (high < 256); the
// page stays in place for the life of the process, so a hot loop may keep
// the pointer.
const Form *formPage(unsigned high);

// The value decode gives for bytes that stand for no character.
inline constexpr char32_t kNoChar = 0xFFFFFFFF;

// Decodes the character at p (left > 0 bytes from there) and sets length to
// the bytes it takes: 2 for a lead byte with a byte after it, whether or
// not the pair stands for a character, else 1. kNoChar when the bytes stand
// for none.
char32_t decode(const unsigned char *p, size_t left, size_t &length);

// True when iconv could open the code page in both directions.
bool available();

} // namespace dorvan::charset::cp932
