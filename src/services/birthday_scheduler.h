#pragma once

// Plans the user's next birthday from the profile's birth date: at 09:00 local time on the day whose Jalali month
// and day are those of the birth date, the alarm engine rings the birthday alarm (which opens the birthday page)
// and the reminder scheduler shows the greeting notification. What was planned is kept as one signature in
// `meta` (scheduled_birthday: instant, age and name); both are set again only when it changes.

#include "core/rerun_queue.h"
#include "data/models/user_profile.h"
#include "services/alarm/alarm_request.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace vorela {

class AlarmEngine;
class Clock;
class LocalStore;
class ReminderScheduler;

struct BirthdayPlan
{
    QDateTime at; // 09:00 local time on the birthday
    int age = 0;  // reached that day, in Jalali years

    friend bool operator==(const BirthdayPlan &, const BirthdayPlan &) = default;
};

class BirthdayScheduler : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTestDelaySeconds = 10;

    // The profile the settings screen's test uses (the signed-in one, or none).
    using ProfileSource = std::function<std::optional<UserProfile>()>;

    BirthdayScheduler(LocalStore &store, ReminderScheduler &reminders, AlarmEngine &engine, const Clock &clock,
                      ProfileSource profile = {}, QObject *parent = nullptr);
    ~BirthdayScheduler() override;

    static int alarmId();        // stableId("birthday-alarm")
    static int notificationId(); // stableId("birthday-notification")
    static int testAlarmId();    // stableId("birthday-test")

    // `birthDate` is a date key ("yyyy-MM-dd"); none, or a key that is no date, counts as no birth date.
    // Today (local) has the birth date's Jalali month and day; the 30th of Esfand counts on the 29th in a
    // common year.
    static bool isToday(const std::optional<QString> &birthDate, const QDateTime &now);
    // The next 09:00 strictly after `now` on a birthday (this Jalali year's or next year's), with the age then.
    static std::optional<BirthdayPlan> next(const std::optional<QString> &birthDate, const QDateTime &now);
    // The Jalali year of `now` minus that of the birth date; none without a birth date.
    static std::optional<int> ageThisYear(const std::optional<QString> &birthDate, const QDateTime &now);
    // "🎂 تولدت مبارک", a space and the trimmed name when it is not blank, then "!".
    static QString titleFor(const std::optional<QString> &name);
    // The age in Persian digits, " سالگی‌ات مبارک! " and the wish of index age mod 5 (0..4, also when negative).
    static QString bodyFor(int age);
    static QString wishFor(int age);
    static AlarmRequest alarmSettingsFor(const QDateTime &at, const QString &title, const QString &body, int age);
    // What reschedule stores: the instant's milliseconds, the age and the name ("null" without one), joined by
    // "|"; none without a plan.
    static std::optional<QString> signatureFor(const std::optional<BirthdayPlan> &plan,
                                               const std::optional<QString> &name);

    // Plans the profile's next birthday and brings the alarm and the notification in step when the signature
    // changed. Runs one at a time: a call made while a run is in progress runs after it, with the latest
    // profile. A failure of the store or the engine reaches the caller whose run it was.
    void reschedule(const std::optional<UserProfile> &profile);
    // A birthday alarm 10 s from now under its own id (stableId("birthday-test")), with the same title, body and
    // payload as the real one; leaves the notification and scheduled_birthday alone.
    void test(const std::optional<UserProfile> &profile);
    // The settings screen's long press: the test for the profile the source gives. false when it failed (one
    // console line and a message); the caller tells the user on true.
    Q_INVOKABLE bool runTest();

    // Sign-out: a run in progress sets nothing more and stores nothing, a queued one is dropped, and the profile
    // of the last run is forgotten. (The reminder scheduler's cancelAll stops the alarm and deletes the
    // signature.)
    void cancelAll();

private:
    void runLatest();

    LocalStore &m_store;
    ReminderScheduler &m_reminders;
    AlarmEngine &m_engine;
    const Clock &m_clock;
    ProfileSource m_profile;
    std::optional<std::optional<UserProfile>> m_latest;
    quint64 m_generation = 0; // bumped by cancelAll
    RerunQueue m_reruns;
};

} // namespace vorela
