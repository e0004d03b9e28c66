/*
 * Builds the viewer window around a ReportView and runs its commands, and holds the start-up path
 * for running the viewer alone. The window owns the ReportFile, and the view borrows it between
 * calls to setFile. Commands read the cursor from the view, ask the view:: functions for a target
 * and move the cursor there; the cursorMoved signal then brings the status bar up to date.
 * Searching and stepping through differences keep no place of their own, so they go on from
 * wherever the cursor was last put.
 */
#include "ReportViewer.h"

#include "MainWindowMessages.h"
#include "QtText.h"
#include "ReportPrint.h"
#include "ReportView.h"

#include "view/Navigate.h"
#include "view/Search.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QToolBar>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace dorvan::ui {

namespace {} // namespace

ReportViewer::ReportViewer(QWidget *parent)
    : QMainWindow(parent), m_file(std::make_unique<view::ReportFile>())
{
    setObjectName(QStringLiteral("ReportViewer"));
    setAccessibleName(QStringLiteral("レポートビューア"));
    m_view = new ReportView(this);
    setCentralWidget(m_view);
    createActions();
    createFindBar();
    createStatusBar();
    // Connected once createStatusBar has made the labels that updateStatus writes to.
    connect(m_view, &ReportView::cursorMoved, this, &ReportViewer::updateStatus);
    resize(1100, 700);
}

// m_file is destroyed with the members, before the QWidget base deletes the child view. The view
// therefore must not touch its file while it is being destroyed.
ReportViewer::~ReportViewer() = default;

// Makes an action with its shortcut and puts it on m_tools, which must exist by then. The tool
// bar's button gets the same object name as the action. With run null nothing is connected, and
// the caller connects the returned action itself, as the zoom actions do to pass a step.
QAction *ReportViewer::addAction(const char *name, const QString &caption, const QKeySequence &key,
                                 void (ReportViewer::*run)())
{
    auto *a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    if (run)
        connect(a, &QAction::triggered, this, run);
    m_tools->addAction(a);
    if (QWidget *button = m_tools->widgetForAction(a)) {
        button->setObjectName(QString::fromLatin1(name));
        button->setAccessibleName(caption);
    }
    return a;
}

void ReportViewer::createActions()
{
    m_tools = addToolBar(QStringLiteral("操作"));
    m_tools->setObjectName(QStringLiteral("ViewerTools"));
    m_tools->setAccessibleName(QStringLiteral("操作"));
    m_tools->setMovable(false);
    addAction("BtnPrevDiff", QStringLiteral("前の差分"), QKeySequence(Qt::SHIFT | Qt::Key_F8),
              &ReportViewer::previousDifference);
    addAction("BtnNextDiff", QStringLiteral("次の差分"), QKeySequence(Qt::Key_F8),
              &ReportViewer::nextDifference);
    addAction("BtnGoToLine", QStringLiteral("行へ移動"), QKeySequence(Qt::CTRL | Qt::Key_G),
              &ReportViewer::askLine);
    addAction("BtnFind", QStringLiteral("検索"), QKeySequence::Find, &ReportViewer::showFindBar);
    addAction("BtnCopy", QStringLiteral("コピー"), QKeySequence::Copy,
              &ReportViewer::copySelection);
    QAction *in = addAction("BtnZoomIn", QStringLiteral("拡大"), QKeySequence::ZoomIn, nullptr);
    // Replaces the single shortcut set by addAction. Ctrl+= is there for keyboards where + is the
    // shifted =, so that zooming in works without Shift.
    in->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    connect(in, &QAction::triggered, this, [this] { m_view->zoom(1); });
    QAction *out = addAction("BtnZoomOut", QStringLiteral("縮小"), QKeySequence::ZoomOut, nullptr);
    connect(out, &QAction::triggered, this, [this] { m_view->zoom(-1); });
    addAction("BtnPrint", QStringLiteral("印刷"), QKeySequence::Print, &ReportViewer::print);
    addAction("BtnPdf", QStringLiteral("PDF出力"), QKeySequence(), &ReportViewer::choosePdf);
    // F3 and Shift+F3 find again without the find bar's buttons.
    auto *again = new QAction(this);
    again->setObjectName(QStringLiteral("MenuFindNext"));
    again->setShortcut(QKeySequence(Qt::Key_F3));
    connect(again, &QAction::triggered, this, [this] { findAgain(true); });
    // A shortcut works only once its action belongs to a widget, and this one is on no tool bar.
    // The call is qualified because the class's own addAction hides the inherited one.
    QMainWindow::addAction(again);
    auto *back = new QAction(this);
    back->setObjectName(QStringLiteral("MenuFindPrev"));
    back->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    connect(back, &QAction::triggered, this, [this] { findAgain(false); });
    QMainWindow::addAction(back);
}

