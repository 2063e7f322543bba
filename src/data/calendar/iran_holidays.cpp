/*
 * Builds a year's holiday list along one of two paths. A year with an official table is copied
 * from it row by row; any other year starts from the fixed solar days, then adds the lunar days of
 * each Hijri year that overlaps it, converted through Julian day numbers. The estimate merges
 * occasions by date before it joins their titles, while the official path does no merging. Both
 * results are sorted before they are returned.
 */
#include "data/calendar/iran_holidays.h"

#include "data/calendar/holiday_texts.h"

#include <algorithm>

namespace vorela {
namespace {

using namespace holiday_texts;
using calendar_local::floorDiv;

// The calendar of month and day depends on the table: Jalali in the official and solar tables,
// Hijri in lunarHolidays().
struct Row
{
    int month;
    int day;
    QString title;
};

// Official rows are not merged by date, so two occasions on one day must be written as one row
// through this helper; separate rows would give two Holiday values for that day.
QString both(const QString &a, const QString &b)
{
    return a + kJoin + b;
}

const QList<Row> &official1404()
{
    static const QList<Row> rows{
        {1, 1, kNowruz},
        {1, 2, kNowruz},
        {1, 3, kNowruz},
        {1, 4, kNowruz},
        {1, 11, kFitr},
        {1, 12, both(kRepublicDay, kFitrHoliday)},
        {1, 13, kNatureDay},
        {2, 4, kSadiqMartyrdom},
        {3, 14, kFounderDeath},
        {3, 15, kKhordadUprising},
        {3, 16, kQurban},
        {3, 24, kGhadir},
        {4, 14, kTasua},
        {4, 15, kAshura},
        {5, 23, kArbaeen},
        {5, 31, kProphetDeath},
        {6, 2, kRezaMartyrdom},
        {6, 10, kAskariMartyrdom},
        {6, 19, kProphetBirthday},
        {9, 3, kFatimaMartyrdom},
        {10, 13, kAliBirthday},
        {10, 27, kMabath},
        {11, 15, kMahdiBirthday},
        {11, 22, kRevolutionVictory},
        {12, 20, kAliMartyrdom},
        {12, 29, kOilNationalisation},
    };
    return rows;
}

const QList<Row> &official1405()
{
    static const QList<Row> rows{
        {1, 1, both(kNowruz, kFitr)},
        {1, 2, both(kNowruz, kFitrHoliday)},
        {1, 3, kNowruz},
        {1, 4, kNowruz},
        {1, 12, kRepublicDay},
        {1, 13, kNatureDay},
        {1, 25, kSadiqMartyrdom},
        {3, 6, kQurban},
        {3, 14, both(kGhadir, kFounderDeath)},
        {3, 15, kKhordadUprising},
        {4, 3, kTasua},
        {4, 4, kAshura},
        {5, 13, kArbaeen},
        {5, 21, kProphetDeath},
        {5, 22, kRezaMartyrdom},
        {5, 30, kAskariMartyrdom},
        {6, 8, kProphetBirthday},
        {8, 22, kFatimaMartyrdom},
        {10, 2, kAliBirthday},
        {10, 16, kMabath},
        {11, 4, kMahdiBirthday},
        {11, 22, kRevolutionVictory},
        {12, 9, kAliMartyrdom},
        {12, 19, kFitr},
        {12, 20, kFitrHoliday},
        {12, 29, kOilNationalisation},
    };
    return rows;
}

// The one place that decides which years are official. A new table takes effect only with a case
// here, and the returned pointer stays valid because the tables are static.
const QList<Row> *officialRows(int year)
{
    switch (year) {
    case 1404:
        return &official1404();
    case 1405:
        return &official1405();
    default:
        return nullptr;
    }
}

// Solar holidays as (Jalali month, day).
const QList<Row> &fixedSolar()
{
    static const QList<Row> rows{
        {1, 1, kNowruz},         {1, 2, kNowruz},       {1, 3, kNowruz},
        {1, 4, kNowruz},         {1, 12, kRepublicDay}, {1, 13, kNatureDay},
        {3, 14, kFounderDeath},  {3, 15, kKhordadUprising},
        {11, 22, kRevolutionVictory},
        {12, 29, kOilNationalisation},
    };
    return rows;
}

// Religious holidays as (Hijri month, day).
const QList<Row> &lunarHolidays()
{
    static const QList<Row> rows{
        {1, 9, kTasua},
        {1, 10, kAshura},
        {2, 20, kArbaeen},
        {2, 28, kProphetDeath},
        {2, 30, kRezaMartyrdom},
        {3, 8, kAskariMartyrdom},
        {3, 17, kProphetBirthday},
        {6, 3, kFatimaMartyrdom},
        {7, 13, kAliBirthday},
        {7, 27, kMabath},
        {8, 15, kMahdiBirthday},
        {9, 21, kAliMartyrdom},
        {10, 1, kFitr},
        {10, 2, kFitrHoliday},
        {10, 25, kSadiqMartyrdom},
        {12, 10, kQurban},
        {12, 18, kGhadir},
    };
    return rows;
}

// Julian day number of a tabular Hijri date (civil epoch: 1 Muharram 1 is Julian day 1948440).
qint64 hijriJulianDay(qint64 year, int month, int day)
{
    return day + floorDiv(59 * month - 58, 2) + 354 * (year - 1) + floorDiv(11 * year + 3, 30) + 1948439;
}

qint64 hijriYearOf(qint64 julianDay)
{
    // Thirty tabular years have 30 * 354 + 11 = 10631 days, so this division lands on or near the
    // year. The loops then settle it so that the day lies between that year's first day and the
    // next year's.
    qint64 year = floorDiv(30 * (julianDay - 1948440) + 10646, 10631);
    while (hijriJulianDay(year + 1, 1, 1) <= julianDay)
        ++year;
    while (hijriJulianDay(year, 1, 1) > julianDay)
        --year;
    return year;
}

struct Entry
{
    JalaliDay date;
    // Kept apart until the end so that add() can compare whole titles.
    QStringList titles;
    bool estimated;
};

void add(QList<Entry> &entries, const JalaliDay &date, const QString &title, bool estimated)
{
    auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry &e) { return e.date == date; });
    if (it == entries.end()) {
        entries.append(Entry{date, {title}, estimated});
        return;
    }
    if (!it->titles.contains(title))
        it->titles.append(title);
    // One estimated occasion marks the whole day. In the estimate for 1404, 12 Farvardin holds
    // kRepublicDay from the solar table and then gains kFitrHoliday, so the day becomes estimated.
    it->estimated = it->estimated || estimated;
}

