/*
 * Works out the range of a progress period around a day, the range to compare it with and the
 * range some steps away. Months and years are rebuilt from Jalali dates because their lengths
 * vary, while the other periods move by their own number of days.
 */
#include "services/progress/day_range.h"

#include "core/utils/dates.h"
#include "core/utils/jalali.h"

namespace vorela {
namespace {

DayRange jalaliMonthOf(int year, int month)
{
    return DayRange(fromJalali(year, month, 1), fromJalali(year, month, jalaliMonthLength(year, month)));
}

DayRange jalaliYearOf(int year)
{
    return DayRange(fromJalali(year, 1, 1), fromJalali(year, 12, jalaliMonthLength(year, 12)));
}

// The Jalali month `steps` months after the one that holds `day` (before it for negative steps).
DayRange jalaliMonthMoved(QDate day, int steps)
{
    const JalaliDate j = toJalali(day);
    // Months are counted from year 0, so a step can cross years: 1403 month 11 plus 3 gives 16849,
    // which is year 1404, month 2.
    const qint64 index = qint64(j.year) * 12 + (j.month - 1) + steps;
    // Division truncates toward zero, so negative indexes are rounded down by hand: -1 gives year
    // -1, month 12.
    const qint64 year = index >= 0 ? index / 12 : -((-index + 11) / 12);
    return jalaliMonthOf(int(year), int(index - year * 12) + 1);
}

} // namespace

DayRange DayRange::of(ProgressPeriod period, QDate day)
{
    switch (period) {
    case ProgressPeriod::day:
    case ProgressPeriod::custom:
        break;
    case ProgressPeriod::week: {
        const QDate saturday = startOfIranWeek(day);
        return DayRange(saturday, saturday.addDays(6));
    }
    case ProgressPeriod::month:
        return jalaliMonthMoved(day, 0);
    case ProgressPeriod::year:
        return jalaliYearOf(toJalali(day).year);
    }
    return DayRange(day, day);
}

DayRange DayRange::previous(ProgressPeriod period) const
{
    switch (period) {
    case ProgressPeriod::month:
    case ProgressPeriod::year:
        return of(period, m_first.addDays(-1));
    case ProgressPeriod::day:
    case ProgressPeriod::week:
    case ProgressPeriod::custom:
        break;
    }
    // A range from the 10th to the 12th is compared with the 7th to the 9th.
    return DayRange(m_first.addDays(-length()), m_first.addDays(-1));
}

DayRange DayRange::shift(ProgressPeriod period, int steps) const
{
    if (steps == 0)
        return *this;
    switch (period) {
    case ProgressPeriod::month:
        return jalaliMonthMoved(steps < 0 ? m_first : m_last, steps);
    case ProgressPeriod::year:
        return jalaliYearOf(toJalali(steps < 0 ? m_first : m_last).year + steps);
    case ProgressPeriod::day:
    case ProgressPeriod::week:
    case ProgressPeriod::custom:
        break;
    }
    const qint64 by = qint64(steps) * length();
    return DayRange(m_first.addDays(by), m_last.addDays(by));
}

} // namespace vorela
