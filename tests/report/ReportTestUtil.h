#pragma once
// Helpers of the report tests: Shift_JIS literals from UTF-8, report files
// read back as lines, and a comparison of lines that prints both sides
// decoded on failure.

#include "charset/Sjis.h"
#include "charset/TextIO.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dorvan::report::test {

inline std::string sj(std::string_view utf8)
{
    return charset::toSjis(utf8);
}

inline std::string spaces(int n)
{
    return std::string(static_cast<size_t>(n), ' ');
}

// Splits a file's bytes at CR LF; a missing final CR LF shows as a last
// line starting with "<no CR LF>".
inline std::vector<std::string> splitCrLf(const std::string &bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back("<no CR LF>" + bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

inline ::testing::AssertionResult sameLines(const std::vector<std::string> &expected,
                                            const std::vector<std::string> &got)
{
    if (expected == got)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    const size_t n = std::max(expected.size(), got.size());
    for (size_t i = 0; i < n; ++i) {
        const std::string e = i < expected.size() ? expected[i] : "<none>";
        const std::string g = i < got.size() ? got[i] : "<none>";
        failure << (e == g ? "  " : "! ") << "line " << i + 1 << "\n    expected ["
                << charset::fromSjis(e) << "] (" << e.size() << " bytes)\n    got      ["
                << charset::fromSjis(g) << "] (" << g.size() << " bytes)\n";
    }
    return failure;
}

} // namespace dorvan::report::test
