#pragma once
// A box that takes no typed character but "0" to "9" and Backspace: any
// other character is swallowed with a beep. Keys that type nothing (arrows,
// Tab, Enter, shortcuts) pass, so the box stays usable from the keyboard.

class QString;
class QWidget;

namespace dorvan::ui {

// Installs the filter on a line edit, or on the line edit of an editable
// combo box.
void installDigitsOnly(QWidget *box);

// True when a key press with this text may reach a digits-only box.
bool digitsOnlyAccepts(int key, const QString &text);

} // namespace dorvan::ui
