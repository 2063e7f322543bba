/*
 * Keeps the wording of the task screens in one X-macro list, which other code expands with a macro
 * of its own in place of X. Here the list becomes one UTF-8 string constant per entry, and
 * VORELA_TT turns such a constant into a QString where C++ needs it. The TaskTexts class expands
 * the same list into one constant QML property and one getter per entry, so a new entry reaches
 * both sides at once. For that reason a name must be a valid identifier, unique in the list, and
 * must not clash with what TaskTexts or QObject already declares.
 */
#pragma once

// Every word the task screens put on screen: the task tile and its stopwatch chip, the day statuses, the task
// editor with its tiles, carousels and minutes sheet, the catalog picker, the Jalali date field and wheel sheet,
// and the day header. C++ reads them as vorela::tasktexts::<name>; QML as TaskTexts.<name>.

// X(name, text)
#define VORELA_TASK_TEXTS(X)                                                                                   \
    /* Day statuses */                                                                                         \
    X(statusNone, "شروع نشده")                                                                                 \
    X(statusInProgress, "در جریان")                                                                            \
    X(statusDone, "انجام شد")                                                                                  \
    X(statusFailed, "انجام نشد")                                                                               \
    /* Task tile */                                                                                            \
    X(noStartTime, "—")                                                                                        \
    X(pinnedMark, "سنجاق‌شده")                                                                                 \
    X(menuTooltip, "وضعیت و گزینه‌ها")                                                                         \
    X(menuStartTimer, "شروع با زمان‌سنج")                                                                      \
    X(menuStopTimer, "توقف زمان‌سنج")                                                                          \
    X(menuResetTimer, "صفر کردن زمان")                                                                         \
    X(menuUnpin, "برداشتن سنجاق")                                                                              \
    X(menuPin, "سنجاق در بالای فهرست")                                                                         \
    X(unpinned, "سنجاق برداشته شد")                                                                            \
    X(pinnedPrefix, "📌 «")                                                                                    \
    X(pinnedSuffix, "» بالای فهرست سنجاق شد")                                                                  \
    X(stoppedPrefix, "⏱ «")                                                                                    \
    X(stoppedJoin, "» ")                                                                                       \
    X(stoppedSuffix, " طول کشید")                                                                              \
    X(markDoneAction, "انجام شد ✓")                                                                            \
    X(tickName, "مرحله ")                                                                                      \
    X(tickOf, " از ")                                                                                          \
    /* Stopwatch chip */                                                                                       \
    X(chipIdle, "زمان‌سنج")                                                                                    \
    X(chipIdleAccessible, "شروع زمان‌سنج")                                                                     \
    X(chipRunningAccessible, "زمان‌سنج روشن، ")                                                                \
    X(chipRunningHint, "؛ برای توقف بزن")                                                                      \
    X(chipSpentAccessible, "زمان صرف‌شده ")                                                                    \
    X(chipResumeHint, "؛ برای ادامه بزن")                                                                      \
    /* Task editor */                                                                                          \
    X(newTaskTitle, "کار جدید")                                                                                \
    X(editTaskTitle, "ویرایش کار")                                                                             \
    X(saveNew, "ذخیره کار")                                                                                    \
    X(saveChanges, "ذخیره تغییرات")                                                                            \
    X(saveShortcut, "کلید میان‌بر: ")                                                                          \
    X(deleteTooltip, "حذف کار")                                                                                \
    X(backTooltip, "بازگشت")                                                                                   \
    X(titleSection, "چه کاری؟")                                                                                \
    X(titleLabel, "عنوان")                                                                                     \
    X(titleHint, "مثلاً: ورزش صبحگاهی")                                                                        \
    X(pickFromCatalog, "انتخاب از فهرست کارهای آماده")                                                         \
    X(spaceSection, "زمینه")                                                                                   \
    X(columnSection, "بازه زمانی")                                                                             \
    X(noColumns, "بازه‌ای نداری؛ از صفحه «هفته» → «ستون‌ها» بساز.")                                            \
    X(daySection, "روز")                                                                                       \
    X(timeSection, "ساعت")                                                                                     \
    X(pickTime, "انتخاب کن")                                                                                   \
    X(startLabel, "شروع")                                                                                      \
    X(optionalTime, "اختیاری")                                                                                 \
    X(endLabel, "پایان")                                                                                       \
    X(startTimeTitle, "ساعت شروع")                                                                             \
    X(endTimeTitle, "ساعت پایان")                                                                              \
    X(reminderSection, "یادآوری")                                                                              \
    X(reminderAlarm, "آلارم")                                                                                  \
    X(reminderNotification, "اعلان")                                                                           \
    X(reminderNone, "بدون یادآوری")                                                                            \
    X(reminderNeedsStart, "برای یادآوری، ساعت شروع را مشخص کن.")                                               \
    X(earlyTitle, "اعلان قبل از شروع")                                                                         \
    X(earlyOnSuffix, " قبل یک نوتیفیکیشن یادت می‌اندازد")                                                      \
    X(earlyOff, "خاموش")                                                                                       \
    X(earlyNeedsStart, "برای اعلان، ساعت شروع را مشخص کن.")                                                    \
    X(repeatSection, "تکرار")                                                                                  \
    X(repeatNone, "یک‌بار")                                                                                    \
    X(repeatDaily, "هر روز")                                                                                   \
    X(repeatWeekly, "هفتگی")                                                                                   \
    X(ticksSection, "تعداد تیک‌ها (مراحل کار)")                                                                \
    X(descriptionSection, "توضیحات (اختیاری)")                                                                 \
    X(descriptionHint, "هر نکته‌ای که موقع انجامش لازم داری")                                                  \
    X(titleMissing, "عنوان کار را بنویس")                                                                      \
    X(deleteTitle, "حذف کار")                                                                                  \
    X(deleteOne, "این کار حذف شود؟")                                                                           \
    X(deleteRepeating, "این کار و همه تکرارهایش حذف شود؟")                                                     \
    X(cancel, "انصراف")                                                                                        \
    X(deleteAction, "حذف")                                                                                     \
    X(goneTitle, "این کار حذف شده است")                                                                        \
    X(goneQuestion, "این کار در این فاصله جای دیگری حذف شده است. به‌عنوان کار تازه ذخیره شود؟")                \
    X(saveAsNew, "ذخیره به‌عنوان کار تازه")                                                                    \
    X(alreadyGone, "این کار دیگر وجود ندارد.")                                                                 \
    /* Editor parts */                                                                                         \
    X(today, "امروز")                                                                                          \
    X(beforeStart, "قبل از شروع")                                                                              \
    X(atStart, "همان لحظه")                                                                                    \
    X(customMinutes, "دلخواه")                                                                                 \
    X(customMinutesHint, "انتخاب زمان")                                                                        \
    X(customMinutesSet, "دلخواه ✎")                                                                            \
    X(hoursBefore, "ساعت قبل")                                                                                 \
    X(minutesSheetTitle, "چقدر قبل از شروع یادت بیندازم؟")                                                     \
    X(minutesSheetBefore, " قبل")                                                                              \
    X(minutesSheetMinimum, "حداقل ")                                                                           \
    X(hoursWheel, "ساعت")                                                                                      \
    X(minutesWheel, "دقیقه")                                                                                   \
    X(hourSuffix, " ساعت")                                                                                     \
    X(minuteSuffix, " دقیقه")                                                                                  \
    X(confirm, "تأیید")                                                                                        \
    /* Catalog picker */                                                                                       \
    X(catalogTitle, "فهرست کارهای آماده")                                                                      \
    X(catalogSearchHint, "جستجو، مثلاً: ظرف")                                                                  \
    X(catalogMissing, "فهرست هنوز دریافت نشده؛ اینترنت را بررسی کن.")                                          \
    X(catalogNoMatch, "موردی پیدا نشد.")                                                                       \
    X(pathJoin, " › ")                                                                                         \
    /* Jalali date field, wheel sheet and day header */                                                        \
    X(dayWheel, "روز")                                                                                         \
    X(monthWheel, "ماه")                                                                                       \
    X(yearWheel, "سال")                                                                                        \
    X(birthDateHint, "روز، ماه و سال تولد")                                                                    \
    X(pickDateHint, "انتخاب تاریخ")                                                                            \
    X(previousDay, "روز قبل")                                                                                  \
    X(nextDay, "روز بعد")                                                                                      \
    X(backToToday, "برگشت به امروز")                                                                           \
    X(closeMessage, "بستن")

