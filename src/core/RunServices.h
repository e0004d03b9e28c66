#pragma once
// The run services: the only way an engine reports while a job runs. The
// command line uses QuietServices; the window implements its own in ui/.
// Texts passed here are UTF-8.

#include "Outcome.h"
#include "StopSignal.h"

#include <string>
#include <string_view>

namespace dorvan::core {

class RunServices
{
public:
    virtual ~RunServices() = default;

    // True in a windowed run: engines update the progress display and the
    // result list only then.
    virtual bool interactive() const = 0;
    virtual bool StopRequested() const = 0;
    virtual void requestStop() = 0;
    virtual void clearStop() = 0;
    // Moves the progress display to count x step of its 5655 units;
    // ShowProgress(0, 0) empties it.
    virtual void ShowProgress(double step, double count) = 0;
    virtual void setJobMessage(std::string_view text) = 0; // LblMSG
    virtual void setStatusLine(std::string_view text) = 0; // LblBar
    virtual std::string statusLine() const = 0;
    virtual void AddResultEntry(std::string_view path, std::string_view info) = 0;
    // Lets pending window events run (throttled by the implementation).
    virtual void yield() = 0;
    // An exclamation message box with an OK button.
    virtual void messageBox(std::string_view title, std::string_view text) = 0;
    // A remark on how the job is judging, given once per job: a line on
    // standard error without a window, a line below the job message in it.
    virtual void notice(std::string_view) {}
    // A warning that is no failure and asks for no answer: the command line
    // writes "dorvan: text" on standard error, the window shows the text as
    // a row of the result list that keeps path (the result it concerns).
    virtual void resultNotice(std::string_view path, std::string_view text) = 0;
};

// The command line's services: no window. Result entries go to standard
// output as "path<TAB>info" lines; a message box becomes one line
// "title: text" on standard error, line breaks shown as " / ".
class QuietServices : public RunServices
{
public:
    bool interactive() const override { return false; }
    // Also true once SIGINT or SIGTERM came (StopSignal.h).
    bool StopRequested() const override { return m_stop || stopSignal() != 0; }
    void requestStop() override { m_stop = true; }
    void clearStop() override { m_stop = false; }
    void ShowProgress(double, double) override {}
    void setJobMessage(std::string_view) override {}
    void setStatusLine(std::string_view text) override { m_status = std::string(text); }
    std::string statusLine() const override { return m_status; }
    void AddResultEntry(std::string_view path, std::string_view info) override;
    void yield() override {}
    void messageBox(std::string_view title, std::string_view text) override;
    // "dorvan: text" on standard error.
    void notice(std::string_view text) override;
    void resultNotice(std::string_view path, std::string_view text) override;

    int messageCount() const { return m_messages; }

private:
    bool m_stop = false;
    int m_messages = 0;
    std::string m_status;
};

// Forwards every service to the caller's and records in an outcome what
// becomes part of it: the result entries and the message boxes, in order.
class OutcomeServices : public RunServices
{
public:
    OutcomeServices(RunServices &inner, JobOutcome &outcome) : m_inner(inner), m_outcome(outcome) {}

    bool interactive() const override { return m_inner.interactive(); }
    bool StopRequested() const override { return m_inner.StopRequested(); }
    void requestStop() override { m_inner.requestStop(); }
    void clearStop() override { m_inner.clearStop(); }
    void ShowProgress(double step, double count) override { m_inner.ShowProgress(step, count); }
    void setJobMessage(std::string_view text) override { m_inner.setJobMessage(text); }
    void setStatusLine(std::string_view text) override { m_inner.setStatusLine(text); }
    std::string statusLine() const override { return m_inner.statusLine(); }
    void AddResultEntry(std::string_view path, std::string_view info) override;
    void yield() override { m_inner.yield(); }
    void messageBox(std::string_view title, std::string_view text) override;
    void notice(std::string_view text) override { m_inner.notice(text); }
    void resultNotice(std::string_view path, std::string_view text) override
    {
        m_inner.resultNotice(path, text);
    }

private:
    RunServices &m_inner;
    JobOutcome &m_outcome;
};

// "a\r\nb" -> "a / b": a message box text as one line.
std::string joinMessageLines(std::string_view text);

} // namespace dorvan::core
