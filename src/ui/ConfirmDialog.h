#pragma once
// The confirmation and progress dialog DorvanF1: one modal dialog per job.
// It says what the job will do and, when StartMsg is on, asks (はい / いいえ);
// then it runs the job on the window's thread through WindowServices, shows
// the engines' messages and the progress bar, and offers 中止 (stop). After
// the job it appends the directories used to the history, writes the debug
// timing line ("/Dg") and closes.
//
// Stopping: 中止 and the close box ask first; a confirmed stop sets the stop
// flag, and the dialog closes only once the engine has returned, so no file
// of the job is pulled from under it.

#include "WindowServices.h"

#include "core/Outcome.h"
#include "jobs/JobAssembly.h"
#include "settings/Options.h"

#include <QDialog>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace dorvan::ui {

class DorvanF1 : public QDialog
{
    Q_OBJECT
public:
    DorvanF1(jobs::JobRequest request, const settings::CompareOptions &options,
             const core::StartupFlags &flags, ResultSink &results, QWidget *parent = nullptr);
    ~DorvanF1() override;

    bool running() const { return m_running; }
    bool finished() const { return m_finished; }
    bool stopRequested() const { return m_services->StopRequested(); }
    // What the job did with the window's services (yields, stop checks).
    const ServiceCounts &serviceCounts() const { return m_services->counts(); }
    // The outcome of the job once it ran.
    const core::JobOutcome &outcome() const { return m_outcome; }
    // The job as it ran.
    const core::CompareJob &job() const { return m_request.job; }

Q_SIGNALS:
    void jobStarted();
    void jobFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void createControls();
    void showAsking(bool asking);
    void runJob();
    void decline();
    void askStop();
    bool confirmStop(bool defaultYes);
    void afterJob(qint64 startMsecs, double elapsedSeconds);
    void appendHistory();

    jobs::JobRequest m_request;
    const settings::CompareOptions &m_options;
    const core::StartupFlags &m_flags;
    ResultSink &m_results;
    std::unique_ptr<WindowServices> m_services;
    core::JobOutcome m_outcome;

    QLabel *m_message = nullptr;
    QProgressBar *m_bar = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_yes = nullptr;
    QPushButton *m_no = nullptr;
    QPushButton *m_stop = nullptr;

    bool m_shown = false;
    bool m_running = false;
    bool m_finished = false;
    bool m_closing = false; // the dialog's own close after the job
};

// Shows DorvanF1 modally for the job; returns when the job has run, been
// stopped or been declined.
void runJobDialog(QWidget *parent, jobs::JobRequest request,
                  const settings::CompareOptions &options, const core::StartupFlags &flags,
                  ResultSink &results);

} // namespace dorvan::ui