namespace vorela::tasktexts {
// One list entry becomes one constant: X(cancel, "انصراف") turns into inline constexpr const char
// *cancel = "انصراف"; with the semicolon supplied here, so the entries carry none. The inline
// keyword lets every source file that includes this header share one definition instead of
// clashing at link time. The text has to stay a plain string literal: the constant is only a
// pointer to it, and the QML expansion hands the same text to QString::fromUtf8. The headings
// inside the list must stay block comments, because lines joined by a backslash would let a //
// comment swallow all the entries after it.
#define VORELA_TASK_TEXT_CONSTANT(name, text) inline constexpr const char *name = text;
// Several entries are fragments, not sentences, and their spaces and quotation marks are part of
// the text. The message after a stop is stoppedPrefix, the title, stoppedJoin, the duration and
// stoppedSuffix, so the first closes up to the title with « and the join ends it with » and a
// space; trimming one would run words together. The helper macro is dropped right after use, while
// the list itself stays defined for the QML class. VORELA_TT spells its namespace from the root,
// so it works from any namespace, and it builds a new QString at each use.
VORELA_TASK_TEXTS(VORELA_TASK_TEXT_CONSTANT)
#undef VORELA_TASK_TEXT_CONSTANT

// The wording as a QString.
#define VORELA_TT(name) QString::fromUtf8(::vorela::tasktexts::name)
} // namespace vorela::tasktexts
