/*
 * Shows one directory as a drive list, a directory box and a filtered, sortable file list, and
 * lets the user move through the file system from them. Clicks, typed paths, drive choices and
 * drops end in userMove(), which calls moveTo() and announces a real change of directory. moveTo()
 * picks an existing directory and readInto() reads it; only a successful read replaces m_dir and
 * m_files, from which the widgets are then refilled. A new file-type filter rebuilds the list from
 * m_files without reading the disk. Code that changes the selection with the list's signals
 * blocked must update the path box and emit selectionChanged itself.
 */
#include "MainWindowPane.h"
#include "QtText.h"

#include "core/Paths.h"
#include "jobs/Drives.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QShortcut>
#include <QSplitter>
#include <QStorageInfo>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <set>

namespace dorvan::ui {

namespace {

// The root already ends in its separator: "/" and "usr" give "/usr", while "/home" and "u" give
// "/home/u".
std::string joinPath(const std::string &dir, const std::string &name)
{
    return dir == "/" ? "/" + name : dir + "/" + name;
}

// A file list row. Names sort in the one pane order of jobs/PaneList.h
// (the header's reverse order is its inverse), times by their text (which
// is zero-padded, so text order is time order) and then by name.
class FileItem : public QTreeWidgetItem
{
public:
    explicit FileItem(const jobs::ListedFile &file) : m_name(file.name), m_key(file.key) {}
    bool operator<(const QTreeWidgetItem &other) const override
    {
        // A row of another item class has no key to compare, so Qt's own comparison by text
        // decides.
        const auto *o = dynamic_cast<const FileItem *>(&other);
        if (o == nullptr)
            return QTreeWidgetItem::operator<(other);
        // An item that is not in a tree yet has no sort column and is compared by name.
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (column == 1) {
            // Rows with the same time text fall through to the name order below, so their order
            // does not depend on how they were inserted.
            const int c = text(1).compare(other.text(1));
            if (c != 0)
                return c < 0;
        }
        return jobs::paneKeyBefore(m_key, m_name, o->m_key, o->m_name);
    }

private:
    std::string m_name;
    std::string m_key;
};

// Item data that holds the exact bytes: the full path in the directory box, the bare name in the
// file list. Code that needs a path or name back reads this role, because the directory box
// indents its visible text and the bytes need no conversion from display text.
constexpr int kPathRole = Qt::UserRole;

// Lets a combo box's drop-down show its widest caption whole, however narrow
// the box itself is.
void fitPopupToItems(QComboBox *box)
{
    const QFontMetrics metrics(box->view()->font());
    int widest = 0;
    for (int i = 0; i < box->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(box->itemText(i)));
    // Leaves room beside the text for the frames and for a vertical scroll bar, which would
    // otherwise cover the end of the widest caption.
    const int margins = 4 * box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box) +
                        box->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, box);
    box->view()->setMinimumWidth(widest + margins);
}

} // namespace

// The signal comes first so that a directly connected slot can refill the list before the base
// class lays out and opens the drop-down.
void DriveCombo::showPopup()
{
    Q_EMIT aboutToOpen();
    QComboBox::showPopup();
}

