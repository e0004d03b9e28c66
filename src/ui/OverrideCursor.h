#pragma once
// A pointer shape over the whole application for as long as the object
// lives: the busy pointer while a job runs, the wait pointer while files are
// copied or deleted. Always restored, also when the work ends early.

#include <QApplication>

namespace dorvan::ui {

class OverrideCursor
{
public:
    explicit OverrideCursor(Qt::CursorShape shape) { QApplication::setOverrideCursor(shape); }
    ~OverrideCursor() { QApplication::restoreOverrideCursor(); }
    OverrideCursor(const OverrideCursor &) = delete;
    OverrideCursor &operator=(const OverrideCursor &) = delete;
};

} // namespace dorvan::ui
