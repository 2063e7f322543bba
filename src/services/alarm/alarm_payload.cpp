/*
 * Turns the facts behind an alarm into the JSON text its request carries, and reads such text back
 * for a ring screen. The writers share one serializer, whose output ringScreenFor searches as
 * plain text.
 */
#include "services/alarm/alarm_payload.h"
#include "core/json_parse.h"

#include "services/alarm/alarm_request.h"

namespace vorela {

namespace {

// The indent of -1 also leaves no space after a colon; ringScreenFor's pattern needs that to
// match.
QString compact(const Json &object)
{
    // No indentation, UTF-8 kept as is; text that is not valid UTF-8 is replaced rather than thrown on.
    return QString::fromStdString(object.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace

// Without a `type` member, ringScreenFor finds no match and falls through to the task screen.
QString taskAlarmPayload(const QString &taskId, QDate day)
{
    Json object = Json::object();
    object["taskId"] = taskId.toStdString();
    object["day"] = alarmDayKey(day).toStdString();
    return compact(object);
}

QString azanAlarmPayload(const QString &prayer, const QString &city, const QString &time)
{
    Json object = Json::object();
    object["type"] = "azan";
    object["prayer"] = prayer.toStdString();
    object["city"] = city.toStdString();
    object["time"] = time.toStdString();
    return compact(object);
}

QString birthdayAlarmPayload(int age)
{
    Json object = Json::object();
    object["type"] = "birthday";
    object["age"] = age;
    return compact(object);
}

Json parseAlarmPayload(const std::optional<QString> &payload)
{
    if (!payload)
        return Json::object();
    Json parsed = parseBoundedJson(payload->toUtf8());
    if (!parsed.is_object())
        return Json::object();
    return parsed;
}

} // namespace vorela
