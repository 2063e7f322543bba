/*
 * Checks that SingleInstance objects on one folder find each other and those on different folders
 * do not, with both sides living in one process and activationRequested counted on the listening
 * side.
 */
#include "services/single_instance.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using vorela::SingleInstance;

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void secondStartBringsTheFirstForward()
    {
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        QVERIFY(!first.notifyRunning(300)); // nobody there yet
        QVERIFY(first.listen());
        QSignalSpy activated(&first, &SingleInstance::activationRequested);

        SingleInstance second(dir.path());
        QVERIFY(second.notifyRunning());
        QCOMPARE(activated.count(), 1);
    }

    void differentFoldersNeverMeet()
    {
        QTemporaryDir a, b;
        SingleInstance first(a.path());
        QVERIFY(first.listen());
        QSignalSpy activated(&first, &SingleInstance::activationRequested);
        SingleInstance other(b.path());
        QVERIFY(other.serverName() != first.serverName());
        QVERIFY(!other.notifyRunning(300));
        QCOMPARE(activated.count(), 0);
    }

    void staleSocketIsReplaced()
    {
        // The inner scope destroys a listening instance, so on the same folder notifyRunning()
        // must then find nobody and a new listen() must still succeed, whatever the first one left
        // in the folder.
        QTemporaryDir dir;
        {
            SingleInstance crashed(dir.path());
            QVERIFY(crashed.listen());
        }
        SingleInstance next(dir.path());
        QVERIFY(!next.notifyRunning(300));
        QVERIFY(next.listen());
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
