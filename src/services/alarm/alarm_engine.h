#pragma once

#include "services/alarm/alarm_request.h"
#include "services/alarm/ordered_id_map.h"

#include <QObject>

#include <memory>

class QTimer;

namespace vorela {

class Clock;
class DesktopAlarmEngine;
class DesktopNotifier;
class RingPlayer;

// The process-wide alarm engine: keeps pending alarms, rings them when due and publishes the ringing set.
class AlarmEngine : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<int> ringingIds READ ringingIds NOTIFY ringingChanged)
public:
    // Created on first use (a desktop engine on the system clock, the session bus and Qt Multimedia), owned
    // by the application object.
    static AlarmEngine &instance();
    // The instance when it is a desktop engine, otherwise null.
    static DesktopAlarmEngine *desktop();

    // Starts the engine once; later calls do nothing.
    virtual void init() = 0;
    // Stores the request as the pending alarm of its id, replacing one with that id. Its instant is not looked
    // at: one that has passed is taken by the next check.
    virtual void set(const AlarmRequest &request) = 0;
    // Forgets the pending alarm of `id`; a ringing one is also silenced and leaves the ringing set, which is
    // then published. An id that is neither pending nor ringing is ignored.
    Q_INVOKABLE virtual void stop(int id) = 0;
    // Drops every pending notification, then stops every pending and then every ringing id.
    Q_INVOKABLE virtual void stopAll() = 0;
    Q_INVOKABLE virtual bool isRinging(int id) const = 0;
    // What rings now, read at once (the signal below only tells of changes).
    virtual RingingAlarms ringing() const = 0;
    QList<int> ringingIds() const { return ringing().ids(); }

signals:
    // Sent each time an alarm starts ringing and each time a ringing alarm is stopped, with the whole set
    // ringing at that moment (possibly empty).
    void ringingChanged(const vorela::RingingAlarms &ringing);

protected:
    using QObject::QObject;
};

// A plain notification: a toast at `at`, without sound and without a ring screen.
struct PendingNotification
{
    QDateTime at;
    QString body;
    QString title;

    bool operator==(const PendingNotification &) const = default;
};

// Rings alarms from inside the running process. Nothing is handed to the operating system: everything pending
// lives in memory, a check every 5 seconds rings what is due, and an ended process rings nothing.
class DesktopAlarmEngine final : public AlarmEngine
{
    Q_OBJECT
public:
    static constexpr int kTickMs = 5000;
    static constexpr std::chrono::microseconds kNotificationStaleAfter = std::chrono::seconds(1800);

    DesktopAlarmEngine(const Clock &clock, std::unique_ptr<DesktopNotifier> notifier,
                       std::unique_ptr<RingPlayer> player, QObject *parent = nullptr);
    ~DesktopAlarmEngine() override;

    void init() override;
    void set(const AlarmRequest &request) override;
    void stop(int id) override;
    void stopAll() override;
    bool isRinging(int id) const override { return m_active.contains(id); }
    RingingAlarms ringing() const override;

    // One due check. Rings every pending alarm whose instant is not after now and which is at most its stale
    // window late (older ones are dropped silently), then shows every due notification at most 30 minutes
    // late. Runs to the end at once: toasts and sounds are handed over without waiting, and an alarm stopped
    // or replaced by a listener while the check runs is not rung.
    void check();

    // Plain notifications, shown as toasts when due. Setting an id replaces its earlier entry.
    void setNotification(int id, const PendingNotification &notification);
    void cancelNotification(int id);
    const OrderedIdMap<PendingNotification> &pendingNotifications() const { return m_notifications; }
    const OrderedIdMap<AlarmRequest> &pendingAlarms() const { return m_pending; }

    // Also used by the desktop window for its own toast.
    DesktopNotifier &notifier() { return *m_notifier; }

signals:
    // An alarm started ringing: the window should come forward (show, raise and take the focus).
    void bringForwardRequested();

private:
    void ring(const AlarmRequest &request);
    void publish();
    void showToast(int id, const QString &title, const QString &body);

    const Clock &m_clock;
    std::unique_ptr<DesktopNotifier> m_notifier;
    std::unique_ptr<RingPlayer> m_player;
    OrderedIdMap<AlarmRequest> m_pending;
    OrderedIdMap<AlarmRequest> m_active;
    OrderedIdMap<PendingNotification> m_notifications;
    QTimer *m_ticker = nullptr;
};

} // namespace vorela
