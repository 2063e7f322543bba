#include "core/utils/iso_time.h"

namespace vorela {
namespace {

void appendZeroPadded(QString &out, int value, int width)
{
    const QString digits = QString::number(value);
    for (qsizetype i = digits.size(); i < width; ++i)
        out += QLatin1Char('0');
    out += digits;
}

} // namespace

QString toIsoUtc(const QDateTime &moment)
{
    if (!moment.isValid())
        return {};
    const QDateTime utc = moment.toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    QString out;
    out.reserve(24);
    appendZeroPadded(out, date.year(), 4);
    out += QLatin1Char('-');
    appendZeroPadded(out, date.month(), 2);
    out += QLatin1Char('-');
    appendZeroPadded(out, date.day(), 2);
    out += QLatin1Char('T');
    appendZeroPadded(out, time.hour(), 2);
    out += QLatin1Char(':');
    appendZeroPadded(out, time.minute(), 2);
    out += QLatin1Char(':');
    appendZeroPadded(out, time.second(), 2);
    out += QLatin1Char('.');
    appendZeroPadded(out, time.msec(), 3);
    out += QLatin1Char('Z');
    return out;
}

std::optional<QDateTime> parseIsoDateTime(QStringView text)
{
    const QString s = text.toString();
    QDateTime parsed = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (parsed.isValid())
        return parsed;
    if (s.size() == 10) {
        const QDate date = QDate::fromString(s, Qt::ISODate);
        if (date.isValid())
            return date.startOfDay();
        return std::nullopt;
    }
    // A local wall time that does not exist: read the same wall time as UTC, then step back by the offset in
    // force before the change, which lands on the instant the clock shows after the gap.
    const QDateTime wall = QDateTime::fromString(s + QLatin1Char('Z'), Qt::ISODateWithMs);
    if (!wall.isValid())
        return std::nullopt;
    const int offsetBefore = wall.addSecs(-12 * 3600).toLocalTime().offsetFromUtc();
    return wall.addSecs(-offsetBefore).toLocalTime();
}

} // namespace vorela
