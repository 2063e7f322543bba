/*
 * Checks how desktop settings become a yes or no to reduced motion. The first test feeds single
 * settings to the static reader, the second applies a run of them to one object and counts its
 * change signals, and the third goes over the session bus, with FakePortal answering the first
 * read and a hand-made signal bringing the later change. Values arrive in a differing number of
 * D-Bus variants, and the tests cover bare, once and twice wrapped ones.
 */
#include "services/motion/motion_preference.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QtTest>

using vorela::MotionPreference;

namespace {

const QString gnome = QStringLiteral("org.gnome.desktop.interface");
const QString gnomeKey = QStringLiteral("enable-animations");
const QString kde = QStringLiteral("org.kde.kdeglobals.KDE");
const QString kdeKey = QStringLiteral("AnimationDurationFactor");

// Puts the given number of QDBusVariant layers round a value; 0 gives it back bare.
QVariant wrapped(const QVariant &value, int layers)
{
    QVariant result = value;
    for (int i = 0; i < layers; ++i)
        result = QVariant::fromValue(QDBusVariant(result));
    return result;
}

// Stands in for the desktop portal's settings: answers Read as the portal does (the value wrapped in one
// variant more) and errors for keys it does not hold.
class FakePortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // Keyed by group and key joined with a slash; readsAndFollowsThePortal builds the same string.
    QHash<QString, QVariant> values;

public slots:
    QDBusVariant Read(const QString &group, const QString &key)
    {
        const auto it = values.constFind(group + QLatin1Char('/') + key);
        if (it == values.constEnd()) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("no such key"));
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(*it)));
    }
};

} // namespace

class TestMotionPreference : public QObject
{
    Q_OBJECT
private slots:
    void readsSettings_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("expected"); // -1 none, 0 animate, 1 reduce
        // The switch says animations are on, so its true becomes 0, not reduced.
        QTest::newRow("gnome animations on") << gnome << gnomeKey << QVariant(true) << 0;
        QTest::newRow("gnome animations off") << gnome << gnomeKey << QVariant(false) << 1;
        QTest::newRow("gnome, as Read wraps it") << gnome << gnomeKey << wrapped(false, 2) << 1;
        QTest::newRow("gnome, as a signal carries it") << gnome << gnomeKey << wrapped(true, 1) << 0;
        QTest::newRow("gnome text is not a switch") << gnome << gnomeKey << QVariant(QStringLiteral("false")) << -1;
        QTest::newRow("kde factor 0") << kde << kdeKey << wrapped(0.0, 1) << 1;
        QTest::newRow("kde factor 1") << kde << kdeKey << QVariant(1.0) << 0;
        // Slow animations are still animations: 0.25 gives 0, and among these factors 0 alone asks
        // for less motion.
        QTest::newRow("kde factor slow") << kde << kdeKey << QVariant(0.25) << 0;
        // The KDE factor is read from text too, while the GNOME switch above refuses text.
        QTest::newRow("kde factor as text") << kde << kdeKey << QVariant(QStringLiteral("0")) << 1;
        QTest::newRow("kde factor nonsense") << kde << kdeKey << QVariant(QStringLiteral("fast")) << -1;
        QTest::newRow("kde factor negative") << kde << kdeKey << QVariant(-1.0) << -1;
        QTest::newRow("other key") << gnome << QStringLiteral("color-scheme") << QVariant(1u) << -1;
        QTest::newRow("other group") << QStringLiteral("org.freedesktop.appearance") << gnomeKey << QVariant(false) << -1;
    }
    void readsSettings()
    {
        QFETCH(QString, group);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(int, expected);
        const std::optional<bool> said = MotionPreference::reducedFromSetting(group, key, value);
        // Folds the three outcomes into one number, so that no answer (-1) stays apart from a
        // plain no (0).
        QCOMPARE(said.has_value() ? int(*said) : -1, expected);
    }

    void followsChanges()
    {
        MotionPreference preference;
        QSignalSpy changed(&preference, &MotionPreference::reducedChanged);
        QVERIFY(!preference.reduced());
        preference.applySetting(gnome, gnomeKey, wrapped(true, 1));
        // The setting agrees with the starting value, so no signal is due.
        QCOMPARE(changed.count(), 0);
        preference.applySetting(gnome, gnomeKey, wrapped(false, 1));
        QVERIFY(preference.reduced());
        QCOMPARE(changed.count(), 1);
        // Either desktop's word for "no animations" is enough.
        preference.applySetting(kde, kdeKey, QVariant(0.0));
        // GNOME now allows animations but KDE's factor is still 0, so the answer stays true and
        // the count stays 1.
        preference.applySetting(gnome, gnomeKey, QVariant(true));
        QVERIFY(preference.reduced());
        QCOMPARE(changed.count(), 1);
        // The last objection is gone: this is the second change.
        preference.applySetting(kde, kdeKey, QVariant(1.0));
        QVERIFY(!preference.reduced());
        QCOMPARE(changed.count(), 2);
        // A setting it cannot read leaves the last answer.
        preference.applySetting(gnome, gnomeKey, QVariant(QStringLiteral("off")));
        QVERIFY(!preference.reduced());
    }

    void readsAndFollowsThePortal()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            QSKIP("no session bus (run under dbus-run-session)");
        const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
        // With a real portal holding the name, the fake could not take it and the answers would be
        // the user's own settings.
        if (bus.interface()->isServiceRegistered(service))
            QSKIP("a real portal runs on this bus");
        FakePortal portal;
        portal.values.insert(gnome + QLatin1Char('/') + gnomeKey, false);
        // The object goes up before the name, so whoever sees the name finds Read already there.
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal, QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(service));

        MotionPreference preference;
        QSignalSpy changed(&preference, &MotionPreference::reducedChanged);
        preference.watchDesktopPortal();
        // Animations off in the fake turn the starting false into true, so a change signal must
        // come.
        QVERIFY(changed.wait(5000));
        QVERIFY(preference.reduced());

        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        // One variant layer, against the two that Read's answer has.
        signal << gnome << gnomeKey << QVariant::fromValue(QDBusVariant(true));
        QVERIFY(bus.send(signal));
        QVERIFY(changed.wait(5000));
        QVERIFY(!preference.reduced());

        bus.unregisterService(service);
        bus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    }
};

QTEST_GUILESS_MAIN(TestMotionPreference)
#include "tst_motion_preference.moc"
