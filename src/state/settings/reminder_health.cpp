/*
 * Joins the permission list and the notification switch into one state, refreshed in passes that
 * do not overlap. refresh() asks the asynchronous question and finishRefresh() stores both
 * answers; a call in between only sets m_again. Passes start from the constructor, from a resume
 * and from request().
 */
#include "state/settings/reminder_health.h"

#include "core/futures.h"
#include "services/app_lifecycle.h"
#include "services/permission_service.h"
#include "state/shared/services.h"

namespace vorela {

namespace {
QPointer<AppLifecycle> s_healthLifecycle;

PermissionService *registryPermissions()
{
    Services *services = Services::instance();
    return services ? &services->permissions() : nullptr;
}
} // namespace

ReminderHealth::ReminderHealth(QObject *parent) : QObject(parent), m_service(registryPermissions())
{
    if (s_healthLifecycle)
        connect(s_healthLifecycle, &AppLifecycle::resumed, this, &ReminderHealth::refresh);
    // Queued, so the first signals come after construction, when handlers can be attached.
    QMetaObject::invokeMethod(this, &ReminderHealth::refresh, Qt::QueuedConnection);
}

ReminderHealth::ReminderHealth(PermissionService &permissions, AppLifecycle *lifecycle, QObject *parent)
    : QObject(parent), m_service(&permissions)
{
    if (lifecycle)
        connect(lifecycle, &AppLifecycle::resumed, this, &ReminderHealth::refresh);
    QMetaObject::invokeMethod(this, &ReminderHealth::refresh, Qt::QueuedConnection);
}

void ReminderHealth::setLifecycle(AppLifecycle *lifecycle)
{
    s_healthLifecycle = lifecycle;
}

bool ReminderHealth::healthy() const
{
    if (!m_notificationsOn)
        return false;
    for (const QVariant &permission : m_permissions) {
        if (!permission.toMap().value(QStringLiteral("granted")).toBool())
            return false;
    }
    return true;
}

void ReminderHealth::refresh()
{
    if (!m_service)
        return;
    if (m_checking) {
        m_again = true;
        return;
    }
    m_checking = true;
    emit checkingChanged();
    whenFinished(this, m_service->notificationsEnabled(), [this](QFuture<bool> answer) {
        // The failure is tested first because result() would rethrow it; a failed question counts
        // as off.
        const bool on = !failureOf(answer) && answer.result();
        finishRefresh(on);
    });
}

void ReminderHealth::finishRefresh(bool notificationsOn)
{
    // The service may have gone during the wait: the old answers then stay, but checking must
    // still end.
    if (m_service) {
        m_permissions = m_service->status();
        m_notificationsOn = notificationsOn;
        emit changed();
    }
    m_checking = false;
    emit checkingChanged();
    // Needs m_checking already false, or refresh() would only set m_again again. Three calls
    // during one pass give one more pass.
    if (std::exchange(m_again, false))
        refresh();
}

void ReminderHealth::request(const QString &key)
{
    if (!m_service)
        return;
    m_service->request(key);
    refresh();
}

} // namespace vorela

#include "moc_reminder_health.cpp"
