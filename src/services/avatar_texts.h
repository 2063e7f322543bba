/*
 * Persian UTF-8 literals kept as plain char pointers, so the code that shows one converts it
 * first, as avatarInitial does with QString::fromUtf8 for noName, its answer for a name that draws
 * nothing.
 */
#pragma once

// The profile picture's words.
namespace vorela::avatartexts {
inline constexpr const char *fromGallery = "انتخاب از گالری";
inline constexpr const char *fromCamera = "گرفتن عکس با دوربین";
inline constexpr const char *remove = "حذف تصویر";
inline constexpr const char *unreadable = "این فایل تصویر قابل خواندن نیست";
inline constexpr const char *removed = "تصویر پروفایل حذف شد";
inline constexpr const char *saved = "تصویر پروفایل ذخیره شد ✨";
inline constexpr const char *noName = "🌿";
inline constexpr const char *pickTitle = "انتخاب تصویر پروفایل";
inline constexpr const char *pictureFiles = "تصویرها";
} // namespace vorela::avatartexts
