#include "services/alarm/alarm_engine.h"

#include "core/clock.h"
#include "services/alarm/desktop_notifier.h"
#include "services/alarm/ring_player.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QTimer>

#include <exception>

namespace vorela {

namespace {

std::chrono::microseconds lateness(const QDateTime &now, const QDateTime &at)
{
    // QDateTime carries whole milliseconds; the windows are compared in microseconds.
    return std::chrono::milliseconds(at.msecsTo(now));
}

// The built-in sound that stands in for an alarm's own when that one cannot be played: a task alarm rings the
// built-in alarm sound (looped, as it was asked), an azan the built-in azan (once). The birthday's sound is
// built in already.
QString fallbackSound(const AlarmRequest &request)
{
    switch (ringScreenFor(request.payload)) {
    case RingScreen::Task:
        return kDefaultAlarmSound;
    case RingScreen::Azan:
        return kDefaultAzanSound;
    case RingScreen::Birthday:
        break;
    }
    return QString();
}

// The toast and the sound are the two calls a ring makes into the platform; neither may end a check or keep
// the other from happening.
template <typename Call>
void guarded(const char *what, Call &&call)
{
    try {
        call();
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("AlarmEngine: %1 failed (%2)").arg(QLatin1String(what),
                                                                              QString::fromUtf8(error.what()));
    } catch (...) {
        qWarning().noquote() << QStringLiteral("AlarmEngine: %1 failed").arg(QLatin1String(what));
    }
}

} // namespace

AlarmEngine &AlarmEngine::instance()
{
    static QPointer<AlarmEngine> engine;
    if (!engine) {
        engine = new DesktopAlarmEngine(SystemClock::instance(), std::make_unique<FreedesktopNotifier>(),
                                        std::make_unique<MediaRingPlayer>(), QCoreApplication::instance());
    }
    return *engine;
}

DesktopAlarmEngine *AlarmEngine::desktop()
{
    return qobject_cast<DesktopAlarmEngine *>(&instance());
}

DesktopAlarmEngine::DesktopAlarmEngine(const Clock &clock, std::unique_ptr<DesktopNotifier> notifier,
                                       std::unique_ptr<RingPlayer> player, QObject *parent)
    : AlarmEngine(parent), m_clock(clock), m_notifier(std::move(notifier)), m_player(std::move(player))
{
}

DesktopAlarmEngine::~DesktopAlarmEngine() = default;

void DesktopAlarmEngine::init()
{
    if (m_ticker)
        return;
    guarded("notifier start", [this] { m_notifier->init(); });
    m_ticker = new QTimer(this);
    m_ticker->setInterval(kTickMs);
    connect(m_ticker, &QTimer::timeout, this, &DesktopAlarmEngine::check);
    m_ticker->start();
}

void DesktopAlarmEngine::set(const AlarmRequest &request)
{
    m_pending.set(request.id, request);
}

void DesktopAlarmEngine::stop(int id)
{
    m_pending.remove(id);
    if (!m_active.remove(id))
        return;
    guarded("stopping a sound", [this, id] { m_player->stop(id); });
    publish();
}

void DesktopAlarmEngine::stopAll()
{
    m_notifications.clear();
    std::vector<int> ids = m_pending.ids();
    for (int id : m_active.ids()) {
        if (!m_pending.contains(id))
            ids.push_back(id);
    }
    for (int id : ids)
        stop(id);
}

RingingAlarms DesktopAlarmEngine::ringing() const
{
    QList<AlarmRequest> alarms;
    alarms.reserve(m_active.size());
    for (const auto &entry : m_active)
        alarms.append(entry.second);
    return RingingAlarms(alarms);
}

void DesktopAlarmEngine::check()
{
    const QDateTime now = m_clock.now();

    std::vector<int> dueAlarms;
    for (const auto &[id, request] : m_pending) {
        if (!request.at.isValid() || request.at <= now)
            dueAlarms.push_back(id);
    }
    for (int id : dueAlarms) {
        // A listener of an earlier ring may have stopped this one or set it again for later.
        const AlarmRequest *current = m_pending.find(id);
        if (!current || (current->at.isValid() && current->at > now))
            continue;
        const AlarmRequest request = *current;
        m_pending.remove(id);
        if (!request.at.isValid()) {
            qWarning().noquote() << QStringLiteral("AlarmEngine: dropped alarm %1 without a valid instant").arg(id);
            continue;
        }
        if (lateness(now, request.at) <= request.staleWindow())
            ring(request);
    }

    std::vector<int> dueNotifications;
    for (const auto &[id, notification] : m_notifications) {
        if (!notification.at.isValid() || notification.at <= now)
            dueNotifications.push_back(id);
    }
    for (int id : dueNotifications) {
        const PendingNotification *current = m_notifications.find(id);
        if (!current || (current->at.isValid() && current->at > now))
            continue;
        const PendingNotification notification = *current;
        m_notifications.remove(id);
        if (notification.at.isValid() && lateness(now, notification.at) <= kNotificationStaleAfter)
            showToast(id, notification.title, notification.body);
    }
}

void DesktopAlarmEngine::ring(const AlarmRequest &request)
{
    const int id = request.id;
    m_active.set(id, request);
    publish();
    // Listeners run inside these signals and may stop the alarm at once: then it must not go on to sound.
    if (!m_active.contains(id))
        return;
    emit bringForwardRequested();
    if (!m_active.contains(id))
        return;
    showToast(id, request.notice.title, request.notice.body);
    if (request.soundPath && !request.soundPath->isEmpty())
        guarded("playing a sound", [&] { m_player->play(id, *request.soundPath, request.loop, fallbackSound(request)); });
}

void DesktopAlarmEngine::publish()
{
    emit ringingChanged(ringing());
}

void DesktopAlarmEngine::showToast(int id, const QString &title, const QString &body)
{
    guarded("showing a notification", [&] { m_notifier->show(id, title, body); });
}

void DesktopAlarmEngine::setNotification(int id, const PendingNotification &notification)
{
    m_notifications.set(id, notification);
}

void DesktopAlarmEngine::cancelNotification(int id)
{
    m_notifications.remove(id);
}

} // namespace vorela

#include "moc_alarm_engine.cpp"
