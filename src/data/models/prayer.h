#pragma once

#include <QString>
#include <array>
#include <optional>

namespace vorela {

// The three prayers at which an azan can ring, in the order they are always walked through.
enum class Prayer { fajr, dhuhr, maghrib };

inline constexpr std::array<Prayer, 3> kAllPrayers{Prayer::fajr, Prayer::dhuhr, Prayer::maghrib};

// The stored and sent name: "fajr", "dhuhr", "maghrib".
QString prayerName(Prayer prayer);
// The prayer of a stored name; absent for any other text (exact, case-sensitive).
std::optional<Prayer> prayerFromName(QStringView name);
// The Persian label shown to the user.
QString prayerLabel(Prayer prayer);

} // namespace vorela