void DriveCombo::fill(const std::string &dir)
{
    // Clearing and refilling changes the current index several times; with signals blocked, no
    // listener takes that for a choice of drive.
    const QSignalBlocker block(this);
    clear();
    std::vector<jobs::MountEntry> mounts;
    for (const QStorageInfo &v : QStorageInfo::mountedVolumes())
        if (v.isValid() && v.isReady())
            mounts.push_back(
                {ss(v.rootPath()), v.fileSystemType().toStdString(), v.device().toStdString()});
    for (const std::string &root : jobs::driveRoots(mounts, ss(QDir::homePath())))
        addItem(qs(root), qs(root));
    fitPopupToItems(this);
    // The volume of dir: the longest root that is a prefix of it.
    const QString d = qs(dir);
    // With the roots "/", "/mnt" and "/mnt/usb" and dir "/mnt/usb/a", all three hold dir and the
    // last wins with length 8. For "/mnt/usb2" the root "/mnt/usb" does not match, because a slash
    // must follow it. Row 0 stays chosen when no root matches.
    int best = 0;
    qsizetype bestLength = 0;
    for (int i = 0; i < count(); ++i) {
        const QString root = itemData(i).toString();
        const bool holds =
            root == QLatin1String("/") || d == root || d.startsWith(root + QLatin1Char('/'));
        if (holds && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    setCurrentIndex(best);
}

// The pane starts without a directory: m_dir stays empty until a first moveTo() succeeds, and
// moveTo() and setFileTypeRows() test for that state.
FilePane::FilePane(int index, ShowMessage showMessage, QWidget *parent)
    : QGroupBox(parent), m_index(index), m_showMessage(std::move(showMessage))
{
    createControls();
}

void FilePane::createControls()
{
    const QString side = m_index == 0 ? QStringLiteral("Old") : QStringLiteral("New");
    const QString n = QString::number(m_index);
    setObjectName(QStringLiteral("FileFrame_") + n);
    setTitle(m_index == 0 ? QStringLiteral(" Old File ") : QStringLiteral(" New File "));
    setAccessibleName(side + QStringLiteral(" File"));

    m_drive = new DriveCombo(this);
    m_drive->setObjectName(QStringLiteral("inDrive_") + n);
    m_drive->setAccessibleName(side + QStringLiteral(" ドライブ"));
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("inCombo_") + n);
    m_combo->setAccessibleName(side + QStringLiteral(" ファイルの種類"));
    m_dirBox = new QListWidget(this);
    m_dirBox->setObjectName(QStringLiteral("inDirBox_") + n);
    m_dirBox->setAccessibleName(side + QStringLiteral(" ディレクトリ"));
    m_dirBox->setContextMenuPolicy(Qt::CustomContextMenu);
    m_dirBox->setUniformItemSizes(true);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("inListView_") + n);
    m_list->setAccessibleName(side + QStringLiteral(" ファイル一覧"));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("ﾌｧｲﾙ名"), QStringLiteral("更新日時")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // Sorting uses FileItem's operator< and the column chosen in the header; the list starts with
    // names ascending.
    m_list->setSortingEnabled(true);
    m_list->sortByColumn(0, Qt::AscendingOrder);
    // Room for a name and its result files; a stored width replaces it.
    m_list->setColumnWidth(0, m_list->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 24);
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("inTextFile_") + n);
    m_path->setAccessibleName(side + QStringLiteral(" パス"));
    m_dirOpen = new QToolButton(this);
    m_dirOpen->setObjectName(QStringLiteral("BtnDirOpen_") + n);
    m_dirOpen->setToolTip(QStringLiteral("ｶﾚﾝﾄﾃﾞｨﾚｸﾄﾘの変更"));
    m_dirOpen->setAccessibleName(QStringLiteral("ｶﾚﾝﾄﾃﾞｨﾚｸﾄﾘの変更"));
    m_dirOpen->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(m_index == 0 ? QStringLiteral("SplitterL")
                                           : QStringLiteral("SplitterR"));
    m_splitter->addWidget(m_dirBox);
    m_splitter->addWidget(m_list);
    // Neither box can be dragged down to nothing, so both stay reachable.
    m_splitter->setChildrenCollapsible(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_drive, 0, 0);
    grid->addWidget(m_combo, 0, 1);
    grid->addWidget(m_splitter, 1, 0, 1, 2);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(m_path, 1);
    pathRow->addWidget(m_dirOpen);
    grid->addLayout(pathRow, 2, 0, 1, 2);
    // The file-type list always has room for its captions and takes the
    // row's width; the drive list, whose mount points may be long, keeps a
    // width of its own instead of growing with them (its drop-down shows
    // them whole).
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_drive->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_drive->setMinimumContentsLength(4);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    // A single click opens the entry when DirBoxSClick is on; activation
    // (a double click, Enter, or a style that activates on one click)
    // opens it otherwise, and from the keyboard always. The activation that
    // follows the click itself is not a second move.
    connect(m_dirBox, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // The timer restarts on every click, even with single-click opening off, because the
        // activation handler below measures from it.
        m_lastClick.start();
        if (item && m_singleClick)
            onDirItem(item);
    });
    connect(m_dirBox, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        // With single click on, an activation within the double-click interval is dropped as part
        // of the click that already moved the pane. If the interval is 400 ms, one after 150 ms is
        // ignored and one after 2 s opens the entry. Before the first click the timer is invalid
        // and nothing is dropped.
        const bool afterClick =
            m_lastClick.isValid() && m_lastClick.elapsed() <= QApplication::doubleClickInterval();
        if (item && !(m_singleClick && afterClick))
            onDirItem(item);
    });
    // The position arrives in viewport coordinates, so the viewport and not the box has to map it
    // to the screen.
    connect(m_dirBox, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        Q_EMIT contextMenuWanted(false, m_dirBox->viewport()->mapToGlobal(pos));
    });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The file menu acts on selected rows, so a right click with nothing selected asks for no
        // menu.
        if (!m_list->selectedItems().isEmpty())
            Q_EMIT contextMenuWanted(true, m_list->viewport()->mapToGlobal(pos));
    });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        updatePathBox();
        Q_EMIT selectionChanged();
    });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { Q_EMIT fileActivated(item->text(0)); });
    // The filter works on the names already in m_files. Rebuilding the list drops the selection,
    // so the path box and the listeners are brought up to date as well.
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this] {
        fillFileList();
        updatePathBox();
        Q_EMIT selectionChanged();
    });
    // Refilling just before the drop-down opens picks up volumes mounted or removed since the last
    // move.
    connect(m_drive, &DriveCombo::aboutToOpen, this, [this] { m_drive->fill(m_dir); });
    // activated comes only from a choice by the user, so the setCurrentIndex() in fill() cannot
    // move the pane.
    connect(m_drive, &QComboBox::activated, this, &FilePane::onDriveChosen);
    connect(m_path, &QLineEdit::returnPressed, this, &FilePane::onPathEntered);
    connect(m_dirOpen, &QToolButton::pressed, this, &FilePane::directoryButtonPressed);
    connect(m_dirOpen, &QToolButton::released, this, &FilePane::directoryButtonReleased);
    auto *invert = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_I), m_list);
    // The shortcut works only while this file list has the focus. With a window-wide context, the
    // same keys in two panes would be ambiguous and neither would fire.
    invert->setContext(Qt::WidgetShortcut);
    connect(invert, &QShortcut::activated, this, &FilePane::invertSelection);

    // Files dropped on any control of the pane move the pane to them.
    setAcceptDrops(true);
    // Item views receive drag events on their viewport, so the filter has to sit there and not on
    // the view itself.
    for (QWidget *w : std::initializer_list<QWidget *>{this, m_drive, m_combo, m_dirBox->viewport(),
                                                       m_list->viewport(), m_path}) {
        w->setAcceptDrops(true);
        w->installEventFilter(this);
    }
}

