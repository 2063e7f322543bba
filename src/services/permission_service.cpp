/*
 * Answers what reminders may do on the desktop. The permission list is empty, so the methods that
 * walk it find nothing missing and request nothing, and the two that would open settings return
 * the fallback they hand to ask(). Only notificationsEnabled() does real work: it sends one D-Bus
 * call without blocking and completes a future from the reply, on the connection taken at
 * construction.
 */
#include "services/permission_service.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPromise>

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
    // An empty list falls through to true: with nothing to grant, everything counts as granted.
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

PermissionService::PermissionService(QObject *parent) : PermissionService(QDBusConnection::sessionBus(), parent) {}

PermissionService::PermissionService(const QDBusConnection &bus, QObject *parent) : QObject(parent), m_bus(bus) {}

QFuture<bool> PermissionService::notificationsEnabled() const
{
    // Without a bus the future is already finished with false, so callers handle one kind of
    // answer.
    if (!m_bus.isConnected())
        return QtFuture::makeReadyFuture(false);
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("GetServerInformation"));
    // Shared, because the promise has to outlive this function and stay alive in the handler until
    // the reply comes.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> answer = promise->future();
    // The watcher has no parent and is itself the handler's context, so the future can still be
    // completed after this service is destroyed; the handler deletes it. A timeout arrives as an
    // error reply.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kServerTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [promise](QDBusPendingCallWatcher *w) {
        const QDBusPendingReply<QString, QString, QString, QString> reply = *w;
        if (reply.isError())
            qInfo("Notifications: no notification server answers (%s)", qPrintable(reply.error().message()));
        promise->addResult(!reply.isError());
        promise->finish();
        w->deleteLater();
    });
    return answer;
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

#include "moc_permission_service.cpp"
