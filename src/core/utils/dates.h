#pragma once

// Date keys, Iran weekdays, Jalali texts, durations and digit maps.
//
// A day is named by its date key, "yyyy-MM-dd" of the Gregorian date (keys compare as plain strings). Weeks run
// from Saturday (0) to Friday (6). Stored data keeps ASCII digits; digits turn Persian only for display.
// Calendar arithmetic is done on QDate (addDays/daysTo); an instant for a day is QDate::startOfDay(), which
// gives the first valid instant when local midnight does not exist.

#include "core/clock.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <chrono>
#include <optional>

namespace vorela {

// ---- Date keys and weekdays

// "yyyy-MM-dd", the year padded to at least four digits; "" for an invalid date. The QDateTime form takes the
// value's own calendar date, without a change of zone.
QString dateKey(QDate date);
QString dateKey(const QDateTime &moment);

// The day a key names: three "-"-separated runs of ASCII digits that make a real Gregorian date. Anything else
// (a wrong shape, 2025-02-30, a date-time text) is no date.
std::optional<QDate> parseDateKey(QStringView key);

// The key of the current local date.
QString todayKey(const Clock &clock);

// Saturday 0, Sunday 1, ... Friday 6; -1 for an invalid date. The QDateTime form reads the value's own date.
int iranWeekday(QDate date);
int iranWeekday(const QDateTime &moment);

// The Saturday that opens the week of `date`.
QDate startOfIranWeek(QDate date);
// The first instant (local time) of the Saturday that opens the week of the value's own calendar date.
QDateTime startOfIranWeek(const QDateTime &moment);

// Minutes since midnight of a clock text "HH:mm" ("24:00" gives 1440); nothing when it is not two ":"-separated
// runs of ASCII digits.
std::optional<int> minutesOf(QStringView clock);

// ---- Jalali texts (Persian digits, unpadded day and year, parts separated by single spaces)

QString jalaliMonthName(int month);   // 1..12; "" otherwise
QString iranWeekdayName(int weekday); // 0 (Saturday)..6; "" otherwise

// Weekday, day, month name and year, e.g. "سه‌شنبه ۲۵ شهریور ۱۴۰۴". No change of zone.
QString jalaliFull(QDate date);
QString jalaliFull(const QDateTime &moment);

// Day and month name, e.g. "۱۲ مهر". No change of zone.
QString jalaliDayMonth(QDate date);
QString jalaliDayMonth(const QDateTime &moment);

// Day, month name and year. The QDateTime form converts to local time first.
QString jalaliDate(QDate date);
QString jalaliDate(const QDateTime &moment);

// In local time: day and month name, the year only when it is not the current Jalali year, then "، ساعت " and the
// two-digit hour and minute: "۱۲ مهر، ساعت ۰۹:۰۵".
QString jalaliMoment(const QDateTime &moment, const QDateTime &now);
QString jalaliMoment(const QDateTime &moment, const Clock &clock);

// ---- Durations and relative times (Persian digits)

// How long ago `moment` was, in whole units: "همین الان" under two minutes (and for the future), minutes, hours,
// "دیروز", days, and from seven days on the Jalali day and month of the moment in local time.
QString timeAgo(const QDateTime &moment, const QDateTime &now);
QString timeAgo(const QDateTime &moment, const Clock &clock);

// "۴۵ دقیقه", "۲ ساعت", "۱ ساعت و ۳۰ دقیقه", or seconds below one minute. A negative duration reads as zero.
QString durationText(std::chrono::milliseconds duration);

// "سر وقت" for 0 or fewer minutes, else durationText of the minutes.
QString minutesBeforeLabel(int minutes);

// A running clock: "H:mm:ss" from one hour on, else "mm:ss". A negative duration reads as zero.
QString clockText(std::chrono::milliseconds duration);

// ---- Digits (character by character on UTF-16 units; other characters pass unchanged)

// ASCII digits to Persian digits. Arabic-Indic digits stay as they are. Callers format numbers themselves
// (QString::number), so the text never depends on the locale.
QString toPersianDigits(QStringView text);

// Persian and Arabic-Indic digits to ASCII digits.
QString toLatinDigits(QStringView text);

} // namespace vorela
