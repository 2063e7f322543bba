#pragma once

// The summary of a progress report sent for a written AI report (the JSON body of POST /ai/report), and the key
// under which a finished report is kept.

#include "core/json_fwd.h"
#include "data/models/space.h"
#include "services/progress/column_labels.h"
#include "services/progress/day_range.h"
#include "services/progress/progress_period.h"

#include <QString>

namespace vorela {

struct ProgressReport;

// At most this many tasks are sent, the ones with the most task-days first.
inline constexpr int kPayloadMaxTasks = 40;

// The summary, keys in their fixed order: space, period, rangeLabel, percent and previousPercent (one decimal,
// always floating-point numbers; previousPercent null when there is none), the counters, the weekday pair and the
// best column when they stand out, and the tasks. Texts are cut by UTF-16 units, never inside a surrogate pair.
Json progressReportPayload(const ColumnLabels &columnLabels, ProgressPeriod period, const QString &rangeLabel,
    const ProgressReport &report, Space space);

// "daily|week|2025-03-22|2025-03-28": space, period, first day and last day.
QString progressReportKey(Space space, ProgressPeriod period, const DayRange &range);

} // namespace vorela
