/*
 * The words are constexpr C strings, so they need no set-up at start; code turning them into a
 * QString has to read the bytes as UTF-8 to keep the Persian letters intact.
 */
#pragma once

// The welcome screen's words.
namespace vorela::welcometexts {
// Follows the user's name.
inline constexpr const char *greetingEnd = " عزیز، به Vorela خوش آمدی 🌿";
inline constexpr const char *permissionsTitle = "دسترسی‌های لازم";
inline constexpr const char *remindersNote =
    "یادآورها تا وقتی برنامه باز است کار می‌کنند. برای آلارم مطمئن وقتی برنامه بسته است، از اپ موبایل استفاده کن.";
inline constexpr const char *nothingNeeded = "روی این دستگاه اجازه خاصی لازم نیست ✅";
inline constexpr const char *allow = "اجازه";
inline constexpr const char *allowAll = "اجازه دادن به همه";
inline constexpr const char *start = "شروع برنامه‌ریزی";
} // namespace vorela::welcometexts
