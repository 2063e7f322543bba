#include "services/progress/progress_analytics.h"

#include "core/utils/dates.h"
#include "core/utils/jalali.h"
#include "services/progress/percent.h"

#include <QHash>
#include <algorithm>

namespace vorela {
namespace {

constexpr int kLongestDailyChart = 62; // more days than this are charted by month
constexpr int kLongestInitialChart = 7; // up to a week, days are labelled by their weekday initial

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

// A live task that can occur in the counted days, with the slots it fills once it has occurred.
struct Candidate
{
    const Task *task = nullptr;
    int column = -1;
    int slot = -1;
};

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

ProgressReport build(ProgressPeriod period, const DayRange &range, std::span<const Task> tasks, const Clock &clock,
                     bool withPrevious)
{
    const QDateTime now = clock.now();
    const QDate today = DayRange::dayOf(now);

    ProgressReport report;
    report.range = range;
    report.buckets = emptyBuckets(range, period, today);
    const bool monthly = monthlyBuckets(range, period);
    const JalaliDate firstMonth = toJalali(range.firstDay());

    // Only days up to today are counted. A task whose first day is after the last counted day, or whose end is
    // before the first, cannot occur on any of them (occursOn compares the same keys), so it is left out early.
    const QDate lastCounted = std::min(range.lastDay(), today);
    const QString firstKey = dateKey(range.firstDay());
    const QString lastKey = dateKey(lastCounted);
    std::vector<Candidate> live;
    for (const Task &task : tasks) {
        if (task.isDeleted() || task.date > lastKey || (task.repeatUntil && *task.repeatUntil < firstKey))
            continue;
        live.push_back(Candidate{&task});
    }

    QHash<QString, int> columnSlots;
    QHash<QString, int> taskSlots;
    int run = 0;
    for (const QDate day : range.days()) {
        if (day > today)
            break;
        ++report.countedDays;

        Tally *bucket = nullptr;
        qint64 index = range.firstDay().daysTo(day);
        if (monthly) {
            const JalaliDate j = toJalali(day);
            index = qint64(j.year - firstMonth.year) * 12 + (j.month - firstMonth.month);
        }
        if (index >= 0 && index < qint64(report.buckets.size()))
            bucket = &report.buckets[size_t(index)].tally;
        Tally &weekday = report.byWeekday[size_t(iranWeekday(day))];

        Tally dayTally;
        for (Candidate &candidate : live) {
            const Task &task = *candidate.task;
            if (!task.occursOn(day))
                continue;
            if (candidate.column < 0) {
                const QString key = task.categoryId.value_or(QString());
                const auto found = columnSlots.constFind(key);
                if (found != columnSlots.cend()) {
                    candidate.column = *found;
                } else {
                    candidate.column = int(report.byColumn.size());
                    columnSlots.insert(key, candidate.column);
                    report.byColumn.emplace_back(key, Tally{});
                }
            }
            if (candidate.slot < 0) {
                // Tasks are tallied by id: the first task seen with an id stands for it.
                const auto found = taskSlots.constFind(task.id);
                if (found != taskSlots.cend()) {
                    candidate.slot = *found;
                } else {
                    candidate.slot = int(report.tasks.size());
                    taskSlots.insert(task.id, candidate.slot);
                    report.tasks.push_back(TaskTally{task, Tally{}});
                }
            }
            const TaskDay taskDay = TaskDay::of(task, day, now);
            report.total.add(taskDay);
            dayTally.add(taskDay);
            weekday.add(taskDay);
            report.byColumn[size_t(candidate.column)].second.add(taskDay);
            report.tasks[size_t(candidate.slot)].tally.add(taskDay);
            if (bucket)
                bucket->add(taskDay);
        }

        // A day without tasks is neither active nor a break in the streak.
        if (dayTally.count == 0)
            continue;
        run = percent::atLeast(*dayTally.percent(), kStrongDayPercent) ? run + 1 : 0;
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
