/*
 * Sends notifications to the desktop's notification service over D-Bus without waiting for its
 * answers. init asks once whether bodies are read as markup, and show uses that answer to decide
 * on escaping. Replies arrive later through watchers, which record the server's id for ours so
 * that the next show of the same id can replace the earlier toast.
 */
#include "services/alarm/desktop_notifier.h"

#include "deployment.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>
#include <QVariantMap>

namespace vorela {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

FreedesktopNotifier::FreedesktopNotifier(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_bus(bus), m_appName(QStringLiteral("Vorela")),
      m_appId(QString::fromUtf8(deployment::toastAppId))
{
}

void FreedesktopNotifier::init()
{
    if (!m_bus.isConnected())
        return; // each show reports it
    // Whether the server reads markup in the body decides whether our plain text must be escaped.
    const QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                             QStringLiteral("GetCapabilities"));
    // Parented to this object, so a watcher still waiting is destroyed along with the notifier.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        const QDBusPendingReply<QStringList> reply = *finished;
        // An error or timeout leaves the flag as it was, false at the start, and bodies are then
        // sent as plain text.
        if (reply.isValid())
            m_bodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
        finished->deleteLater();
    });
}

void FreedesktopNotifier::show(int id, const QString &title, const QString &body)
{
    if (!m_bus.isConnected()) {
        reportFailure(id, QStringLiteral("not connected to the bus"));
        return;
    }
    // The argument order and types below are fixed by the Notify method, hence the unsigned 0u and
    // the int -1. With no stored server id, replaces_id is 0, meaning a new notification; once the
    // server has answered 42 for id 7, the next show of 7 sends 42.
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), m_appId);
    call << m_appName                                    // app_name
         << m_serverIds.value(id, 0u)                    // replaces_id
         << QString()                                    // app_icon: none
         << title                                        // summary (never markup)
         << (m_bodyMarkup ? body.toHtmlEscaped() : body) // body
         << QStringList()                                // actions: none
         << hints                                        // hints
         << int(-1);                                     // expire_timeout: the server's default

    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, id](QDBusPendingCallWatcher *finished) {
        const QDBusPendingReply<uint> reply = *finished;
        if (reply.isValid()) {
            m_serverIds.insert(id, reply.value());
            emit shown(id, reply.value());
        } else {
            reportFailure(id, reply.error().name() + QStringLiteral(": ") + reply.error().message());
        }
        // Deletion is deferred because this runs inside the watcher's own signal.
        finished->deleteLater();
    });
}

void FreedesktopNotifier::reportFailure(int id, const QString &error)
{
    // The error text is filled in last, so a percent sequence inside it is not taken for a
    // placeholder.
    const QString line = QStringLiteral("DesktopNotifier: could not show notification %1 (%2)").arg(id).arg(error);
    qWarning().noquote() << line;
    emit failed(id, line);
}

} // namespace vorela

#include "moc_desktop_notifier.cpp"
