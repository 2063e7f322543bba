/*
 * Holds the behaviour of tasks: their JSON form, changed copies, the days they occur on and the
 * progress kept for each day. Changes are made on copies, and a day's progress is reached through
 * its date key in a ProgressMap. That map scans its list while short and adds a hash index once it
 * grows. Task::fromJson builds on DayProgress::fromJson for the stored days; repeat rules and
 * reminder kinds are strict there, while an unknown day status reads as none.
 */
#include "data/models/task.h"
#include "data/models/task_days.h"

#include "core/json.h"
#include "core/utils/dates.h"
#include "data/models/json_fields.h"

#include <QDebug>

namespace vorela {

QString taskStatusName(TaskStatus status)
{
    switch (status) {
    case TaskStatus::inProgress:
        return QStringLiteral("in_progress");
    case TaskStatus::done:
        return QStringLiteral("done");
    case TaskStatus::failed:
        return QStringLiteral("failed");
    case TaskStatus::none:
        // Shares the return after the switch, which also covers a value outside the enum.
        break;
    }
    return QStringLiteral("none");
}

TaskStatus parseTaskStatus(QStringView name)
{
    if (name == u"in_progress")
        return TaskStatus::inProgress;
    if (name == u"done")
        return TaskStatus::done;
    if (name == u"failed")
        return TaskStatus::failed;
    return TaskStatus::none;
}

QString taskRepeatName(TaskRepeat repeat)
{
    switch (repeat) {
    case TaskRepeat::daily:
        return QStringLiteral("daily");
    case TaskRepeat::weekly:
        return QStringLiteral("weekly");
    case TaskRepeat::none:
        break;
    }
    return QStringLiteral("none");
}

// Unlike a status, an unknown rule is reported as nothing, so the caller can tell it from a real
// "none".
std::optional<TaskRepeat> parseTaskRepeat(QStringView name)
{
    if (name == u"none")
        return TaskRepeat::none;
    if (name == u"daily")
        return TaskRepeat::daily;
    if (name == u"weekly")
        return TaskRepeat::weekly;
    return std::nullopt;
}

QString reminderTypeName(ReminderType type)
{
    switch (type) {
    case ReminderType::notification:
        return QStringLiteral("notification");
    case ReminderType::alarm:
        return QStringLiteral("alarm");
    case ReminderType::none:
        break;
    }
    return QStringLiteral("none");
}

std::optional<ReminderType> parseReminderType(QStringView name)
{
    if (name == u"none")
        return ReminderType::none;
    if (name == u"notification")
        return ReminderType::notification;
    if (name == u"alarm")
        return ReminderType::alarm;
    return std::nullopt;
}

// ---- DayProgress

DayProgress DayProgress::copyWith(const Changes &changes) const
{
    DayProgress out = *this;
    if (changes.status)
        out.status = *changes.status;
    if (changes.checks)
        out.checks = *changes.checks;
    if (changes.spentSeconds)
        out.spentSeconds = *changes.spentSeconds;
    // An absent start time means "keep", so it cannot express stopping; the stopTimer flag does
    // that.
    if (changes.timerStartedAt)
        out.timerStartedAt = changes.timerStartedAt;
    // Must stay after the assignment above to win over a given start time. Stopping does not add
    // the running time to spentSeconds; a caller that wants it kept passes the new sum in the same
    // change.
    if (changes.stopTimer)
        out.timerStartedAt.reset();
    return out;
}

std::chrono::milliseconds DayProgress::elapsed(const QDateTime &now) const
{
    std::chrono::milliseconds total = std::chrono::seconds(spentSeconds);
    // The difference is held at 0 or above, so a clock set back does not eat into the stored time.
    // With 90 seconds spent and a start 1500 ms ago the total is 91500 ms; with a start one minute
    // ahead of now it stays 90000 ms.
    if (timerStartedAt)
        total += std::chrono::milliseconds(std::max<qint64>(0, timerStartedAt->msecsTo(now)));
    return total;
}

Json DayProgress::toJson() const
{
    Json map = Json::object();
    map["status"] = vorela::toJson(taskStatusName(status));
    map["checks"] = checks;
    if (spentSeconds > 0)
        map["spentSeconds"] = spentSeconds;
    if (timerStartedAt)
        map["timerStartedAt"] = toJsonUtc(timerStartedAt);
    return map;
}

DayProgress DayProgress::fromJson(const Json &map)
{
    const FieldReader in(map, "DayProgress");
    DayProgress out;
    if (const auto status = in.optionalText("status"))
        out.status = parseTaskStatus(*status);
    out.checks = in.integer("checks", 0);
    out.spentSeconds = in.integer("spentSeconds", 0);
    // Brings the stored time to local time, as the field expects; the instant stays the same, so
    // elapsed is not affected.
    if (auto started = in.optionalDateTime("timerStartedAt"))
        out.timerStartedAt = started->toLocalTime();
    return out;
}

// ---- ProgressMap

qsizetype ProgressMap::indexOf(const QString &key) const
{
    // Below the limit m_index is empty, so looking there would miss stored days. This limit and
    // the one in set must stay the same.
    if (m_entries.size() < kIndexedFrom) {
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].first == key)
                return i;
        }
        return -1;
    }
    const auto it = m_index.constFind(key);
    return it == m_index.cend() ? -1 : *it;
}