// Takes over drags that carry URLs, whichever control they are over. Other drags go on to the
// control's own handling, so plain text can still be dropped into the path box.
bool FilePane::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
        auto *e = static_cast<QDragMoveEvent *>(event);
        if (!e->mimeData()->hasUrls())
            return QGroupBox::eventFilter(watched, event);
        e->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *e = static_cast<QDropEvent *>(event);
        if (!e->mimeData()->hasUrls())
            return QGroupBox::eventFilter(watched, event);
        // The drop is accepted only when it held a local file, but it is consumed either way, so
        // the control below does not also insert the URL as text.
        if (dropUrls(e->mimeData()->urls()))
            e->acceptProposedAction();
        return true;
    }
    default:
        return QGroupBox::eventFilter(watched, event);
    }
}

// Only the first local URL counts: the pane moves to that directory, or to the file's directory
// with the file selected. Further URLs are ignored, and the result is false when none is local.
bool FilePane::dropUrls(const QList<QUrl> &urls)
{
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        const std::string path = ss(url.toLocalFile());
        if (core::IsDirectory(path)) {
            userMove(jobs::withoutSep(path), false);
        } else {
            // For "/home/u/a.txt" the last slash is at 7, which gives the directory "/home/u" and
            // the name "a.txt". For "/a.txt" it is at 0, and the empty part before it has to
            // become "/".
            const size_t slash = path.find_last_of('/');
            const std::string dir = slash == 0 ? "/" : path.substr(0, slash);
            userMove(dir, false);
            // If the directory could not be read, the pane still shows another one, where a file
            // of the same name must not be selected.
            if (m_dir == jobs::nearestExistingDirectory(dir))
                selectFile(path.substr(slash + 1));
        }
        Q_EMIT filesDropped();
        return true;
    }
    return false;
}

