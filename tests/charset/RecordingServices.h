#pragma once
// Run services that record the status texts and yields of a call, and can
// raise the stop flag at a given yield or status text.

#include "jobs/RunServices.h"

#include <string>
#include <vector>

namespace dorvan::test {

class RecordingServices : public jobs::RunServices
{
public:
    explicit RecordingServices(std::string status = {}) : m_status(std::move(status)) {}

    bool interactive() const override { return true; }
    bool StopRequested() const override { return m_stop; }
    void RequestStop() override { m_stop = true; }
    void ClearStop() override { m_stop = false; }
    void ShowProgress(double, double) override {}
    void SetJobMessage(std::string_view) override {}
    void SetStatusLine(std::string_view text) override
    {
        m_status = std::string(text);
        statuses.push_back(m_status);
        if (!stopOnStatus.empty() && m_status.find(stopOnStatus) != std::string::npos)
            m_stop = true;
    }
    std::string StatusLine() const override { return m_status; }
    void AddResultEntry(std::string_view, std::string_view) override {}
    void Yield() override
    {
        if (++yields == stopAtYield)
            m_stop = true;
    }
    void MessageBox(std::string_view, std::string_view) override { ++messages; }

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
