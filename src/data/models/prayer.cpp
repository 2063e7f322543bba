/*
 * Maps each prayer to its stored name and its label, and finds a prayer again from the stored
 * name.
 */
#include "data/models/prayer.h"

#include "data/models/azan_texts.h"

namespace vorela {

QString prayerName(Prayer prayer)
{
    switch (prayer) {
    case Prayer::fajr:
        return QStringLiteral("fajr");
    case Prayer::dhuhr:
        return QStringLiteral("dhuhr");
    // Leaves the switch for the shared return below, which also gives the function a result for a
    // value outside the enum.
    case Prayer::maghrib:
        break;
    }
    return QStringLiteral("maghrib");
}

std::optional<Prayer> prayerFromName(QStringView name)
{
    // Compares with prayerName itself, so each spelling exists once; a prayer left out of
    // kAllPrayers would never be found.
    for (Prayer prayer : kAllPrayers) {
        if (name == prayerName(prayer))
            return prayer;
    }
    return std::nullopt;
}

QString prayerLabel(Prayer prayer)
{
    switch (prayer) {
    case Prayer::fajr:
        return QString::fromUtf16(azan_texts::fajrLabel);
    case Prayer::dhuhr:
        return QString::fromUtf16(azan_texts::dhuhrLabel);
    case Prayer::maghrib:
        break;
    }
    return QString::fromUtf16(azan_texts::maghribLabel);
}

} // namespace vorela
