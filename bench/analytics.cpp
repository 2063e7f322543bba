// The progress report of a whole Jalali year over 2,000 tasks of mixed repeat rules, with its comparison year.
//
//   build/bench/analytics [rounds]
//
// Today is the last day of the year, so every day of both years is counted: 2 × 365 days × the live tasks, one
// day test each, and a tally update for every task-day. The goal is well under one frame (16.7 ms) of work per
// month of range; the figure per month is printed beside the total. A month report and the today screen's day
// percent are timed as well.

#include "bench_fixtures.h"
#include "core/clock.h"
#include "core/utils/dates.h"
#include "core/utils/jalali.h"
#include "data/models/task.h"
#include "services/progress/progress_analytics.h"

#include <QDate>
#include <QRandomGenerator>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using vorela::bench::bestOf;

// Tasks that begin anywhere in the two years before `last`, a quarter each one-time, daily, weekly on the weekday
// of their date and weekly on listed weekdays; some repeating ones end early, one in fifty is deleted. About two
// thirds of the days a task occurs on carry progress.
std::vector<vorela::Task> makeTasks(int count, QDate first, QDate last)
{
    using namespace vorela;
    QRandomGenerator rng(14030101);
    const int span = int(first.daysTo(last)) + 1;
    std::vector<Task> tasks;
    tasks.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        Task t;
        t.id = QStringLiteral("task-%1").arg(i);
        t.title = t.id;
        if (i % 3 != 0)
            t.categoryId = QStringLiteral("column-%1").arg(i % 5);
        t.checklistTotal = int(rng.bounded(6)); // 0 .. 5
        const QDate start = first.addDays(int(rng.bounded(span)));
        t.date = dateKey(start);
        switch (i % 4) {
        case 0:
            t.repeat = TaskRepeat::none;
            break;
        case 1:
            t.repeat = TaskRepeat::daily;
            break;
        case 2:
            t.repeat = TaskRepeat::weekly;
            break;
        default:
            t.repeat = TaskRepeat::weekly;
            t.weekdays = {int(rng.bounded(7)), int(rng.bounded(7)), int(rng.bounded(7))};
            break;
        }
        if (t.repeat != TaskRepeat::none && i % 7 == 0)
            t.repeatUntil = dateKey(start.addDays(int(rng.bounded(120))));
        if (i % 50 == 49)
            t.deletedAt = last.startOfDay();
        for (QDate day = start; day <= last; day = day.addDays(1)) {
            if (!t.occursOn(day) || rng.bounded(3) == 0)
                continue;
            DayProgress p;
            p.status = TaskStatus(rng.bounded(4));
            p.checks = int(rng.bounded(6));
            p.spentSeconds = rng.bounded(3) == 0 ? qint64(rng.bounded(3600)) : 0;
            t.progress.set(dateKey(day), p);
        }
        tasks.push_back(std::move(t));
    }
    return tasks;
}

} // namespace

int main(int argc, char **argv)
{
    using namespace vorela;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    // Jalali 1403 (a leap year: 366 days) and 1402 before it.
    const DayRange year = DayRange::of(ProgressPeriod::year, fromJalali(1403, 6, 1));
    const DayRange before = year.previous(ProgressPeriod::year);
    ManualClock clock(QDateTime(year.lastDay(), QTime(21, 0)));
    const std::vector<Task> tasks = makeTasks(2000, before.firstDay(), year.lastDay());
    qint64 stored = 0;
    for (const Task &t : tasks)
        stored += t.progress.size();

    ProgressReport report;
    const double yearTime
        = bestOf(rounds, [&] { report = ProgressAnalytics::build(ProgressPeriod::year, year, tasks, clock); });
    const double months = 12.0;
    std::printf("Year report with its comparison year: %d + %d days, %zu tasks (%lld stored task-days), best of %d\n",
        year.length(), before.length(), tasks.size(), stored, rounds);
    std::printf("  %8.2f ms in all, %6.2f ms per month of range (one frame is 16.7 ms)\n", yearTime * 1e3,
        yearTime * 1e3 / months);
    std::printf("  %d task-days counted, %.1f %% (previous %.1f %%), best streak %d\n", report.total.count,
        report.percent(), report.previousPercent.value_or(-1), report.bestStreak);

    const DayRange month = DayRange::of(ProgressPeriod::month, fromJalali(1403, 12, 10));
    const double monthTime
        = bestOf(rounds, [&] { report = ProgressAnalytics::build(ProgressPeriod::month, month, tasks, clock); });
    std::printf("Month report (Esfand 1403, with the month before): %8.2f ms\n", monthTime * 1e3);

    double percent = 0;
    const double dayTime
        = bestOf(rounds, [&] { percent = ProgressAnalytics::dayPercent(tasks, year.lastDay(), clock); });
    std::printf("Day percent of the last day: %8.3f ms (%.1f %%)\n", dayTime * 1e3, percent);
    return 0;
}
