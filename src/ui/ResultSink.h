#pragma once
// Where a job started from the window puts its result rows: the main
// window's result list OutList. Each row shows its text and keeps the path
// of its result file (opened on a double click, dragged out as a file).

#include <QString>

#include <cstdint>

namespace dorvan::ui {

class ResultSink
{
public:
    virtual ~ResultSink() = default;
    virtual void addResultRow(const QString &text, const QString &path) = 0;
    virtual void clearResults() = 0;

    // The running number of the list's entries (a title row and an info row
    // each): counted since the list was last cleared, 64 bits wide.
    std::uint64_t nextEntryNumber() { return ++m_entryNumber; }
    void resetEntryNumber() { m_entryNumber = 0; }

private:
    std::uint64_t m_entryNumber = 0;
};

} // namespace dorvan::ui
