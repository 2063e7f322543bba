#pragma once

// What the development service says to the app (the real service speaks Persian too).
namespace devservice::texts {

inline constexpr const char *invalidPhone = "شماره موبایل معتبر نیست";
inline constexpr const char *otpTooSoon = "برای درخواست دوباره کد کمی صبر کنید";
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
inline constexpr const char *ageInvalid = "سن باید عددی بین ۱ و ۱۲۰ باشد";
inline constexpr const char *educationNotText = "تحصیلات باید متن باشد";
inline constexpr const char *messageEmpty = "پیام خالی است";

inline constexpr const char *chatReply =
    "این یک پاسخ آزمایشی از سرویس توسعه است و هوش مصنوعی واقعی پشت آن نیست. پیام شما رسید: ";
inline constexpr const char *reportReply =
    "گزارش آزمایشی سرویس توسعه: این متن ثابت است و از داده‌های شما ساخته نشده است. "
    "در برنامهٔ واقعی، اینجا تحلیل پیشرفت شما می‌آید.";
inline constexpr const char *taskCreatedReply = "کار تازه ساخته شد: ";

} // namespace devservice::texts
