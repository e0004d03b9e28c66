/*
 * Shows the window's modal boxes: each function first hands its request to a hook from
 * dialogHooks() and returns that answer if one is set, and otherwise builds a Qt dialog on the
 * stack, labels its buttons and blocks until it is closed.
 */
#include "MainWindowMessages.h"

#include <QAbstractButton>
#include <QInputDialog>

namespace dorvan::ui {

QMessageBox::StandardButton showMessage(QWidget *parent, const MessageRequest &request)
{
    // The default title goes into a copy before the hook is asked, so a hook sees the title a user
    // would see.
    MessageRequest r = request;
    if (r.title.isEmpty())
        r.title = QStringLiteral("Dorvan");
    if (dialogHooks().message)
        return dialogHooks().message(r);
    QMessageBox box(r.icon, r.title, r.text, r.buttons, parent);
    const std::pair<QMessageBox::StandardButton, const char *> texts[] = {
        {QMessageBox::Yes, "はい"},
        {QMessageBox::No, "いいえ"},
        {QMessageBox::Ok, "OK"},
        {QMessageBox::Cancel, "キャンセル"},
    };
    // box.button() returns null for a button the request did not ask for, so the table may list
    // more buttons than the box has.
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
    if (dialogHooks().input)
        return dialogHooks().input(request);
    QInputDialog dialog(parent);
    dialog.setWindowTitle(request.title);
    dialog.setLabelText(request.prompt);
    dialog.setTextValue(request.proposed);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("キャンセル"));
    // A cancelled box gives nullopt, while an accepted empty text gives an empty string.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

} // namespace dorvan::ui
