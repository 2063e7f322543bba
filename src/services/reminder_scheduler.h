#pragma once

// Turns the planner's tasks into the alarms and notifications of today and the next 14 days and keeps the alarm
// engine in step with them. Each reminder handed over leaves a short signature in `meta`; a later run hands over
// only what changed and withdraws what left the plan.

#include "core/rerun_queue.h"
#include "data/models/task.h"
#include "services/alarm/alarm_request.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <vector>

namespace vorela {

class AlarmEngine;
class DesktopAlarmEngine;
class LocalStore;

enum class ReminderKind { alarm, notification };

// One reminder of one task on one day.
struct PlannedReminder
{
    Task task;
    QDate day;          // the day it belongs to; its instant may fall on the evening before
    QDateTime at;       // when it fires (local time)
    bool early = false; // the extra notification ahead of the start

    // stableId of "<task id>|<day key>", with "|early" for the early notification.
    int id() const;
    // {"taskId":...,"day":"yyyy-MM-dd"}
    QString payload() const;
    // An early reminder is always a notification; a main one has its task's reminder type.
    ReminderKind kind() const;
};

// A notification at a given instant with a given text (the birthday greeting).
struct Celebration
{
    int id = 0;
    QDateTime at;
    QString title;
    QString body;
};

// Column id to column title.
using ColumnTitles = QHash<QString, QString>;

class ReminderScheduler : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDays = 15;
    static constexpr int kLimit = 400;
    static constexpr int kSnoozeSeconds = 300;
    static constexpr int kTestDelaySeconds = 10;

    ReminderScheduler(LocalStore &store, AlarmEngine &engine, const Clock &clock, QObject *parent = nullptr);
    ~ReminderScheduler() override;

    // Once per process: starts the engine and deletes the four stored signature maps (the engine keeps nothing
    // across a restart, so the first run must hand everything over). Every operation below calls it first.
    void init();
    bool isInitialised() const { return m_initialised; }

    // Plans `tasks` (all tasks of both spaces) and hands the engine what changed since the last run. Runs one at
    // a time: a call made while a run is in progress (from inside it) runs after it, with the latest tasks.
    // Failures of the store or the engine reach the caller whose run it was; the stored maps then stay as they
    // were, so the next run hands over again everything that differs.
    void reschedule(std::vector<Task> tasks, ColumnTitles columnTitles);
    // The same after a change of the tasks named in `changedIds` alone (edited, new, deleted or gone): `tasks` is
    // the whole new list, in ascending id order, which differs from the last run's only in those. Only they are
    // taken into the scheduler's own list, and the plan is made from the tasks that can remind in the 15 days
    // (kept from the last run, those tasks looked at again). Without a last run, or when the lists do not match,
    // the whole list is taken as reschedule() takes it.
    void rescheduleChanged(const std::vector<Task> &tasks, ColumnTitles columnTitles, const QStringList &changedIds);

    // Sign-out: every pending notification dropped, every pending and ringing alarm stopped, the four signature
    // maps deleted. A run in progress hands nothing more over and stores nothing; the tasks of the last run are
    // forgotten, so a day change does not plan them again.
    void cancelAll();

    void scheduleCelebration(const Celebration &celebration);
    void cancelNotification(int id);
    // For a ringing task alarm: stopped, and set again with the same id 300 s from now.
    void snooze(const AlarmRequest &request);
    // The settings screen's checks: a notification and an alarm due 10 s from now.
    void testNotification();
    void testAlarm();
    // The desktop engine shows no running stopwatch.
    void showStopwatch(const Task &, std::chrono::milliseconds, const QDateTime &) {}
    void hideStopwatch(const QString &) {}

    // The reminders after `now`, earliest first, at most 400. A task that could remind in those days but has a
    // start time that is not "H:mm" or "HH:mm" (00:00 to 23:59) is skipped with one console line.
    static std::vector<PlannedReminder> plan(const std::vector<Task> &tasks, const QDateTime &now);
    static AlarmRequest alarmSettingsFor(const PlannedReminder &reminder, const QString &soundPath,
                                         const std::optional<QString> &columnTitle);
    // "الان وقتشه" or "<n> دقیقه دیگه شروع می‌شه", then "ساعت <start>", then the column title when given.
    static QString bodyFor(const PlannedReminder &reminder, const std::optional<QString> &columnTitle);
    // The local instant of a wall-clock time on a day. A time that the clocks skip (put forward) lies as much
    // later as the skip is long.
    static QDateTime wallClock(QDate day, int minutesOfDay);

public slots:
    // Plans the tasks of the last run again, for a new day; does nothing before the first run or after
    // cancelAll. Never throws: a failure prints one line.
    void replan();

private:
    struct Inputs
    {
        std::vector<Task> tasks;
        ColumnTitles columnTitles;
        bool byId = false; // ids strictly ascending
    };
    // The places in m_latest's tasks of those that may remind on one of the kDays days from `first` on.
    struct Pool
    {
        QDate first;
        std::vector<std::size_t> tasks; // ascending
    };

    static std::vector<PlannedReminder> planAmong(const std::vector<Task> &tasks, const std::vector<std::size_t> *among,
                                                  const QDateTime &now);
    static std::vector<std::size_t> poolOf(const std::vector<Task> &tasks, QDate first);
    void runLatest();
    // Takes the changed tasks into m_latest; false, with nothing changed, when they do not match.
    bool takeChanged(const std::vector<Task> &tasks, const QStringList &changedIds);
    // Hands the engine the reminders of one kind whose signature changed, withdraws those that left the plan
    // and stores the new map. false when cancelAll came meanwhile: then nothing more is handed over or stored.
    bool sync(ReminderKind kind, const std::vector<PlannedReminder> &planned, const ColumnTitles &titles,
              const QDateTime &now, quint64 generation);
    QString soundPath() const;
    void deleteStoredMaps();
    DesktopAlarmEngine *desktop() const;

    LocalStore &m_store;
    AlarmEngine &m_engine;
    const Clock &m_clock;
    bool m_initialised = false;
    quint64 m_generation = 0;     // bumped by cancelAll
    std::optional<Inputs> m_latest;
    std::optional<Pool> m_pool; // of m_latest's tasks; none until a run makes it
    RerunQueue m_reruns;          // runs runLatest, one at a time
};

} // namespace vorela
