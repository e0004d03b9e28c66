#pragma once
// The window's message and input boxes. Button texts are set explicitly
// ("はい", "いいえ", "OK", "キャンセル"): no translation files are installed.
// Tests answer the boxes through the message and input hooks
// (DialogHooks.h), so nothing modal blocks a test run.

#include "DialogHooks.h"

#include <QMessageBox>
#include <QString>

#include <optional>

namespace dorvan::ui {

QMessageBox::StandardButton showMessage(QWidget *parent, const MessageRequest &request);
std::optional<QString> askText(QWidget *parent, const InputRequest &request);

} // namespace dorvan::ui
