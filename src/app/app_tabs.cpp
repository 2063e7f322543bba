/*
 * Keeps the fixed description of each shell tab in one table and answers lookups from it: info
 * finds a row by the tab's enum value, and title picks the daily or study text from that row.
 */
#include "app/app_tabs.h"

#include "app/shell_texts.h"

namespace vorela::apptabs {

using namespace shelltexts;

const std::array<AppTabInfo, count> &all()
{
    // Rows must stand in the order of AppTab, because info uses the enum value as index: Week is
    // 1, so its row must be the second. The four flags are space switch, search, hidden app bar
    // and full width; Week has all but the hidden bar.
    static const std::array<AppTabInfo, count> tabs{{
        {AppTab::Today, "today", todayLabel, "today", "today", true, true, false, false, todayTitle, todayStudyTitle},
        {AppTab::Week, "week", weekLabel, "view_week", "view_week", true, true, false, true, weekTitle, weekStudyTitle},
        {AppTab::Calendar, "calendar", calendarLabel, "calendar_month", "calendar_month", false, false, false, false,
         calendarTitle, calendarTitle},
        {AppTab::Progress, "progress", progressLabel, "park", "park", true, false, false, false, progressTitle,
         progressStudyTitle},
        {AppTab::Music, "music", musicLabel, "library_music", "library_music", false, false, true, true, "", ""},
        {AppTab::Notes, "notes", notesLabel, "sticky_note_2", "sticky_note_2", false, false, false, false, notesTitle,
         notesTitle},
        {AppTab::Assistant, "assistant", assistantLabel, "smart_toy", "smart_toy", true, false, false, false,
         assistantTitle, assistantTitle},
        {AppTab::Books, "books", booksLabel, "menu_book", "menu_book", false, false, false, false, booksTitle,
         booksTitle},
        {AppTab::Money, "money", moneyLabel, "account_balance_wallet", "account_balance_wallet", false, false, false,
         false, moneyTitle, moneyTitle},
        {AppTab::Settings, "settings", settingsLabel, "settings", "settings", false, false, false, false,
         settingsTitle, settingsTitle},
    }};
    return tabs;
}

const AppTabInfo &info(AppTab tab)
{
    return all()[static_cast<size_t>(tab)];
}

QString title(AppTab tab, bool studySpace)
{
    // Tabs without a separate study title repeat the daily one, so no fallback is needed here.
    const AppTabInfo &i = info(tab);
    return QString::fromUtf8(studySpace ? i.studyTitle : i.title);
}

} // namespace vorela::apptabs
