#include "Wildcard.h"

#include "charset/Utf8.h"

#include <unicode/uchar.h>

#include <cstdint>

namespace dorvan::dircompare {

namespace {

// A decoded character; an invalid byte b becomes 0x110000 + b, outside
// Unicode, so it only ever matches the same invalid byte.
using Char = std::int32_t;

Char decode(std::string_view s, size_t &i)
{
    return static_cast<Char>(charset::decodeUtf8(s, i, 0x110000));
}

Char upper(Char c)
{
    if (c < 0x80)
        return c >= 'a' && c <= 'z' ? c - 32 : c;
    return c < 0x110000 ? u_toupper(c) : c;
}

Char lower(Char c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    return c < 0x110000 ? u_tolower(c) : c;
}

bool sameChar(Char a, Char b, bool ignoreCase)
{
    return a == b || (ignoreCase && upper(a) == upper(b));
}

bool inRange(Char c, Char lo, Char hi, bool ignoreCase)
{
    if (c >= lo && c <= hi)
        return true;
    if (!ignoreCase)
        return false;
    Char u = upper(c);
    Char l = lower(c);
    return (u >= lo && u <= hi) || (l >= lo && l <= hi);
}

// The end of a bracket list that opens at pattern[open] ("["): the index of
// its "]", or npos when the list is not closed.
size_t listEnd(std::string_view pattern, size_t open)
{
    size_t i = open + 1;
    if (i < pattern.size() && pattern[i] == '!')
        ++i;
    size_t close = pattern.find(']', i);
    return close;
}

// Whether c is taken by the list between pattern[first] and pattern[close].
bool listTakes(std::string_view pattern, size_t first, size_t close, Char c, bool ignoreCase)
{
    bool negate = first < close && pattern[first] == '!';
    if (negate)
        ++first;
    bool found = false;
    size_t i = first;
    while (i < close && !found) {
        Char lo = decode(pattern, i);
        if (i + 1 < close && pattern[i] == '-') {
            ++i;
            Char hi = decode(pattern, i);
            found = inRange(c, lo, hi, ignoreCase);
        } else {
            found = sameChar(c, lo, ignoreCase);
        }
    }
    return found != negate;
}

// One pattern element at pattern[p] against the name's next character.
// Returns false when the element cannot take c; sets next to the index after
// the element.
bool elementTakes(std::string_view pattern, size_t p, Char c, bool ignoreCase, size_t &next)
{
    char pc = pattern[p];
    if (pc == '?') {
        next = p + 1;
        return true;
    }
    if (pc == '#') {
        next = p + 1;
        return c >= '0' && c <= '9';
    }
    if (pc == '[') {
        size_t close = listEnd(pattern, p);
        if (close != std::string_view::npos) {
            next = close + 1;
            return listTakes(pattern, p + 1, close, c, ignoreCase);
        }
    }
    next = p;
    Char lit = decode(pattern, next);
    return sameChar(c, lit, ignoreCase);
}

// "[]" is a zero-length piece; skips any number of them.
size_t skipEmptyLists(std::string_view pattern, size_t p)
{
    while (p + 1 < pattern.size() && pattern[p] == '[' && pattern[p + 1] == ']')
        p += 2;
    return p;
}

} // namespace

bool WildcardMatch(std::string_view name, std::string_view pattern, bool ignoreCase)
{
    // Greedy matching with one backtrack point: the last "*" seen and the
    // name position it was tried against. Linear in practice, O(n*m) worst.
    size_t n = 0;
    size_t p = 0;
    size_t starP = std::string_view::npos;
    size_t starN = 0;
    for (;;) {
        p = skipEmptyLists(pattern, p);
        if (p < pattern.size() && pattern[p] == '*') {
            starP = ++p;
            starN = n;
            continue;
        }
        if (n == name.size()) {
            if (p == pattern.size())
                return true;
        } else if (p < pattern.size()) {
            size_t afterName = n;
            Char c = decode(name, afterName);
            size_t afterPattern = p;
            if (elementTakes(pattern, p, c, ignoreCase, afterPattern)) {
                n = afterName;
                p = afterPattern;
                continue;
            }
        }
        if (starP == std::string_view::npos || starN == name.size())
            return false;
        decode(name, starN);
        n = starN;
        p = starP;
    }
}

} // namespace dorvan::dircompare
