#pragma once

// The calendar feature's view of a Jalali day: an ordered value with the few conversions the month grid and the
// holiday table need, all served by the application-wide helpers in core/utils.

#include <QDate>
#include <QString>

#include <compare>

namespace vorela {

// A Jalali calendar day; ordered by year, month and day.
struct JalaliDay
{
    int year = 0;
    int month = 0; // 1 (Farvardin) to 12 (Esfand)
    int day = 0;

    auto operator<=>(const JalaliDay &) const = default;
};

namespace calendar_local {

// Floor division for a positive divisor (C++ '/' truncates towards zero).
constexpr qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}
constexpr qint64 floorMod(qint64 a, qint64 b) { return a - floorDiv(a, b) * b; }

bool isLeapYear(int year);
int monthLength(int year, int month);
bool isValid(const JalaliDay &day);

qint64 julianDayOf(const JalaliDay &day);
JalaliDay fromJulianDay(qint64 julianDay);
inline JalaliDay fromDate(const QDate &date) { return fromJulianDay(date.toJulianDay()); }
inline QDate toDate(const JalaliDay &day) { return QDate::fromJulianDay(julianDayOf(day)); }

// Saturday 0 to Friday 6.
inline int weekday(const JalaliDay &day) { return int(floorMod(julianDayOf(day) + 2, 7)); }

// The text with every ASCII digit replaced by the Persian digit of the same value.
QString persianDigits(const QString &text);
inline QString persianDigits(qint64 value) { return persianDigits(QString::number(value)); }

} // namespace calendar_local
} // namespace vorela
