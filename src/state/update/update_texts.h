#pragma once

// The forced-update screen's words.
namespace vorela::updatetexts {
inline constexpr const char *title = "نسخه‌ی جدید Vorela آماده است";
inline constexpr const char *explanation = "این نسخه دیگر پشتیبانی نمی‌شود. برای ادامه، اپ را به‌روزرسانی کن؛ "
                                           "برنامه‌ها و یادداشت‌هایت همان‌جا که هستند می‌مانند.";
inline constexpr const char *downloadButton = "دانلود نسخه‌ی جدید";
// Followed by the installed version in Persian digits.
inline constexpr const char *currentVersion = "نسخه‌ی فعلی: ";
inline constexpr const char *openFailed = "باز نشد؛ Vorela را در کافه‌بازار جست‌وجو کن و به‌روزرسانی کن.";
} // namespace vorela::updatetexts
