#pragma once

// The reporting periods of the progress statistics.

#include <QString>
#include <array>

namespace vorela {

enum class ProgressPeriod { day, week, month, year, custom };

inline constexpr std::array<ProgressPeriod, 5> kAllProgressPeriods
    = {ProgressPeriod::day, ProgressPeriod::week, ProgressPeriod::month, ProgressPeriod::year, ProgressPeriod::custom};

// "day", "week", "month", "year", "custom": what the AI report summary and the saved reports' keys carry.
QString progressPeriodName(ProgressPeriod period);
// The chip label ("هفتگی").
QString progressPeriodLabel(ProgressPeriod period);
// The unit word used in remarks and titles ("هفته").
QString progressPeriodUnit(ProgressPeriod period);

} // namespace vorela
