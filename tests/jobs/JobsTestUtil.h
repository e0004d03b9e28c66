#pragma once
// Helpers of the job tests: run services that record what a job reports,
// and byte-exact comparison of Shift_JIS files against expected lines.

#include "charset/Sjis.h"
#include "core/RunServices.h"

#include "TestEnv.h"

#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dorvan::test {

class RecordingServices : public core::RunServices
{
public:
    bool interactive() const override { return false; }
    bool StopRequested() const override { return m_stop; }
    void requestStop() override { m_stop = true; }
    void clearStop() override { m_stop = false; }
    void ShowProgress(double, double) override {}
    void setJobMessage(std::string_view text) override { jobMessages.emplace_back(text); }
    void setStatusLine(std::string_view text) override { m_status = std::string(text); }
    std::string statusLine() const override { return m_status; }
    void AddResultEntry(std::string_view path, std::string_view info) override
    {
        entries.push_back(std::string(path) + "\t" + std::string(info));
        if (stopAfterEntries > 0 && static_cast<int>(entries.size()) == stopAfterEntries)
            m_stop = true;
    }
    void Yield() override {}
    void messageBox(std::string_view title, std::string_view text) override
    {
        messages.push_back(std::string(title) + ": " + core::joinMessageLines(text));
    }

    std::vector<std::string> entries;  // "path<TAB>info"
    std::vector<std::string> messages; // "title: text"
    std::vector<std::string> jobMessages;
    int stopAfterEntries = 0; // raise the stop flag at this result entry

private:
    bool m_stop = false;
    std::string m_status;
};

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
