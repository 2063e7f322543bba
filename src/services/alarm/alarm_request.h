#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

#include <chrono>
#include <optional>

namespace vorela {

// How late an alarm may still ring, by kind; a request without a window of its own gets the default.
inline constexpr std::chrono::microseconds kDefaultStaleAfter = std::chrono::seconds(1800);
inline constexpr std::chrono::microseconds kTaskStaleAfter = std::chrono::seconds(1800);
inline constexpr std::chrono::microseconds kAzanStaleAfter = std::chrono::seconds(300);
inline constexpr std::chrono::microseconds kBirthdayStaleAfter = std::chrono::seconds(43200);

inline const QString kDefaultAlarmSound = QStringLiteral("assets/sounds/default_alarm.wav");
inline const QString kDefaultAzanSound = QStringLiteral("assets/sounds/azan_tavaran.mp3");
inline const QString kBirthdaySound = QStringLiteral("assets/sounds/birthday.mp3");

struct AlarmNotice
{
    QString title;
    QString body;

    bool operator==(const AlarmNotice &) const = default;
};

// One alarm as the schedulers hand it to the engine. A value: equal when every field is equal.
struct AlarmRequest
{
    int id = 0;                                           // 0 .. 2^31-1; a request with the same id replaces it
    QDateTime at;                                         // due instant (compared as an absolute instant)
    std::optional<QString> soundPath;                     // "assets/...", "http...", or a file; absent: silent
    AlarmNotice notice;                                   // the toast's title and body
    bool loop = false;                                    // repeat the sound until stopped
    std::optional<QString> payload;                       // compact JSON telling the ring screen what rang
    std::optional<std::chrono::microseconds> staleAfter;  // absent: kDefaultStaleAfter

    std::chrono::microseconds staleWindow() const { return staleAfter.value_or(kDefaultStaleAfter); }
    AlarmRequest withAt(const QDateTime &newAt) const;
    AlarmRequest withId(int newId) const;

    bool operator==(const AlarmRequest &) const = default;
};

// The alarms ringing at one moment. Members are told apart by id alone: of two requests with one id the first
// is kept. Iteration order carries no meaning.
class RingingAlarms
{
public:
    RingingAlarms() = default;
    explicit RingingAlarms(const QList<AlarmRequest> &alarms);

    bool containsId(int id) const { return find(id) != nullptr; }
    const AlarmRequest *find(int id) const;
    QList<int> ids() const;
    const QList<AlarmRequest> &alarms() const { return m_alarms; }
    int size() const { return int(m_alarms.size()); }
    bool isEmpty() const { return m_alarms.isEmpty(); }

private:
    QList<AlarmRequest> m_alarms;
};

// Which ring screen a ringing alarm opens, read from its payload text.
enum class RingScreen { Task, Azan, Birthday };

// The first `"type":"<word>"` in the payload picks the screen: "azan" and "birthday" their own, anything else,
// no match or no payload the task alarm screen. The text is matched as written (a space after the colon does
// not match), which is why the azan and birthday payloads are written compactly with `type` first.
RingScreen ringScreenFor(const std::optional<QString> &payload);

// The three kinds of request. Builders are pure: the same inputs give equal requests.
struct TaskAlarmInput
{
    QString taskId;
    QString taskTitle;
    QDate day;       // the day the reminder belongs to (may differ from the date of `at`)
    QDateTime at;
    QString body;    // the reminder text
    QString soundPath = kDefaultAlarmSound;
};
AlarmRequest taskAlarmRequest(const TaskAlarmInput &input);

struct AzanAlarmInput
{
    QString prayer;       // "fajr", "dhuhr" or "maghrib"
    QString prayerLabel;  // the prayer's Persian name
    QString city;
    QDate iranDay;        // the azan's date in Iran time
    QDateTime at;
    QString time;         // clock time in Iran time, "HH:mm" with Latin digits (goes into the payload)
    QString timeShown;    // the same time in Persian digits (goes into the toast)
    QString soundPath = kDefaultAzanSound;
};
AlarmRequest azanAlarmRequest(const AzanAlarmInput &input);

struct BirthdayAlarmInput
{
    QDateTime at;
    QString title;
    QString body;
    int age = 0;
};
AlarmRequest birthdayAlarmRequest(const BirthdayAlarmInput &input);

// Date key of a day: four-digit year, two-digit month and day joined by hyphens ("2025-03-21").
QString alarmDayKey(QDate day);

} // namespace vorela

Q_DECLARE_METATYPE(vorela::AlarmRequest)
Q_DECLARE_METATYPE(vorela::RingingAlarms)
