#pragma once

// What the operating system lets reminders do. On the desktop the program's own alarm engine shows every
// reminder while it runs, so no permission is needed: nothing is listed, everything counts as granted, and
// nothing opens system settings.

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
    using QObject::QObject;

    QList<ReminderPermission> permissions() const { return {}; }

    // Every operation answers at once. status() lists {key, title, detail, granted} maps (none here).
    Q_INVOKABLE QVariantList status() const;
    Q_INVOKABLE bool allGranted() const;
    Q_INVOKABLE void requestAll();
    Q_INVOKABLE void request(const QString &key);
    Q_INVOKABLE bool isXiaomi() const { return false; }
    Q_INVOKABLE bool notificationsEnabled() const;
    Q_INVOKABLE bool openNotificationSettings();
    Q_INVOKABLE bool openAutostart();

private:
    // The one place that would ask the platform; the desktop has nothing to ask, so it answers the fallback.
    bool ask(const QString &method, const QVariantMap &arguments, bool fallback) const;
};

} // namespace vorela
