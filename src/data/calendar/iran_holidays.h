#pragma once

// Iran's official public holidays per Jalali year: the official list for the years that have one, an estimate
// from the fixed solar holidays and the arithmetic (tabular) Hijri calendar for every other year.

#include "data/calendar/jalali_local.h"

#include <QDate>
#include <QList>
#include <QString>

namespace vorela {

struct Holiday
{
    JalaliDay date;
    QString title;          // several occasions on one day are joined with " و "
    bool estimated = false; // computed, not taken from the official list

    bool operator==(const Holiday &) const = default;
};

// Ascending by date: the official list when there is one for the year, else estimatedHolidaysOf(year).
QList<Holiday> holidaysOf(int year);

// Whether the official list covers the year (the estimate note of the calendar depends on it).
bool hasOfficialHolidays(int year);

// The estimate for any year, ascending by date. Lunar holidays follow the observed moon in Iran, so an
// estimated lunar date can be a day off; such days are flagged as estimated.
QList<Holiday> estimatedHolidaysOf(int year);

// The Gregorian calendar day of a date of the tabular Hijri calendar. Day 30 of an even month (which that
// calendar does not have, except month 12 in leap years) is taken as the day before the next month's first.
QDate hijriDay(int hijriYear, int month, int day);

} // namespace vorela
