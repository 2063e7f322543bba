/*
 * Holds the Persian texts for errors, chat replies and the progress report as constants. Some are
 * whole messages, others are pieces to be joined with numbers or titles, so their spaces, quote
 * marks and list marks are part of the wording. The pieces carry their own Markdown, and inline
 * constexpr lets several files include them without clashing definitions.
 */
#pragma once

// What the development service says to the app (the real service speaks Persian too).
namespace devservice::texts {

inline constexpr const char *invalidPhone = "شماره موبایل معتبر نیست";
inline constexpr const char *otpTooSoon = "برای درخواست دوباره کد کمی صبر کنید";
// A wrong code and an expired one have separate texts, because the expired one tells the user to
// ask for a new code.
inline constexpr const char *otpWrong = "کد وارد شده درست نیست";
inline constexpr const char *otpExpired = "کد منقضی شده است؛ دوباره کد بگیرید";
inline constexpr const char *unauthorized = "نشست شما معتبر نیست؛ دوباره وارد شوید";
inline constexpr const char *refreshRefused = "نشست منقضی شده است";
inline constexpr const char *badRequest = "درخواست نامعتبر است";
inline constexpr const char *notFound = "پیدا نشد";
inline constexpr const char *sessionNotFound = "این نشست پیدا نشد";
inline constexpr const char *noPicture = "تصویری فرستاده نشد";
inline constexpr const char *nameNotText = "نام باید متن باشد";
inline constexpr const char *birthDateInvalid = "تاریخ تولد باید به شکل سال-ماه-روز باشد";
// The limits 1 and 120 are written into the sentence, so it must change together with the range
// that is enforced.
inline constexpr const char *ageInvalid = "سن باید عددی بین ۱ و ۱۲۰ باشد";
inline constexpr const char *educationNotText = "تحصیلات باید متن باشد";
inline constexpr const char *messageEmpty = "پیام خالی است";

// Ends in a colon and a space, ready for the user's message to follow directly.
inline constexpr const char *chatReply =
    "این یک پاسخ آزمایشی از سرویس توسعه است و هوش مصنوعی واقعی پشت آن نیست. پیام شما رسید: ";
// The progress report, written from the numbers the app sends.
inline constexpr const char *reportHeading = "## گزارش پیشرفت ";
inline constexpr const char *reportMark = "(متن آزمایشی سرویس توسعه؛ هوش مصنوعی واقعی پشت آن نیست.)";
inline constexpr const char *reportPercentOpen = "در این بازه ";
// Starts with the percent sign, so a number placed between the opening piece and this one needs no
// sign of its own.
inline constexpr const char *reportPercentClose = "٪ از برنامه‌ات انجام شد.";
inline constexpr const char *reportDone = "- انجام‌شده: ";
inline constexpr const char *reportNotDone = "- انجام‌نشده: ";
// The space in front separates it from the count before it.
inline constexpr const char *reportTasksUnit = " کار";
inline constexpr const char *reportBestDay = "- قوی‌ترین روز: ";
inline constexpr const char *reportWeakDay = "- روزی که بیشتر جا ماندی: ";
inline constexpr const char *reportTasksHeading = "**بزرگ‌ترین کارها**";
// Has a space on both sides, so it joins two numbers as in "3 of 5" without more padding.
inline constexpr const char *reportOf = " از ";
inline constexpr const char *reportNextHeading = "**قدم بعدی**";
inline constexpr const char *reportNextOpen = "برای «";
// Closes the quote mark that reportNextOpen leaves open; a title goes between the two with no
// spaces added.
inline constexpr const char *reportNextClose = "» یک ساعت ثابت در روز بگذار.";
inline constexpr const char *reportNextKeep = "همین روند را نگه دار و کار تازه‌ای به برنامه اضافه کن.";
inline constexpr const char *taskCreatedReply = "کار تازه ساخته شد: ";

} // namespace devservice::texts
