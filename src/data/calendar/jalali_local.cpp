#include "data/calendar/jalali_local.h"

namespace vorela::calendar_local {
namespace {

// Julian day number of 1 Farvardin of year 1.
constexpr qint64 kEpoch = 1948320;
// Days of the year before the first of each month.
constexpr int kDaysBefore[12] = {0, 31, 62, 93, 124, 155, 186, 216, 246, 276, 306, 336};

qint64 firstOfYear(qint64 year)
{
    return kEpoch - 1 + 365 * (year - 1) + floorDiv(8 * year + 21, 33) + 1;
}

} // namespace

bool isLeapYear(int year)
{
    return floorMod(25 * qint64(year) + 11, 33) < 8;
}

int monthLength(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    if (month <= 6)
        return 31;
    if (month <= 11)
        return 30;
    return isLeapYear(year) ? 30 : 29;
}

bool isValid(const JalaliDay &day)
{
    return day.day >= 1 && day.day <= monthLength(day.year, day.month);
}

qint64 julianDayOf(const JalaliDay &day)
{
    return firstOfYear(day.year) + kDaysBefore[qBound(1, day.month, 12) - 1] + day.day - 1;
}

JalaliDay fromJulianDay(qint64 julianDay)
{
    // Estimate the year from the mean year length (12053 / 33 days), then settle it exactly.
    qint64 year = 1 + floorDiv(33 * (julianDay - kEpoch) + 3, 12053);
    while (firstOfYear(year + 1) <= julianDay)
        ++year;
    while (firstOfYear(year) > julianDay)
        --year;
    const int dayOfYear = int(julianDay - firstOfYear(year)); // 0-based
    int month = dayOfYear < 186 ? dayOfYear / 31 + 1 : (dayOfYear - 186) / 30 + 7;
    month = qMin(month, 12);
    return JalaliDay{int(year), month, dayOfYear - kDaysBefore[month - 1] + 1};
}

QString persianDigits(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c >= u'0' && c <= u'9')
            c = QChar(u'\u06F0' + (c.unicode() - u'0'));
    }
    return out;
}

} // namespace vorela::calendar_local
