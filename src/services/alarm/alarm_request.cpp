/*
 * Builds the alarm requests for tasks, azans and birthdays, and holds the small value helpers used
 * on them once they ring. Each builder derives the id from a text key, so building again for the
 * same occasion gives the id that replaces the pending alarm. The payload it stores is what
 * ringScreenFor later reads to choose a screen.
 */
#include "services/alarm/alarm_request.h"

#include "services/alarm/alarm_payload.h"
#include "services/alarm/alarm_texts.h"
#include "services/alarm/stable_id.h"

#include <QRegularExpression>
#include <QSet>

namespace vorela {

// The id is kept, so passing the copy to AlarmEngine::set moves the pending alarm instead of
// adding a second one.
AlarmRequest AlarmRequest::withAt(const QDateTime &newAt) const
{
    AlarmRequest copy = *this;
    copy.at = newAt;
    return copy;
}

AlarmRequest AlarmRequest::withId(int newId) const
{
    AlarmRequest copy = *this;
    copy.id = newId;
    return copy;
}

// Keeps first occurrences in their given order: ids 7, 9, 7 become 7, 9, and the second request
// with id 7 is dropped.
RingingAlarms::RingingAlarms(const QList<AlarmRequest> &alarms)
{
    m_alarms.reserve(alarms.size());
    QSet<int> seen;
    seen.reserve(alarms.size());
    for (const AlarmRequest &alarm : alarms) {
        if (!seen.contains(alarm.id)) {
            seen.insert(alarm.id);
            m_alarms.append(alarm);
        }
    }
}

// The pointer refers into this object's own list, so it must not outlive the object.
const AlarmRequest *RingingAlarms::find(int id) const
{
    for (const AlarmRequest &alarm : m_alarms) {
        if (alarm.id == id)
            return &alarm;
    }
    return nullptr;
}

QList<int> RingingAlarms::ids() const
{
    QList<int> result;
    result.reserve(m_alarms.size());
    for (const AlarmRequest &alarm : m_alarms)
        result.append(alarm.id);
    return result;
}

RingScreen ringScreenFor(const std::optional<QString> &payload)
{
    // Word characters spelled out: ASCII letters, digits and the underscore only.
    static const QRegularExpression typePattern(QStringLiteral("\"type\":\"([A-Za-z0-9_]+)\""));
    // An absent payload is searched as empty text, which cannot match, and so ends at the task
    // screen.
    const QRegularExpressionMatch match = typePattern.match(payload.value_or(QString()));
    if (match.hasMatch()) {
        const QString type = match.captured(1);
        if (type == QLatin1String("azan"))
            return RingScreen::Azan;
        if (type == QLatin1String("birthday"))
            return RingScreen::Birthday;
    }
    return RingScreen::Task;
}

QString alarmDayKey(QDate day)
{
    // Zero padding keeps keys at a fixed width, as in 2025-03-05. The text is part of the ids, so
    // changing its form changes the ids of task and azan alarms.
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

AlarmRequest taskAlarmRequest(const TaskAlarmInput &input)
{
    AlarmRequest request;
    // Keyed by task and day, not by instant: a reminder moved to another hour replaces its pending
    // alarm, while the same task on another day rings separately.
    request.id = stableId(input.taskId + QLatin1Char('|') + alarmDayKey(input.day));
    request.at = input.at;
    request.soundPath = input.soundPath;
    request.notice = {alarm_texts::taskTitlePrefix + input.taskTitle, input.body};
    request.loop = true;
    request.payload = taskAlarmPayload(input.taskId, input.day);
    request.staleAfter = kTaskStaleAfter;
    return request;
}

AlarmRequest azanAlarmRequest(const AzanAlarmInput &input)
{
    AlarmRequest request;
    request.id = stableId(QStringLiteral("azan|") + input.prayer + QLatin1Char('|') + alarmDayKey(input.iranDay));
    request.at = input.at;
    request.soundPath = input.soundPath;
    request.notice = {alarm_texts::azanTitlePrefix + input.prayerLabel,
                      alarm_texts::azanBodyCity + input.city + alarm_texts::azanBodyTime + input.timeShown};
    request.loop = false;
    request.payload = azanAlarmPayload(input.prayer, input.city, input.time);
    request.staleAfter = kAzanStaleAfter;
    return request;
}

AlarmRequest birthdayAlarmRequest(const BirthdayAlarmInput &input)
{
    AlarmRequest request;
    // One constant key for every birthday request, so setting a new one replaces whichever is
    // still pending.
    request.id = stableId(QStringLiteral("birthday-alarm"));
    request.at = input.at;
    request.soundPath = kBirthdaySound;
    request.notice = {input.title, input.body};
    request.loop = false;
    request.payload = birthdayAlarmPayload(input.age);
    request.staleAfter = kBirthdayStaleAfter;
    return request;
}

} // namespace vorela