void ReportViewer::createFindBar()
{
    m_findBar = new QToolBar(QStringLiteral("検索"), this);
    m_findBar->setObjectName(QStringLiteral("FindBar"));
    m_findBar->setAccessibleName(QStringLiteral("検索"));
    m_findBar->setMovable(false);
    addToolBar(Qt::BottomToolBarArea, m_findBar);
    auto *label = new QLabel(QStringLiteral("検索する文字列:"), m_findBar);
    label->setObjectName(QStringLiteral("LblFind"));
    m_findText = new QLineEdit(m_findBar);
    m_findText->setObjectName(QStringLiteral("FindText"));
    m_findText->setAccessibleName(QStringLiteral("検索する文字列"));
    label->setBuddy(m_findText);
    m_caseBlind = new QCheckBox(QStringLiteral("大文字と小文字を区別しない"), m_findBar);
    m_caseBlind->setObjectName(QStringLiteral("OptFindCaseBlind"));
    m_caseBlind->setAccessibleName(m_caseBlind->text());
    m_findBar->addWidget(label);
    m_findBar->addWidget(m_findText);
    m_findBar->addWidget(m_caseBlind);
    // Both buttons go through findAgain and differ only in the direction captured here.
    auto button = [this](const char *name, const QString &caption, bool forward) {
        QAction *a = m_findBar->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        m_findBar->widgetForAction(a)->setObjectName(QString::fromLatin1(name));
        m_findBar->widgetForAction(a)->setAccessibleName(caption);
        connect(a, &QAction::triggered, this, [this, forward] { findAgain(forward); });
    };
    button("BtnFindNext", QStringLiteral("次を検索"), true);
    button("BtnFindPrev", QStringLiteral("前を検索"), false);
    connect(m_findText, &QLineEdit::returnPressed, this, [this] { findAgain(true); });
    // Hidden until showFindBar, which findAgain also calls when there is no text to look for.
    m_findBar->hide();
}

void ReportViewer::createStatusBar()
{
    auto label = [this](const char *name, const QString &accessible) {
        auto *l = new QLabel(statusBar());
        l->setObjectName(QString::fromLatin1(name));
        l->setAccessibleName(accessible);
        // Permanent widgets stay visible while showMessage displays a text, so the position can
        // still be read beside a failed search's message.
        statusBar()->addPermanentWidget(l);
        return l;
    };
    statusBar()->setObjectName(QStringLiteral("ViewerStatus"));
    m_lblLine = label("LblLine", QStringLiteral("行"));
    m_lblColumn = label("LblColumn", QStringLiteral("桁（バイト）"));
    m_lblBlock = label("LblBlock", QStringLiteral("ブロック番号"));
}

// Detaches the view first, because open works on the very ReportFile the view would be painting
// from, and the message box lets paint events through. On failure the view stays detached, while
// m_path and the window title keep their former values.
bool ReportViewer::openFile(const QString &path, view::ReportFile::Code code)
{
    m_view->setFile(nullptr);
    if (!m_file->open(path.toStdString(), code)) {
        showMessage(this, {QMessageBox::Warning, QStringLiteral("Dorvan"),
                           path + QStringLiteral("\n") + fromUtf8(m_file->error()), QMessageBox::Ok,
                           QMessageBox::Ok});
        return false;
    }
    m_path = path;
    setWindowTitle(QFileInfo(path).fileName() + QStringLiteral(" - Dorvan"));
    m_view->setFile(m_file.get());
    updateStatus();
    return true;
}

void ReportViewer::updateStatus()
{
    const view::Position at = m_view->cursor();
    const size_t lines = m_file->lineCount();
    m_lblLine->setText(QStringLiteral("行 %1 / %2").arg(lines ? at.line + 1 : 0).arg(lines));
    m_lblColumn->setText(QStringLiteral("桁 %1").arg(at.byte + 1));
    // Block number 0 stands for no block and is shown as a dash.
    const uint32_t block = lines ? view::blockNumberAt(*m_file, at.line) : 0;
    m_lblBlock->setText(block ? QStringLiteral("ブロック %1").arg(block)
                              : QStringLiteral("ブロック -"));
}

void ReportViewer::nextDifference()
{
    // The result is an index into differences(), not a line number. When it is negative the cursor
    // stays where it is.
    const long d = view::nextDifference(m_file->differences(), m_view->cursor().line);
    if (d >= 0)
        m_view->setCursor({m_file->differences()[static_cast<size_t>(d)].line, 0}, true);
}

void ReportViewer::previousDifference()
{
    const long d = view::previousDifference(m_file->differences(), m_view->cursor().line);
    if (d >= 0)
        m_view->setCursor({m_file->differences()[static_cast<size_t>(d)].line, 0}, true);
}

void ReportViewer::goToLine(size_t oneBased)
{
    if (oneBased >= 1)
        m_view->setCursor({oneBased - 1, 0}, true);
}

void ReportViewer::askLine()
{
    const size_t lines = m_file->lineCount();
    const std::optional<QString> answer =
        askText(this, {QStringLiteral("行へ移動"), QStringLiteral("行番号 (1 - %1):").arg(lines),
                       QString::number(m_view->cursor().line + 1)});
    if (!answer)
        return;
    bool ok = false;
    const qulonglong n = answer->trimmed().toULongLong(&ok);
    if (ok && n >= 1)
        goToLine(std::min<size_t>(n, lines));
}