const DayProgress *ProgressMap::find(const QString &key) const
{
    // The pointer leads into the list, so use it before the next set, which may move the entries.
    const qsizetype i = indexOf(key);
    return i < 0 ? nullptr : &m_entries[i].second;
}

void ProgressMap::reserve(qsizetype count)
{
    // Only makes room: the index still stays empty until set reaches the limit.
    m_entries.reserve(count);
    if (count >= kIndexedFrom)
        m_index.reserve(count);
}

void ProgressMap::set(const QString &key, const DayProgress &progress)
{
    // Replacing in place keeps the entry's position, so the index needs no update.
    if (const qsizetype i = indexOf(key); i >= 0) {
        m_entries[i].second = progress;
        return;
    }
    m_entries.append({key, progress});
    // The 16th entry builds the index for all 16, at positions 0 to 15. From the 17th on, each new
    // entry adds only its own position, 16 for the 17th. Positions stay right because entries are
    // not removed or reordered.
    if (m_entries.size() == kIndexedFrom) {
        m_index.reserve(2 * kIndexedFrom);
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            m_index.insert(m_entries[i].first, i);
    } else if (m_entries.size() > kIndexedFrom) {
        m_index.insert(key, m_entries.size() - 1);
    }
}

// ---- Task

Task Task::copyWith(const Changes &c) const
{
    Task out = *this;
    if (c.space)
        out.space = *c.space;
    if (c.categoryId)
        out.categoryId = c.categoryId;
    // Runs after the categoryId assignment so that clearing wins when both are given.
    if (c.clearCategory)
        out.categoryId.reset();
    if (c.title)
        out.title = *c.title;
    if (c.description)
        out.description = *c.description;
    if (c.date)
        out.date = *c.date;
    if (c.repeat)
        out.repeat = *c.repeat;
    if (c.weekdays)
        out.weekdays = *c.weekdays;
    if (c.startTime)
        out.startTime = c.startTime;
    if (c.endTime)
        out.endTime = c.endTime;
    if (c.checklistTotal)
        out.checklistTotal = *c.checklistTotal;
    if (c.progress)
        out.progress = *c.progress;
    if (c.reminderType)
        out.reminderType = *c.reminderType;
    if (c.reminderOffsetMinutes)
        out.reminderOffsetMinutes = *c.reminderOffsetMinutes;
    if (c.notifyBeforeMinutes)
        out.notifyBeforeMinutes = *c.notifyBeforeMinutes;
    if (c.pinned)
        out.pinned = *c.pinned;
    if (c.deletedAt)
        out.deletedAt = c.deletedAt;
    return out;
}

bool Task::occursOn(QDate day) const
{
    return day.isValid() && occursOnDay(*this, day, dateKey(day));
}

// The key must be the date key of the same day: the bounds are checked on the key, the weekday on
// the date. Taking both lets a caller that tests many tasks make the key once.
bool occursOnDay(const Task &task, QDate day, QStringView key)
{
    if (!day.isValid())
        return false;
    // Date keys are zero-padded with the year first, so text order is day order: "2024-05-09"
    // sorts before "2024-05-10".
    if (key < task.date)
        return false;
    // The last day itself still counts, since only a later key is turned away.
    if (task.repeatUntil && key > *task.repeatUntil)
        return false;
    switch (task.repeat) {
    case TaskRepeat::none:
        return key == task.date;
    case TaskRepeat::daily:
        return true;
    case TaskRepeat::weekly:
        // Listed weekdays replace the weekday of the start. With weekdays 0 and 2 and a start on a
        // Friday (6), the start day itself does not occur; the Saturday after it is the first.
        if (!task.weekdays.isEmpty())
            return task.weekdays.contains(iranWeekday(day));
        // A start that is not a real day has no weekday to repeat on.
        if (const std::optional<QDate> first = parseDateKey(task.date))
            return iranWeekday(*first) == iranWeekday(day);
        return false;
    }
    return false;
}

