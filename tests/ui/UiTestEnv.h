#pragma once
// For window tests: a temporary directory that serves as XDG_CONFIG_HOME,
// XDG_DATA_HOME and DORVAN_HOME, set before any window reads its settings.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <utility>

namespace dorvan::test {

class UiTestEnv
{
public:
    UiTestEnv()
    {
        QVERIFY2(m_dir.isValid(), "no temporary directory");
        // Through Qt, whose lock keeps the change from the test library's
        // watchdog thread, which reads the environment as each test starts
        // (a plain setenv beside its getenv crashed a loaded run).
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral("data"))));
        qputenv("DORVAN_HOME", QFile::encodeName(path(QStringLiteral("home"))));
        qputenv("TZ", "Asia/Tokyo");
        QDir().mkpath(path(QStringLiteral("config")));
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// Puts a test's answer into one of the dialog hooks (ui/DialogHooks.h).
template <class Hook, class Answer> void setHook(Hook &hook, Answer answer)
{
    hook = std::move(answer);
}

} // namespace dorvan::test
