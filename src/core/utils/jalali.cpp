#include "core/utils/jalali.h"

#include <array>

namespace vorela {
namespace {

// Jalali years at which the 33-year pattern of leap years changes.
constexpr std::array<int, 20> kBreaks = {-61,  9,    38,   199,  426,  686,  756,  818,  1111, 1181,
                                         1210, 1635, 2060, 2097, 2192, 2262, 2324, 2394, 2456, 3178};

struct YearStart
{
    int gregorianYear; // the Gregorian year in which the Jalali year begins
    int march;         // the day of March on which 1 Farvardin falls
    int sinceLeap;     // years since the last leap year, 0 for a leap year itself
};

constexpr bool inTable(int year) { return year >= kBreaks.front() && year < kBreaks.back(); }

// Julian day number of a Gregorian date (proleptic), valid for years after -4800.
constexpr qint64 gregorianDay(int year, int month, int day)
{
    const int a = (14 - month) / 12;
    const qint64 y = qint64(year) + 4800 - a;
    const int m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

// Where the Jalali year `year` starts and where it stands in its leap cycle. `year` must be in the table.
YearStart yearStart(int year, bool withLeap)
{
    const int gregorianYear = year + 621;
    int leapJalali = -14;
    int previous = kBreaks[0];
    int jump = 0;
    for (std::size_t i = 1; i < kBreaks.size(); ++i) {
        const int next = kBreaks[i];
        jump = next - previous;
        if (year < next)
            break;
        leapJalali += jump / 33 * 8 + jump % 33 / 4;
        previous = next;
    }
    int n = year - previous;
    leapJalali += n / 33 * 8 + (n % 33 + 3) / 4;
    if (jump % 33 == 4 && jump - n == 4)
        ++leapJalali;
    const int leapGregorian = gregorianYear / 4 - (gregorianYear / 100 + 1) * 3 / 4 - 150;
    YearStart start{gregorianYear, 20 + leapJalali - leapGregorian, 0};
    if (withLeap) {
        if (jump - n < 6)
            n = n - jump + (jump + 4) / 33 * 33;
        int leap = ((n + 1) % 33 - 1) % 4;
        if (leap == -1)
            leap = 4;
        start.sinceLeap = leap;
    }
    return start;
}

qint64 firstDayOf(const YearStart &start) { return gregorianDay(start.gregorianYear, 3, start.march); }

} // namespace

JalaliDate toJalali(QDate date)
{
    if (!date.isValid())
        return {};
    const qint64 day = date.toJulianDay();
    int year = date.year() - 621;
    if (!inTable(year))
        return {};
    const YearStart start = yearStart(year, true);
    qint64 k = day - firstDayOf(start);
    if (k >= 0) {
        if (k <= 185)
            return {year, int(1 + k / 31), int(k % 31 + 1)};
        k -= 186;
    } else {
        // Before 1 Farvardin: the last months of the previous Jalali year. Its Esfand has 30 days when that
        // year was a leap year, which is when this one is the first year after a leap (sinceLeap == 1).
        --year;
        if (!inTable(year))
            return {};
        k += 179;
        if (start.sinceLeap == 1)
            k += 1;
    }
    return {year, int(7 + k / 30), int(k % 30 + 1)};
}

QDate fromJalali(int year, int month, int day)
{
    if (day < 1 || day > jalaliMonthLength(year, month))
        return {};
    const qint64 first = firstDayOf(yearStart(year, false));
    const qint64 offset = (month - 1) * 31 - month / 7 * (month - 7) + day - 1;
    return QDate::fromJulianDay(first + offset);
}

bool isJalaliLeapYear(int year)
{
    return inTable(year) && yearStart(year, true).sinceLeap == 0;
}

int jalaliMonthLength(int year, int month)
{
    if (!inTable(year) || month < 1 || month > 12)
        return 0;
    if (month <= 6)
        return 31;
    if (month <= 11)
        return 30;
    return isJalaliLeapYear(year) ? 30 : 29;
}

} // namespace vorela