DayProgress Task::progressOn(QDate day) const
{
    // The result is a copy, so changing it does not touch the task; withProgress puts a changed
    // day back.
    const DayProgress *stored = progress.find(dateKey(day));
    return stored ? *stored : DayProgress{};
}

Task Task::withProgress(QDate day, const DayProgress &dayProgress) const
{
    Task out = *this;
    out.progress.set(dateKey(day), dayProgress);
    return out;
}

Json Task::toJson() const
{
    Json days = Json::array();
    for (int weekday : weekdays)
        days.push_back(weekday);
    Json progressMap = Json::object();
    // Visits the days in the order they were first stored.
    for (const auto &[key, dayProgress] : progress)
        progressMap[key.toStdString()] = dayProgress.toJson();

    Json map = Json::object();
    map["id"] = vorela::toJson(id);
    map["space"] = vorela::toJson(spaceName(space));
    map["categoryId"] = vorela::toJson(categoryId);
    map["title"] = vorela::toJson(title);
    map["description"] = vorela::toJson(description);
    map["date"] = vorela::toJson(date);
    map["repeat"] = vorela::toJson(taskRepeatName(repeat));
    map["weekdays"] = std::move(days);
    map["repeatUntil"] = vorela::toJson(repeatUntil);
    map["startTime"] = vorela::toJson(startTime);
    map["endTime"] = vorela::toJson(endTime);
    map["checklistTotal"] = checklistTotal;
    map["progress"] = std::move(progressMap);
    map["reminderType"] = vorela::toJson(reminderTypeName(reminderType));
    map["reminderOffsetMinutes"] = reminderOffsetMinutes;
    map["notifyBeforeMinutes"] = notifyBeforeMinutes;
    map["pinned"] = pinned;
    map["deletedAt"] = toJsonUtc(deletedAt);
    return map;
}

Task Task::fromJson(const Json &map)
{
    const FieldReader in(map, "Task");
    Task out;
    out.id = in.requiredText("id");
    const Json *space = in.find("space");
    out.space = space ? parseSpace(*space) : Space::daily;
    out.categoryId = in.optionalText("categoryId");
    out.title = in.requiredText("title");
    out.description = in.text("description", QString());
    out.date = in.requiredDateKey("date");
    if (const auto repeat = in.optionalText("repeat")) {
        const auto rule = parseTaskRepeat(*repeat);
        // The dereference below relies on refuse not returning; the reminder kind further down is
        // read the same way.
        if (!rule)
            in.refuse("repeat", "unknown repeat rule");
        out.repeat = *rule;
    }
    if (const Json *days = in.find("weekdays")) {
        if (!days->is_array())
            in.refuse("weekdays", "not a list");
        for (const Json &day : *days)
            out.weekdays.append(in.truncatedInt(day, "weekdays"));
    }
    out.repeatUntil = in.optionalDateKey("repeatUntil");
    out.startTime = in.optionalText("startTime");
    out.endTime = in.optionalText("endTime");
    out.checklistTotal = in.integer("checklistTotal", 1);
    // Only a negative total is corrected, with a warning, and the task is still read; 0 is kept as
    // given. The id is cut to 64 characters to keep the log line short.
    if (out.checklistTotal < 0) {
        qWarning().noquote() << "Task" << out.id.left(64) << "- checklistTotal" << out.checklistTotal
                             << "is negative; read as 1";
        out.checklistTotal = 1;
    }
    if (const Json *days = in.find("progress")) {
        if (!days->is_object())
            in.refuse("progress", "not a map");
        // The number of days is known here, so the list, and for 16 days or more the index, gets
        // its room once.
        out.progress.reserve(qsizetype(days->size()));
        // A day that DayProgress refuses makes the whole task fail to read, as nothing here
        // catches it.
        for (const auto &[key, value] : days->items())
            out.progress.set(QString::fromStdString(key), DayProgress::fromJson(value));
    }
    if (const auto type = in.optionalText("reminderType")) {
        const auto kind = parseReminderType(*type);
        if (!kind)
            in.refuse("reminderType", "unknown reminder kind");
        out.reminderType = *kind;
    }
    out.reminderOffsetMinutes = in.integer("reminderOffsetMinutes", 0);
    out.notifyBeforeMinutes = in.integer("notifyBeforeMinutes", 0);
    out.pinned = in.boolean("pinned", false);
    out.deletedAt = in.optionalDateTime("deletedAt");
    return out;
}

} // namespace vorela
