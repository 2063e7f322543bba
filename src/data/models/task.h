#pragma once

// The planner's unit of work and its state on each day it occurs.
//
// Dates are date keys ("yyyy-MM-dd", compared as texts), clock times "HH:mm" texts. Date-times are written as
// UTC ISO-8601 texts.

#include "core/clock.h"
#include "core/json_fwd.h"
#include "data/models/space.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <chrono>
#include <optional>
#include <utility>

namespace vorela {

enum class TaskStatus { none, inProgress, done, failed };
enum class TaskRepeat { none, daily, weekly };
enum class ReminderType { none, notification, alarm };

// Day statuses travel as "none", "in_progress", "done", "failed"; any other text reads as none.
QString taskStatusName(TaskStatus status);
TaskStatus parseTaskStatus(QStringView name);

// Repeat rules and reminder kinds travel by their names; a name that is not known is nothing.
QString taskRepeatName(TaskRepeat repeat);
std::optional<TaskRepeat> parseTaskRepeat(QStringView name);
QString reminderTypeName(ReminderType type);
std::optional<ReminderType> parseReminderType(QStringView name);

// A task's state on one day. The default value is the empty day: not started, nothing ticked, no time.
struct DayProgress
{
    TaskStatus status = TaskStatus::none;
    int checks = 0;
    qint64 spentSeconds = 0;
    std::optional<QDateTime> timerStartedAt; // local time; set while the stopwatch runs

    struct Changes
    {
        std::optional<TaskStatus> status = std::nullopt;
        std::optional<int> checks = std::nullopt;
        std::optional<qint64> spentSeconds = std::nullopt;
        std::optional<QDateTime> timerStartedAt = std::nullopt;
        bool stopTimer = false; // clears timerStartedAt, whatever else is given
    };
    DayProgress copyWith(const Changes &changes) const;

    bool isRunning() const { return timerStartedAt.has_value(); }

    // The seconds already spent plus, while the stopwatch runs, the time since it started (never negative).
    std::chrono::milliseconds elapsed(const QDateTime &now) const;
    std::chrono::milliseconds elapsed(const Clock &clock) const { return elapsed(clock.now()); }

    // "status" and "checks" always; "spentSeconds" only above 0; "timerStartedAt" only while running.
    Json toJson() const;
    static DayProgress fromJson(const Json &map);

    friend bool operator==(const DayProgress &, const DayProgress &) = default;
};

// Day progress by date key, in the order the days were first stored (the order they are written in).
class ProgressMap
{
public:
    using Entry = std::pair<QString, DayProgress>;

    const DayProgress *find(const QString &key) const;
    // Replaces the entry of `key` in place, or adds it after the others.
    void set(const QString &key, const DayProgress &progress);
    // Room for `count` entries in all, for a reader that knows how many days it adds.
    void reserve(qsizetype count);

    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    QList<Entry>::const_iterator begin() const { return m_entries.cbegin(); }
    QList<Entry>::const_iterator end() const { return m_entries.cend(); }

    friend bool operator==(const ProgressMap &a, const ProgressMap &b) { return a.m_entries == b.m_entries; }

private:
    // Most tasks keep a day or two: those are looked through, and only a longer map keeps an index (a hash costs
    // more than a kilobyte however few it holds).
    static constexpr qsizetype kIndexedFrom = 16;
    qsizetype indexOf(const QString &key) const;

    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_index; // empty below kIndexedFrom entries
};

struct Task
{
    QString id;
    Space space = Space::daily;
    std::optional<QString> categoryId;
    QString title;
    QString description;
    QString date; // the day of the task; for a repeating task, the first day it can occur
    TaskRepeat repeat = TaskRepeat::none;
    QList<int> weekdays; // weekly rule: Saturday 0 .. Friday 6; empty means the weekday of `date`
    std::optional<QString> repeatUntil; // last day a repeating task can occur; set by the service only
    std::optional<QString> startTime;
    std::optional<QString> endTime;
    int checklistTotal = 1;
    ProgressMap progress;
    ReminderType reminderType = ReminderType::none;
    int reminderOffsetMinutes = 0; // minutes before the start; 0 at the start
    int notifyBeforeMinutes = 0;   // an extra early notification; 0 for none
    bool pinned = false;
    std::optional<QDateTime> deletedAt;

    // Given fields replace their own; `id` and `repeatUntil` never change, and clearCategory wins over
    // categoryId.
    struct Changes
    {
        std::optional<Space> space = std::nullopt;
        std::optional<QString> categoryId = std::nullopt;
        bool clearCategory = false;
        std::optional<QString> title = std::nullopt;
        std::optional<QString> description = std::nullopt;
        std::optional<QString> date = std::nullopt;
        std::optional<TaskRepeat> repeat = std::nullopt;
        std::optional<QList<int>> weekdays = std::nullopt;
        std::optional<QString> startTime = std::nullopt;
        std::optional<QString> endTime = std::nullopt;
        std::optional<int> checklistTotal = std::nullopt;
        std::optional<ProgressMap> progress = std::nullopt;
        std::optional<ReminderType> reminderType = std::nullopt;
        std::optional<int> reminderOffsetMinutes = std::nullopt;
        std::optional<int> notifyBeforeMinutes = std::nullopt;
        std::optional<bool> pinned = std::nullopt;
        std::optional<QDateTime> deletedAt = std::nullopt;
    };
    Task copyWith(const Changes &changes) const;

    bool isDeleted() const { return deletedAt.has_value(); }

    // Whether the task occurs on the calendar day `day`: not before `date`, not after `repeatUntil`, and then
    // by its rule (none: that one day; daily: every day; weekly: the listed weekdays, or the weekday of `date`).
    bool occursOn(QDate day) const;

    // The progress stored for the day, or the empty day.
    DayProgress progressOn(QDate day) const;
    Task withProgress(QDate day, const DayProgress &dayProgress) const;

    // All 18 keys, nulls included.
    Json toJson() const;
    // Refuses (FormatError) a missing id, title or date, a date shorter than 10 characters, a value of the
    // wrong kind and an unknown repeat rule or reminder kind.
    static Task fromJson(const Json &map);

    friend bool operator==(const Task &, const Task &) = default;
};

} // namespace vorela
