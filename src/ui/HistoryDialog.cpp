/*
 * Lets the user pick a directory from the history and hands it to the main window through the
 * movePane callback. The tree widget is the working copy of the log: it is filled once, deletions
 * touch only its rows, and closeByProgram writes all remaining rows back. A jump, 閉じる and クリア end
 * there; the close box and Escape save only the window size. The Old and New buttons move a pane
 * and leave the dialog open.
 */
#include "HistoryDialog.h"

#include "jobs/History.h"
#include "settings/SettingsStore.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace dorvan::ui {

namespace {

// The design size of the dialog, in twips (15 to a pixel).
constexpr int kDesignWidth = 7200;
constexpr int kDesignHeight = 5400;
// Makes the design size 480 by 360 pixels.
constexpr int kTwipsPerPixel = 15;

// The setting is stored as text in twips, with the default used when it is absent. A stored 7260
// gives 484 pixels, and 7207 rounds to 480.
int storedPixels(const char *name, int defaultTwips)
{
    const long twips = settings::leadingNumber(
        settings::ReadSetting("Settings", name, std::to_string(defaultTwips)));
    return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixel));
}

} // namespace

DorvanFr::DorvanFr(int pane, MovePane movePane, QWidget *parent)
    : QDialog(parent), m_pane(pane), m_movePane(std::move(movePane))
{
    setObjectName(QStringLiteral("DorvanFr"));
    setWindowTitle(QStringLiteral("ｶﾚﾝﾄﾃﾞｨﾚｸﾄﾘの変更"));

    DirList = new QTreeWidget;
    DirList->setObjectName(QStringLiteral("DirList"));
    DirList->setAccessibleName(QStringLiteral("ﾃﾞｨﾚｸﾄﾘ履歴"));
    DirList->setColumnCount(2);
    DirList->setHeaderLabels({QStringLiteral("ﾃﾞｨﾚｸﾄﾘ名"), QStringLiteral("日時")});
    DirList->setRootIsDecorated(false);
    DirList->setSelectionMode(QAbstractItemView::SingleSelection);
    DirList->header()->setStretchLastSection(false);
    DirList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    DirList->setColumnHidden(1, true); // the time column serves the sorting only
    // The list has the focus and would handle Enter and Delete itself, so they are caught before
    // it gets them.
    DirList->installEventFilter(this);
    connect(DirList, &QTreeWidget::itemDoubleClicked, this, [this] { jump(); });

    const char *captions[2] = {"Old", "New"};
    const char *tips[2] = {"Old Dir 展開", "New Dir 展開"};
    auto *buttons = new QHBoxLayout;
    // The index is also the pane number, 0 for Old and 1 for New, and the lambda copies it because
    // the loop variable is gone when a click comes.
    for (int i = 0; i < 2; ++i) {
        BtnDirOpen[i] = new QPushButton(QString::fromLatin1(captions[i]));
        BtnDirOpen[i]->setObjectName(QStringLiteral("BtnDirOpen_%1").arg(i));
        BtnDirOpen[i]->setToolTip(QString::fromUtf8(tips[i]));
        BtnDirOpen[i]->setAccessibleName(QString::fromUtf8(tips[i]));
        BtnDirOpen[i]->setAutoDefault(false);
        buttons->addWidget(BtnDirOpen[i]);
        connect(BtnDirOpen[i], &QPushButton::clicked, this, [this, i] { openInPane(i); });
    }
    BtnClear = new QPushButton(QStringLiteral("クリア"));
    BtnClear->setObjectName(QStringLiteral("BtnClear"));
    BtnClear->setAccessibleName(BtnClear->text());
    BtnClear->setAutoDefault(false);
    BtnClose = new QPushButton(QStringLiteral("閉じる"));
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setAccessibleName(BtnClose->text());
    BtnClose->setAutoDefault(false);
    connect(BtnClear, &QPushButton::clicked, this, &DorvanFr::clearAll);
    connect(BtnClose, &QPushButton::clicked, this, &DorvanFr::closeByProgram);
    buttons->addWidget(BtnClear);
    buttons->addWidget(BtnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DirList, 1);
    layout->addLayout(buttons);

    setMinimumSize(kDesignWidth / kTwipsPerPixel, kDesignHeight / kTwipsPerPixel);
    // A stored size below the design size is raised to it: 3000 twips would be 200 pixels wide,
    // and the dialog opens at 480.
    resize(std::max(minimumWidth(), storedPixels("LViewWidth", kDesignWidth)),
           std::max(minimumHeight(), storedPixels("LViewHeight", kDesignHeight)));
}

