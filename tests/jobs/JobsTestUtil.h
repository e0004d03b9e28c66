#pragma once
// Helpers of the job tests: byte-exact comparison of Shift_JIS files
// against expected lines.

#include "FakeServices.h"
#include "charset/Sjis.h"

#include "TestEnv.h"

#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dorvan::test {

// The UTF-8 lines of a Shift_JIS text with CR LF line ends.
inline std::vector<std::string> sjisLines(const std::string &bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(charset::fromSjis(bytes.substr(start)) + "<no CR LF>");
            break;
        }
        lines.push_back(charset::fromSjis(bytes.substr(start, end - start)));
        start = end + 2;
    }
    return lines;
}

// The bytes of the file must be the lines (UTF-8 here) in Shift_JIS, each
// ended by CR LF. A date and time "yyyy/mm/dd hh:mm" in the file is read as
// "DATE" (the difference file's head line). Prints both sides on failure.
inline void expectSjisFile(const std::string &path, const std::vector<std::string> &expected)
{
    ASSERT_TRUE(fileExists(path)) << path;
    std::string want;
    for (const std::string &line : expected)
        want += charset::toSjis(line) + "\r\n";
    static const std::regex stamp(R"(\d{4}/\d\d/\d\d \d\d:\d\d)");
    std::string got = std::regex_replace(readFile(path), stamp, "DATE");
    if (got == want)
        return;
    std::string report;
    for (const std::string &line : expected)
        report += "  want| " + line + "\n";
    for (const std::string &line : sjisLines(got))
        report += "  got | " + line + "\n";
    ADD_FAILURE() << path << " differs\n" << report;
}

} // namespace dorvan::test
