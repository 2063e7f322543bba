#pragma once

// The ten tabs of the main shell, in navigation order.

#include <QString>

#include <array>

namespace vorela {

enum class AppTab { Today, Week, Calendar, Progress, Music, Notes, Assistant, Books, Money, Settings };

struct AppTabInfo
{
    AppTab tab;
    const char *key;
    const char *label;
    const char *icon;       // icon-font name, drawn outlined when not selected
    const char *activeIcon; // drawn filled when selected
    bool showSpaceSwitch;
    bool showSearch;
    bool hideAppBar;
    bool fullWidth;
    const char *title;      // app-bar title in the daily space
    const char *studyTitle; // ... and in the study space
};

namespace apptabs {
inline constexpr int count = 10;
const std::array<AppTabInfo, count> &all();
const AppTabInfo &info(AppTab tab);
// The app-bar title of a tab in the daily or the study space (empty for the tab without an app bar).
QString title(AppTab tab, bool studySpace);
} // namespace apptabs

} // namespace vorela