DorvanFr::~DorvanFr() = default;

void DorvanFr::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_read)
        return;
    // Read once: a re-read on every activation would undo the deletions
    // made with the Delete key so far.
    m_read = true;
    readHistory();
    DirList->setFocus();
}

void DorvanFr::readHistory()
{
    DirList->clear();
    for (const jobs::HistoryRow &row : jobs::ReadHistory()) {
        // The time sits in the hidden column, from which closeByProgram reads it back, so a row
        // that is kept is written with the time it came with.
        auto *item = new QTreeWidgetItem(
            {QString::fromStdString(row.Directory), QString::fromStdString(row.Time)});
        DirList->addTopLevelItem(item);
    }
}

std::string DorvanFr::selectedDirectory() const
{
    const QList<QTreeWidgetItem *> selected = DirList->selectedItems();
    if (selected.isEmpty())
        return {};
    return selected.first()->text(0).toStdString();
}

// Takes the pane of the clicked button, not the one the dialog was opened for. Without a selected
// row or a callback nothing happens.
void DorvanFr::openInPane(int pane)
{
    const std::string dir = selectedDirectory();
    if (!dir.empty() && m_movePane)
        m_movePane(pane, dir);
}

// Enter and a double click come here. With no row selected the dialog stays open; otherwise the
// pane moves first, and closing then also writes the deletions made so far.
void DorvanFr::jump()
{
    const std::string dir = selectedDirectory();
    if (dir.empty())
        return;
    if (m_movePane)
        m_movePane(m_pane, dir);
    closeByProgram();
}

void DorvanFr::deleteSelectedRow()
{
    const QList<QTreeWidgetItem *> selected = DirList->selectedItems();
    if (selected.isEmpty())
        return;
    const int at = DirList->indexOfTopLevelItem(selected.first());
    // takeTopLevelItem removes the row from the tree and passes its ownership on, so it has to be
    // deleted here.
    delete DirList->takeTopLevelItem(at);
    const int count = DirList->topLevelItemCount();
    DirList->clearSelection();
    if (count == 0)
        return;
    // Selects the row that moved up into the gap, or the new last row. Of five rows, deleting
    // number 2 selects the former number 3; deleting number 4 gives min(4, 3), the row before it.
    // Delete can thus be pressed repeatedly.
    QTreeWidgetItem *next = DirList->topLevelItem(std::min(at, count - 1));
    DirList->setCurrentItem(next);
    next->setSelected(true);
}

// Closing writes the now empty list, so this empties the log itself, with no question asked.
void DorvanFr::clearAll()
{
    DirList->clear();
    closeByProgram();
}

// Writes the rows in the order they are shown, before the dialog ends.
void DorvanFr::closeByProgram()
{
    writeSize();
    std::vector<jobs::HistoryRow> rows;
    for (int i = 0; i < DirList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = DirList->topLevelItem(i);
        rows.push_back({item->text(0).toStdString(), item->text(1).toStdString()});
    }
    jobs::WriteHistory(std::move(rows));
    done(QDialog::Accepted);
}

void DorvanFr::writeSize()
{
    // The size of a minimised window is not worth restoring; the last stored one stays.
    if (isMinimized())
        return;
    // Turns pixels back into twips, the reverse of storedPixels: 484 becomes 7260.
    settings::WriteSetting("Settings", "LViewWidth", static_cast<long>(width()) * kTwipsPerPixel);
    settings::WriteSetting("Settings", "LViewHeight", static_cast<long>(height()) * kTwipsPerPixel);
}

void DorvanFr::closeEvent(QCloseEvent *event)
{
    // The close box: the size is kept, the log stays as it was.
    writeSize();
    QDialog::closeEvent(event);
}

void DorvanFr::keyPressEvent(QKeyEvent *event)
{
    // Escape is the close box's equivalent: the log stays as it was.
    if (event->key() == Qt::Key_Escape)
        writeSize();
    // The base class turns Escape into reject(), which does not go through closeByProgram, so
    // deleted rows return the next time the log is read.
    QDialog::keyPressEvent(event);
}

// Returning true keeps the key from the tree and the dialog, so one press has one effect.
bool DorvanFr::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DirList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            jump();
            return true;
        }
        if (key == Qt::Key_Delete) {
            deleteSelectedRow();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace dorvan::ui
