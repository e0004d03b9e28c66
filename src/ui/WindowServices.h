#pragma once
// The window's run services: what an engine reports while a job runs from
// the window goes to the confirmation dialog DorvanF1 (progress bar, LblMSG,
// LblBar, message boxes) and to the main window's result list; the stop flag
// is the dialog's, and yield lets the event loop run so that the stop button
// and the close box answer while the job works.
//
// A result entry becomes two rows of the main window's result list: the
// title row "( n Kind ) path" with the list's running number and the info
// row "    info", both keeping the file's path.

#include "ResultSink.h"

#include "core/Job.h"
#include "core/RunServices.h"
#include "jobs/JobAssembly.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

class QLabel;
class QProgressBar;
class QWidget;

namespace dorvan::ui {

// The number of progress units of the bar (its full width).
inline constexpr int kProgressUnits = 5655;

// The controls of DorvanF1 that the services write to.
struct ProgressView
{
    QLabel *message = nullptr;   // LblMSG
    QLabel *status = nullptr;    // LblBar
    QProgressBar *bar = nullptr; // PicStsValue
    QWidget *boxParent = nullptr;
};

// What an engine did with the services during one job, counted so that a
// test can tell, whatever the machine's load, how often the job let the
// window answer and how soon it saw a stop.
struct ServiceCounts
{
    long yields = 0;                     // yield() calls
    long stopChecks = 0;                 // StopRequested() calls
    long maxYieldsBetweenStopChecks = 0; // the most yield() calls between two checks
    long yieldsAfterStop = 0;            // yield() calls once a stop was requested
};

class WindowServices : public core::RunServices
{
public:
    WindowServices(const ProgressView &view, ResultSink &results, core::JobKind kind);

    bool interactive() const override { return true; }
    bool StopRequested() const override;
    void requestStop() override { m_stop = true; }
    void clearStop() override { m_stop = false; }
    void ShowProgress(double step, double count) override;
    void setJobMessage(std::string_view text) override;
    void setStatusLine(std::string_view text) override;
    std::string statusLine() const override { return m_status; }
    void AddResultEntry(std::string_view path, std::string_view info) override;
    // Runs pending events at most once every kYieldInterval milliseconds.
    void yield() override;
    void messageBox(std::string_view title, std::string_view text) override;
    // Kept below every job message shown from then on.
    void notice(std::string_view text) override;
    void resultNotice(std::string_view path, std::string_view text) override;

    // Runs pending events now, whatever the throttle.
    void yieldNow();

    static constexpr qint64 kYieldInterval = 15;
    const ServiceCounts &counts() const { return m_counts; }

private:
    ProgressView m_view;
    ResultSink &m_results;
    core::JobKind m_kind;
    bool m_stop = false;
    std::string m_status;
    std::string m_message;
    std::string m_notices; // each "\r\n" + text
    QElapsedTimer m_sinceYield;
    mutable ServiceCounts m_counts;
    mutable long m_yieldsSinceCheck = 0;
};

// A UTF-8 text of the engines as the window shows it: CR LF and lone CR
// become line breaks.
QString windowText(std::string_view text);

// Shows a text in a label that speaks for the job (LblMSG, LblBar) and makes
// it what assistive technology reads: the label's accessible name is its
// current text (its role stays in the accessible description, which is also
// the name while the label is empty), and the change is announced.
void setAnnouncedText(QLabel *label, const QString &text);

// Message boxes of the jobs through the window's message boxes
// (MainWindowMessages.h): the design's icon, an OK button.
void showJobMessage(QWidget *parent, const jobs::JobMessage &message);
// A Yes/No question; true for Yes.
bool askYesNo(QWidget *parent, const jobs::JobMessage &question, bool defaultYes);

} // namespace dorvan::ui
