/*
 * Keeps the calendar's Persian wording as shared constants: name lists read by position from 0, so
 * month 12 sits at index 11, and phrases that are either whole or pieces to be joined. The pieces
 * carry their own spaces and punctuation, so code that joins them adds none.
 */
#pragma once

// What the calendar screen shows in words.

#include <QString>
#include <QStringList>

namespace vorela::calendar_texts {

// Saturday first.
inline const QStringList kWeekdays{
    QStringLiteral("شنبه"),     QStringLiteral("یکشنبه"), QStringLiteral("دوشنبه"),
    QStringLiteral("سه\u200Cشنبه"), QStringLiteral("چهارشنبه"), QStringLiteral("پنجشنبه"),
    QStringLiteral("جمعه"),
};
// Farvardin first.
inline const QStringList kJalaliMonths{
    QStringLiteral("فروردین"), QStringLiteral("اردیبهشت"), QStringLiteral("خرداد"), QStringLiteral("تیر"),
    QStringLiteral("مرداد"),   QStringLiteral("شهریور"),   QStringLiteral("مهر"),   QStringLiteral("آبان"),
    QStringLiteral("آذر"),     QStringLiteral("دی"),       QStringLiteral("بهمن"),  QStringLiteral("اسفند"),
};
// January first.
inline const QStringList kGregorianMonths{
    QStringLiteral("ژانویه"), QStringLiteral("فوریه"), QStringLiteral("مارس"),    QStringLiteral("آوریل"),
    QStringLiteral("مه"),     QStringLiteral("ژوئن"),  QStringLiteral("ژوئیه"),   QStringLiteral("اوت"),
    QStringLiteral("سپتامبر"), QStringLiteral("اکتبر"), QStringLiteral("نوامبر"), QStringLiteral("دسامبر"),
};

inline const QString kPreviousMonth = QStringLiteral("ماه قبل");
inline const QString kNextMonth = QStringLiteral("ماه بعد");
inline const QString kBackToToday = QStringLiteral("برگشت به امروز");
inline const QString kPreviousYear = QStringLiteral("سال قبل");
inline const QString kNextYear = QStringLiteral("سال بعد");
inline const QString kPickMonth = QStringLiteral("انتخاب ماه");
inline const QString kClose = QStringLiteral("بستن");

// The trailing space parts it from the name that follows.
inline const QString kHolidaysOf = QStringLiteral("تعطیلات "); // followed by the month's name
inline const QString kNoHolidays = QStringLiteral("این ماه به\u200Cجز جمعه\u200Cها تعطیلی ندارد.");
// The year goes between this and kEstimateNoteEnd. This piece ends with a space and the other
// begins with one, so the number stands apart on both sides.
inline const QString kEstimateNoteStart = QStringLiteral("تعطیلات قمری سال ");
inline const QString kEstimateNoteEnd =
    QStringLiteral(" هنوز رسمی اعلام نشده و تقریبی است (ممکن است یک روز جابه\u200Cجا باشد).");

// Ends with a colon and a space, ready for a holiday's title; kFriday is complete without one.
inline const QString kHolidayPrefix = QStringLiteral("تعطیل: ");
// Starts with a space so that it can follow a title directly.
inline const QString kEstimated = QStringLiteral(" (تقریبی)");
inline const QString kFriday = QStringLiteral("تعطیل (جمعه)");
inline const QString kDetailJoin = QStringLiteral(" — ");
// Opens with the Persian comma because it continues a text already begun; a title follows the
// colon. kCellFriday continues a text the same way but takes no title.
inline const QString kCellHoliday = QStringLiteral("، تعطیل: ");
inline const QString kCellFriday = QStringLiteral("، تعطیل");

} // namespace vorela::calendar_texts
