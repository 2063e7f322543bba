#pragma once

// What the task search puts in front of the user: the field, the hints, the result cards' lines and tags.

#include <QString>

namespace vorela::search_texts {

inline const QString fieldHint = QStringLiteral("جستجو در کارها، مثلاً «دینی»");
inline const QString clearTooltip = QStringLiteral("پاک کردن");
inline const QString emptyQueryHint =
    QStringLiteral("اسم کار را بنویس تا ببینی کِی باید انجامش بدهی و قبلاً انجامش داده\u200cای یا نه.");
// "کاری با «" + query + "» پیدا نشد."
inline const QString notFoundOpen = QStringLiteral("کاری با «");
inline const QString notFoundClose = QStringLiteral("» پیدا نشد.");
// count + " کار پیدا شد"
inline const QString countSuffix = QStringLiteral(" کار پیدا شد");

inline const QString noNext = QStringLiteral("نوبت بعدی ندارد");
inline const QString nextPrefix = QStringLiteral("نوبت بعدی: ");
inline const QString atTime = QStringLiteral("، ساعت ");
inline const QString lastPrefix = QStringLiteral("آخرین بار: ");
inline const QString lastJoin = QStringLiteral(" — ");
inline const QString todayPrefix = QStringLiteral("امروز: ");
// done + " بار از " + past + " نوبتِ گذشته انجام شده"
inline const QString recordMiddle = QStringLiteral(" بار از ");
inline const QString recordSuffix = QStringLiteral(" نوبتِ گذشته انجام شده");

// Relative day names: "امروز (" + day name + ")" and so on.
inline const QString today = QStringLiteral("امروز");
inline const QString tomorrow = QStringLiteral("فردا");
inline const QString yesterday = QStringLiteral("دیروز");

inline const QString everyDay = QStringLiteral("هر روز");
inline const QString weekly = QStringLiteral("هفتگی");
inline const QString weekdayJoin = QStringLiteral("، ");

} // namespace vorela::search_texts
