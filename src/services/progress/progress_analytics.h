#pragma once

// The progress report of a range of days: totals, chart buckets, tallies by weekday, column and task, active and
// counted days, the best streak of strong days and the previous range's percent.

#include "core/clock.h"
#include "data/models/task.h"
#include "services/progress/day_range.h"
#include "services/progress/progress_period.h"
#include "services/progress/tally.h"

#include <QString>
#include <array>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace vorela {

// A day whose own percent reaches this is a strong day; runs of strong days make the streak.
inline constexpr double kStrongDayPercent = 80.0;

// One bar of the chart: one day, or one Jalali month.
struct ProgressBucket
{
    QString label;       // under the bar: a weekday initial, a Jalali day number or a short month name
    QString title;       // the full Persian name of the day or month
    bool future = false; // the day, or the month's first day, is after today
    Tally tally;
};

struct ProgressReport
{
    DayRange range;
    Tally total;
    std::vector<ProgressBucket> buckets;
    std::array<Tally, 7> byWeekday; // Saturday 0 .. Friday 6
    // By the task's column id, "" for tasks without a column, in the order each key first appeared.
    std::vector<std::pair<QString, Tally>> byColumn;
    // One entry per task that occurred on a counted day, in the order of first appearance.
    std::vector<TaskTally> tasks;
    int activeDays = 0;  // counted days with at least one task
    int countedDays = 0; // days of the range not after today
    int bestStreak = 0;
    std::optional<double> previousPercent; // nothing without a comparison or when the previous range had no task

    // The total percent, or 0 when no task-day was counted. Unrounded.
    double percent() const { return total.percent().value_or(0.0); }

    const Tally *column(const QString &key) const;
};

namespace ProgressAnalytics {

// The report over `range`. `period` decides whether the buckets are days or months and which range is the
// previous one. Deleted tasks never count; days after today (by `clock`) are not looked at. With
// `withPrevious`, the previous range's total percent is worked out as well.
ProgressReport build(ProgressPeriod period, const DayRange &range, std::span<const Task> tasks, const Clock &clock,
    bool withPrevious = true);

// The percent of one day's tasks, as the today screen shows it: the day report of that day without comparison.
double dayPercent(std::span<const Task> tasks, QDate day, const Clock &clock);

// Whether the buckets of a report are Jalali months (a year, or more than 62 days) rather than days.
bool monthlyBuckets(const DayRange &range, ProgressPeriod period);

} // namespace ProgressAnalytics

} // namespace vorela
