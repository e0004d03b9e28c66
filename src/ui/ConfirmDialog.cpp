/*
 * Runs one job inside a modal dialog. The constructor builds the controls and picks the asking or
 * the running view; runJob then starts from はい, or from the first showEvent when nothing is asked.
 * The job occupies the window's thread, so clicks and close requests during it arrive while runJob
 * is still on the stack. The handlers for them read m_running and m_finished to know which phase
 * they are in, and talk to the job only through the stop flag in m_services.
 */
#include "ConfirmDialog.h"
#include "OverrideCursor.h"

#include "core/Paths.h"
#include "jobs/History.h"
#include "jobs/JobTexts.h"
#include "jobs/RunJob.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace dorvan::ui {

namespace {

QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAccessibleName(text);
    // With autoDefault off, focus does not make a button the default one, so Enter goes to はい, the
    // default set in createControls.
    b->setAutoDefault(false);
    return b;
}

// Divides as double to keep the milliseconds: 3723500 gives 3723.5, which is 01:02:03.5.
double secondsSinceMidnight(qint64 msecs)
{
    return static_cast<double>(msecs) / 1000.0;
}

} // namespace

// The request is moved in and owned; options, flags and results are kept as references and must
// outlive the dialog.
DorvanF1::DorvanF1(jobs::JobRequest request, const settings::CompareOptions &options,
                   const core::StartupFlags &flags, ResultSink &results, QWidget *parent)
    : QDialog(parent), m_request(std::move(request)), m_options(options), m_flags(flags),
      m_results(results)
{
    setObjectName(QStringLiteral("DorvanF1"));
    setModal(true);
    createControls();
    // Needs the labels and the bar, so it comes after createControls.
    m_services = std::make_unique<WindowServices>(ProgressView{m_message, m_status, m_bar, this},
                                                  m_results, m_request.job.Kind);
    // Begins with no stop request, because askStop and closeEvent put no question once one is set.
    m_services->clearStop();
    setWindowTitle(QString::fromStdString(jobs::dialogCaption(m_request.job)));
    setAnnouncedText(m_message, windowText(jobs::dialogMessage(m_request.job, m_options)));
    // Asks only when both the option and the job want it; otherwise the dialog opens in the
    // running view, which showEvent takes as the sign to start at once.
    showAsking(m_options.StartMsg != 0 && m_request.job.StartMsg);
}

DorvanF1::~DorvanF1() = default;

void DorvanF1::createControls()
{
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("LblMSG"));
    m_message->setAccessibleDescription(QStringLiteral("メッセージ"));
    setAnnouncedText(m_message, {});
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_message->setMinimumWidth(420);

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Picture2"));
    frame->setFrameShape(QFrame::StyledPanel);
    m_bar = new QProgressBar(frame);
    m_bar->setObjectName(QStringLiteral("PicStsValue"));
    m_bar->setAccessibleName(QStringLiteral("進捗"));
    m_bar->setRange(0, kProgressUnits);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(2, 2, 2, 2);
    frameLayout->addWidget(m_bar);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("LblBar"));
    m_status->setAccessibleDescription(QStringLiteral("状況"));
    setAnnouncedText(m_status, {});

    m_yes = button(QStringLiteral("はい"), "BtnYES", this);
    m_no = button(QStringLiteral("いいえ"), "BtnNO", this);
    m_stop = button(QStringLiteral("中止"), "BtnStop", this);
    m_yes->setDefault(true);
    connect(m_yes, &QPushButton::clicked, this, &DorvanF1::runJob);
    connect(m_no, &QPushButton::clicked, this, &DorvanF1::decline);
    connect(m_stop, &QPushButton::clicked, this, &DorvanF1::askStop);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_yes);
    buttons->addWidget(m_no);
    buttons->addWidget(m_stop);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_message);
    layout->addWidget(frame);
    layout->addWidget(m_status);
    layout->addLayout(buttons);
    // Ties the window to its size hint, so it shrinks and grows as showAsking hides and shows
    // controls.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Asking shows はい and いいえ; running shows the progress area and 中止.
void DorvanF1::showAsking(bool asking)
{
    m_yes->setVisible(asking);
    m_no->setVisible(asking);
    m_stop->setVisible(!asking);
    // No member holds the frame, so it is found by its object name. The name must match the one in
    // createControls, or the call would go through a null pointer. The bar hides along with its
    // frame.
    findChild<QFrame *>(QStringLiteral("Picture2"))->setVisible(!asking);
    m_status->setVisible(!asking);
    if (asking)
        m_yes->setFocus();
}

