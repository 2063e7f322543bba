// The desktop's file chooser through the desktop portal, against a portal this test puts on a session bus of
// its own (org.freedesktop.portal.Desktop): the call carries the title, the filters and the folder flag, the
// chosen file comes back, a closed dialog is a refusal, an answer that is no local file is refused, and with no
// portal at all the caller is told to show Qt's dialog.

#include "services/portal_file_chooser.h"

#include "fake_notification_server.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <cstdio>

using namespace vorela;

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");

// The file chooser of a portal: records each call and answers it as told.
class FakeChooser : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
public:
    explicit FakeChooser(QDBusConnection bus) : m_bus(bus) {}
    uint answerCode = 0;
    QStringList answerUris;
    QString title;
    QVariantMap options;
    QString filtersSignature;
    QList<std::pair<QString, QStringList>> filters;

public slots:
    QDBusObjectPath OpenFile(const QString &parent, const QString &title, const QVariantMap &options,
                             const QDBusMessage &message)
    {
        Q_UNUSED(parent);
        this->title = title;
        this->options = options;
        readFilters(options.value(QStringLiteral("filters")));
        QString sender = message.service().mid(1).replace(u'.', u'_');
        const QString handle = kPath + QStringLiteral("/request/") + sender + u'/'
                               + options.value(QStringLiteral("handle_token")).toString();
        QMetaObject::invokeMethod(this, [this, handle] {
            QDBusMessage response = QDBusMessage::createSignal(handle, QStringLiteral("org.freedesktop.portal.Request"),
                                                               QStringLiteral("Response"));
            response << answerCode << QVariantMap{{QStringLiteral("uris"), answerUris}};
            m_bus.send(response);
        }, Qt::QueuedConnection);
        return QDBusObjectPath(handle);
    }

private:
    void readFilters(const QVariant &value)
    {
        filters.clear();
        const auto argument = value.value<QDBusArgument>();
        filtersSignature = argument.currentSignature();
        argument.beginArray();
        while (!argument.atEnd()) {
            QString label;
            QStringList patterns;
            argument.beginStructure();
            argument >> label;
            argument.beginArray();
            while (!argument.atEnd()) {
                uint kind = 0;
                QString pattern;
                argument.beginStructure();
                argument >> kind >> pattern;
                argument.endStructure();
                patterns << pattern;
            }
            argument.endArray();
            argument.endStructure();
            filters.append({label, patterns});
        }
        argument.endArray();
    }

    QDBusConnection m_bus;
};

} // namespace

class TestPortalFileChooser : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus (run under dbus-run-session)");
    }

    void splitsFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("patterns");
        QTest::newRow("label and patterns") << QStringLiteral("فایل‌های صوتی (*.mp3 *.WAV)") << QStringLiteral("فایل‌های صوتی")
                                            << QStringList{QStringLiteral("*.mp3"), QStringLiteral("*.WAV")};
        QTest::newRow("bare pattern") << QStringLiteral("*.png") << QStringLiteral("*.png") << QStringList{QStringLiteral("*.png")};
    }
    void splitsFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QString, label);
        QFETCH(QStringList, patterns);
        const auto [gotLabel, gotPatterns] = PortalFileChooser::splitFilter(filter);
        QCOMPARE(gotLabel, label);
        QCOMPARE(gotPatterns, patterns);
    }

    // No portal on the bus: Qt's dialog is asked for, once, after open() returned.
    void noPortalAsksForQtsDialog()
    {
        QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(kService));
        PortalFileChooser chooser;
        QSignalSpy unavailable(&chooser, &PortalFileChooser::unavailable);
        chooser.open();
        QCOMPARE(unavailable.count(), 0);
        QTRY_COMPARE(unavailable.count(), 1);
        QVERIFY(!chooser.busy());
    }

    void answers_data()
    {
        QTest::addColumn<uint>("code");
        QTest::addColumn<QStringList>("uris");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("chosen") << 0u << QStringList{QStringLiteral("file:///home/u/Music/%D8%A2%D9%87%D9%86%DA%AF.mp3")}
                                << QStringLiteral("/home/u/Music/آهنگ.mp3");
        QTest::newRow("closed") << 1u << QStringList{} << QString();
        QTest::newRow("not a local file") << 0u << QStringList{QStringLiteral("https://example.invalid/a.mp3")} << QString();
        QTest::newRow("too long") << 0u << QStringList{QStringLiteral("file:///") + QString(5000, u'a')} << QString();
    }
    void answers()
    {
        QFETCH(uint, code);
        QFETCH(QStringList, uris);
        QFETCH(QString, chosen);
        QDBusConnection portalBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
        QVERIFY(portalBus.isConnected());
        FakeChooser fake(portalBus);
        fake.answerCode = code;
        fake.answerUris = uris;
        QVERIFY(portalBus.registerObject(kPath, &fake, QDBusConnection::ExportAllSlots));
        QVERIFY(portalBus.registerService(kService));
        const auto unregister = qScopeGuard([&] {
            portalBus.unregisterService(kService);
            portalBus.unregisterObject(kPath);
            QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
        });

        PortalFileChooser chooser;
        chooser.setTitle(QStringLiteral("انتخاب فایل صوتی"));
        chooser.setNameFilters({QStringLiteral("فایل‌های صوتی (*.mp3 *.wav)")});
        QSignalSpy accepted(&chooser, &PortalFileChooser::accepted);
        QSignalSpy rejected(&chooser, &PortalFileChooser::rejected);
        QSignalSpy unavailable(&chooser, &PortalFileChooser::unavailable);
        chooser.open();
        QVERIFY(chooser.busy());
        chooser.open(); // one at a time
        QTRY_COMPARE(accepted.count() + rejected.count(), 1);
        QCOMPARE(unavailable.count(), 0);
        QVERIFY(!chooser.busy());

        QCOMPARE(fake.title, QStringLiteral("انتخاب فایل صوتی"));
        QCOMPARE(fake.filtersSignature, QStringLiteral("a(sa(us))"));
        QCOMPARE(fake.filters.size(), 1);
        QCOMPARE(fake.filters.front().first, QStringLiteral("فایل‌های صوتی"));
        QCOMPARE(fake.filters.front().second, (QStringList{QStringLiteral("*.mp3"), QStringLiteral("*.wav")}));
        QVERIFY(!fake.options.contains(QStringLiteral("directory")));
        if (chosen.isEmpty()) {
            QCOMPARE(rejected.count(), 1);
        } else {
            QCOMPARE(accepted.count(), 1);
            QCOMPARE(accepted.front().front().toUrl().toLocalFile(), chosen);
        }
    }
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // A bus of this test's own, in place of the shared one the suite runs on: the screen tests there open the
    // app's file and folder choosers, which ask the portal too, and would reach this test's stand-in (or have it
    // answer them) while it holds the portal's name. Set before anything connects to the session bus.
    vorela::testing::PrivateBus bus;
    if (!bus.start()) {
        std::fprintf(stderr, "tst_portal_file_chooser: no private session bus could be started (dbus-daemon)\n");
        return 1;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    TestPortalFileChooser test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_portal_file_chooser.moc"
