/*
 * Backs the list of result files: how a row keeps its path, and how rows are added, opened,
 * viewed, dragged out and cleared. addResultRow stores the path under Qt::UserRole beside the
 * visible text, and later steps read it from that role, not from the text. Opening and viewing
 * both go through existingResultPath, which turns an unusable row into an empty path. Dragging
 * gathers the selected rows into file URLs for other programs.
 */
#include "MainWindow.h"
#include "QtText.h"

#include "FileOperations.h"
#include "HistoryDialog.h"
#include "JobCommands.h"
#include "MainWindowMessages.h"
#include "MainWindowVersion.h"
#include "OptionsDialog.h"
#include "ReportViewer.h"
#include "core/Paths.h"
#include "jobs/History.h"
#include "jobs/MenuStates.h"
#include "jobs/PaneList.h"
#include "settings/Locations.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDrag>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>

namespace dorvan::ui {

QString ResultList::pathAt(int row) const
{
    // item() gives null for a row outside the list, such as -1, which comes out as an empty path.
    const QListWidgetItem *it = item(row);
    return it ? it->data(Qt::UserRole).toString() : QString();
}

std::unique_ptr<QMimeData> ResultList::dragData() const
{
    QList<QUrl> urls;
    for (int row = 0; row < count(); ++row) {
        const QListWidgetItem *it = item(row);
        const QString path = it->data(Qt::UserRole).toString();
        if (!it->isSelected() || path.isEmpty())
            continue;
        const QUrl url = QUrl::fromLocalFile(path);
        // Two selected rows may name the same file; it goes into the drag once.
        if (!urls.contains(url))
            urls.push_back(url);
    }
    if (urls.isEmpty())
        return nullptr;
    auto mime = std::make_unique<QMimeData>();
    mime->setUrls(urls);
    return mime;
}

void ResultList::startDrag(Qt::DropActions)
{
    std::unique_ptr<QMimeData> mime = dragData();
    if (!mime)
        return;
    auto *drag = new QDrag(this);
    // The drag takes ownership of the data, hence release(). Only copying is offered, so a drop
    // does not ask to move the result file away.
    drag->setMimeData(mime.release());
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

QString DorvanF0::existingResultPath(int row)
{
    const QString path = m_outList->pathAt(row);
    if (path.isEmpty())
        return path;
    // A row without a path has returned above in silence; the warning is for a path whose file is
    // not there now.
    if (!QFile::exists(path)) {
        message(QMessageBox::Warning, path + QStringLiteral("が見つかりません"));
        return {};
    }
    return path;
}

void DorvanF0::openResult(int row)
{
    const QString path = existingResultPath(row);
    if (!path.isEmpty())
        openWithApplication(this, path.toStdString());
}

// Every row of the list names a file a job of Dorvan wrote (Shift_JIS):
// it is shown in the report viewer.
void DorvanF0::viewResult(int row)
{
    const QString path = existingResultPath(row);
    if (!path.isEmpty())
        openReportViewer(path, view::ReportFile::Code::ShiftJis);
}

void DorvanF0::addResultRow(const QString &text, const QString &path)
{
    auto *item = new QListWidgetItem(text, m_outList);
    item->setData(Qt::UserRole, path);
    // ClearAndSelect leaves the new row as the sole selection, so rows selected earlier are not
    // dragged along with it.
    m_outList->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    m_outList->scrollToItem(item);
}

void DorvanF0::clearResults()
{
    m_outList->clear();
    resetEntryNumber();
}

} // namespace dorvan::ui
