#pragma once

// A freedesktop notification server inside the test process, on a bus connection of its own, so that a
// notifier on the session bus talks to it through the bus daemon (tests run under dbus-run-session).
#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace vorela::testing {

class FakeNotificationServer : public QObject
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
    ~FakeNotificationServer() override;

    // Takes the service name on a fresh connection; false when there is no session bus or the name is taken.
    bool start();

    QList<Call> calls;
    int capabilityCalls = 0;

public slots:
    uint Notify(const QString &app_name, uint replaces_id, const QString &app_icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expire_timeout);
    QStringList GetCapabilities();

private:
    QStringList m_capabilities;
    QString m_connectionName;
    uint m_nextId = 100;
};

// Whether a session bus is reachable (false outside dbus-run-session on a machine without a desktop session).
bool sessionBusAvailable();

} // namespace vorela::testing
