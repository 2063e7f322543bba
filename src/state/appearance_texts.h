/*
 * Holds the fixed Persian texts for choosing an alarm sound and a background, as UTF-8 bytes that
 * C++ callers must decode with QString::fromUtf8.
 */
#pragma once

// The appearance screen's words: the alarm sound and the background picture.
namespace vorela::appearancetexts {
inline constexpr const char *title = "ظاهر و صدای آلارم";
inline constexpr const char *soundSection = "صدای آلارم";
inline constexpr const char *backgroundSection = "تصویر پس‌زمینه";
inline constexpr const char *builtInSound = "صدای پیش‌فرض";
inline constexpr const char *builtInBackground = "تصویر پیش‌فرض";
inline constexpr const char *ownPicture = "انتخاب از تصویرهای خودم";
// Tells the user that the reminders were set again too, so it fits only where a sound change does
// that.
inline constexpr const char *soundSaved = "صدای آلارم عوض شد؛ همه‌ی یادآورها با صدای تازه تنظیم شدند";
inline constexpr const char *backgroundSaved = "تصویر پس‌زمینه عوض شد";
// Names both lists, since loadLists() shows it once whichever failed.
inline constexpr const char *listsFailed = "فهرست صداها و تصویرها باز نشد";
inline constexpr const char *downloading = "در حال دریافت…";
inline constexpr const char *pickSoundTitle = "انتخاب فایل صوتی";
inline constexpr const char *pickPictureTitle = "انتخاب تصویر";
inline constexpr const char *soundFiles = "فایل‌های صوتی";
inline constexpr const char *pictureFiles = "تصویرها";
} // namespace vorela::appearancetexts