void sortByDate(QList<Holiday> &list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const Holiday &a, const Holiday &b) { return a.date < b.date; });
}

} // namespace

bool hasOfficialHolidays(int year)
{
    return officialRows(year) != nullptr;
}

QList<Holiday> holidaysOf(int year)
{
    const QList<Row> *rows = officialRows(year);
    if (!rows)
        return estimatedHolidaysOf(year);
    QList<Holiday> list;
    list.reserve(rows->size());
    for (const Row &row : *rows)
        list.append(Holiday{JalaliDay{year, row.month, row.day}, row.title, false});
    sortByDate(list);
    return list;
}

QDate hijriDay(int hijriYear, int month, int day)
{
    // The plain formula would run into the next month: 2/30 gives day 60 of the year, which is
    // 3/1, while this branch gives day 59. The inner calls ask for day 1, so the recursion goes
    // one level deep.
    if (day == 30 && month % 2 == 0) {
        const QDate next = month == 12 ? hijriDay(hijriYear + 1, 1, 1) : hijriDay(hijriYear, month + 1, 1);
        return next.addDays(-1);
    }
    return QDate::fromJulianDay(hijriJulianDay(hijriYear, month, day));
}

QList<Holiday> estimatedHolidaysOf(int year)
{
    QList<Entry> entries;
    for (const Row &row : fixedSolar())
        add(entries, JalaliDay{year, row.month, row.day}, row.title, false);

    // Every Hijri year that shares a day with this Jalali year (two or three of them).
    const qint64 first = calendar_local::julianDayOf(JalaliDay{year, 1, 1});
    // The length of month 12 varies with leap years, so it is looked up to include the year's true
    // last day.
    const qint64 last = calendar_local::julianDayOf(JalaliDay{year, 12, calendar_local::monthLength(year, 12)});
    for (qint64 h = hijriYearOf(first); h <= hijriYearOf(last); ++h) {
        for (const Row &row : lunarHolidays()) {
            const JalaliDay date = calendar_local::fromDate(hijriDay(int(h), row.month, row.day));
            // The overlapping Hijri years also reach outside this Jalali year, and those dates are
            // dropped. For 1404 the loop covers 1446 and 1447, and the first months of 1446 fall
            // in 1403. An occasion can still appear twice in one year, because a Hijri year is
            // shorter.
            if (date.year == year)
                add(entries, date, row.title, true);
        }
    }

    QList<Holiday> list;
    list.reserve(entries.size());
    for (const Entry &e : entries)
        list.append(Holiday{e.date, e.titles.join(kJoin), e.estimated});
    sortByDate(list);
    return list;
}

} // namespace vorela
