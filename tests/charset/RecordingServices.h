#pragma once
// Run services that record the status texts and yields of a call, and can
// raise the stop flag at a given yield or status text.

#include "core/RunServices.h"

#include <string>
#include <vector>

namespace dorvan::test {

class RecordingServices : public core::RunServices
{
public:
    explicit RecordingServices(std::string status = {}) : m_status(std::move(status)) {}

    bool interactive() const override { return true; }
    bool StopRequested() const override { return m_stop; }
    void requestStop() override { m_stop = true; }
    void clearStop() override { m_stop = false; }
    void ShowProgress(double, double) override {}
    void setJobMessage(std::string_view) override {}
    void setStatusLine(std::string_view text) override
    {
        m_status = std::string(text);
        statuses.push_back(m_status);
        if (!stopOnStatus.empty() && m_status.find(stopOnStatus) != std::string::npos)
            m_stop = true;
    }
    std::string statusLine() const override { return m_status; }
    void AddResultEntry(std::string_view, std::string_view) override {}
    void Yield() override
    {
        if (++yields == stopAtYield)
            m_stop = true;
    }
    void messageBox(std::string_view, std::string_view) override { ++messages; }

    std::vector<std::string> statuses;
    int yields = 0;
    int messages = 0;
    int stopAtYield = -1;     // raise the stop flag at this yield (1 = the first)
    std::string stopOnStatus; // raise it when a status text contains this

private:
    bool m_stop = false;
    std::string m_status;
};

} // namespace dorvan::test
