/*
 * Screens the key presses of an edit box: an event filter passes each one to digitsOnlyAccepts and
 * stops the refused ones before the box sees them.
 */
#include "DigitsOnly.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>

namespace dorvan::ui {

namespace {

class DigitsOnlyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto *key = static_cast<QKeyEvent *>(event);
        if (digitsOnlyAccepts(key->key(), key->text()))
            return false;
        QApplication::beep();
        return true;
    }
};

} // namespace

bool digitsOnlyAccepts(int key, const QString &text)
{
    if (key == Qt::Key_Backspace)
        return true;
    // A key that types nothing printable (navigation, Tab, Enter, Delete and
    // shortcuts with Ctrl) is not a typed character.
    if (text.isEmpty() || !text.at(0).isPrint())
        return true;
    // Compares with the ASCII digits, so "7" passes while "a" and the full-width "７" are refused.
    return text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9');
}

void installDigitsOnly(QWidget *box)
{
    QWidget *target = box;
    // The keys of an editable combo box go to its line edit, so the filter has to sit there.
    if (auto *combo = qobject_cast<QComboBox *>(box); combo && combo->lineEdit())
        target = combo->lineEdit();
    // The target is the filter's parent and deletes it.
    target->installEventFilter(new DigitsOnlyFilter(target));
}

} // namespace dorvan::ui
