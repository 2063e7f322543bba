#include "services/permission_service.h"

namespace vorela {

namespace {
const QVariantMap reminderChannel{{QStringLiteral("channel"), QStringLiteral("task_reminders")}};
}

QVariantList PermissionService::status() const
{
    QVariantList list;
    for (const ReminderPermission &p : permissions()) {
        list.append(QVariantMap{{QStringLiteral("key"), p.key},
                                {QStringLiteral("title"), p.title},
                                {QStringLiteral("detail"), p.detail},
                                {QStringLiteral("granted"), p.granted}});
    }
    return list;
}

bool PermissionService::allGranted() const
{
    for (const ReminderPermission &p : permissions()) {
        if (!p.granted)
            return false;
    }
    return true;
}

void PermissionService::requestAll()
{
    for (const ReminderPermission &p : permissions()) {
        if (!p.granted)
            request(p.key);
    }
}

void PermissionService::request(const QString &)
{
    // Notifications, exact alarms and battery exemptions are phone matters; the desktop grants them all.
}

bool PermissionService::notificationsEnabled() const
{
    return ask(QStringLiteral("notificationsEnabled"), reminderChannel, true);
}

bool PermissionService::openNotificationSettings()
{
    return ask(QStringLiteral("openNotificationSettings"), reminderChannel, false);
}

bool PermissionService::openAutostart()
{
    return ask(QStringLiteral("openAutostart"), {}, false);
}

bool PermissionService::ask(const QString &, const QVariantMap &, bool fallback) const
{
    return fallback;
}

} // namespace vorela
