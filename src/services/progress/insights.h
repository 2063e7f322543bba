#pragma once

// Short rule-based remarks on a progress report, in Persian, each with an icon and a tone.

#include "services/progress/column_labels.h"
#include "services/progress/progress_analytics.h"
#include "services/progress/progress_period.h"

#include <QString>
#include <optional>
#include <vector>

namespace vorela {

enum class InsightIcon {
    trendFlat, // about the same as the previous range
    trendUp,   // better than the previous range
    trendDown, // worse than the previous range
    flame,     // streak (outlined)
    calendar,  // best and weakest weekday (outlined)
    clock,     // best column
    star,      // a task done every time (outlined)
    flag,      // a task left behind (outlined)
    tap,       // task-days left without a status (outlined)
};

struct Insight
{
    InsightIcon icon = InsightIcon::trendFlat;
    QString text;             // digits in Persian
    std::optional<bool> tone; // true good news, false a warning, nothing neutral

    friend bool operator==(const Insight &, const Insight &) = default;
};

// The remarks in their fixed order: against the previous range, the streak, best and weakest weekday, best column,
// the steadiest and the most lagging task, task-days without a status. None for a report without task-days.
// `period` is the period the screen shows; only columns in `columnLabels` take part in the column remark.
std::vector<Insight> buildInsights(
    const ProgressReport &report, ProgressPeriod period, const ColumnLabels &columnLabels);

} // namespace vorela
