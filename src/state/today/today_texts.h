#pragma once

// What the today screen puts in front of the user.

#include <QString>

namespace vorela::today_texts {

// "سلام " + name + " 🌿" on today; the weekday's name on any other day.
inline const QString greetingOpen = QStringLiteral("سلام ");
inline const QString greetingClose = QStringLiteral(" 🌿");
inline const QString avatarLabel = QStringLiteral("تصویر پروفایل");
inline const QString refresh = QStringLiteral("به\u200cروزرسانی");

// done + " از " + total + " کار انجام شد"
inline const QString countMiddle = QStringLiteral(" از ");
inline const QString countSuffix = QStringLiteral(" کار انجام شد");
// emoji + " درخت امروزت: " + stage name
inline const QString stageMiddle = QStringLiteral(" درخت امروزت: ");

inline const QString pinnedGroup = QStringLiteral("سنجاق\u200cشده");
inline const QString otherGroup = QStringLiteral("بقیه کارها");

inline const QString emptyStudyTitle = QStringLiteral("برای این روز برنامه درسی ثبت نشده.");
inline const QString emptyStudyHint = QStringLiteral("با دکمه «کار درسی جدید» درس\u200cهایت را بچین.");
inline const QString emptyDailyTitle = QStringLiteral("برای این روز کاری ثبت نشده.");
inline const QString emptyDailyHint = QStringLiteral("با دکمه «کار جدید» برنامه\u200cات را بچین.");

inline const QString newStudyTask = QStringLiteral("کار درسی جدید");
inline const QString newTask = QStringLiteral("کار جدید");

} // namespace vorela::today_texts
