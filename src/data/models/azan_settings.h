#pragma once

#include "data/models/iran_city.h"
#include "data/models/prayer.h"

#include <QList>
#include <optional>

namespace vorela {

// A set of prayers that keeps the order in which its members were added.
using PrayerSet = QList<Prayer>;

// What may change in a copy of AzanSettings; an absent member keeps the current value. The sound members are
// doubly optional so a copy can clear them: `.soundId = std::optional<QString>{}` clears, `.soundId = std::nullopt`
// (the default) keeps. The city can be replaced but not cleared.
struct AzanSettingsChange
{
    std::optional<bool> enabled = std::nullopt;
    std::optional<IranCity> city = std::nullopt;
    std::optional<PrayerSet> prayers = std::nullopt;
    std::optional<std::optional<QString>> soundId = std::nullopt;
    std::optional<std::optional<QString>> soundTitle = std::nullopt;
    std::optional<std::optional<QString>> soundPath = std::nullopt;
};

// The user's azan choices, stored as JSON under the meta key "azan_settings".
struct AzanSettings
{
    bool enabled = false;
    std::optional<IranCity> city = std::nullopt;
    PrayerSet prayers{Prayer::fajr, Prayer::dhuhr, Prayer::maghrib};
    std::optional<QString> soundId;    // a service media id, "device" for an own file, absent for the built-in one
    std::optional<QString> soundTitle; // for display
    std::optional<QString> soundPath;  // the local file to play; absent for the built-in recording

    // Switched on, with a city and at least one prayer.
    bool isActive() const { return enabled && city.has_value() && !prayers.isEmpty(); }

    AzanSettings copyWith(const AzanSettingsChange &change) const;

    // Always all six keys, in the order enabled, city, prayers, soundId, soundTitle, soundPath (null when absent).
    Json toJson() const;
    // Absent or null members read as off, no city, no prayers, no sound. A member of the wrong kind, a city the
    // city reader refuses or an unknown prayer name is a FormatError. A repeated prayer name is read once.
    static AzanSettings fromJson(const Json &map);

    friend bool operator==(const AzanSettings &, const AzanSettings &) = default;
};

} // namespace vorela
