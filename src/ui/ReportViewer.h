#pragma once
// The report viewer (ReportViewer): one of Dorvan's outputs, or any text,
// in a window of its own. Next / previous difference (F8, Shift+F8), go to
// line (Ctrl+G), find (Ctrl+F, F3, Shift+F3, case-blind on request), copy
// the selection as UTF-8, zoom (Ctrl++, Ctrl+-), print and PDF; the status
// bar shows the line, the column in bytes and the block number. The file is
// read through view::ReportFile: a line index, lines decoded as they come
// into view.

#include "view/ReportFile.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QToolBar;

namespace dorvan::ui {

class ReportView;

class ReportViewer : public QMainWindow
{
    Q_OBJECT
public:
    explicit ReportViewer(QWidget *parent = nullptr);
    ~ReportViewer() override;

    // Opens the file; says why not in a message box and returns false.
    bool openFile(const QString &path, view::ReportFile::Code code);
    const QString &filePath() const { return m_path; }
    ReportView *reportView() const { return m_view; }
    view::ReportFile &file() { return *m_file; }

    void nextDifference();
    void previousDifference();
    void goToLine(size_t oneBased);
    // Finds the text of the find box from the cursor on; false when absent.
    bool findAgain(bool forward);
    void copySelection();
    bool exportPdf(const QString &pdfPath);

private:
    void createActions();
    void createFindBar();
    void createStatusBar();
    void askLine();
    void showFindBar();
    void choosePdf();
    void print();
    void updateStatus();
    QAction *addAction(const char *name, const QString &caption, const QKeySequence &key,
                       void (ReportViewer::*run)());

    std::unique_ptr<view::ReportFile> m_file;
    QString m_path;
    ReportView *m_view = nullptr;
    QToolBar *m_tools = nullptr;
    QToolBar *m_findBar = nullptr;
    QLineEdit *m_findText = nullptr;
    QCheckBox *m_caseBlind = nullptr;
    QLabel *m_lblLine = nullptr;
    QLabel *m_lblColumn = nullptr;
    QLabel *m_lblBlock = nullptr;
};

// Opens a viewer window on the file (deleted when closed); nullptr when the
// file cannot be opened (after the message).
ReportViewer *openReportViewer(const QString &path, view::ReportFile::Code code);

// The program's run of `dorvan --view FILE`: the viewer alone.
int runReportViewer(int argc, char **argv, const std::string &path);

} // namespace dorvan::ui
