#pragma once

// Every Persian text that the date, duration, digit and amount helpers put on screen.

#include <QString>
#include <array>

namespace vorela::texts {

// Jalali month names, index 0 = Farvardin.
inline const std::array<QString, 12> &jalaliMonthNames()
{
    static const std::array<QString, 12> names = {
        QStringLiteral("فروردین"), QStringLiteral("اردیبهشت"), QStringLiteral("خرداد"), QStringLiteral("تیر"),
        QStringLiteral("مرداد"),   QStringLiteral("شهریور"),   QStringLiteral("مهر"),   QStringLiteral("آبان"),
        QStringLiteral("آذر"),     QStringLiteral("دی"),       QStringLiteral("بهمن"),  QStringLiteral("اسفند"),
    };
    return names;
}

// Weekday names by Iran weekday number, Saturday = 0. Tuesday carries a zero-width non-joiner after "سه";
// Thursday is written without one.
inline const std::array<QString, 7> &iranWeekdayNames()
{
    static const std::array<QString, 7> names = {
        QStringLiteral("شنبه"),     QStringLiteral("یکشنبه"),  QStringLiteral("دوشنبه"), QStringLiteral("سه\u200cشنبه"),
        QStringLiteral("چهارشنبه"), QStringLiteral("پنجشنبه"), QStringLiteral("جمعه"),
    };
    return names;
}

// Relative times.
inline const QString justNow = QStringLiteral("همین الان");
inline const QString minutesAgoSuffix = QStringLiteral(" دقیقه پیش");
inline const QString hoursAgoSuffix = QStringLiteral(" ساعت پیش");
inline const QString yesterday = QStringLiteral("دیروز");
inline const QString daysAgoSuffix = QStringLiteral(" روز پیش");

// Durations.
inline const QString minutesSuffix = QStringLiteral(" دقیقه");
inline const QString hoursSuffix = QStringLiteral(" ساعت");
inline const QString hoursAndJoiner = QStringLiteral(" ساعت و ");
inline const QString secondsSuffix = QStringLiteral(" ثانیه");
inline const QString onTime = QStringLiteral("سر وقت");

// Between the date and the clock of a moment: an Arabic comma, then "hour".
inline const QString momentClockJoiner = QStringLiteral("، ساعت ");

// Amounts.
inline const QChar thousandsSeparator = QChar(0x066C); // ARABIC THOUSANDS SEPARATOR
inline const QChar minusSign = QChar(0x2212);          // MINUS SIGN
inline const QString tomanSuffix = QStringLiteral(" تومان");

} // namespace vorela::texts
