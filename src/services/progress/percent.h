#pragma once

// Comparing and rounding percents.
//
// A percent is an average of scores such as 0.99 that binary floating point cannot hold exactly, so the same
// per-day scores give 99 for some numbers of days and 98.99999999999999 for others. Every threshold, ordering and
// rounding of the progress statistics therefore works on the percent taken to the nearest millionth of a point:
// equal per-day scores give the same verdict whatever their count, and values that really differ stay apart.

#include <QtGlobal>
#include <cmath>

namespace vorela::percent {

// The percent in millionths of a point.
inline qint64 micros(double percent) { return std::llround(percent * 1e6); }

// percent >= threshold.
inline bool atLeast(double percent, double threshold) { return micros(percent) >= micros(threshold); }

// a > b: the order of every "highest first" sort (a stable sort keeps equal percents in their order).
inline bool higher(double a, double b) { return micros(a) > micros(b); }

// The difference a − b, in millionths of a point.
inline qint64 gapMicros(double a, double b) { return micros(a) - micros(b); }

inline constexpr qint64 kMicrosPerPoint = 1'000'000;

// Halves away from zero, at the given number of millionths per step.
inline qint64 roundMicros(qint64 value, qint64 step)
{
    const qint64 magnitude = (value < 0 ? -value : value) + step / 2;
    return (value < 0 ? -1 : 1) * (magnitude / step);
}

// The nearest whole percent, halves away from zero.
inline qint64 rounded(double percent) { return roundMicros(micros(percent), kMicrosPerPoint); }

// The nearest tenth of a percent, halves away from zero.
inline double roundedToTenth(double percent) { return roundMicros(micros(percent), kMicrosPerPoint / 10) / 10.0; }

} // namespace vorela::percent
