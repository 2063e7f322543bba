// The desktop's permission answers, and the one question it really asks: whether a notification server answers
// on the session bus (a private bus per test, with the fake server or without one). The reminder-health card's
// state follows that answer and asks again on every resume.

#include "services/app_lifecycle.h"
#include "services/permission_service.h"
#include "state/settings/reminder_health.h"

#include "fake_notification_server.h"
#include "future_wait.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace vorela;
using testing::FakeNotificationServer;
using testing::PrivateBus;

#define START_BUS(bus)                                                                                                \
    do {                                                                                                              \
        if (!(bus).start())                                                                                           \
            QSKIP("dbus-daemon is not available");                                                                    \
    } while (false)

class TestPermissionService : public QObject
{
    Q_OBJECT
private slots:
    // The desktop needs no permission for reminders and opens no system settings.
    void desktopAnswers()
    {
        PermissionService service;
        QVERIFY(service.status().isEmpty());
        QVERIFY(service.allGranted());
        service.requestAll();
        service.request(QStringLiteral("notification"));
        QVERIFY(service.allGranted());
        QVERIFY(!service.isXiaomi());
        QVERIFY(!service.openNotificationSettings());
        QVERIFY(!service.openAutostart());
    }

    // Notifications count as enabled only when a server answers; the question never blocks.
    void notificationServer_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("a server answers") << "server" << true;
        QTest::newRow("no server on the bus") << "none" << false;
        QTest::newRow("a server that never answers") << "hung" << false;
        QTest::newRow("no bus") << "no bus" << false;
    }
    void notificationServer()
    {
        QFETCH(QString, setup);
        QFETCH(bool, enabled);
        PrivateBus bus;
        START_BUS(bus);
        FakeNotificationServer server;
        if (setup == "server" || setup == "hung") {
            server.answers = setup == "server";
            QVERIFY(server.start(bus.connect(QStringLiteral("server"))));
        }
        PermissionService service(setup == "no bus" ? QDBusConnection(QStringLiteral("nothing"))
                                                    : bus.connect(QStringLiteral("client")));
        QElapsedTimer elapsed;
        elapsed.start();
        QFuture<bool> answer = service.notificationsEnabled();
        QVERIFY(elapsed.elapsed() < 500);
        QVERIFY(test::waitFor(answer, PermissionService::kServerTimeoutMs + 3000));
        QCOMPARE(answer.result(), enabled);
        if (setup == "server" || setup == "hung")
            QCOMPARE(server.informationCalls, 1);
    }

    // Starts healthy, turns unhealthy when no server answers, and healthy again on the resume after one came.
    void healthFollowsResumes()
    {
        PrivateBus bus;
        START_BUS(bus);
        PermissionService service(bus.connect(QStringLiteral("client")));
        AppLifecycle lifecycle(AppLifecycle::State::Hidden);
        ReminderHealth health(service, &lifecycle);
        QVERIFY(health.healthy());
        QVERIFY(health.notificationsOn());
        QTRY_VERIFY(!health.checking() && !health.notificationsOn());
        QVERIFY(!health.healthy());
        QVERIFY(health.permissions().isEmpty());

        FakeNotificationServer server;
        QVERIFY(server.start(bus.connect(QStringLiteral("server"))));
        lifecycle.update(Qt::ApplicationActive, true, false); // the window comes back
        QTRY_VERIFY(health.healthy());
        QCOMPARE(server.informationCalls, 1);
    }
};

QTEST_GUILESS_MAIN(TestPermissionService)
#include "tst_permission_service.moc"
