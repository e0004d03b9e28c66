#include "MainWindowMessages.h"

#include <QAbstractButton>
#include <QInputDialog>

namespace dorvan::ui {

namespace {

MessageHandler &messageHandler()
{
    static MessageHandler handler;
    return handler;
}

InputHandler &inputHandler()
{
    static InputHandler handler;
    return handler;
}

} // namespace

void setMessageHandler(MessageHandler handler)
{
    messageHandler() = std::move(handler);
}

void setInputHandler(InputHandler handler)
{
    inputHandler() = std::move(handler);
}

QMessageBox::StandardButton showMessage(QWidget *parent, const MessageRequest &request)
{
    MessageRequest r = request;
    if (r.title.isEmpty())
        r.title = QStringLiteral("Dorvan");
    if (messageHandler())
        return messageHandler()(r);
    QMessageBox box(r.icon, r.title, r.text, r.buttons, parent);
    const std::pair<QMessageBox::StandardButton, const char *> texts[] = {
        {QMessageBox::Yes, "はい"},
        {QMessageBox::No, "いいえ"},
        {QMessageBox::Ok, "OK"},
        {QMessageBox::Cancel, "キャンセル"},
    };
    for (const auto &[button, text] : texts)
        if (QAbstractButton *b = box.button(button))
            b->setText(QString::fromUtf8(text));
    if (r.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(r.defaultButton);
    box.exec();
    return box.standardButton(box.clickedButton());
}

std::optional<QString> askText(QWidget *parent, const InputRequest &request)
{
    if (inputHandler())
        return inputHandler()(request);
    QInputDialog dialog(parent);
    dialog.setWindowTitle(request.title);
    dialog.setLabelText(request.prompt);
    dialog.setTextValue(request.proposed);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("キャンセル"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

} // namespace dorvan::ui
