/*
 * Picks out the strongest and weakest parts of a report by percent. Both functions first drop
 * entries whose tally is empty, because those have no percent, and then share one stable sort.
 */
#include "services/progress/ranking.h"

#include "services/progress/percent.h"

#include <algorithm>

namespace vorela::ranking {
namespace {

constexpr int kWeekdayMinDays = 14;

template <class Entry> void sortByPercent(std::vector<Entry> &entries)
{
    std::stable_sort(entries.begin(), entries.end(),
        [](const Entry &a, const Entry &b) { return percent::higher(a.percent, b.percent); });
}

} // namespace

std::optional<std::pair<Weekday, Weekday>> weekdayExtremes(const ProgressReport &report, double minGap)
{
    if (report.countedDays < kWeekdayMinDays)
        return std::nullopt;
    std::vector<Weekday> ranked;
    for (int weekday = 0; weekday < 7; ++weekday)
        if (const auto p = report.byWeekday[size_t(weekday)].percent())
            ranked.push_back({weekday, *p});
    // Two weekdays say nothing about the shape of a week.
    if (ranked.size() <= 2)
        return std::nullopt;
    // With equal percents, the front is the earliest weekday among the best and the back is the
    // latest among the weakest.
    sortByPercent(ranked);
    // A gap equal to minGap is enough: 85 against 75 passes with a minGap of 10.
    if (percent::gapMicros(ranked.front().percent, ranked.back().percent) < percent::micros(minGap))
        return std::nullopt;
    return std::pair(ranked.front(), ranked.back());
}

std::vector<Column> labelledColumns(const ProgressReport &report, const ColumnLabels &columnLabels, int minCount)
{
    std::vector<Column> columns;
    // The test for count above 0 matters when minCount is 0 or less: an empty tally has no percent
    // to dereference.
    for (const auto &[key, tally] : report.byColumn) {
        const auto label = columnLabels.constFind(key);
        if (tally.count >= minCount && tally.count > 0 && label != columnLabels.cend())
            columns.push_back({*label, *tally.percent()});
    }
    sortByPercent(columns);
    return columns;
}

} // namespace vorela::ranking
