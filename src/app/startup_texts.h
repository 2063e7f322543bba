#pragma once

// What the start-up tells the user when it cannot go on.
namespace vorela::startuptexts {
inline constexpr const char *failureTitle = "خطا در اجرای برنامه";
inline constexpr const char *failureIntro = "برنامه نتوانست اجرا شود.";
inline constexpr const char *damagedTitle = "فایل داده آسیب دیده است";
inline constexpr const char *damagedIntro = "یکی از فایل‌های داده‌ی برنامه آسیب دیده است و باز نمی‌شود.";
inline constexpr const char *damagedQuestion =
    "آیا این فایل کنار گذاشته شود تا برنامه آن بخش را خالی شروع کند؟ فایل آسیب‌دیده پاک نمی‌شود و با نام تازه کنار "
    "همان فایل می‌ماند. آنچه پیش‌تر با سرور همگام شده دوباره دریافت می‌شود.";
} // namespace vorela::startuptexts
