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
        ::setenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("config"))).constData(),
                 1);
        ::setenv("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral("data"))).constData(), 1);
        ::setenv("DORVAN_HOME", QFile::encodeName(path(QStringLiteral("home"))).constData(), 1);
        ::setenv("TZ", "Asia/Tokyo", 1);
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