bool FilePane::moveTo(const std::string &dir)
{
    std::string target = jobs::nearestExistingDirectory(dir);
    // This is worked out before readInto(), because refresh() passes m_dir itself by reference and
    // a successful read overwrites it. If "/a/b" is gone and "/a" is shown instead, the result is
    // false although the pane has moved.
    const bool exact = target == jobs::withoutSep(dir);
    if (readInto(target))
        return exact;
    // A failed readInto() changes nothing, so a pane that already shows a directory simply keeps
    // it.
    if (!m_dir.empty())
        return false;
    // Nothing shown yet: the nearest readable parent.
    while (target != "/") {
        // Each round cuts the last component, so "/a/b" is followed by "/a". Each directory that
        // fails on the way is reported by readInto().
        target = jobs::nearestExistingDirectory(target.substr(0, target.find_last_of('/')));
        if (readInto(target))
            return false;
    }
    // The root is the last resort; if even that fails, m_dir stays empty.
    readInto("/");
    return false;
}

// Lists the directory before touching any member, so a failure leaves the pane as it was, after a
// message if a callback is set.
bool FilePane::readInto(const std::string &dir)
{
    jobs::DirListing listing = jobs::listDirectory(dir);
    if (listing.error != 0) {
        if (m_showMessage)
            m_showMessage(QMessageBox::Warning,
                          QStringLiteral("ディレクトリ ") + qs(dir) +
                              QStringLiteral(" を読み込めません\n") +
                              QString::fromLocal8Bit(std::strerror(listing.error)));
        return false;
    }
    // m_dir and m_files must be in place before the calls below, since the drive list, the
    // directory box and the path box are built from m_dir and the file list from m_files.
    m_dir = dir;
    m_files = std::move(listing.files);
    m_drive->fill(m_dir);
    fillDirBox(listing.subdirs);
    fillFileList();
    updatePathBox();
    Q_EMIT selectionChanged();
    return true;
}

void FilePane::refresh()
{
    // The rows the user had selected stay selected when they are still there.
    const std::vector<std::string> selected = selectedNames();
    // The moves below overwrite m_dir, so a copy is needed to tell whether the pane is still in
    // the same directory; the old selection is not carried over to a parent.
    const std::string before = m_dir;
    // If the directory can no longer be read, moveTo() looks for its nearest existing parent.
    if (!readInto(m_dir))
        moveTo(m_dir);
    if (m_dir == before && !selected.empty())
        selectNames(selected);
}

// Shows the path from the root down to m_dir with open icons and then its subdirectories one level
// deeper with closed ones. For "/home/u" with a subdirectory "a" the rows are "/", "home", "u" and
// "a", indented by 0, 2, 4 and 6 spaces.
void FilePane::fillDirBox(const std::vector<std::string> &subdirs)
{
    m_dirBox->clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirIcon);
    auto add = [this](const QIcon &icon, int depth, const QString &text, const std::string &path) {
        auto *item = new QListWidgetItem(icon, QString(depth * 2, QLatin1Char(' ')) + text);
        item->setData(kPathRole, QByteArray::fromStdString(path));
        m_dirBox->addItem(item);
    };
    add(open, 0, QStringLiteral("/"), "/");
    std::string walked;
    const auto parts = jobs::pathComponents(m_dir);
    int depth = 1;
    for (const std::string &part : parts) {
        walked += "/" + part;
        add(open, depth++, qs(part), walked);
    }
    // This has to run before the subdirectories are added: the last row is then m_dir itself,
    // which makes it the highlighted directory.
    m_dirBox->setCurrentRow(m_dirBox->count() - 1);
    for (const std::string &sub : subdirs)
        add(closed, depth, qs(sub), joinPath(m_dir, sub));
}

