/*
 * Holds the Persian wording of the assistant tab as QString constants, with two small selectors
 * that pick the examples and the hint for a space. Some constants are whole labels, while others
 * are fragments that the change card joins around a task's own data, so their leading and trailing
 * spaces are part of the result. Being inline, each constant is one object shared by the whole
 * program, however many source files include the header.
 */
#pragma once

// What the assistant tab shows in words.

#include "data/models/space.h"

#include <QString>
#include <QStringList>

namespace vorela::assistant_texts {

inline const QString kGreeting = QStringLiteral(
    "سلام! 🌿 من دستیار هوشمند Vorela هستم.\n"
    "هر دو برنامه\u200Cات (کارهای روزانه و درسی) را می\u200Cبینم و می\u200Cتوانم برایت کار و آلارم ثبت کنم؛ مثلاً بنویس:\n"
    "«شنبه ساعت ۶ عصر باید ظرف بشورم»\n"
    "کاری که قبلاً انجام دادی را هم ثبت و تیک می\u200Cزنم؛ مثلاً «دو ساعت پیش دینی خوندم».\n"
    "کارها در برنامه\u200Cای ثبت می\u200Cشوند که الان بالای صفحه انتخاب کرده\u200Cای؛ برای برنامه دیگر کافی است بگویی، مثلاً:\n"
    "«ساعت ۱۱ توی برنامه درسیم ریاضی بذار»");

inline const QStringList kDailyExamples{
    QStringLiteral("فردا ساعت ۷ صبح بیدارم کن"),
    QStringLiteral("هر روز ساعت ۱۰ شب کتاب بخونم"),
    QStringLiteral("یک ساعت پیش ورزش کردم"),
    QStringLiteral("امروز چه کارهایی دارم؟"),
};
inline const QStringList kStudyExamples{
    QStringLiteral("فردا ساعت ۵ عصر ریاضی بخونم"),
    QStringLiteral("از ۱۰ تا ۱۳ دینی خوندم"),
    QStringLiteral("هر شنبه و دوشنبه ساعت ۴ کلاس زبان دارم"),
    QStringLiteral("امروز چه درس\u200Cهایی دارم؟"),
};
inline const QString kDailyHint = QStringLiteral("مثلاً: شنبه ساعت ۶ عصر ظرف بشورم");
inline const QString kStudyHint = QStringLiteral("مثلاً: فردا ساعت ۸ شب فیزیک مرور کنم");

// Tests only for study, so another Space value gets the daily list. The reference points at a
// constant of the namespace, so callers may keep it without copying.
inline const QStringList &examples(Space space) { return space == Space::study ? kStudyExamples : kDailyExamples; }
inline const QString &hint(Space space) { return space == Space::study ? kStudyHint : kDailyHint; }

inline const QString kUnavailable = QStringLiteral("دستیار هوشمند موقتاً در دسترس نیست. کمی بعد دوباره سر بزن 🌿");
inline const QString kThinking = QStringLiteral("دستیار هوشمند در حال فکر کردن...");
inline const QString kCurrentChat = QStringLiteral("گفتگوی فعلی");
inline const QString kClearAndNew = QStringLiteral("حذف و گفتگوی جدید");
inline const QString kSend = QStringLiteral("ارسال");

inline const QString kNewChatTitle = QStringLiteral("گفتگوی جدید");
inline const QString kNewChatQuestion =
    QStringLiteral("این گفتگو کامل حذف شود و یک گفتگوی تازه شروع کنیم؟\n"
                   "کارها و آلارم\u200Cهایی که ثبت شده\u200Cاند سر جایشان می\u200Cمانند.");
inline const QString kCancel = QStringLiteral("انصراف");
inline const QString kClearAndStart = QStringLiteral("حذف و شروع جدید");
inline const QString kNewChatStarted = QStringLiteral("گفتگوی جدید شروع شد 🌱");

// The change cards.
inline const QString kCreated = QStringLiteral("ثبت شد");
inline const QString kDeleted = QStringLiteral("حذف شد");
inline const QString kUpdated = QStringLiteral("به\u200Cروز شد");
inline const QString kLabelSeparator = QStringLiteral(" — ");
inline const QString kPlanPrefix = QStringLiteral("برنامه "); // followed by the space's short label
inline const QString kEdit = QStringLiteral("ویرایش");
inline const QString kUndo = QStringLiteral("لغو");
// The opening and closing quotation marks lie in two constants so that the task's title can go
// between them.
inline const QString kCancelledStart = QStringLiteral("«");
inline const QString kCancelledEnd = QStringLiteral("» لغو شد");

// A task's schedule on its card.
inline const QString kEvery = QStringLiteral("هر ");
inline const QString kWeekdaySeparator = QStringLiteral("، ");
inline const QString kEveryDay = QStringLiteral("هر روز");
// Has a space on both sides, because it stands directly between the day part and the digits.
inline const QString kAtTime = QStringLiteral(" ساعت ");
inline const QString kAlarmMark = QStringLiteral(" ⏰");
inline const QString kNotificationMark = QStringLiteral(" 🔔");

} // namespace vorela::assistant_texts
