#pragma once
// One pane of the main window (index 0 Old, 1 New): the frame FileFrame with
// the drive list inDrive, the directory box inDirBox, the file-type list
// inCombo, the file list inListView, the path box inTextFile and the
// directory-change button BtnDirOpen. Controls of the two panes are told
// apart by the index after their design name ("inListView_0").

#include "jobs/JobAssembly.h"
#include "jobs/PaneList.h"
#include "jobs/PaneMoves.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QMessageBox>

#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QSplitter;
class QToolButton;
class QTreeWidget;

namespace dorvan::ui {

// Shows a message box of the window: icon and text (title "Dorvan").
using ShowMessage = std::function<void(QMessageBox::Icon, const QString &)>;

// The drive list: mounted volumes, refilled whenever it opens.
class DriveCombo : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
    // Refills the list and shows the volume that holds dir.
    void fill(const std::string &dir);

Q_SIGNALS:
    void aboutToOpen();
};

class FilePane : public QGroupBox
{
    Q_OBJECT
public:
    FilePane(int index, ShowMessage showMessage, QWidget *parent = nullptr);

    int index() const { return m_index; }
    // The current directory, without a final "/" ("/" for the root).
    const std::string &directory() const { return m_dir; }

    // Moves the pane to dir, or to its nearest existing parent when it is
    // gone. A directory that cannot be read is reported and the pane stays
    // where it was (at start-up: its nearest readable parent). Returns true
    // when the pane shows dir itself.
    bool moveTo(const std::string &dir);
    // Re-reads the current directory (lists and path box).
    void refresh();

    void setFileTypeRows(std::vector<jobs::FileTypeRow> rows, int index);
    int fileTypeIndex() const;
    void setFileTypeIndex(int index);
    int fileTypeCount() const { return static_cast<int>(m_rows.size()); }
    const jobs::FileTypeRow &fileTypeRow() const;

    // The pane as job assembly reads it.
    jobs::PaneState state() const;
    std::vector<std::string> listedNames() const;            // file list rows in their order
    std::vector<std::string> selectedNames() const;          // selected rows in row order
    std::string highlightedDirectory() const;                // the directory box's current entry
    void selectNames(const std::vector<std::string> &names); // adds to the selection
    void selectFile(const std::string &name);                // only this row
    void selectAllFiles();
    void invertSelection();

    void setSingleClick(bool on) { m_singleClick = on; }
    void setListFont(const QFont &font);
    void setColumnWidths(int first, int second);
    int columnWidth(int column) const;
    QSplitter *splitter() const { return m_splitter; }
    QTreeWidget *fileList() const { return m_list; }
    QListWidget *dirBox() const { return m_dirBox; }

Q_SIGNALS:
    // The user moved the pane (click in the directory box, drive list, path
    // box, drop); shift tells that Shift was held during the click.
    void movedByUser(const QString &previous, const QString &now, bool shift);
    void selectionChanged();
    void fileActivated(const QString &name);
    void contextMenuWanted(bool onFiles, const QPoint &globalPos);
    void directoryButtonPressed();
    void directoryButtonReleased();
    void filesDropped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    bool readInto(const std::string &dir);
    void fillDirBox(const std::vector<std::string> &subdirs);
    void fillFileList();
    void updatePathBox();
    void userMove(const std::string &dir, bool shift);
    void onDirItem(QListWidgetItem *item);
    void onDriveChosen(int row);
    void onPathEntered();
    bool dropUrls(const QList<QUrl> &urls);

    const int m_index;
    ShowMessage m_showMessage;
    std::string m_dir;
    std::vector<jobs::ListedFile> m_files;
    std::vector<jobs::FileTypeRow> m_rows;
    bool m_singleClick = true;
    QElapsedTimer m_lastClick;

    DriveCombo *m_drive = nullptr;
    QListWidget *m_dirBox = nullptr;
    QComboBox *m_combo = nullptr;
    QTreeWidget *m_list = nullptr;
    QLineEdit *m_path = nullptr;
    QToolButton *m_dirOpen = nullptr;
    QSplitter *m_splitter = nullptr;
};

} // namespace dorvan::ui