void FilePane::fillFileList()
{
    const std::string pattern = fileTypeRow().pattern;
    m_list->setUpdatesEnabled(false);
    // With sorting on, the tree would keep reordering while rows are added. Switching it back on
    // below sorts once, by the column and direction the header shows.
    m_list->setSortingEnabled(false);
    m_list->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(static_cast<qsizetype>(m_files.size()));
    for (const jobs::ListedFile &f : m_files) {
        if (!jobs::filterPasses(pattern, f.name))
            continue;
        // The items have no parent at first; addTopLevelItems() hands them to the tree, which
        // deletes them in the next clear().
        auto *item = new FileItem(f);
        item->setText(0, qs(f.name));
        item->setData(0, kPathRole, QByteArray::fromStdString(f.name));
        item->setText(1, QString::fromStdString(jobs::listTimeText(f.mtime)));
        items.push_back(item);
    }
    m_list->addTopLevelItems(items);
    m_list->setSortingEnabled(true);
    m_list->clearSelection();
    m_list->setUpdatesEnabled(true);
}

// Exactly one selected file shows its full path; with none or several selected the box shows the
// directory.
void FilePane::updatePathBox()
{
    const auto selected = m_list->selectedItems();
    if (selected.size() == 1)
        m_path->setText(
            qs(joinPath(m_dir, selected.front()->data(0, kPathRole).toByteArray().toStdString())));
    else
        m_path->setText(qs(m_dir));
}

// Emits movedByUser only when the directory really changed. Choosing the current directory again
// re-reads it without the signal, and a failed move is silent here too.
void FilePane::userMove(const std::string &dir, bool shift)
{
    const std::string previous = m_dir;
    moveTo(dir);
    if (m_dir != previous)
        Q_EMIT movedByUser(qs(previous), qs(m_dir), shift);
}

void FilePane::onDirItem(QListWidgetItem *item)
{
    // The move refills the box, so it runs after the view's own handling of
    // the click has finished with the item.
    const bool shift = QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
    const std::string dir = item->data(kPathRole).toByteArray().toStdString();
    QMetaObject::invokeMethod(
        this, [this, dir, shift] { userMove(dir, shift); }, Qt::QueuedConnection);
}

void FilePane::onDriveChosen(int row)
{
    const std::string root = ss(m_drive->itemData(row).toString());
    // The root is tried first, so that a drive that cannot be read gets this message instead of
    // the general one from readInto().
    if (jobs::listDirectory(root).error != 0) {
        if (m_showMessage)
            m_showMessage(
                QMessageBox::Critical,
                qs(root) + QStringLiteral(" にアクセスできません  デバイスの準備ができていません"));
        // The drive list already shows the row the user picked; refilling sets it back to the
        // volume of the directory still on show.
        m_drive->fill(m_dir);
        return;
    }
    userMove(root, false);
}

// Accepts a directory, or a file path whose directory part exists. If that directory has no listed
// row of the given name, the pane still moves there and nothing is selected.
void FilePane::onPathEntered()
{
    const std::string path = ss(m_path->text().trimmed());
    if (path.empty())
        return;
    if (core::IsDirectory(path)) {
        userMove(jobs::withoutSep(path), false);
        return;
    }
    const size_t slash = path.find_last_of('/');
    // A bare name such as "a.txt" has no slash, so it is reported as not found unless it is itself
    // a directory.
    if (slash != std::string::npos && core::IsDirectory(slash == 0 ? "/" : path.substr(0, slash))) {
        userMove(slash == 0 ? "/" : path.substr(0, slash), false);
        selectFile(path.substr(slash + 1));
        return;
    }
    if (m_showMessage)
        m_showMessage(QMessageBox::Warning, m_path->text() + QStringLiteral("が見つかりません"));
    // This comes after the message, which still quotes the typed text, and puts the path on show
    // back into the box.
    updatePathBox();
}

void FilePane::setFileTypeRows(std::vector<jobs::FileTypeRow> rows, int index)
{
    // The first addItem() already selects row 0, and the handler of m_combo would refill the list
    // for it and again for the final index. With signals blocked the list is filled once, below,
    // and only if a directory is shown.
    const QSignalBlocker block(m_combo);
    m_rows = std::move(rows);
    m_combo->clear();
    for (const jobs::FileTypeRow &row : m_rows)
        m_combo->addItem(QString::fromStdString(row.caption));
    fitPopupToItems(m_combo);
    m_combo->setCurrentIndex(jobs::clampComboIdx(index, static_cast<int>(m_rows.size())));
    if (!m_dir.empty()) {
        fillFileList();
        updatePathBox();
    }
}

