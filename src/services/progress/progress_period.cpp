/*
 * Maps a reporting period to a fixed Latin name for stored and sent data, or to one of two Persian
 * texts for display. The three functions are separate switches over the same enumerators, so a new
 * period needs a case in each.
 */
#include "services/progress/progress_period.h"

#include "services/progress/progress_texts.h"

namespace vorela {

// progressReportKey builds its text from these words, so changing one yields keys that no longer
// match those made before.
QString progressPeriodName(ProgressPeriod period)
{
    switch (period) {
    case ProgressPeriod::day:
        return QStringLiteral("day");
    case ProgressPeriod::week:
        return QStringLiteral("week");
    case ProgressPeriod::month:
        return QStringLiteral("month");
    case ProgressPeriod::year:
        return QStringLiteral("year");
    case ProgressPeriod::custom:
        return QStringLiteral("custom");
    }
    // A value outside the enumerators ends here as a null QString.
    return {};
}

QString progressPeriodLabel(ProgressPeriod period)
{
    switch (period) {
    case ProgressPeriod::day:
        return progress_texts::dayLabel;
    case ProgressPeriod::week:
        return progress_texts::weekLabel;
    case ProgressPeriod::month:
        return progress_texts::monthLabel;
    case ProgressPeriod::year:
        return progress_texts::yearLabel;
    case ProgressPeriod::custom:
        return progress_texts::customLabel;
    }
    return {};
}

QString progressPeriodUnit(ProgressPeriod period)
{
    switch (period) {
    case ProgressPeriod::day:
        return progress_texts::dayUnit;
    case ProgressPeriod::week:
        return progress_texts::weekUnit;
    case ProgressPeriod::month:
        return progress_texts::monthUnit;
    case ProgressPeriod::year:
        return progress_texts::yearUnit;
    case ProgressPeriod::custom:
        return progress_texts::customUnit;
    }
    return {};
}

} // namespace vorela
