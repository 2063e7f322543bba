#pragma once

// What the operating system lets reminders do. On the desktop the program's own alarm engine shows every
// reminder while it runs, so no permission is needed: nothing is listed, everything counts as granted, and
// nothing opens system settings. Notifications are the exception: they show only when the session bus has a
// notification server, so that is asked.

#include <QDBusConnection>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace vorela {

struct ReminderPermission
{
    QString key; // "notification", "exactAlarm", "battery" or "fullScreen"
    QString title;
    QString detail;
    bool granted = false;
};

class PermissionService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    // How long the notification server may take to answer before it counts as absent.
    static constexpr int kServerTimeoutMs = 2000;

    explicit PermissionService(QObject *parent = nullptr);
    explicit PermissionService(const QDBusConnection &bus, QObject *parent = nullptr);

    QList<ReminderPermission> permissions() const { return {}; }

    // Every operation answers at once. status() lists {key, title, detail, granted} maps (none here).
    Q_INVOKABLE QVariantList status() const;
    Q_INVOKABLE bool allGranted() const;
    Q_INVOKABLE void requestAll();
    Q_INVOKABLE void request(const QString &key);
    Q_INVOKABLE bool isXiaomi() const { return false; }
    // Whether a notification server answers on the session bus (GetServerInformation), without blocking;
    // false when there is no bus, no server, or no answer in time. Never fails.
    QFuture<bool> notificationsEnabled() const;
    Q_INVOKABLE bool openNotificationSettings();
    Q_INVOKABLE bool openAutostart();

private:
    QDBusConnection m_bus;
    // The one place that would ask the platform; the desktop has nothing to ask, so it answers the fallback.
    bool ask(const QString &method, const QVariantMap &arguments, bool fallback) const;
};

} // namespace vorela
