#pragma once

// The payload texts of alarm requests: compact JSON, members in a fixed order, non-ASCII written as is.
#include "core/json.h"

#include <QDate>
#include <QString>

#include <optional>

namespace vorela {

// {"taskId":...,"day":"yyyy-MM-dd"}: no `type` member.
QString taskAlarmPayload(const QString &taskId, QDate day);
// {"type":"azan","prayer":...,"city":...,"time":"HH:mm"}
QString azanAlarmPayload(const QString &prayer, const QString &city, const QString &time);
// {"type":"birthday","age":<number>}
QString birthdayAlarmPayload(int age);

// Reads a payload for a ring screen. An absent payload, a text that is not JSON, or JSON that is not an object
// all read as the empty object; this never throws.
Json parseAlarmPayload(const std::optional<QString> &payload);

} // namespace vorela
