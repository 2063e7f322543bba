/*
 * Follows the desktop's dark or light preference through the settings portal on the session bus.
 * listen subscribes to changes and asks for the current value without waiting, while readNow asks
 * and blocks. Replies and change signals all end in take, which decodes the value and emits
 * changed only when the preference differs. With no bus, an error reply or an unknown value, the
 * last known preference stays.
 */
#include "core/theme/system_color_scheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace vorela {

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

QDBusMessage readCall()
{
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    call << appearanceGroup << colorSchemeKey;
    return call;
}
} // namespace

PortalColorScheme::PortalColorScheme(QObject *parent, bool listenNow) : SystemColorScheme(parent)
{
    if (listenNow)
        listen();
}

void PortalColorScheme::listen()
{
    if (m_listening)
        return;
    // Set before the bus is checked, so a later call does not try again after finding no bus.
    m_listening = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the first read is sent, so a change made in between is not lost. The slot
    // is matched by its text at run time: its parameter types must agree with onSettingChanged.
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(readCall()), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        const QDBusMessage reply = w->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            take(reply.arguments().constFirst());
        w->deleteLater();
    });
}

void PortalColorScheme::readNow(int timeoutMs)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Holds up the calling thread for at most `timeoutMs`; a timeout comes back as an error
    // message and is ignored below.
    const QDBusMessage reply = bus.call(readCall(), QDBus::Block, timeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        take(reply.arguments().constFirst());
}

std::optional<bool> PortalColorScheme::decode(const QVariant &value)
{
    QVariant v = value;
    // Peels nested variants, four layers at most: a variant holding a variant holding 1 takes two
    // turns and then reads as dark.
    for (int depth = 0; depth < 4 && v.canConvert<QDBusVariant>() && v.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        v = v.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = v.toUInt(&ok);
    // toUInt would also accept the text "1", so strings are refused by type.
    if (!ok || v.metaType() == QMetaType::fromType<QString>())
        return std::nullopt;
    if (scheme == 1)
        return true;
    // 0 is the portal's "no preference" and counts as light; 3 or above gives no answer.
    if (scheme == 0 || scheme == 2)
        return false;
    return std::nullopt;
}

void PortalColorScheme::take(const QVariant &value)
{
    const std::optional<bool> dark = decode(value);
    if (!dark || *dark == m_dark)
        return;
    // Stored before the signal, so that receivers already read the new value.
    m_dark = *dark;
    emit changed();
}

void PortalColorScheme::onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    if (group == appearanceGroup && key == colorSchemeKey)
        take(value.variant());
}

} // namespace vorela

#include "moc_system_color_scheme.cpp"
