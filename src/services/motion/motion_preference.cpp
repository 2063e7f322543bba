/*
 * Combines what GNOME and KDE settings say about animations into one yes or no, and signals when
 * that answer changes. Values come in two ways, as replies to the first reads and as change
 * signals from the portal, and both end in applySetting(), which interprets the value, stores it
 * for its desktop and compares the combined answer before and after.
 */
#include "services/motion/motion_preference.h"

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

const QString gnomeGroup = QStringLiteral("org.gnome.desktop.interface");
const QString gnomeKey = QStringLiteral("enable-animations");
const QString kdeGroup = QStringLiteral("org.kde.kdeglobals.KDE");
const QString kdeKey = QStringLiteral("AnimationDurationFactor");

// The portal's Read wraps the value in one variant more than SettingChanged does; take off every layer.
QVariant unwrap(QVariant value)
{
    // A change signal brings a plain value and the loop does nothing; a Read reply still has one
    // layer, taken off in one turn. Anything wrapped deeper than eight layers stays wrapped and is
    // refused by the callers' type checks.
    for (int depth = 0; depth < 8 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

MotionPreference::MotionPreference(QObject *parent) : QObject(parent) {}

bool MotionPreference::reduced() const
{
    // Either desktop asking for less motion is enough; one that has said nothing counts as no.
    return m_gnome.value_or(false) || m_kde.value_or(false);
}

std::optional<bool> MotionPreference::reducedFromSetting(const QString &group, const QString &key,
                                                         const QVariant &value)
{
    const QVariant plain = unwrap(value);
    if (group == gnomeGroup && key == gnomeKey) {
        // The type is checked first because toBool() would also convert numbers and texts. The key
        // says "animate", so the answer is its opposite: true gives false.
        if (plain.metaType() != QMetaType::fromType<bool>())
            return std::nullopt;
        return !plain.toBool();
    }
    if (group == kdeGroup && key == kdeKey) {
        // Usually a double; a configuration written by hand may hold it as text.
        bool ok = false;
        const double factor = plain.toDouble(&ok);
        // Written this way round to refuse NaN as well as negative factors. A factor of 0, or the
        // text "0", means reduced; 0.5 is only faster and does not.
        if (!ok || !(factor >= 0))
            return std::nullopt;
        return factor == 0;
    }
    return std::nullopt;
}

void MotionPreference::applySetting(const QString &group, const QString &key, const QVariant &value)
{
    const std::optional<bool> said = reducedFromSetting(group, key, value);
    if (!said)
        return;
    // Listeners hear only a change of the combined answer: if GNOME already asks for less motion,
    // a KDE factor going to 0 is stored without a signal.
    const bool before = reduced();
    (group == gnomeGroup ? m_gnome : m_kde) = said;
    if (reduced() != before)
        emit reducedChanged();
}

void MotionPreference::onPortalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    applySetting(group, key, value.variant());
}

void MotionPreference::watchDesktopPortal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Connected before the reads are sent, so that a change made while they are under way is not
    // missed.
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onPortalSettingChanged(QString,QString,QDBusVariant)));
    for (const auto &[group, key] : {std::pair{gnomeGroup, gnomeKey}, std::pair{kdeGroup, kdeKey}}) {
        QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                           QStringLiteral("Read"));
        call << group << key;
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
        // The names are captured as copies, since the loop's pairs are gone when the reply
        // arrives.
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, group = group, key = key](QDBusPendingCallWatcher *finished) {
                    const QDBusPendingReply<QDBusVariant> reply = *finished;
                    // An unknown key or a missing portal is an error reply: motion stays as it is.
                    if (!reply.isError())
                        applySetting(group, key, reply.value().variant());
                    finished->deleteLater();
                });
    }
}

// The first call returns before the portal has answered, so reduced() starts as false; callers
// must follow reducedChanged() too.
MotionPreference &MotionPreference::desktop()
{
    // Lives for the whole process; it is read by every tree and never destroyed.
    static MotionPreference *const instance = [] {
        auto *preference = new MotionPreference;
        preference->watchDesktopPortal();
        return preference;
    }();
    return *instance;
}

} // namespace vorela

#include "moc_motion_preference.cpp"
