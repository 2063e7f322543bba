/*
 * Drives a FreedesktopNotifier against a fake notification server on a private bus and reads back
 * what the server recorded. In the usual flow a test starts the bus, puts the server on it,
 * connects the notifier and waits for its shown signal, after which the recorded calls can be
 * compared without further waiting. The failure cases leave out the bus or the server, or keep the
 * server silent, and time the calls instead. Replies come through the event loop, hence the QTRY
 * macros.
 */
#include "deployment.h"
#include "fake_notification_server.h"
#include "services/alarm/desktop_notifier.h"

#include <QtTest>

using namespace vorela;
using testing::FakeNotificationServer;

using testing::PrivateBus;

// A macro, not a function: QSKIP returns from the function it stands in, which has to be the test
// itself. The do-while makes it one statement, so it can follow an if without braces, as in
// failuresReturnAtOnce.
#define START_BUS(bus)                                                                                                \
    do {                                                                                                              \
        if (!(bus).start())                                                                                           \
            QSKIP("dbus-daemon is not available");                                                                    \
    } while (false)

class TestDesktopNotifier : public QObject
{
    Q_OBJECT
private slots:
    void showCarriesTitleBodyAndIdentity()
    {
        PrivateBus bus;
        START_BUS(bus);
        FakeNotificationServer server;
        QVERIFY(server.start(bus.connect("server")));
        FreedesktopNotifier notifier(bus.connect("client"));
        QSignalSpy shown(&notifier, &FreedesktopNotifier::shown);

        notifier.show(7, QStringLiteral("⏰ ورزش صبح"), QStringLiteral("الان وقتشه، ساعت ۰۸:۰۰"));
        QTRY_COMPARE(shown.count(), 1);
        QCOMPARE(server.calls.size(), 1);
        const FakeNotificationServer::Call &call = server.calls[0];
        QCOMPARE(call.appName, QStringLiteral("Vorela"));
        QCOMPARE(call.hints.value(QStringLiteral("desktop-entry")).toString(),
                 QString::fromUtf8(deployment::toastAppId));
        QCOMPARE(call.summary, QStringLiteral("⏰ ورزش صبح"));
        QCOMPARE(call.body, QStringLiteral("الان وقتشه، ساعت ۰۸:۰۰"));
        QCOMPARE(call.replacesId, 0u);
        QVERIFY(call.actions.isEmpty());
        QVERIFY(call.appIcon.isEmpty());
        QCOMPARE(call.expireTimeout, -1);

        // The same id again replaces the toast the server gave out; another id is a new toast.
        const uint firstServerId = shown[0].at(1).toUInt();
        // Both calls go out before either answer is awaited. The id to replace is already known,
        // since shown has come for the first call.
        notifier.show(7, QStringLiteral("again"), QString());
        notifier.show(8, QStringLiteral("other"), QString());
        QTRY_COMPARE(shown.count(), 3);
        QCOMPARE(server.calls[1].replacesId, firstServerId);
        QCOMPARE(server.calls[2].replacesId, 0u);
    }

    // A server that reads markup would turn a task title's "<" or "&" into markup; ours is plain text.
    void bodyEscapedOnlyForMarkupServers_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("expectedBody");
        QTest::newRow("plain server") << QStringList{"body"} << QStringLiteral("A & <b>B</b>");
        QTest::newRow("markup server") << QStringList{"body", "body-markup"}
                                       << QStringLiteral("A &amp; &lt;b&gt;B&lt;/b&gt;");
    }
    // The server's capability list decides the body: with body-markup the special characters go
    // out as entities, without it the text goes as it is.
    void bodyEscapedOnlyForMarkupServers()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, expectedBody);
        PrivateBus bus;
        START_BUS(bus);
        FakeNotificationServer server(capabilities);
        QVERIFY(server.start(bus.connect("server")));
        FreedesktopNotifier notifier(bus.connect("client"));
        QSignalSpy shown(&notifier, &FreedesktopNotifier::shown);
        notifier.init();
        QTRY_COMPARE(server.capabilityCalls, 1);
        // The count above says the question arrived, this line that the answer was taken in;
        // showing earlier would race the answer.
        QTRY_COMPARE(notifier.readsBodyMarkup(), capabilities.contains("body-markup"));

        notifier.show(1, QStringLiteral("<i>title</i>"), QStringLiteral("A & <b>B</b>"));
        QTRY_COMPARE(shown.count(), 1);
        QCOMPARE(server.calls[0].summary, QStringLiteral("<i>title</i>"));
        QCOMPARE(server.calls[0].body, expectedBody);
    }

    // Neither a missing bus nor a missing or hung server may throw or hold up the caller (the alarm's sound
    // comes next).
    void failuresReturnAtOnce_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("no notification server") << "no server";
        QTest::newRow("server never answers") << "hung server";
        QTest::newRow("no bus") << "no bus";
    }
    void failuresReturnAtOnce()
    {
        QFETCH(QString, setup);
        PrivateBus bus;
        // The row without a bus needs no daemon, so it runs even where the others are skipped.
        if (setup != "no bus")
            START_BUS(bus);
        FakeNotificationServer server;
        server.answers = false;
        if (setup == "hung server")
            QVERIFY(server.start(bus.connect("server")));
        // A socket path that does not exist yields an unconnected connection object, not an
        // exception.
        const QDBusConnection connection =
            setup != "no bus" ? bus.connect("client")
                              : QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/vorela-test-bus"),
                                                              QStringLiteral("vorela-no-bus"));
        FreedesktopNotifier notifier(connection);
        QSignalSpy failed(&notifier, &FreedesktopNotifier::failed);
        // Registered before the calls, because an expected message that never comes fails the
        // test. The hung server leads to no warning here, so none is expected for it.
        if (setup != "hung server")
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("^DesktopNotifier: could not show notification 5 \\(.+\\)$"));

        QElapsedTimer elapsed;
        elapsed.start();
        notifier.init();
        notifier.show(5, QStringLiteral("t"), QStringLiteral("b"));
        // A blocking call to the silent server would wait for the D-Bus timeout, 25 seconds by
        // default, far over this limit.
        QVERIFY2(elapsed.elapsed() < 500, "show waited for the bus");

        if (setup == "hung server") {
            QTRY_COMPARE(server.calls.size(), 1); // taken, never answered: nothing more to wait for
        } else {
            QTRY_COMPARE(failed.count(), 1);
        }
        if (setup == "no bus")
            QDBusConnection::disconnectFromBus(QStringLiteral("vorela-no-bus"));
    }
};

QTEST_GUILESS_MAIN(TestDesktopNotifier)
#include "tst_desktop_notifier.moc"
