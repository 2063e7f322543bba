#include "app/startup.h"

#include <QtTest>

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void autostartFlag_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("expected");
        QTest::newRow("none") << QStringList{"vorela"} << false;
        QTest::newRow("exact") << QStringList{"vorela", "--autostart"} << true;
        QTest::newRow("case differs") << QStringList{"vorela", "--AutoStart"} << false;
        QTest::newRow("suffix") << QStringList{"vorela", "--autostart=1"} << false;
        QTest::newRow("among others") << QStringList{"vorela", "-x", "--autostart", "y"} << true;
    }
    void autostartFlag()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, expected);
        QCOMPARE(vorela::hasAutostartFlag(args), expected);
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