// Signals stay on here, so a changed index refilters the list through the handler in
// createControls(); setting the same index again does nothing.
void FilePane::setFileTypeIndex(int index)
{
    m_combo->setCurrentIndex(jobs::clampComboIdx(index, m_combo->count()));
}

int FilePane::fileTypeIndex() const
{
    return m_combo->currentIndex();
}

// Falls back to a row that stands for all files while the box has no current row. That row is
// static because it is returned by reference; a reference into m_rows lasts only until the next
// setFileTypeRows().
const jobs::FileTypeRow &FilePane::fileTypeRow() const
{
    static const jobs::FileTypeRow all{"全て (*.*)", "*.*"};
    const int i = m_combo->currentIndex();
    return i >= 0 && i < static_cast<int>(m_rows.size()) ? m_rows[static_cast<size_t>(i)] : all;
}

// names and selectedRows follow the same row order, so a value in selectedRows is an index into
// names. Sorting or filtering the list afterwards makes the copy out of date.
jobs::PaneState FilePane::state() const
{
    jobs::PaneState st;
    st.directory = m_dir;
    st.highlightedDirectory = highlightedDirectory();
    st.names = listedNames();
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->isSelected())
            st.selectedRows.push_back(static_cast<size_t>(i));
    // Without a current item, currentRow keeps the default value of PaneState.
    if (QTreeWidgetItem *current = m_list->currentItem())
        st.currentRow = m_list->indexOfTopLevelItem(current);
    st.fileTypePattern = fileTypeRow().pattern;
    return st;
}

std::vector<std::string> FilePane::listedNames() const
{
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(m_list->topLevelItemCount()));
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        names.push_back(m_list->topLevelItem(i)->data(0, kPathRole).toByteArray().toStdString());
    return names;
}

std::vector<std::string> FilePane::selectedNames() const
{
    std::vector<std::string> names;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = m_list->topLevelItem(i);
        if (item->isSelected())
            names.push_back(item->data(0, kPathRole).toByteArray().toStdString());
    }
    return names;
}

// The highlight can differ from m_dir, since the arrow keys move it without opening the entry.
// m_dir is the answer while the box has no current item.
std::string FilePane::highlightedDirectory() const
{
    const QListWidgetItem *item = m_dirBox->currentItem();
    return item ? item->data(kPathRole).toByteArray().toStdString() : m_dir;
}

void FilePane::selectNames(const std::vector<std::string> &names)
{
    const std::set<std::string> wanted(names.begin(), names.end());
    // Each setSelected() would otherwise run the selection handler; blocking gives one update and
    // one signal for the whole set. Names without a row are skipped.
    const QSignalBlocker block(m_list);
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        if (wanted.count(item->data(0, kPathRole).toByteArray().toStdString()))
            item->setSelected(true);
    }
    updatePathBox();
    Q_EMIT selectionChanged();
}

void FilePane::selectFile(const std::string &name)
{
    {
        // Clearing silently spares listeners an empty selection just before selectNames() reports
        // the final one.
        const QSignalBlocker block(m_list);
        m_list->clearSelection();
    }
    selectNames({name});
    // The selection is empty when the name is not listed, for example because the filter hides it,
    // and then nothing scrolls.
    for (QTreeWidgetItem *item : m_list->selectedItems())
        m_list->scrollToItem(item);
}

// Signals are not blocked here, so the list's own selection signal updates the path box and the
// listeners.
void FilePane::selectAllFiles()
{
    m_list->selectAll();
}

void FilePane::invertSelection()
{
    {
        // As in selectNames(), the rows change silently and are reported once, after the block has
        // ended.
        const QSignalBlocker block(m_list);
        for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = m_list->topLevelItem(i);
            item->setSelected(!item->isSelected());
        }
    }
    updatePathBox();
    Q_EMIT selectionChanged();
}

void FilePane::setListFont(const QFont &font)
{
    m_dirBox->setFont(font);
    m_list->setFont(font);
}

// A width of zero or less leaves that column as it is, so the default set in createControls() can
// stay.
void FilePane::setColumnWidths(int first, int second)
{
    if (first > 0)
        m_list->setColumnWidth(0, first);
    if (second > 0)
        m_list->setColumnWidth(1, second);
}

int FilePane::columnWidth(int column) const
{
    return m_list->columnWidth(column);
}

} // namespace dorvan::ui
