#pragma once
// The window's message and input boxes. Button texts are set explicitly
// ("はい", "いいえ", "OK", "キャンセル"): no translation files are installed.
// Tests replace the boxes with a handler that records the request and
// answers it, so nothing modal blocks a test run.

#include <QMessageBox>
#include <QString>

#include <functional>
#include <optional>

namespace dorvan::ui {

struct MessageRequest
{
    QMessageBox::Icon icon = QMessageBox::Information;
    QString title; // "Dorvan" when the design gives none
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};
using MessageHandler = std::function<QMessageBox::StandardButton(const MessageRequest &)>;

// An input box; the handler returns the answer, or nothing when cancelled.
struct InputRequest
{
    QString title;
    QString prompt;
    QString proposed;
};
using InputHandler = std::function<std::optional<QString>(const InputRequest &)>;

// Empty handlers bring back the real boxes.
void setMessageHandler(MessageHandler handler);
void setInputHandler(InputHandler handler);

QMessageBox::StandardButton showMessage(QWidget *parent, const MessageRequest &request);
std::optional<QString> askText(QWidget *parent, const InputRequest &request);

} // namespace dorvan::ui