void DorvanF1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    // A dialog can be shown more than once; the automatic start must happen only the first time.
    m_shown = true;
    // 中止 is visible here only when nothing is asked. exec shows the dialog before it enters its
    // event loop, so the zero timer holds the job back until that loop runs and accept has a loop
    // to end.
    if (m_stop->isVisible())
        QTimer::singleShot(0, this, &DorvanF1::runJob);
}

void DorvanF1::runJob()
{
    // One dialog runs one job: a start during the job or after it does nothing.
    if (m_running || m_finished)
        return;
    if (m_options.OutListClear != 0) {
        m_results.clearResults();
        m_results.resetEntryNumber();
    }
    const qint64 startMsecs = QTime::currentTime().msecsSinceStartOfDay();
    QElapsedTimer elapsed; // monotonic: a job across midnight keeps its length
    elapsed.start();
    m_bar->setValue(0);
    showAsking(false);
    // Set before the signal and the first yield, so a slot or a click handled there already meets
    // a running job.
    m_running = true;
    Q_EMIT jobStarted();
    {
        // The inner block ends the busy pointer before the history and the timing line are
        // written.
        OverrideCursor busy(Qt::BusyCursor);
        m_services->yieldNow();
        const jobs::JobEnv env{m_options, m_flags, *m_services};
        m_outcome = jobs::runJob(env, m_request);
    }
    m_running = false;
    m_finished = true;
    // Reached after a stopped job too, so that is recorded as well. The elapsed time is read
    // before the call and leaves the history write out.
    afterJob(startMsecs, static_cast<double>(elapsed.nsecsElapsed()) / 1e9);
    Q_EMIT jobFinished();
    m_closing = true;
    accept();
}

void DorvanF1::afterJob(qint64 startMsecs, double elapsedSeconds)
{
    appendHistory();
    // Clock times restart at midnight: a job from 86399.0 to 1.5 seconds has an end below its
    // start, while elapsedSeconds still says 2.5.
    const qint64 endMsecs = QTime::currentTime().msecsSinceStartOfDay();
    jobs::WriteDebugLog(
        m_flags, jobs::debugTimingMessage(m_request.job.OldPath, secondsSinceMidnight(startMsecs),
                                          secondsSinceMidnight(endMsecs), elapsedSeconds));
}

void DorvanF1::appendHistory()
{
    jobs::recordJobInHistory(jobs::pathsAfterJob(m_request, m_options));
}

void DorvanF1::decline()
{
    // Leaves stopRequested() true and finished() false, which tells a declined job from one that
    // ran.
    m_services->requestStop();
    m_closing = true;
    // The base class is named on purpose: the dialog's own reject calls decline, and a plain call
    // would recurse without end.
    QDialog::reject();
}

// defaultYes picks the button Enter presses: いいえ for 中止, はい for the close box.
bool DorvanF1::confirmStop(bool defaultYes)
{
    jobs::JobMessage question;
    question.text = jobs::stopQuestion();
    question.icon = jobs::MessageIcon::Question;
    return askYesNo(this, question, defaultYes);
}

// 中止: asked with いいえ as the default; a confirmed stop lets the engine end
// at its next check, and the dialog closes once it has.
void DorvanF1::askStop()
{
    if (!m_running || m_services->StopRequested())
        return;
    // The job stands still while the question is open, since both use this thread.
    if (confirmStop(false))
        m_services->requestStop();
}

void DorvanF1::closeEvent(QCloseEvent *event)
{
    // While asking, closing counts as declining and sets the stop flag; after the job it simply
    // closes.
    if (m_closing || !m_running) {
        if (!m_finished && !m_running)
            m_services->requestStop(); // closed while asking: declined
        QDialog::closeEvent(event);
        return;
    }
    // A job is running: never close under it.
    event->ignore();
    if (!m_services->StopRequested() && confirmStop(true))
        m_services->requestStop();
}

// Escape: while asking it declines; while running it is the close box.
void DorvanF1::reject()
{
    // The base reject would hide the dialog under the running job; close() goes through
    // closeEvent, which refuses and asks.
    if (m_running) {
        close();
        return;
    }
    decline();
}

void runJobDialog(QWidget *parent, jobs::JobRequest request,
                  const settings::CompareOptions &options, const core::StartupFlags &flags,
                  ResultSink &results)
{
    // exec blocks until the dialog ends, so the references need to last only for this call. Its
    // result is dropped: the caller does not learn whether the job ran or was declined.
    DorvanF1 dialog(std::move(request), options, flags, results, parent);
    dialog.exec();
}

} // namespace dorvan::ui
