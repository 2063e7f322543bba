#pragma once

// Date-times in stored and exchanged records: written as UTC ISO-8601 with milliseconds, read from any
// ISO-8601 date-time text.

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

namespace vorela {

// "yyyy-MM-ddTHH:mm:ss.zzzZ" of the instant in UTC; "" for an invalid value.
QString toIsoUtc(const QDateTime &moment);

// An ISO-8601 date-time ("...Z", "...+03:30", or without an offset for local time; a bare date is its local
// midnight). The zone is kept as written: a "Z" text gives a UTC value, an offset text an offset value, a text
// without one a local value. A local time that falls in a clock-change gap is moved past the gap, as the clock
// would read. Nothing for a text that is not a date-time.
std::optional<QDateTime> parseIsoDateTime(QStringView text);

} // namespace vorela
