#pragma once

// The rankings shared by the remarks on screen and the AI report summary: weekdays and labelled columns ordered
// by percent. Every sort is highest first and keeps equal percents in their order.

#include "services/progress/column_labels.h"
#include "services/progress/progress_analytics.h"

#include <QString>
#include <optional>
#include <vector>

namespace vorela::ranking {

struct Weekday
{
    int weekday = 0; // Saturday 0 .. Friday 6
    double percent = 0;
};

struct Column
{
    QString label;
    double percent = 0;
};

// The best and the weakest weekday of a report counted over at least two weeks, when more than two weekdays had
// tasks and the two stand at least `minGap` points apart.
std::optional<std::pair<Weekday, Weekday>> weekdayExtremes(const ProgressReport &report, double minGap);

// The report's columns with a label and at least `minCount` task-days, highest percent first.
std::vector<Column> labelledColumns(const ProgressReport &report, const ColumnLabels &columnLabels, int minCount);

} // namespace vorela::ranking
