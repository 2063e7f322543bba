#include "services/progress/progress_analytics.h"

#include "core/utils/dates.h"
#include "core/utils/jalali.h"
#include "services/progress/percent.h"
#include "services/progress/task_day_rule.h"

#include <QHash>
#include <algorithm>
#include <utility>

namespace vorela {
namespace {

constexpr int kLongestDailyChart = 62;  // more days than this are charted by month
constexpr int kLongestInitialChart = 7; // up to a week, days are labelled by their weekday initial
// One look-up of a day's progress by its key costs about as much as reading this many stored entries.
constexpr qint64 kLookupsPerScannedEntry = 32;

std::vector<ProgressBucket> emptyBuckets(const DayRange &range, ProgressPeriod period, QDate today)
{
    std::vector<ProgressBucket> buckets;
    if (ProgressAnalytics::monthlyBuckets(range, period)) {
        const JalaliDate first = toJalali(range.firstDay());
        if (!first.isValid())
            return buckets;
        int year = first.year, month = first.month;
        for (QDate opens = fromJalali(year, month, 1); opens.isValid() && opens <= range.lastDay();
             opens = fromJalali(year, month, 1)) {
            const QString name = jalaliMonthName(month);
            ProgressBucket bucket;
            bucket.label = name.left(3);
            bucket.title = name + QLatin1Char(' ') + toPersianDigits(QString::number(year));
            bucket.future = today < opens;
            buckets.push_back(std::move(bucket));
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
        return buckets;
    }
    const bool byNumber = range.length() > kLongestInitialChart;
    buckets.reserve(size_t(std::max(0, range.length())));
    for (const QDate day : range.days()) {
        ProgressBucket bucket;
        bucket.label = byNumber ? toPersianDigits(QString::number(toJalali(day).day))
                                : iranWeekdayName(iranWeekday(day)).left(1);
        bucket.title = jalaliFull(day);
        bucket.future = day > today;
        buckets.push_back(std::move(bucket));
    }
    return buckets;
}

// Where a task-day, or a column or task entry, first appeared: earliest counted day first, then the order of the
// given task list.
struct Appearance
{
    qint64 day = 0;
    size_t position = 0;
    friend auto operator<=>(const Appearance &, const Appearance &) = default;
};

template <class Entry> void sortByAppearance(std::vector<Entry> &entries)
{
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.seen < b.seen; });
}

} // namespace

const Tally *ProgressReport::column(const QString &key) const
{
    for (const auto &[columnKey, tally] : byColumn)
        if (columnKey == key)
            return &tally;
    return nullptr;
}

