/*
 * Computes six UTC instants from a calendar date and a place, working in hours of the place's mean
 * solar clock until the last step. sun() gives declination and equation of time for a Julian day,
 * Day turns them into the hour at which the sun stands at a given depression, and forDay refines
 * rough guesses before converting them to UTC. The two Iran helpers read the system clock when
 * given no instant.
 */
#include "services/prayer_calculator.h"

#include "core/errors.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorela {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// Sun depressions of the method, in degrees.
constexpr double kFajrAngle = 17.7;
constexpr double kHorizonAngle = 0.833;
constexpr double kMaghribAngle = 4.5;

double sinDeg(double a) { return std::sin(a * kDegree); }
double cosDeg(double a) { return std::cos(a * kDegree); }
double asinDeg(double x) { return std::asin(x) / kDegree; }
double acosDeg(double x) { return std::acos(x) / kDegree; }
double atan2Deg(double y, double x) { return std::atan2(y, x) / kDegree; }

// Flooring instead of truncating brings negative angles into range as well: -30 becomes 330.
double reduceAngle(double a) { return a - 360.0 * std::floor(a / 360.0); }
double reduceHour(double h) { return h - 24.0 * std::floor(h / 24.0); }

// Julian day number of 00:00 UT of a Gregorian date.
double julian(int year, int month, int day)
{
    // January and February count as months 13 and 14 of the year before, so the leap day ends the
    // counted year. 1 January 2000 becomes year 1999, month 13, with b = -13 and a result of
    // 2451544.5.
    if (month <= 2) {
        year -= 1;
        month += 12;
    }
    const double a = std::floor(year / 100.0);
    const double b = 2.0 - a + std::floor(a / 4.0);
    return std::floor(365.25 * (year + 4716)) + std::floor(30.6001 * (month + 1)) + day + b - 1524.5;
}

struct SunPosition
{
    double declination; // degrees
    double equation;    // equation of time, hours
};

SunPosition sun(double jd)
{
    const double d = jd - 2451545.0;
    const double g = reduceAngle(357.529 + 0.98560028 * d);
    const double q = reduceAngle(280.459 + 0.98564736 * d);
    const double l = reduceAngle(q + 1.915 * sinDeg(g) + 0.020 * sinDeg(2.0 * g));
    const double e = 23.439 - 0.00000036 * d;
    const double ra = reduceHour(atan2Deg(cosDeg(e) * sinDeg(l), cosDeg(l)) / 15.0);
    return {asinDeg(sinDeg(e) * sinDeg(l)), q / 15.0 - ra};
}

// The inputs of one day's calculation: times of day are hours of the place's mean solar clock.
struct Day
{
    double lat;
    double jDate; // Julian day of the date's midnight, shifted by the longitude

    // The equation can be a whole day off when q / 15 and ra lie on either side of the wrap: 23.9
    // - 0.1 gives 23.8, and 12 - 23.8 = -11.8 is brought back to 12.2 here.
    double midDay(double t) const { return reduceHour(12.0 - sun(jDate + t / 24.0).equation); }

    double sunAngleTime(bool beforeNoon, double angle, double t) const
    {
        const double decl = sun(jDate + t / 24.0).declination;
        const double noon = midDay(t);
        // This is the cosine of the hour angle. Beyond 1 or -1 acos would return NaN; clamped, the
        // time falls 0 or 12 hours from noon.
        const double x = std::clamp((-sinDeg(angle) - sinDeg(decl) * sinDeg(lat)) / (cosDeg(decl) * cosDeg(lat)),
                                    -1.0, 1.0);
        const double v = acosDeg(x) / 15.0;
        return beforeNoon ? noon - v : noon + v;
    }
};

} // namespace

const QDateTime &PrayerTimes::at(Prayer prayer) const
{
    switch (prayer) {
    case Prayer::fajr:
        return fajr;
    case Prayer::dhuhr:
        return dhuhr;
    case Prayer::maghrib:
        break;
    }
    return maghrib;
}

qint64 PrayerCalculator::roundToMinute(qint64 msecsSinceEpoch)
{
    const double minutes = static_cast<double>(msecsSinceEpoch) / 60000.0;
    return static_cast<qint64>(std::llround(minutes)) * 60000;
}

PrayerTimes PrayerCalculator::forDay(const QDateTime &date, double lat, double lng)
{
    return forDay(date.date(), lat, lng);
}

PrayerTimes PrayerCalculator::forDay(const QDate &date, double lat, double lng)
{
    if (!date.isValid())
        throw Error(QStringLiteral("Prayer times asked for an invalid date"));
    // A NaN would pass the clamp and end in a meaningless integer conversion.
    if (!std::isfinite(lat) || !std::isfinite(lng))
        throw Error(QStringLiteral("Prayer times asked for a place without finite coordinates"));

    const Day day{lat, julian(date.year(), date.month(), date.day()) - lng / 360.0};

    double fajr = 5.0;
    double sunrise = 6.0;
    double dhuhr = 12.0;
    double sunset = 18.0;
    double maghrib = 18.0;
    // Each pass takes the sun at the hour the pass before found, because declination and equation
    // drift during the day.
    for (int pass = 0; pass < 3; ++pass) {
        fajr = day.sunAngleTime(true, kFajrAngle, fajr);
        sunrise = day.sunAngleTime(true, kHorizonAngle, sunrise);
        dhuhr = day.midDay(dhuhr);
        sunset = day.sunAngleTime(false, kHorizonAngle, sunset);
        maghrib = day.sunAngleTime(false, kMaghribAngle, maghrib);
    }
    // The wrap gives the night's length across midnight: sunset 18 and dawn 5 give -13, then 11,
    // so midnight is 23.5.
    const double midnight = sunset + reduceHour(fajr - sunset) / 2.0;

    const qint64 base = QDateTime(date, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    const auto instant = [&](double hours) {
        // Mean solar hours become UTC hours here: at longitude 51, hour 12 becomes 8.6, which is
        // 08:36. A negative result lands on the date before.
        const qint64 offset = static_cast<qint64>(std::llround((hours - lng / 15.0) * 3600000.0));
        return QDateTime::fromMSecsSinceEpoch(roundToMinute(base + offset), Qt::UTC);
    };
    return {instant(fajr), instant(sunrise), instant(dhuhr), instant(sunset), instant(maghrib), instant(midnight)};
}

QDateTime iranNow(const std::optional<QDateTime> &at)
{
    const QDateTime instant = at ? at->toUTC() : QDateTime::currentDateTimeUtc();
    // 22:00 UTC reads as 01:30 of the next day.
    return instant.addSecs(kIranOffsetSeconds);
}

QDateTime iranToday(const std::optional<QDateTime> &at)
{
    return iranNow(at).date().startOfDay();
}

} // namespace vorela
