/*
 * Holds the words as UTF-8 literals fixed at compile time, so code that shows them must decode
 * them as UTF-8; a Latin-1 conversion would garble the Persian. A tab's label and title are
 * separate constants even where the text is equal, as for the calendar, so either can change
 * alone. ShellTexts turns some of these names into QML properties, so renaming one of those
 * changes what QML must ask for.
 */
#pragma once

// The main shell's words: the tabs' navigation labels and app-bar titles, and the search button's tool tip.
namespace vorela::shelltexts {
inline constexpr const char *appTitle = "Vorela";
inline constexpr const char *searchTooltip = "جستجو در کارها";

inline constexpr const char *todayLabel = "امروز";
inline constexpr const char *weekLabel = "هفته";
inline constexpr const char *calendarLabel = "تقویم";
inline constexpr const char *progressLabel = "پیشرفت";
inline constexpr const char *musicLabel = "موسیقی";
inline constexpr const char *notesLabel = "یادداشت";
inline constexpr const char *assistantLabel = "دستیار";
// A zero-width non-joiner sits before the ending; without it the letters on either side would
// join.
inline constexpr const char *booksLabel = "کتاب‌ها";
inline constexpr const char *moneyLabel = "حساب من";
inline constexpr const char *settingsLabel = "تنظیمات";

inline constexpr const char *todayTitle = "برنامه امروز";
inline constexpr const char *todayStudyTitle = "برنامه درسی امروز";
inline constexpr const char *weekTitle = "جدول هفته";
inline constexpr const char *weekStudyTitle = "جدول درسی هفته";
inline constexpr const char *calendarTitle = "تقویم";
inline constexpr const char *progressTitle = "درخت پیشرفت";
inline constexpr const char *progressStudyTitle = "پیشرفت درسی";
inline constexpr const char *notesTitle = "یادداشت‌ها و اشتباهات";
inline constexpr const char *assistantTitle = "دستیار هوشمند";
inline constexpr const char *booksTitle = "کتاب‌های در دست مطالعه";
inline constexpr const char *moneyTitle = "حساب من";
inline constexpr const char *settingsTitle = "تنظیمات";

inline constexpr const char *closePage = "بستن";
} // namespace vorela::shelltexts
