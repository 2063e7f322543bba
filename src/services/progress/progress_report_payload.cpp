/*
 * Condenses a computed ProgressReport into a JSON summary and builds the text key for a report.
 * The totals are copied over, while the weekday pair and the best column come from the ranking
 * functions and are left out when those find nothing worth naming. Tasks are ordered through
 * pointers, so the report itself stays unchanged.
 */
#include "services/progress/progress_report_payload.h"

#include "core/json.h"
#include "core/utils/dates.h"
#include "services/progress/percent.h"
#include "services/progress/progress_analytics.h"
#include "services/progress/progress_texts.h"
#include "services/progress/ranking.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace vorela {
namespace {

namespace t = progress_texts;

constexpr qsizetype kMaxRangeLabel = 80;
constexpr qsizetype kMaxTaskTitle = 120;
constexpr qsizetype kMaxColumnLabel = 50;
constexpr double kWeekdayMinGap = 10.0;
constexpr int kColumnMinDays = 2;

// The first `limit` UTF-16 units, one fewer when the cut would leave half of a surrogate pair.
QString cut(const QString &text, qsizetype limit)
{
    // With a limit of 80, a pair occupying units 80 and 81 would be split; its first half is
    // dropped and 79 units remain.
    if (text.size() <= limit)
        return text;
    QString head = text.left(limit);
    if (!head.isEmpty() && head.back().isHighSurrogate())
        head.chop(1);
    return head;
}

std::string utf8(const QString &text) { return text.toStdString(); }

QString withPercent(const QString &name, double value)
{
    // QString::number ignores the locale, which keeps the digits Latin beside the Persian name.
    return name + t::summaryPercentOpen + QString::number(percent::rounded(value)) + t::summaryPercentClose;
}

// bestWeekday and weakWeekday, or nothing.
std::optional<std::pair<QString, QString>> weekdayPair(const ProgressReport &report)
{
    const auto extremes = ranking::weekdayExtremes(report, kWeekdayMinGap);
    if (!extremes)
        return std::nullopt;
    const auto &[best, weak] = *extremes;
    return std::pair(withPercent(iranWeekdayName(best.weekday), best.percent),
        withPercent(iranWeekdayName(weak.weekday), weak.percent));
}

// bestTimeOfDay, or nothing. Unlike the remark on screen, no gap to the other columns is asked for.
std::optional<QString> bestColumn(const ProgressReport &report, const ColumnLabels &columnLabels)
{
    // The list comes sorted highest first, so its front is the best column. A single column has
    // nothing to be better than.
    const std::vector<ranking::Column> columns = ranking::labelledColumns(report, columnLabels, kColumnMinDays);
    if (columns.size() < 2)
        return std::nullopt;
    return withPercent(cut(columns.front().label, kMaxColumnLabel), columns.front().percent);
}

} // namespace

Json progressReportPayload(const ColumnLabels &columnLabels, ProgressPeriod period, const QString &rangeLabel,
    const ProgressReport &report, Space space)
{
    // The pointers refer into report.tasks, which outlives this call; sorting them avoids moving
    // whole Task objects.
    std::vector<const TaskTally *> tasks;
    for (const TaskTally &entry : report.tasks)
        if (entry.tally.count > 0)
            tasks.push_back(&entry);
    // Stability settles who makes the limit when counts tie: counts 3, 5, 3 become 5, then the two
    // 3s in order of first appearance.
    std::stable_sort(tasks.begin(), tasks.end(),
        [](const TaskTally *a, const TaskTally *b) { return a->tally.count > b->tally.count; });

    const Tally &total = report.total;
    Json payload = Json::object();
    payload["space"] = utf8(spaceName(space));
    payload["period"] = utf8(progressPeriodName(period));
    payload["rangeLabel"] = utf8(cut(rangeLabel, kMaxRangeLabel));
    payload["percent"] = percent::roundedToTenth(report.percent());
    // Null keeps "no previous percent" apart from a previous range that really scored 0.
    payload["previousPercent"]
        = report.previousPercent ? Json(percent::roundedToTenth(*report.previousPercent)) : Json(nullptr);
    payload["done"] = total.done;
    payload["inProgress"] = total.inProgress;
    // Failed and unmarked task-days are merged here, so done, inProgress and notDone add up to the
    // total count.
    payload["notDone"] = total.failed + total.none;
    payload["activeDays"] = report.activeDays;
    payload["countedDays"] = report.countedDays;
    payload["bestStreak"] = report.bestStreak;
    payload["spentMinutes"] = total.spentSeconds / 60;
    if (const auto pair = weekdayPair(report)) {
        payload["bestWeekday"] = utf8(pair->first);
        payload["weakWeekday"] = utf8(pair->second);
    }
    if (const auto column = bestColumn(report, columnLabels))
        payload["bestTimeOfDay"] = utf8(*column);

    Json list = Json::array();
    for (size_t i = 0; i < tasks.size() && i < size_t(kPayloadMaxTasks); ++i) {
        const TaskTally &entry = *tasks[i];
        Json item = Json::object();
        item["title"] = utf8(cut(entry.task.title, kMaxTaskTitle));
        item["planned"] = entry.tally.count;
        item["done"] = entry.tally.done;
        // Less than a minute would come out as 0, so the key is omitted: 59 seconds give no key,
        // 119 give 1.
        if (entry.tally.spentSeconds >= 60)
            item["minutes"] = entry.tally.spentSeconds / 60;
        list.push_back(std::move(item));
    }
    payload["tasks"] = std::move(list);
    return payload;
}

// The period is part of the key, so a custom range over the same seven days as a week gets a key
// of its own.
QString progressReportKey(Space space, ProgressPeriod period, const DayRange &range)
{
    const QChar bar = QLatin1Char('|');
    return spaceName(space) + bar + progressPeriodName(period) + bar + dateKey(range.firstDay()) + bar
        + dateKey(range.lastDay());
}

} // namespace vorela