namespace ProgressAnalytics {

bool monthlyBuckets(const DayRange &range, ProgressPeriod period)
{
    return period == ProgressPeriod::year || range.length() > kLongestDailyChart;
}

ProgressReport build(
    ProgressPeriod period, const DayRange &range, std::span<const Task> tasks, const Clock &clock, bool withPrevious)
{
    const QDateTime now = clock.now();
    const QDate today = DayRange::dayOf(now);

    ProgressReport report;
    report.range = range;
    report.buckets = emptyBuckets(range, period, today);

    // Only the days up to today are counted. Each is looked at once for what it shares with every task: its weekday
    // and bucket.
    const QDate first = range.firstDay();
    const QDate lastCounted = std::min(range.lastDay(), today);
    const bool valid = first.isValid() && range.lastDay().isValid();
    const qint64 counted = valid ? std::max<qint64>(0, first.daysTo(lastCounted) + 1) : 0;
    report.countedDays = int(counted);
    struct CountedDay
    {
        int weekday = 0;
        Tally *bucket = nullptr;
        Tally tally;
    };
    std::vector<CountedDay> days(static_cast<size_t>(counted));
    const bool monthly = monthlyBuckets(range, period);
    const JalaliDate firstMonth = toJalali(first);
    for (qint64 i = 0; i < counted; ++i) {
        const QDate day = first.addDays(i);
        CountedDay &slot = days[size_t(i)];
        slot.weekday = iranWeekday(day);
        qint64 index = i;
        if (monthly) {
            const JalaliDate j = toJalali(day);
            index = qint64(j.year - firstMonth.year) * 12 + (j.month - firstMonth.month);
        }
        if (index >= 0 && index < qint64(report.buckets.size()))
            slot.bucket = &report.buckets[size_t(index)].tally;
    }

    // Task by task (each task's own progress stays at hand), over the counted days it can occur on. The entries by
    // column and by task are put in order of first appearance afterwards.
    struct ColumnEntry
    {
        QString key;
        Tally tally;
        Appearance seen;
    };
    struct TaskEntry
    {
        const Task *task = nullptr;
        Tally tally;
        Appearance seen;
    };
    std::vector<ColumnEntry> columns;
    std::vector<TaskEntry> byTask;
    QHash<QString, size_t> columnSlots;
    QHash<QString, size_t> taskSlots;
    // The task's stored progress by counted day, filled from its entries (one pass over them beats a lookup per
    // day) and emptied again as the days are visited.
    std::vector<const DayProgress *> stored(static_cast<size_t>(counted), nullptr);
    const qint64 firstJulian = first.toJulianDay();
    for (size_t position = 0; counted > 0 && position < tasks.size(); ++position) {
        const Task &task = tasks[position];
        if (task.isDeleted())
            continue;
        const TaskDayRule rule(task);
        const auto [from, to] = rule.window(first, lastCounted);
        if (from > to)
            continue;
        const qint64 begin = first.daysTo(from), end = first.daysTo(to);
        // A short span among many stored days is cheaper to look up day by day.
        const bool lookUp = (end - begin + 1) * kLookupsPerScannedEntry < task.progress.size();
        if (!lookUp) {
            for (const auto &[key, progress] : task.progress) {
                const QDate day = TaskDayRule::dayOfKey(key);
                const qint64 i = day.isValid() ? day.toJulianDay() - firstJulian : -1;
                if (i >= begin && i <= end)
                    stored[size_t(i)] = &progress;
            }
        }
        Tally *column = nullptr;
        Tally *own = nullptr;
        for (qint64 i = begin; i <= end; ++i) {
            const DayProgress *progress = std::exchange(stored[size_t(i)], nullptr);
            const QDate day = first.addDays(i);
            if (!rule.occursOn(day))
                continue;
            if (lookUp)
                progress = task.progress.find(dateKey(day));
            CountedDay &slot = days[size_t(i)];
            if (!own) {
                const Appearance seen{i, position};
                const QString columnKey = task.categoryId.value_or(QString());
                auto columnSlot = columnSlots.constFind(columnKey);
                if (columnSlot == columnSlots.cend()) {
                    columnSlot = columnSlots.insert(columnKey, columns.size());
                    columns.push_back({columnKey, Tally{}, seen});
                }
                ColumnEntry &columnEntry = columns[*columnSlot];
                columnEntry.seen = std::min(columnEntry.seen, seen);
                column = &columnEntry.tally;
                // Tasks are tallied by id; the task that appeared first stands for its id.
                auto taskSlot = taskSlots.constFind(task.id);
                if (taskSlot == taskSlots.cend()) {
                    taskSlot = taskSlots.insert(task.id, byTask.size());
                    byTask.push_back({&task, Tally{}, seen});
                }
                TaskEntry &taskEntry = byTask[*taskSlot];
                if (seen < taskEntry.seen) {
                    taskEntry.seen = seen;
                    taskEntry.task = &task;
                }
                own = &taskEntry.tally;
            }
            const TaskDay taskDay = TaskDay::of(progress, task.checklistTotal, now);
            report.total.add(taskDay);
            slot.tally.add(taskDay);
            report.byWeekday[size_t(slot.weekday)].add(taskDay);
            column->add(taskDay);
            own->add(taskDay);
            if (slot.bucket)
                slot.bucket->add(taskDay);
        }
    }

    sortByAppearance(columns);
    report.byColumn.reserve(columns.size());
    for (ColumnEntry &entry : columns)
        report.byColumn.emplace_back(std::move(entry.key), entry.tally);
    sortByAppearance(byTask);
    report.tasks.reserve(byTask.size());
    for (const TaskEntry &entry : byTask)
        report.tasks.push_back(TaskTally{*entry.task, entry.tally});

    // Strong days in a row; a day without tasks is neither active nor a break in the run.
    int run = 0;
    for (const CountedDay &day : days) {
        if (day.tally.count == 0)
            continue;
        run = percent::atLeast(*day.tally.percent(), kStrongDayPercent) ? run + 1 : 0;
        ++report.activeDays;
        report.bestStreak = std::max(report.bestStreak, run);
    }

    if (withPrevious)
        report.previousPercent = build(period, range.previous(period), tasks, clock, false).total.percent();
    return report;
}

double dayPercent(std::span<const Task> tasks, QDate day, const Clock &clock)
{
    return build(ProgressPeriod::day, DayRange(day, day), tasks, clock, false).percent();
}

} // namespace ProgressAnalytics
} // namespace vorela
