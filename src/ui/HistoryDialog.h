#pragma once
// The directory history dialog DorvanFr ("ｶﾚﾝﾄﾃﾞｨﾚｸﾄﾘの変更"): the entries of
// the history log, from which a pane of the main window jumps to one of
// them. The log is read once, when the dialog first shows; deletions with
// the Delete key reach the log only when the dialog is closed by one of its
// buttons or by a jump, never by the window's close box.

#include <QDialog>

#include <functional>
#include <string>

class QPushButton;
class QTreeWidget;

namespace dorvan::ui {

class DorvanFr : public QDialog
{
    Q_OBJECT
public:
    // movePane moves pane 0 (Old) or 1 (New) of the main window to a
    // directory; pane is the one the dialog was opened for.
    using MovePane = std::function<void(int pane, const std::string &directory)>;
    DorvanFr(int pane, MovePane movePane, QWidget *parent = nullptr);
    ~DorvanFr() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void readHistory();
    // The directory of the selected row, empty when no row is selected.
    std::string selectedDirectory() const;
    void openInPane(int pane);
    void jump();
    void deleteSelectedRow();
    void clearAll();
    // Closes as the program does: the history is written.
    void closeByProgram();
    void writeSize();

    int m_pane;
    MovePane m_movePane;
    bool m_read = false;

    QTreeWidget *DirList = nullptr;
    QPushButton *BtnDirOpen[2] = {};
    QPushButton *BtnClear = nullptr;
    QPushButton *BtnClose = nullptr;
};

} // namespace dorvan::ui
