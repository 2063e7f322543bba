#pragma once

// Turns the azan settings into alarms: the ticked prayers of the chosen city for Iran's today and the next 14
// days, handed to the alarm engine. Each azan handed over leaves a signature in `meta` (scheduled_azan_ids); a
// later run hands over only what changed and stops what the user no longer wants.

#include "core/rerun_queue.h"
#include "data/models/azan_settings.h"
#include "services/alarm/alarm_request.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace vorela {

class AlarmEngine;
class Clock;
class LocalStore;

// One azan to ring.
struct PlannedAzan
{
    Prayer prayer = Prayer::fajr;
    QDate day;      // the Iran calendar date it belongs to
    QDateTime time; // its instant (UTC from the calculator; the test azan's is now + 10 s)
    IranCity city;

    // stableId of "azan|<prayer name>|<day key>".
    int id() const;
    // The Iran clock time of `time`, "HH:mm" with Latin digits, whatever zone `time` is held in.
    QString timeText() const;

    friend bool operator==(const PlannedAzan &, const PlannedAzan &) = default;
};

// The city the test azan uses while none is chosen: Tehran.
IranCity azanTestCity();

class AzanScheduler : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDays = 15;
    static constexpr int kTestDelaySeconds = 10;

    // The reminder scheduler's one-time start (it starts the engine and, once per process, deletes the stored
    // signature maps); called before every run and before the test azan.
    using InitReminders = std::function<void()>;

    AzanScheduler(LocalStore &store, AlarmEngine &engine, const Clock &clock, InitReminders initReminders,
                  QObject *parent = nullptr);
    ~AzanScheduler() override;

    // The azans of the ticked prayers on Iran's date of `now` and the 14 days after it that are still ahead of
    // `now`, day by day and within a day fajr, dhuhr, maghrib. Empty unless the settings are active.
    static QList<PlannedAzan> plan(const AzanSettings &settings, const QDateTime &now);

    // Plans `settings` at the clock's now and brings the engine in step: new or changed azans are set, stored
    // ones the user no longer wants are stopped unless they ring, and the new signatures are stored. An azan
    // that left the plan only because its instant has just passed is left to the engine, which rings it within
    // its window. Runs one at a time: a call made while a run is in progress (from inside it) runs after it,
    // with the latest settings. A failure of the store or the engine reaches the caller whose run it was.
    void reschedule(const AzanSettings &settings);

    // The alarm of one azan, at `at` when given, else at its own instant (in local time).
    static AlarmRequest alarmSettingsFor(const PlannedAzan &azan, const QString &soundPath,
                                         const std::optional<QDateTime> &at = std::nullopt);

    // A dhuhr azan 10 s from now with the id stableId("azan-test"), for the chosen city or Tehran. Needs no
    // switched-on settings and leaves scheduled_azan_ids alone.
    void testAzan(const AzanSettings &settings);

    // Sign-out: a run in progress hands nothing more over, takes back what it had handed over and stores
    // nothing; the settings of the last run are forgotten (a day change plans nothing until the next
    // reschedule); every stored azan is stopped and scheduled_azan_ids is deleted.
    void cancelAll();

    // The recording the settings ring with: their own path, or the built-in one.
    static QString soundPathOf(const AzanSettings &settings);

public slots:
    // Plans the settings of the last run again, for a new day; nothing before the first run or after
    // cancelAll. Never throws: a failure prints one line.
    void replan();

private:
    void runLatest();

    LocalStore &m_store;
    AlarmEngine &m_engine;
    const Clock &m_clock;
    InitReminders m_initReminders;
    std::optional<AzanSettings> m_latest;
    quint64 m_generation = 0; // bumped by cancelAll
    RerunQueue m_reruns;      // runs runLatest, one at a time
};

} // namespace vorela
