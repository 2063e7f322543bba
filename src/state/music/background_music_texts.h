/*
 * Keeps the screen's Persian strings as compile-time constants that any including file can share
 * without duplicate definitions. They are plain UTF-8 bytes, so code that shows them must decode
 * them as UTF-8.
 */
#pragma once

// The background music screen's words.
namespace vorela::backgroundmusictexts {
inline constexpr const char *title = "موسیقی زمینه";
inline constexpr const char *switchTitle = "پخش موسیقی زمینه";
inline constexpr const char *chooseFirst = "اول یک آهنگ از پایین انتخاب کن";
inline constexpr const char *volume = "بلندی موسیقی زمینه";
// Promises behaviour to the user: playing while the app is open, pausing when it closes or an
// alarm rings. A change to that behaviour needs a change here.
inline constexpr const char *note = "وقتی اپ باز است پخش می‌شود و با بستن اپ یا زنگ آلارم مکث می‌کند.";
inline constexpr const char *serverSection = "موسیقی‌های Vorela";
// For a list that could not be fetched; listEmpty is for one that holds nothing yet.
inline constexpr const char *listFailed = "فهرست دریافت نشد؛ اینترنت را بررسی کن";
inline constexpr const char *listEmpty = "هنوز موسیقی‌ای اضافه نشده است.";
inline constexpr const char *deviceSection = "از فایل‌های گوشی";
inline constexpr const char *ownTrack = "آهنگ گوشی";
inline constexpr const char *pickOther = "انتخاب آهنگ دیگر";
inline constexpr const char *pickOwn = "انتخاب آهنگ از گوشی";
inline constexpr const char *ownSelected = "آهنگ گوشی‌ات انتخاب شد 🎵";
// "«" title "» پخش می‌شود 🎵"
inline constexpr const char *playsNow = "«%1» پخش می‌شود 🎵";
inline constexpr const char *downloadFailed = "دانلود انجام نشد؛ اینترنت را بررسی کن";
inline constexpr const char *pickTitle = "انتخاب آهنگ";
inline constexpr const char *audioFiles = "فایل‌های صوتی";
} // namespace vorela::backgroundmusictexts
