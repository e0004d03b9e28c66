#pragma once
// Where a job started from the window puts its result rows: the main
// window's result list OutList. Each row shows its text and keeps the path
// of its result file (opened on a double click, dragged out as a file).

#include <QString>

namespace dorvan::ui {

class ResultSink
{
public:
    virtual ~ResultSink() = default;
    virtual void addResultRow(const QString &text, const QString &path) = 0;
    virtual void clearResults() = 0;
};

} // namespace dorvan::ui
