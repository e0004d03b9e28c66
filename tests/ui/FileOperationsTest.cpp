// The file operations of the popups on real files in a temporary tree: the
// copy that asks before it replaces, the trash, send-to entries and the
// clipboard texts.

#include "ui/FileOperations.h"
#include "UiTestEnv.h"
#include "ui/MainWindowMessages.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

using namespace dorvan;

namespace {

// Creates missing parent directories first, so a test can name a nested path straight away. An
// existing file is truncated. The stream is a temporary that closes at the end of its statement,
// so the bytes are in the file before the function returns.
void write(const QString &path, const std::string &bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path.toStdString()).parent_path());
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
}

// A file that can't be opened reads as an empty string, so where absence matters the tests check
// QFile::exists as well.
std::string read(const QString &path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

class FileOperationsTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::UiTestEnv> m_env;
    // Declared after m_env, so implicit destruction also removes the hooks before the environment,
    // the same order as in cleanup().
    std::unique_ptr<ui::ScopedDialogHooks> m_hooks;
    QStringList m_questions;
    QMessageBox::StandardButton m_answer = QMessageBox::Yes;

    QString path(const QString &name) const { return m_env->path(name); }
    std::string spath(const char *name) const
    {
        return path(QString::fromUtf8(name)).toStdString();
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<test::UiTestEnv>();
        m_hooks = std::make_unique<ui::ScopedDialogHooks>();
        m_questions.clear();
        m_answer = QMessageBox::Yes;
        // Stands in for the message boxes, which would otherwise block the run. The text is
        // recorded, and m_answer is read when the box is asked for, so a test can change its
        // answer between two calls. A box without a Yes button is a plain notice and gets Ok.
        test::setHook(m_hooks->hooks().message, [this](const ui::MessageRequest &r) {
            m_questions << r.text;
            return r.buttons.testFlag(QMessageBox::Yes) ? m_answer : QMessageBox::Ok;
        });
    }
    void cleanup()
    {
        m_hooks.reset();
        m_env.reset();
    }

    void copyAsksBeforeReplacingAndKeepsTheTime()
    {
        write(path(QStringLiteral("old/a.txt")), "new text\n");
        // Index 0 is the access time, index 1 the modification time. The quarter second, 250000000
        // ns, is there so that a copy which keeps whole seconds alone fails the check on tv_nsec
        // below.
        const timespec times[2] = {{1500000000, 0}, {1500000000, 250000000}};
        QCOMPARE(::utimensat(AT_FDCWD, spath("old/a.txt").c_str(), times, 0), 0);

        // The directory "new" doesn't exist yet. The copy must fail and report the system error
        // instead of creating the directory, and the message names the destination file, not the
        // source.
        QVERIFY(!ui::copyToDirectory(nullptr, spath("old/a.txt"), spath("new")));
        QCOMPARE(m_questions,
                 QStringList{path(QStringLiteral("new/a.txt")) +
                             QStringLiteral("\r\nｺﾋﾟｰできません: No such file or directory")});
        QDir().mkpath(path(QStringLiteral("new")));
        m_questions.clear();
        QVERIFY(ui::copyToDirectory(nullptr, spath("old/a.txt"), spath("new")));
        QVERIFY(m_questions.isEmpty());
        struct stat st;
        QCOMPARE(::stat(spath("new/a.txt").c_str(), &st), 0);
        QCOMPARE(st.st_mtim.tv_nsec, 250000000L);

        // From here the destination exists with other contents, so the bytes read back tell
        // whether it was replaced: "keep" after No, "new text" after Yes.
        write(path(QStringLiteral("new/a.txt")), "keep\n");
        m_answer = QMessageBox::No;
        QVERIFY(!ui::copyToDirectory(nullptr, spath("old/a.txt"), spath("new")));
        QCOMPARE(m_questions.size(), 1);
        QVERIFY(m_questions[0].endsWith(QStringLiteral("は既に存在します。上書きしますか？")));
        QCOMPARE(read(path(QStringLiteral("new/a.txt"))), std::string("keep\n"));
        m_answer = QMessageBox::Yes;
        QVERIFY(ui::copyToDirectory(nullptr, spath("old/a.txt"), spath("new")));
        QCOMPARE(read(path(QStringLiteral("new/a.txt"))), std::string("new text\n"));

        // Copying a file onto itself has to be refused before the destination is opened for
        // writing, since truncating it would destroy the source. The last check reads the source
        // back for that reason. The list is cleared so that value(0) is the message of this call.
        m_questions.clear();
        QVERIFY(!ui::copyToDirectory(nullptr, spath("old/a.txt"), spath("old")));
        QVERIFY(m_questions.value(0).endsWith(QStringLiteral("ｺﾋﾟｰ元とｺﾋﾟｰ先が同じﾌｧｲﾙです")));
        QCOMPARE(read(path(QStringLiteral("old/a.txt"))), std::string("new text\n"));
    }

    void deleteGoesToTheTrashOnlyAfterYes()
    {
        write(path(QStringLiteral("d/x.txt")), "x");
        m_answer = QMessageBox::No;
        QVERIFY(!ui::deleteToTrash(nullptr, spath("d/x.txt")));
        QVERIFY(QFile::exists(path(QStringLiteral("d/x.txt"))));
        m_answer = QMessageBox::Yes;
        QVERIFY(ui::deleteToTrash(nullptr, spath("d/x.txt")));
        QVERIFY(!QFile::exists(path(QStringLiteral("d/x.txt"))));
        // The trash is expected inside the temporary tree, in the files directory of the desktop
        // trash layout, and the file keeps its name there.
        QVERIFY(QFile::exists(path(QStringLiteral("data/Trash/files/x.txt"))));
        QCOMPARE(read(path(QStringLiteral("data/Trash/files/x.txt"))), std::string("x"));
    }

    void aSendToEntryGetsAPathWithSpacesAsOneArgument()
    {
        const QString script = path(QStringLiteral("bin/record"));
        // The script records its argument count and first argument next to itself. It writes to a
        // .tmp file and renames it, so once .out exists it is complete and the polling below can't
        // read half a result.
        write(script,
              "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.out\"\n");
        // A file made through ofstream has no execute permission, so it must be added before the
        // entry can run the script.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The name holds a space, both kinds of quotes, a dollar sign and backticks. Pasted
        // unescaped into a shell command it would be split or expanded.
        const QString target = path(QStringLiteral("a dir/it's \"$x\" `y`.txt"));
        write(target, "t");
        // The script path is quoted here but %f is not, so keeping the target in one piece is up
        // to sendTo.
        jobs::SendToItem item{"Record", "", "\"" + script.toStdString() + "\" %f", "Record"};
        ui::sendTo(nullptr, item, target.toStdString());
        // The script runs as a separate process and may finish after sendTo has returned, so the
        // test polls for its result.
        QTRY_VERIFY(QFile::exists(script + QStringLiteral(".out")));
        QCOMPARE(read(script + QStringLiteral(".out")), "1\n" + target.toStdString() + "\n");
        QVERIFY(m_questions.isEmpty());
    }

    void listTextsGoToTheClipboardWithLfLineEnds()
    {
        write(path(QStringLiteral("o/a.txt")), "");
        write(path(QStringLiteral("o/b.txt")), "");
        write(path(QStringLiteral("n/b.txt")), "");
        write(path(QStringLiteral("n/é.txt")), "");
        // A subdirectory among the files: it must appear neither in the list nor in the
        // comparison.
        QDir().mkpath(path(QStringLiteral("o/sub")));
        ui::copyListText(nullptr, spath("o"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a.txt\nb.txt"));
        // With a and b on the old side and b and é on the new one, é.txt counts as added, a.txt as
        // deleted and b.txt as matching.
        ui::copyCompareText(nullptr, spath("o"), spath("n"));
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("OLD : ") + path(QStringLiteral("o")) + QStringLiteral("\nNEW : ") +
                     path(QStringLiteral("n")) +
                     QStringLiteral("\n\n追加されたファイル\né.txt\n\n削除されたファイル\na.txt\n\n"
                                    "一致するファイル\nb.txt\n"));
        // A null override cursor means that a busy cursor set during the comparison has been
        // restored.
        QVERIFY(!QGuiApplication::overrideCursor());
        // A missing old directory compares like an empty one: both new files count as added, the
        // other two headings stay with nothing under them, and no message is shown.
        ui::copyCompareText(nullptr, spath("missing"), spath("n"));
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("OLD : ") + path(QStringLiteral("missing")) +
                     QStringLiteral("\nNEW : ") + path(QStringLiteral("n")) +
                     QStringLiteral("\n\n追加されたファイル\nb.txt\né.txt\n\n削除されたファイル\n\n"
                                    "一致するファイル\n"));
        QVERIFY(m_questions.isEmpty());
    }
};

QTEST_MAIN(FileOperationsTest)
#include "FileOperationsTest.moc"
