// The progress tab's rebuild (report, remarks, bars, rows, texts) for a week, a month and a year over 2,000 tasks,
// beside the report alone (what bench/analytics times) as the floor.
//
//   build/bench/progress_view [rounds]
//
// The goal is at most 1.5 times the floor for each range.

#include "bench_fixtures.h"
#include "core/clock.h"
#include "core/utils/dates.h"
#include "core/utils/jalali.h"
#include "data/models/category.h"
#include "data/models/task.h"
#include "services/progress/progress_analytics.h"
#include "state/progress/progress_view_model.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using vorela::bench::bestOf;

// The same mix as bench/analytics: a quarter each one-time, daily, weekly and weekly on listed weekdays, in five
// columns, about two thirds of the occurring days with progress.
std::vector<vorela::Task> makeTasks(int count, QDate first, QDate last)
{
    using namespace vorela;
    QRandomGenerator rng(14030101);
    const int span = int(first.daysTo(last)) + 1;
    std::vector<Task> tasks;
    for (int i = 0; i < count; ++i) {
        Task t;
        t.id = QStringLiteral("task-%1").arg(i);
        t.title = t.id;
        if (i % 3 != 0)
            t.categoryId = QStringLiteral("column-%1").arg(i % 5);
        t.checklistTotal = int(rng.bounded(6));
        const QDate start = first.addDays(int(rng.bounded(span)));
        t.date = dateKey(start);
        t.repeat = i % 4 == 0 ? TaskRepeat::none : (i % 4 == 1 ? TaskRepeat::daily : TaskRepeat::weekly);
        if (i % 4 == 3)
            t.weekdays = {int(rng.bounded(7)), int(rng.bounded(7)), int(rng.bounded(7))};
        for (QDate day = start; day <= last; day = day.addDays(1)) {
            if (!t.occursOn(day) || rng.bounded(3) == 0)
                continue;
            DayProgress p;
            p.status = TaskStatus(rng.bounded(4));
            p.checks = int(rng.bounded(6));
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
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const DayRange year = DayRange::of(ProgressPeriod::year, fromJalali(1403, 6, 1));
    ManualClock clock(QDateTime(year.lastDay(), QTime(21, 0)));
    const std::vector<Task> tasks = makeTasks(2000, year.previous(ProgressPeriod::year).firstDay(), year.lastDay());
    std::vector<Category> columns;
    for (int i = 0; i < 5; ++i) {
        Category c;
        c.id = QStringLiteral("column-%1").arg(i);
        c.title = QStringLiteral("ستون %1").arg(i);
        c.startTime = QStringLiteral("%1:00").arg(6 + 3 * i, 2, 10, QLatin1Char('0'));
        c.endTime = QStringLiteral("%1:00").arg(8 + 3 * i, 2, 10, QLatin1Char('0'));
        columns.push_back(c);
    }

    std::printf("Progress tab rebuild over %zu tasks, best of %d (floor: the report alone)\n", tasks.size(), rounds);
    const struct { const char *name; ProgressPeriod period; } ranges[] = {
        {"week", ProgressPeriod::week}, {"month", ProgressPeriod::month}, {"year", ProgressPeriod::year}};
    for (const auto &entry : ranges) {
        const DayRange range = DayRange::of(entry.period, year.lastDay());
        const double floor = bestOf(rounds, [&] { ProgressAnalytics::build(entry.period, range, tasks, clock); });
        const double view = bestOf(rounds, [&] {
            progress_view::build(entry.period, range, tasks, columns, Space::daily, {}, clock);
        });
        std::printf("  %-5s %8.2f ms rebuild, %8.2f ms report alone, ratio %.2f\n", entry.name, view * 1e3,
            floor * 1e3, view / floor);
    }
    return 0;
}
