/*
 * Checks how PortalColorScheme turns desktop portal answers into a dark or light preference, and
 * how it keeps up with later changes. The decoding test feeds values in directly; the two others
 * run a fake portal on a second session bus connection and watch the real class react to its
 * answer and signals. Those two claim the same well-known bus name, so each gives it up at its
 * end, and both skip when there is no bus or the name is taken.
 */
#include "core/theme/system_color_scheme.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QtTest>

using vorela::PortalColorScheme;

namespace {
const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");

// A stand-in for the desktop portal's settings, on its own bus connection.
class FakePortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Starts as dark (1) because prefersDark() is false until an answer arrives, so a true result
    // proves the portal was read.
    uint scheme = 1;

public slots:
    // Exported over D-Bus under the interface named in Q_CLASSINFO, so the slot's name and
    // signature are the remote method's.
    QDBusVariant Read(const QString &group, const QString &key)
    {
        // The value goes out as a variant inside a variant, so the reader has to unwrap more than
        // one layer to reach the uint.
        if (group == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(scheme))));
        return QDBusVariant(QVariant(QString()));
    }
};
} // namespace

class TestSystemColorScheme : public QObject
{
    Q_OBJECT
private slots:
    void portalValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("expected"); // -1 no answer, 0 light, 1 dark
        QTest::newRow("dark") << QVariant::fromValue(1u) << 1;
        QTest::newRow("light") << QVariant::fromValue(2u) << 0;
        QTest::newRow("no preference") << QVariant::fromValue(0u) << 0;
        // Two QDBusVariant layers around 1u still decode to dark.
        QTest::newRow("wrapped twice")
            << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(1u))))) << 1;
        // A number outside 0 to 2 gives no answer rather than light, and so does the text "1"
        // below, which isn't converted to a number.
        QTest::newRow("unknown") << QVariant::fromValue(7u) << -1;
        QTest::newRow("text") << QVariant(QStringLiteral("1")) << -1;
        QTest::newRow("nothing") << QVariant() << -1;
    }
    void portalValues()
    {
        QFETCH(QVariant, value);
        QFETCH(int, expected);
        const std::optional<bool> dark = PortalColorScheme::decode(value);
        // Folds the optional into one int so that "no answer" (-1) stays distinct from light (0).
        QCOMPARE(dark.has_value() ? int(*dark) : -1, expected);
    }

    // Reads the portal at start and follows its change signal (needs a session bus: scripts/test has one).
    void followsThePortal()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus");
        // A named private connection has its own identity on the bus, so calls and signals between
        // the fake and the class under test really pass through the bus.
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
        FakePortal portal;
        // The object is registered before the name is claimed, so whoever finds the service finds
        // it ready to answer.
        QVERIFY(bus.registerObject(path, &portal, QDBusConnection::ExportAllSlots));
        if (!bus.registerService(service))
            QSKIP("a desktop portal is already running on this bus");

        PortalColorScheme scheme;
        // The fake lives in this thread, so the wait must keep the event loop running for the call
        // to be served.
        QTRY_VERIFY(scheme.prefersDark());

        // Created after the first reading has arrived, so the counts below cover only the signals
        // sent from here on.
        QSignalSpy changed(&scheme, &PortalColorScheme::changed);
        QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        // The arguments are the group, the key and the new value in a variant; 2 means light.
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(QVariant::fromValue(2u)));
        QVERIFY(bus.send(signal));
        QTRY_COMPARE(changed.count(), 1);
        QVERIFY(!scheme.prefersDark());

        // Another setting changing says nothing about the colours.
        QDBusMessage other = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Settings"),
                                                        QStringLiteral("SettingChanged"));
        // Carries 1, which would mean dark under color-scheme, so only the key tells the two
        // settings apart.
        other << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("accent-color")
              << QVariant::fromValue(QDBusVariant(QVariant::fromValue(1u)));
        QVERIFY(bus.send(other));
        // Signals arrive in order: once the next colour change is seen, the other one was passed over.
        QDBusMessage back = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Settings"),
                                                       QStringLiteral("SettingChanged"));
        back << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
             << QVariant::fromValue(QDBusVariant(QVariant::fromValue(1u)));
        QVERIFY(bus.send(back));
        QTRY_COMPARE(changed.count(), 2);
        QVERIFY(scheme.prefersDark());

        // Frees the name for the next test, whose registerService would otherwise fail and skip
        // it.
        bus.unregisterService(service);
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    }

    // Made not to listen yet (the start-up's way before its first frame), it asks the portal nothing until
    // listen(), and then follows it as one made listening does.
    void asksOnlyOnceListening()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus");
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
        FakePortal portal;
        QVERIFY(bus.registerObject(path, &portal, QDBusConnection::ExportAllSlots));
        if (!bus.registerService(service))
            QSKIP("a desktop portal is already running on this bus");

        PortalColorScheme scheme(nullptr, false);
        QSignalSpy changed(&scheme, &PortalColorScheme::changed);
        // Runs the event loop for 200 ms, long enough for a stray request to be answered and show
        // up as a change.
        QTest::qWait(200);
        QCOMPARE(changed.count(), 0);
        QVERIFY(!scheme.prefersDark());

        scheme.listen();
        QTRY_VERIFY(scheme.prefersDark());
        scheme.listen(); // a second call subscribes nothing twice
        QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(QVariant::fromValue(2u)));
        QVERIFY(bus.send(signal));
        QTRY_VERIFY(!scheme.prefersDark());
        // One change from the first reading (to dark) and one from the signal (to light); the spy
        // was made before listen(), so both count.
        QCOMPARE(changed.count(), 2);

        bus.unregisterService(service);
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    }
};

// D-Bus needs an event loop but no display, so a core application is enough.
QTEST_GUILESS_MAIN(TestSystemColorScheme)
#include "tst_system_color_scheme.moc"
