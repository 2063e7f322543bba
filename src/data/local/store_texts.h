#pragma once

// What the user is told when the local store refuses; the console keeps the store's own English texts.
namespace vorela::storetexts {
inline constexpr const char *diskFull = "فضای ذخیره‌سازی پر است؛ کمی جا باز کن و دوباره امتحان کن.";
inline constexpr const char *locked = "فایل‌های داده در دست برنامه‌ی دیگری است؛ شاید برنامه همین حالا باز است.";
inline constexpr const char *damaged = "یکی از فایل‌های داده‌ی برنامه آسیب دیده است و باز نمی‌شود.";
inline constexpr const char *notWritable = "پوشه‌ی داده‌های برنامه نوشتنی نیست؛ دسترسی‌های آن را بررسی کن.";
inline constexpr const char *ioFailure = "فایل‌های داده‌ی برنامه خوانده یا نوشته نشدند؛ دوباره امتحان کن.";
inline constexpr const char *notStored = "این تغییر ذخیره نشد؛ دوباره امتحان کن.";
} // namespace vorela::storetexts