void ReportViewer::showFindBar()
{
    m_findBar->show();
    m_findText->setFocus();
    // With the old text selected, typing replaces it.
    m_findText->selectAll();
}

bool ReportViewer::findAgain(bool forward)
{
    view::FindRequest request;
    request.text = m_findText->text().toStdString();
    request.caseBlind = m_caseBlind->isChecked();
    request.forward = forward;
    if (request.text.empty()) {
        showFindBar();
        return false;
    }
    const view::Position at = m_view->cursor();
    // From a selected match, forwards goes on past its start, backwards
    // before it.
    const std::optional<view::Match> m = view::find(*m_file, request, at.line, at.byte);
    if (!m) {
        // Shown without a timeout, so clearMessage below has to remove it after a later search
        // succeeds.
        statusBar()->showMessage(QStringLiteral("「%1」が見つかりません").arg(m_findText->text()));
        return false;
    }
    statusBar()->clearMessage();
    m_view->setCursor({m->line, m->byte});
    // The end is passed first and the start second, so the cursor sits on the start of the match.
    // A match at byte 4 of length 3 puts the anchor at 7 and the cursor at 4, and the next search
    // in either direction sets out from 4.
    m_view->select({m->line, m->byte + m->length}, {m->line, m->byte});
    return true;
}

void ReportViewer::copySelection()
{
    const std::string text = m_view->selectedText();
    // With nothing selected, the clipboard keeps what it had.
    if (!text.empty())
        QApplication::clipboard()->setText(fromUtf8(text));
}

bool ReportViewer::exportPdf(const QString &pdfPath)
{
    return exportReportPdf(*m_file, pdfPath, QFileInfo(m_path).fileName());
}

void ReportViewer::choosePdf()
{
    QFileDialog dialog(this, QStringLiteral("PDF出力"));
    dialog.setObjectName(QStringLiteral("PdfDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PDF (*.pdf)"));
    // Added when the name is typed without an extension.
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // Only the last extension is replaced: result.old.txt is offered as result.old.pdf.
    dialog.selectFile(QFileInfo(m_path).completeBaseName() + QStringLiteral(".pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString target = dialog.selectedFiles().front();
    if (!exportPdf(target))
        showMessage(this, {QMessageBox::Warning, QStringLiteral("Dorvan"),
                           target + QStringLiteral("に書き込めません"), QMessageBox::Ok,
                           QMessageBox::Ok});
}

void ReportViewer::print()
{
    QPrinter printer(QPrinter::HighResolution);
    // The dialog stores the user's choices in this printer, so the same object has to go on to
    // printReport.
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    if (dialog.exec() == QDialog::Accepted)
        printReport(*m_file, printer, QFileInfo(m_path).fileName());
}

// The viewer has no parent and deletes itself when closed, so the returned pointer must not be
// used after that. A viewer whose file did not open is never shown or closed and is deleted here
// by hand.
ReportViewer *openReportViewer(const QString &path, view::ReportFile::Code code)
{
    auto *viewer = new ReportViewer;
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    if (!viewer->openFile(path, code)) {
        delete viewer;
        return nullptr;
    }
    viewer->show();
    return viewer;
}

// Checks what can fail before QApplication exists, so that those errors reach the terminal.
// Returns 2 when the file or the display is not available, otherwise the exit code of the event
// loop.
int runReportViewer(int argc, char **argv, const std::string &path)
{
    // A variable set to an empty string counts as not set.
    auto set = [](const char *name) {
        const char *v = std::getenv(name);
        return v != nullptr && *v != '\0';
    };
    // A file that cannot be read is said on standard error before any window.
    std::string error;
    // Opened only to see whether it can be; the descriptor is closed again and openFile opens the
    // path anew.
    const int fd = view::openRegularFile(path, error);
    if (fd < 0) {
        std::fprintf(stderr, "dorvan: %s: %s\n", path.c_str(), error.c_str());
        return 2;
    }
    ::close(fd);
    // QApplication ends the program itself when it finds no display to connect to, so this has to
    // come before it. QT_QPA_PLATFORM alone is enough to go on, since it can name a platform that
    // needs no display, such as offscreen.
    if (!set("QT_QPA_PLATFORM") && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "dorvan: no display to open the viewer on; try dorvan --cat %s\n",
                     path.c_str());
        return 2;
    }
    // Has to exist before the first widget, and so before openReportViewer, whose message box
    // needs it as well.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvan"));
    QApplication::setOrganizationName(QStringLiteral("Tenmarsh"));
    if (!openReportViewer(QString::fromStdString(path), view::ReportFile::Code::Judge))
        return 2;
    // Returns once the last window is closed, which is Qt's default for ending the loop.
    return QApplication::exec();
}

} // namespace dorvan::ui
