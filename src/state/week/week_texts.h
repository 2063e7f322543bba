#pragma once

// What the week screen, its cell sheet, the columns screen and the column dialog put in front of the user.

#include <QString>

namespace vorela::week_texts {

// Week screen. "هفته از شنبه " + first day + " تا " + last day
inline const QString weekOpen = QStringLiteral("هفته از شنبه ");
inline const QString weekJoin = QStringLiteral(" تا ");
inline const QString previousWeek = QStringLiteral("هفته قبل");
inline const QString nextWeek = QStringLiteral("هفته بعد");
inline const QString hint = QStringLiteral("روی هر خانه بزن تا کارهایش را ببینی یا کار ثبت کنی");
inline const QString columnsButton = QStringLiteral("ستون\u200cها");
inline const QString corner = QStringLiteral("روز / ساعت");
inline const QString otherColumn = QStringLiteral("سایر ساعت\u200cها");
inline const QString newStudyTask = QStringLiteral("کار درسی جدید");
inline const QString newTask = QStringLiteral("کار جدید");

// Cell sheet. weekday + " " + date, then "، " + count + " کار" when the cell holds tasks.
inline const QString countJoin = QStringLiteral("، ");
inline const QString countSuffix = QStringLiteral(" کار");
inline const QString emptyCell = QStringLiteral("این خانه از جدول خالی است.");
inline const QString addToCell = QStringLiteral("ثبت کار در این خانه");
// A cell as a screen reader says it: weekday + " " + date + "، " + column + "، " + count + " کار" (or
// "بدون کار") and, when it holds tasks, "، " + the first task's title.
inline const QString cellNoTask = QStringLiteral("بدون کار");

// Columns screen.
inline const QString columnsStudyTitle = QStringLiteral("ستون\u200cهای جدول درسی");
inline const QString columnsTitle = QStringLiteral("ستون\u200cهای جدول (بازه\u200cهای زمانی)");
inline const QString newColumn = QStringLiteral("ستون جدید");
inline const QString explanation = QStringLiteral(
    "هر ستون یک بازه از روز است. کارهایی که در این بازه ثبت می\u200cکنی، خودکار در همین ستون قرار می\u200cگیرند و "
    "ساعت پیش\u200cفرض\u200cشان شروع ستون است.");
inline const QString noColumns = QStringLiteral("هنوز ستونی نداری. با دکمه «ستون جدید» بساز.");
inline const QString deleteTitle = QStringLiteral("حذف ستون");
// "ستون «" + label + "» حذف شود؟ کارهای داخلش حذف نمی‌شوند و در «سایر ساعت‌ها» می‌مانند."
inline const QString deleteOpen = QStringLiteral("ستون «");
inline const QString deleteClose =
    QStringLiteral("» حذف شود؟ کارهای داخلش حذف نمی\u200cشوند و در «سایر ساعت\u200cها» می\u200cمانند.");
inline const QString cancel = QStringLiteral("انصراف");
inline const QString remove = QStringLiteral("حذف");

// Column dialog.
inline const QString editColumn = QStringLiteral("ویرایش ستون");
inline const QString fromPrefix = QStringLiteral("از ");
inline const QString toPrefix = QStringLiteral("تا ");
inline const QString titleLabel = QStringLiteral("عنوان (اختیاری)");
inline const QString titleHint = QStringLiteral("مثلاً: صبحانه و عبادت");
inline const QString save = QStringLiteral("ذخیره");
inline const QString endNotAfterStart = QStringLiteral("ساعت پایان باید بعد از ساعت شروع باشد");
inline const QString columnGone = QStringLiteral("این ستون در این فاصله جای دیگری حذف شده است و ذخیره نشد");
inline const QString pickTime = QStringLiteral("انتخاب ساعت");

} // namespace vorela::week_texts
