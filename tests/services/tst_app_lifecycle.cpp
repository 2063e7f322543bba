#include "services/app_lifecycle.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

using namespace vorela;
using State = AppLifecycle::State;

class TestAppLifecycle : public QObject
{
    Q_OBJECT
private slots:
    void mapping_data()
    {
        QTest::addColumn<int>("appState");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("minimised");
        QTest::addColumn<int>("expected");
        QTest::newRow("active") << int(Qt::ApplicationActive) << true << false << int(State::Resumed);
        QTest::newRow("other window focused") << int(Qt::ApplicationInactive) << true << false << int(State::Inactive);
        QTest::newRow("hidden to the tray") << int(Qt::ApplicationInactive) << false << false << int(State::Hidden);
        QTest::newRow("minimised") << int(Qt::ApplicationInactive) << true << true << int(State::Hidden);
        QTest::newRow("suspended") << int(Qt::ApplicationSuspended) << true << false << int(State::Paused);
    }
    void mapping()
    {
        QFETCH(int, appState);
        QFETCH(bool, visible);
        QFETCH(bool, minimised);
        QFETCH(int, expected);
        QCOMPARE(int(AppLifecycle::map(Qt::ApplicationState(appState), visible, minimised)), expected);
    }

    void resumedOnlyWhenComingBack()
    {
        AppLifecycle life(State::Resumed);
        QSignalSpy resumed(&life, &AppLifecycle::resumed);
        // The window just shown has no focus yet, then gets it: still the first opening, not a resume.
        life.update(Qt::ApplicationInactive, true, false);
        life.update(Qt::ApplicationActive, true, false);
        QCOMPARE(resumed.count(), 0);
        QCOMPARE(life.state(), State::Resumed);
        // Alt-tab away and back.
        life.update(Qt::ApplicationInactive, true, false);
        QCOMPARE(life.state(), State::Inactive);
        life.update(Qt::ApplicationActive, true, false);
        QCOMPARE(resumed.count(), 1);
        // Hidden to the tray and brought back.
        life.update(Qt::ApplicationInactive, false, false);
        QCOMPARE(life.state(), State::Hidden);
        life.update(Qt::ApplicationActive, true, false);
        QCOMPARE(resumed.count(), 2);
    }

    void startedHiddenResumesWhenShown()
    {
        AppLifecycle life(State::Hidden);
        QSignalSpy resumed(&life, &AppLifecycle::resumed);
        life.update(Qt::ApplicationInactive, false, false);
        QCOMPARE(resumed.count(), 0);
        life.update(Qt::ApplicationActive, true, false);
        QCOMPARE(resumed.count(), 1);
    }

    // The real window as the start-up handles it: prepared hidden (its saved state restored), then shown and
    // given the focus. Its showing is the first opening, so what runs on a resume does not run twice at start.
    void preparedWindowShownIsNoResume()
    {
        AppLifecycle life(State::Resumed);
        QSignalSpy resumed(&life, &AppLifecycle::resumed);
        QWindow window;
        window.resize(400, 300);
        life.attach(&window);
        window.setWindowStates(Qt::WindowMaximized);
        window.setWindowStates(Qt::WindowNoState);
        QCOMPARE(life.state(), State::Resumed);
        window.show();
        window.requestActivate();
        QTRY_COMPARE(QGuiApplication::applicationState(), Qt::ApplicationActive);
        QTRY_COMPARE(life.state(), State::Resumed);
        QCOMPARE(resumed.count(), 0);
        // Hidden to the tray and brought back: that is a resume.
        window.hide();
        QTRY_COMPARE(life.state(), State::Hidden);
        window.show();
        window.requestActivate();
        QTRY_COMPARE(resumed.count(), 1);
    }
};

QTEST_MAIN(TestAppLifecycle)
#include "tst_app_lifecycle.moc"
