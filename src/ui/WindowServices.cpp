/*
 * Turns what a running job reports into label texts, progress bar steps, message boxes and result
 * rows. Texts for labels and boxes pass through windowText, which evens out their line ends. The
 * job runs in the same thread as the window, so it has to call yield regularly: a stop click
 * handled there does no more than set a flag, which the job reads back through StopRequested.
 * Missing labels or a missing bar are skipped, while message, status and notices are still stored.
 */
#include "WindowServices.h"

#include "MainWindowMessages.h"
#include "QtText.h"

#include "jobs/JobTexts.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>

#include <algorithm>
#include <cmath>

namespace dorvan::ui {

namespace {

QMessageBox::Icon boxIcon(jobs::MessageIcon icon)
{
    switch (icon) {
    case jobs::MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case jobs::MessageIcon::Information:
        return QMessageBox::Information;
    case jobs::MessageIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

MessageRequest request(const jobs::JobMessage &message)
{
    MessageRequest r;
    r.icon = boxIcon(message.icon);
    r.title = message.title == "Dorvan" ? QString() : fromUtf8(message.title);
    r.text = windowText(message.text);
    return r;
}

} // namespace

QString windowText(std::string_view text)
{
    QString s = fromUtf8(text);
    // CR LF has to go first. Were lone CRs replaced before it, "a\r\nb" would end up with two line
    // breaks instead of one.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

void setAnnouncedText(QLabel *label, const QString &text)
{
    label->setText(text);
    // setAccessibleName announces the change (a NameChanged event).
    label->setAccessibleName(text.isEmpty() ? label->accessibleDescription() : text);
}

void showJobMessage(QWidget *parent, const jobs::JobMessage &message)
{
    MessageRequest r = request(message);
    r.buttons = QMessageBox::Ok;
    r.defaultButton = QMessageBox::Ok;
    showMessage(parent, r);
}

bool askYesNo(QWidget *parent, const jobs::JobMessage &question, bool defaultYes)
{
    MessageRequest r = request(question);
    r.buttons = QMessageBox::Yes | QMessageBox::No;
    r.defaultButton = defaultYes ? QMessageBox::Yes : QMessageBox::No;
    // Any other result, such as that of a closed box, counts as No.
    return showMessage(parent, r) == QMessageBox::Yes;
}

// ---- WindowServices ----

WindowServices::WindowServices(const ProgressView &view, ResultSink &results, core::JobKind kind)
    : m_view(view), m_results(results), m_kind(kind)
{}

void WindowServices::ShowProgress(double step, double count)
{
    if (!m_view.bar)
        return;
    // Clamping before rounding keeps the value within the bar: step 0.5 and count 5 give 2.5,
    // which lround makes 3, while count 20000 gives 10000, cut to 5655.
    const double position = std::clamp(count * step, 0.0, static_cast<double>(kProgressUnits));
    const int value = static_cast<int>(std::lround(position));
    if (value != m_view.bar->value())
        m_view.bar->setValue(value);
}

void WindowServices::setJobMessage(std::string_view text)
{
    // The notices are joined on for display and stay out of m_message, so a new message replaces
    // the old one without losing or doubling them.
    m_message = std::string(text);
    if (m_view.message)
        setAnnouncedText(m_view.message, windowText(m_message + m_notices));
}

void WindowServices::notice(std::string_view text)
{
    m_notices.append("\r\n").append(text);
    setJobMessage(std::string(m_message));
}

void WindowServices::setStatusLine(std::string_view text)
{
    m_status = std::string(text);
    if (m_view.status)
        setAnnouncedText(m_view.status, windowText(text));
}

void WindowServices::AddResultEntry(std::string_view path, std::string_view info)
{
    const QString file = fromUtf8(path);
    // The number is drawn once per entry, not per row; resultNotice draws none.
    const std::uint64_t number = m_results.nextEntryNumber();
    m_results.addResultRow(fromUtf8(jobs::resultTitleRow(number, m_kind, path)), file);
    m_results.addResultRow(fromUtf8(jobs::resultInfoRow(info)), file);
}

bool WindowServices::StopRequested() const
{
    ++m_counts.stopChecks;
    // Taken before the reset below: three yields since the last check raise the maximum to at
    // least 3.
    m_counts.maxYieldsBetweenStopChecks =
        std::max(m_counts.maxYieldsBetweenStopChecks, m_yieldsSinceCheck);
    m_yieldsSinceCheck = 0;
    return m_stop;
}

// A result notice is one info row under the entries of its result.
void WindowServices::resultNotice(std::string_view path, std::string_view text)
{
    m_results.addResultRow(fromUtf8(jobs::resultInfoRow(text)), fromUtf8(path));
}

void WindowServices::yield()
{
    // Counted ahead of the throttle, so calls that return early are included.
    ++m_counts.yields;
    ++m_yieldsSinceCheck;
    if (m_stop)
        ++m_counts.yieldsAfterStop;
    // The timer is invalid until yieldNow has run once, so the first call runs events at once.
    if (m_sinceYield.isValid() && m_sinceYield.elapsed() < kYieldInterval)
        return;
    yieldNow();
}

void WindowServices::yieldNow()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Started after the events, so time spent in their handlers does not shorten the next
    // interval.
    m_sinceYield.start();
}

void WindowServices::messageBox(std::string_view title, std::string_view text)
{
    jobs::JobMessage message;
    message.title = std::string(title);
    message.text = std::string(text);
    showJobMessage(m_view.boxParent, message);
}

} // namespace dorvan::ui
