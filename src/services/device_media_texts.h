#pragma once

// What the user is told about their own pictures and sounds.
namespace vorela::devicemediatexts {
inline constexpr const char *soundTooLarge = "حجم فایل صوتی باید کمتر از ۳۰ مگابایت باشد";
inline constexpr const char *soundEmpty = "این فایل صوتی خالی است";
inline constexpr const char *pictureUnreadable = "این فایل تصویر قابل خواندن نیست";
inline constexpr const char *pictureTooLarge = "این تصویر خیلی بزرگ است؛ تصویری کوچک‌تر انتخاب کن";
inline constexpr const char *notOpened = "این فایل باز نشد";
// The entry for the user's own file in sound lists.
inline constexpr const char *ownFileSelected = "فایل خودم";
inline constexpr const char *ownFilePick = "انتخاب از فایل‌های خودم";
inline constexpr const char *ownFileChangeHint = "برای عوض کردن دوباره بزن";
inline constexpr const char *ownFilePickHint = "یک فایل صوتی از گوشی‌ات";
} // namespace vorela::devicemediatexts
