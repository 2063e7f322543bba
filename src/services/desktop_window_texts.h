#pragma once

// What the window and the tray icon say.
namespace vorela::desktoptexts {
inline constexpr const char *title = "Vorela";
inline constexpr const char *trayTooltip = "Vorela";
inline constexpr const char *menuOpen = "باز کردن Vorela";
inline constexpr const char *menuQuit = "خروج کامل (آلارم‌ها خاموش می‌شوند)";
// The first close in a process, when the tray icon is there. The notice titles begin with a right-to-left mark:
// a notification server takes a line's direction from its first strong letter, which would be the brand's.
inline constexpr const char *hiddenNoticeTitle = "\u200FVorela کنار ساعت باز ماند";
inline constexpr const char *hiddenNoticeBody = "تا آلارم‌هایت سر وقت بزنند. برای بستن کامل، روی آیکون راست‌کلیک کن.";
// The first close on a desktop without a tray: the window is minimised instead of hidden.
inline constexpr const char *minimisedNoticeTitle = "\u200FVorela کوچک شد و باز ماند";
inline constexpr const char *minimisedNoticeBody =
    "تا آلارم‌هایت سر وقت بزنند. این میز کار جایی برای آیکون کنار ساعت ندارد؛ برای بستن کامل، پنجره‌ی کوچک‌شده را "
    "دوباره ببند.";
} // namespace vorela::desktoptexts
