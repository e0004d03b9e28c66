/*
 * Carries out the popups' commands. The commands on a file go the same way: check that it is still
 * a regular file, ask where something would be replaced or removed, act, then report a failure. A
 * file or directory that has gone meanwhile ends the command without a message. Paths are UTF-8
 * std::string throughout and become QString only where Qt takes them.
 */
#include "FileOperations.h"

#include "MainWindowMessages.h"
#include "OverrideCursor.h"
#include "QtText.h"

#include "core/Paths.h"
#include "jobs/ListText.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <sys/stat.h>

namespace dorvan::ui {

namespace {

// stat follows symbolic links, so a link to a regular file counts; a directory, a dangling link or
// an unreadable path does not.
bool isFile(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void warn(QWidget *parent, const QString &text)
{
    showMessage(parent, {QMessageBox::Warning, QStringLiteral("Dorvan"), text});
}

// No is the default button, so a hasty Enter changes nothing, and any answer but Yes counts as a
// refusal.
bool ask(QWidget *parent, const QString &text)
{
    return showMessage(parent, {QMessageBox::Question, QStringLiteral("Dorvan"), text,
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No}) ==
           QMessageBox::Yes;
}

// Clipboard text ends its lines in LF, as Linux applications expect.
void toClipboard(const std::string &text)
{
    QGuiApplication::clipboard()->setText(fromUtf8(text));
}

} // namespace

void openWithApplication(QWidget *parent, const std::string &file)
{
    if (!isFile(file))
        return;
    // A false result is taken to mean that no application is associated.
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(fromUtf8(file))))
        return;
    const std::string ext = core::ExtPart(file);
    // substr(1) drops the leading dot, so ".txt" is shown as "txt"; on an empty extension it would
    // throw, hence the test.
    warn(parent, fromUtf8(core::FileNamePart(file)) + QStringLiteral("\r\n") +
                     QStringLiteral("ｱﾌﾟﾘｹｰｼｮﾝが関連付けされていません") +
                     QStringLiteral(" 拡張子( ") + fromUtf8(ext.empty() ? ext : ext.substr(1)) +
                     QStringLiteral(" )"));
}

std::string sendToFolder(bool sendToProgramDir, const std::string &programDir,
                         const std::string &userSendTo)
{
    return sendToProgramDir ? core::DirWithSep(programDir) + "SendTo" : userSendTo;
}

void sendTo(QWidget *parent, const jobs::SendToItem &item, const std::string &file)
{
    if (!isFile(file))
        return;
    const auto args = jobs::execArguments(item, file);
    if (!args) {
        warn(parent, fromUtf8(item.caption) + QStringLiteral(": 起動するｺﾏﾝﾄﾞを読み取れません"));
        return;
    }
    QStringList rest;
    // The first argument is the program, so the copy starts at 1. Each argument stays a separate
    // list entry, and a file name with spaces arrives whole. A list that is returned must hold at
    // least the program.
    for (size_t i = 1; i < args->size(); ++i)
        rest << fromUtf8((*args)[i]);
    // The program runs on its own: only a failed start is noticed, not how it ends.
    if (!QProcess::startDetached(fromUtf8(args->front()), rest))
        warn(parent, fromUtf8(item.caption) + QStringLiteral(": ") + fromUtf8(args->front()) +
                         QStringLiteral(" を起動できません"));
}

bool copyToDirectory(QWidget *parent, const std::string &file, const std::string &targetDir)
{
    if (!isFile(file))
        return false;
    const std::string target = core::DirWithSep(targetDir) + core::FileNamePart(file);
    // Tested before the overwrite question, because a file that would be copied onto itself exists
    // at the target and the user would be asked to replace it.
    if (core::sameFile(file, target)) {
        warn(parent, fromUtf8(target) + QStringLiteral("\r\nｺﾋﾟｰ元とｺﾋﾟｰ先が同じﾌｧｲﾙです"));
        return false;
    }
    if (core::PathExists(target) &&
        !ask(parent, fromUtf8(target) + QStringLiteral("\r\nは既に存在します。上書きしますか？")))
        return false;
    // The copy reports a missing source and an identical file itself, which covers changes made
    // while the question was open. A missing source stays silent, as in the check at the top.
    const jobs::CopyOutcome out = jobs::copyIntoDirectory(file, targetDir);
    switch (out.result) {
    case jobs::CopyResult::Copied:
        return true;
    case jobs::CopyResult::SourceMissing:
        return false;
    case jobs::CopyResult::SameFile:
        warn(parent, fromUtf8(out.target) + QStringLiteral("\r\nｺﾋﾟｰ元とｺﾋﾟｰ先が同じﾌｧｲﾙです"));
        return false;
    case jobs::CopyResult::Failed:
        warn(parent,
             fromUtf8(out.target) + QStringLiteral("\r\nｺﾋﾟｰできません: ") + fromUtf8(out.error));
        return false;
    }
    return false;
}

bool deleteToTrash(QWidget *parent, const std::string &file)
{
    if (!isFile(file))
        return false;
    if (!ask(parent, fromUtf8(file) + QStringLiteral("\r\nをごみ箱に移動しますか？")))
        return false;
    // The home trash lives in the data directory; Qt would put its folders
    // into the working directory when that directory is missing.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QFile f(fromUtf8(file));
    // A successful move gives f the file's new name in the trash, so the final test goes back to
    // the original path.
    if (!f.moveToTrash()) {
        warn(parent,
             fromUtf8(file) + QStringLiteral("\r\nをごみ箱に移動できません: ") + f.errorString());
        return false;
    }
    return !isFile(file);
}

void openFileManager(const std::string &directory)
{
    if (!core::IsDirectory(directory))
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(fromUtf8(directory)));
}

void copyListText(QWidget *, const std::string &directory)
{
    // The busy pointer lasts until the function returns.
    OverrideCursor busy(Qt::WaitCursor);
    // A directory that cannot be read lists no names; the text still goes out.
    toClipboard(
        jobs::listText(jobs::ListFileNames(directory).value_or(std::vector<std::string>{})));
}

void copyCompareText(QWidget *, const std::string &oldDir, const std::string &newDir)
{
    OverrideCursor busy(Qt::WaitCursor);
    const std::vector<std::string> none;
    const auto oldNames = jobs::ListFileNames(oldDir).value_or(none);
    const auto newNames = jobs::ListFileNames(newDir).value_or(none);
    // Both calls take the old side first; swapping the order in one would put names under the
    // wrong directory.
    toClipboard(jobs::compareText(oldDir, newDir, jobs::compareNames(oldNames, newNames)));
}

} // namespace dorvan::ui
