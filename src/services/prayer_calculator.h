#pragma once

#include "data/models/prayer.h"

#include <QDateTime>
#include <optional>

namespace vorela {

// One day's prayer times. Every instant is UTC and falls on a whole minute; an instant may lie on the UTC date
// before the one asked for (the summer dawn in Iran does).
struct PrayerTimes
{
    QDateTime fajr;
    QDateTime sunrise;
    QDateTime dhuhr;
    QDateTime sunset;
    QDateTime maghrib;
    QDateTime midnight;

    // The instant at which the azan of `prayer` rings.
    const QDateTime &at(Prayer prayer) const;

    friend bool operator==(const PrayerTimes &, const PrayerTimes &) = default;
};

// Offline prayer times after the Institute of Geophysics (University of Tehran) method: dawn at 17.7° below the
// horizon, sunrise and sunset at 0.833°, maghrib at 4.5°, midnight half way from sunset to dawn. The sun comes
// from the usual low-precision solar formulas. Class-level operations only.
class PrayerCalculator
{
public:
    PrayerCalculator() = delete;

    // The times of the calendar day `date` at latitude `lat` and longitude `lng` (degrees, north and east
    // positive). Only the year, month and day are used. Where the sun never reaches an angle (high latitudes)
    // the time is clamped rather than failing. Non-finite coordinates are refused with vorela::Error.
    static PrayerTimes forDay(const QDate &date, double lat, double lng);
    // As above, taking the year, month and day the date-time holds in its own zone or offset.
    static PrayerTimes forDay(const QDateTime &date, double lat, double lng);

    // The instant `msecsSinceEpoch` brought to the nearest whole minute, halves away from zero.
    static qint64 roundToMinute(qint64 msecsSinceEpoch);
};

// Iran's clock is a fixed UTC+03:30 (no daylight saving since 2022).
inline constexpr int kIranOffsetSeconds = 12600;

// `at` (or now, when absent) as a UTC date-time moved forward by 03:30: its date and clock fields read as Iran's
// wall clock. It is a display form, not the same instant.
QDateTime iranNow(const std::optional<QDateTime> &at = std::nullopt);

// Iran's calendar date of `at` (or now) as the local date-time at the start of that day.
QDateTime iranToday(const std::optional<QDateTime> &at = std::nullopt);

} // namespace vorela
