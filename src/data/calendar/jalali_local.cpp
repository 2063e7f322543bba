/*
 * Forwards the calendar feature's questions to the shared date helpers and converts between their
 * types and JalaliDay. Both conversions pass through QDate and its Julian day number, on which the
 * header's fromDate, toDate and weekday also rest.
 */
#include "data/calendar/jalali_local.h"

#include "core/utils/dates.h"
#include "core/utils/jalali.h"

namespace vorela::calendar_local {

bool isLeapYear(int year)
{
    return isJalaliLeapYear(year);
}

int monthLength(int year, int month)
{
    return jalaliMonthLength(year, month);
}

bool isValid(const JalaliDay &day)
{
    return day.day >= 1 && day.day <= monthLength(day.year, day.month);
}

qint64 julianDayOf(const JalaliDay &day)
{
    return fromJalali(day.year, day.month, day.day).toJulianDay();
}

JalaliDay fromJulianDay(qint64 julianDay)
{
    const JalaliDate date = toJalali(QDate::fromJulianDay(julianDay));
    return JalaliDay{date.year, date.month, date.day};
}

QString persianDigits(const QString &text)
{
    return toPersianDigits(text);
}

} // namespace vorela::calendar_local
