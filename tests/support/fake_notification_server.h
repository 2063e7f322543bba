#pragma once

// A D-Bus daemon of the test's own and a freedesktop notification server inside the test process. Each test
// gets a bus nobody else uses (tests run in parallel, and a desktop's real notification daemon must not answer
// or be started), with no service activation.
#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

namespace vorela::testing {

class PrivateBus
{
public:
    PrivateBus() = default;
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // Starts dbus-daemon; false when it is not installed or does not come up.
    bool start();
    const QString &address() const { return m_address; }
    // A new connection to this bus under a name of its own.
    QDBusConnection connect(const QString &name);

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

class FakeNotificationServer : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call
    {
        QString appName;
        uint replacesId;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout;
    };

    explicit FakeNotificationServer(QStringList capabilities = {QStringLiteral("body")});

    // Takes the service name on `bus` (a connection of the server's own).
    bool start(QDBusConnection bus);

    QList<Call> calls;
    int capabilityCalls = 0;
    int informationCalls = 0;
    bool answers = true; // false: takes Notify calls and never replies (a hung server)

public slots:
    uint Notify(const QString &app_name, uint replaces_id, const QString &app_icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expire_timeout);
    QStringList GetCapabilities();
    // name, vendor, version, spec_version; never answered while `answers` is false.
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion);

private:
    QStringList m_capabilities;
    uint m_nextId = 100;
};

} // namespace vorela::testing
