#include "ui/MainWindow.h"
#include "UiTestEnv.h"

#include <QtTest>

using namespace dorvan;

class MainWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensUnderItsDesignName()
    {
        test::UiTestEnv env;
        ui::DorvanF0 w(ui::WindowStart{});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.objectName(), QStringLiteral("DorvanF0"));
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
