#pragma once
// The one fake of the run services for every test: records what a job
// reports and can raise the stop flag at a given point. It answers
// interactive() with windowed (false, as the command line, unless a test
// wants the window's progress and result updates).

#include "core/RunServices.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dorvan::test {

struct Box
{
    std::string title;
    std::string text;
};

class FakeServices : public core::RunServices
{
public:
    FakeServices() = default;
    // Starts with a status line already showing.
    explicit FakeServices(std::string status) : m_status(std::move(status)) {}

    bool interactive() const override { return windowed; }
    bool StopRequested() const override { return m_stop; }
    void requestStop() override { m_stop = true; }
    void clearStop() override { m_stop = false; }
    void ShowProgress(double step, double count) override { progress.emplace_back(step, count); }
    void setJobMessage(std::string_view text) override
    {
        jobMessages.emplace_back(text);
        if (!stopOnJobMessage.empty() && text.find(stopOnJobMessage) != std::string_view::npos)
            m_stop = true;
    }
    void setStatusLine(std::string_view text) override
    {
        m_status = std::string(text);
        statuses.push_back(m_status);
        if (!stopOnStatus.empty() && m_status.find(stopOnStatus) != std::string::npos)
            m_stop = true;
    }
    std::string statusLine() const override { return m_status; }
    void AddResultEntry(std::string_view path, std::string_view info) override
    {
        entries.push_back(std::string(path) + "\t" + std::string(info));
        results.push_back({std::string(path), std::string(info)});
        if (stopAfterEntries > 0 && static_cast<int>(entries.size()) == stopAfterEntries)
            m_stop = true;
    }
    void yield() override
    {
        if (++yields == stopAtYield)
            m_stop = true;
    }
    void messageBox(std::string_view title, std::string_view text) override
    {
        boxes.push_back({std::string(title), std::string(text)});
        messages.push_back(std::string(title) + ": " + core::joinMessageLines(text));
    }
    void notice(std::string_view text) override { notices.emplace_back(text); }
    void resultNotice(std::string_view path, std::string_view text) override
    {
        resultNotices.push_back({std::string(path), std::string(text)});
    }

    bool windowed = false;
    // Stop triggers: at this yield (1 = the first), at this result entry,
    // when a status text or a job message contains the text.
    int stopAtYield = 0;
    int stopAfterEntries = 0;
    std::string stopOnStatus;
    std::string stopOnJobMessage;

    int yields = 0;
    std::vector<std::pair<double, double>> progress; // each ShowProgress(step, count)
    std::vector<std::string> jobMessages;            // LblMSG texts
    std::vector<std::string> statuses;               // LblBar texts
    std::vector<std::string> entries;                // "path<TAB>info"
    std::vector<core::ResultEntry> results;          // the same, path and info apart
    std::vector<std::string> messages;               // message boxes as "title: text"
    std::vector<Box> boxes;                          // message boxes as given
    std::vector<std::string> notices;                // notice texts
    std::vector<core::ResultEntry> resultNotices;    // resultNotice(path, text)

private:
    bool m_stop = false;
    std::string m_status;
};

} // namespace dorvan::test
