#pragma once

// Jalali (Solar Hijri) calendar: conversion to and from Gregorian dates, month lengths and leap years.
// Leap years follow the astronomical break table of the official Iranian calendar, so results match the
// calendar printed in Iran for every year the table covers (Jalali -61 to 3177).

#include <QDate>

namespace vorela {

struct JalaliDate
{
    int year = 0;
    int month = 0; // 1..12
    int day = 0;   // 1..31

    bool isValid() const { return month != 0; }
    friend bool operator==(const JalaliDate &, const JalaliDate &) = default;
};

// The first and last Jalali years the break table covers.
inline constexpr int kJalaliFirstYear = -61;
inline constexpr int kJalaliLastYear = 3177;

// The Jalali date of a Gregorian day; an invalid JalaliDate for an invalid QDate or one outside the table.
JalaliDate toJalali(QDate date);

// The Gregorian day of a Jalali date; an invalid QDate when the month or day does not exist in that year or the
// year is outside the table.
QDate fromJalali(int year, int month, int day);
inline QDate fromJalali(const JalaliDate &date) { return fromJalali(date.year, date.month, date.day); }

// Whether the Jalali year has 366 days (Esfand has 30 days). False outside the table.
bool isJalaliLeapYear(int year);

// Days in a Jalali month: 31 for months 1-6, 30 for months 7-11, 29 or 30 for month 12; 0 for a month or year
// that does not exist.
int jalaliMonthLength(int year, int month);

} // namespace vorela
