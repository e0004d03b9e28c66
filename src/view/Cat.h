#pragma once
// A Dorvan output written for a terminal or a pipe: UTF-8 with LF line ends,
// byte for byte what iconv -f CP932 -t UTF-8 makes of the file with every
// CR LF turned into LF (a lone CR stays, a last line without LF stays so).
// With colour each line of a class other than Plain is wrapped in the SGR
// sequence of its class (LineClass.h) and a reset, before its line end.

#include <cstdio>
#include <string>

namespace dorvan::view {

enum class ColorWhen { Auto, Always, Never };

// Parses "auto", "always", "never" (also GNU's "yes"/"force", "no"/"none",
// "tty"/"if-tty"); false for any other word.
bool parseColorWhen(const std::string &word, ColorWhen &when);

// Whether to colour: always and never as they say; auto only on a terminal
// and only when NO_COLOR is unset or empty.
bool useColor(ColorWhen when, bool toTerminal, const char *noColor);

// Writes the file to out; false and error on a read or write failure.
bool catFile(const std::string &path, bool color, std::FILE *out, std::string &error);

} // namespace dorvan::view
