#pragma once
// Helpers of the directory compare tests: fixture trees with fixed times, and byte-exact comparison
// of Shift_JIS outputs that prints both sides decoded line by line.

#include "TestEnv.h"

#include "FakeServices.h"
#include "charset/Sjis.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace dorvan::dircompare::test {

// The engines of this folder update the progress display only in a window.
inline dorvan::test::FakeServices windowedServices()
{
    dorvan::test::FakeServices services;
    services.windowed = true;
    return services;
}

// A Tokyo local time as seconds since the epoch (Tokyo has no daylight time).
inline long tokyo(int y, int mo, int d, int h, int mi, int s)
{
    struct tm tm = {};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    return static_cast<long>(timegm(&tm)) - 9 * 3600;
}

// Writes a file with the given content and modification time.
inline void put(const std::string &path, const std::string &content, long mtime)
{
    dorvan::test::writeFile(path, content);
    dorvan::test::setMtime(path, mtime);
}

inline std::vector<std::string> splitCrLf(const std::string &bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start) + "<no CR LF>");
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Expected lines (UTF-8) padded with spaces to width bytes of Shift_JIS.
inline std::string fixedLines(const std::vector<std::string> &utf8Lines, size_t width)
{
    std::string out;
    for (const std::string &l : utf8Lines) {
        std::string s = charset::toSjis(l);
        if (s.size() < width)
            s.append(width - s.size(), ' ');
        out += s + "\r\n";
    }
    return out;
}

inline void expectSameBytes(const std::string &expected, const std::string &got,
                            const std::string &what)
{
    if (expected == got)
        return;
    std::vector<std::string> e = splitCrLf(expected);
    std::vector<std::string> g = splitCrLf(got);
    std::string report;
    for (size_t i = 0; i < std::max(e.size(), g.size()); ++i) {
        std::string el = i < e.size() ? charset::fromSjis(e[i]) : "<none>";
        std::string gl = i < g.size() ? charset::fromSjis(g[i]) : "<none>";
        report += (el == gl && i < e.size() && i < g.size() && e[i] == g[i] ? "  " : "! ");
        report += std::to_string(i + 1) + " expected [" + el + "]\n";
        report += "  " + std::to_string(i + 1) + " got      [" + gl + "]\n";
    }
    ADD_FAILURE() << what << " differs:\n" << report;
}

} // namespace dorvan::dircompare::test
