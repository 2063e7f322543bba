#include "core/startup_phase.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <memory>

using vorela::StartupPhase;

// The phase is one per process: each test begins a wait of its own and leaves it settled.
class TestStartupPhase : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { StartupPhase::instance().settle(); }

    void withoutAWaitWorkRunsAtOnce()
    {
        QObject context;
        bool ran = false;
        StartupPhase::instance().whenSettled(&context, [&] { ran = true; });
        QVERIFY(ran);
        QVERIFY(!StartupPhase::instance().waiting());
    }

    // A real window on the platform of the run: nothing runs while the window has drawn nothing; once its first
    // frame is swapped, the work runs in the order given, and the work of a context that went away is dropped.
    void workWaitsForTheFirstFrameSwapped()
    {
        StartupPhase &phase = StartupPhase::instance();
        QSignalSpy settledChanged(&phase, &StartupPhase::settledChanged);
        phase.begin(10000);
        QVERIFY(!phase.isSettled());
        QCOMPARE(settledChanged.count(), 1);
        QQuickWindow window;
        window.resize(200, 120);
        window.setColor(Qt::darkBlue);
        auto *box = new QQuickItem(window.contentItem());
        box->setSize(QSizeF(40, 40));

        std::atomic<int> frames{0};
        connect(&window, &QQuickWindow::frameSwapped, &window, [&frames] { ++frames; }, Qt::DirectConnection);
        phase.settleAfterFirstFrame(&window);

        QObject context;
        auto gone = std::make_unique<QObject>();
        QStringList ran;
        QList<int> framesSeen;
        phase.whenSettled(&context, [&] {
            ran << "first";
            framesSeen << frames.load();
        });
        phase.whenSettled(gone.get(), [&] { ran << "gone"; });
        phase.whenSettled(&context, [&] { ran << "second"; });
        gone.reset();

        // The event loop goes idle many times over, but no frame is drawn by a window not shown.
        QTest::qWait(150);
        QVERIFY(ran.isEmpty());
        QVERIFY(phase.waiting());

        window.show();
        QTRY_COMPARE(ran, (QStringList{"first", "second"}));
        QVERIFY(framesSeen.constFirst() >= 1);
        QVERIFY(!phase.waiting());
        QVERIFY(phase.isSettled());
        QCOMPARE(settledChanged.count(), 2);

        // Once settled, later work runs at once.
        bool later = false;
        phase.whenSettled(&context, [&] { later = true; });
        QVERIFY(later);
    }

    // A start with its window hidden has no frame to wait for: the first idle moment ends the wait.
    void hiddenStartSettlesWhenIdle()
    {
        StartupPhase &phase = StartupPhase::instance();
        phase.begin(10000);
        QObject context;
        bool ran = false;
        phase.whenSettled(&context, [&] { ran = true; });
        QVERIFY(!ran);
        phase.settleWhenIdle();
        QVERIFY(!ran); // not inside the call
        QTRY_VERIFY_WITH_TIMEOUT(ran, 1000);
    }

    // A window that never draws does not hold the work back for ever.
    void fallbackEndsAWaitWithoutAFrame()
    {
        StartupPhase &phase = StartupPhase::instance();
        phase.begin(100);
        QQuickWindow window; // never shown
        phase.settleAfterFirstFrame(&window);
        QObject context;
        bool ran = false;
        phase.whenSettled(&context, [&] { ran = true; });
        QElapsedTimer waited;
        waited.start();
        QTRY_VERIFY_WITH_TIMEOUT(ran, 3000);
        QVERIFY(waited.elapsed() >= 80);
    }
};

QTEST_MAIN(TestStartupPhase)
#include "tst_startup_phase.moc"
