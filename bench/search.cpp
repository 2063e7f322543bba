// The task search and the week grid at realistic sizes.
//
//   build/bench/search [rounds]
//
// Search: 10,000 and then 50,000 live tasks in both spaces (six in ten one-off over the year around today, two
// in ten daily, two in ten weekly, many of the repeating ones with months of day progress), titled from a small
// Persian vocabulary so that short prefixes match thousands of tasks. A query is typed a letter at a time; each
// keystroke runs the whole search (match, next and last day, past counts, sort) over the prepared texts, as the
// search screen does, and is the best of its rounds. The goals: at 10,000 a mean under 2 ms and the slowest
// keystroke under 8 ms; at 50,000 the slowest under one frame (16 ms). The preparation (texts and days worked
// out once per planner change) and the search without it are timed apart.
//
// Week grid: 500 tasks of one space over 8 columns (a few in none), the grid of one week built and every cell
// turned into what the screen reads.

#include "bench_fixtures.h"
#include "core/utils/dates.h"
#include "data/models/category.h"
#include "data/models/task.h"
#include "services/search/task_search.h"
#include "state/shared/planner_state.h"
#include "state/week/week_grid_model.h"

#include <QDate>
#include <QRandomGenerator>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace vorela;

using vorela::bench::bestOf;

const QStringList kWords = {
    QStringLiteral("مطالعه"), QStringLiteral("کتاب"),  QStringLiteral("ورزش"),   QStringLiteral("نماز"),
    QStringLiteral("درس"),    QStringLiteral("ریاضی"), QStringLiteral("دینی"),   QStringLiteral("جلسه"),
    QStringLiteral("خرید"),   QStringLiteral("تماس"),  QStringLiteral("گزارش"),  QStringLiteral("پروژه"),
    QStringLiteral("مرور"),   QStringLiteral("فصل"),   QStringLiteral("تمرین"),  QStringLiteral("صبحگاهی"),
    QStringLiteral("هفتگی"),  QStringLiteral("شیمی"),  QStringLiteral("فیزیک"),  QStringLiteral("زبان"),
};

std::vector<Task> makeTasks(int count, QDate today, int columns, bool bothSpaces)
{
    QRandomGenerator rng(14040723);
    std::vector<Task> tasks;
    tasks.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        Task t;
        t.id = QStringLiteral("task-%1").arg(i);
        t.space = bothSpaces && i % 3 == 0 ? Space::study : Space::daily;
        t.title = kWords[int(rng.bounded(kWords.size()))] + QLatin1Char(' ') + kWords[int(rng.bounded(kWords.size()))]
                  + QLatin1Char(' ') + QString::number(rng.bounded(40));
        if (i % 4 == 0)
            t.description = kWords[int(rng.bounded(kWords.size()))] + QStringLiteral(" و ")
                            + kWords[int(rng.bounded(kWords.size()))];
        if (i % 11 != 0)
            t.categoryId = QStringLiteral("column-%1").arg(i % columns);
        if (i % 3 != 1)
            t.startTime = QStringLiteral("%1:%2").arg(5 + int(rng.bounded(18)), 2, 10, QLatin1Char('0')).arg(
                int(rng.bounded(4)) * 15, 2, 10, QLatin1Char('0'));
        const int kind = int(rng.bounded(10));
        QDate start;
        if (kind < 6) {
            start = today.addDays(int(rng.bounded(365)) - 182);
        } else {
            t.repeat = kind < 8 ? TaskRepeat::daily : TaskRepeat::weekly;
            if (t.repeat == TaskRepeat::weekly)
                t.weekdays = {int(rng.bounded(7)), int(rng.bounded(7))};
            start = today.addDays(-int(rng.bounded(200)));
            // Up to four months of recorded days.
            for (QDate d = std::max(start, today.addDays(-120)); d <= today; d = d.addDays(1)) {
                if (t.occursOn(d) && rng.bounded(3) != 0)
                    t = t.withProgress(d, DayProgress{rng.bounded(2) ? TaskStatus::done : TaskStatus::inProgress, 1,
                                                      0, std::nullopt});
            }
        }
        t.date = dateKey(start);
        tasks.push_back(std::move(t));
    }
    return tasks;
}

// One search run: the preparation, then the query typed a letter at a time, each keystroke the best of its
// rounds. A goal of 0 is not printed.
void searchRun(int count, int rounds, QDate today, double meanGoalMs, double slowestGoalMs)
{
    const std::vector<Task> tasks = makeTasks(count, today, 8, true);
    TaskSearchIndex index;
    const double prepare = bestOf(rounds, [&] { index = TaskSearchIndex(tasks); });
    std::printf("search over %zu tasks in both spaces (best of %d rounds)\n", tasks.size(), rounds);
    std::printf("  prepare the texts (once per planner change)   %8.2f ms\n", prepare * 1e3);

    const QString typed = QStringLiteral("مطالعه کتاب");
    double worst = 0, sum = 0;
    int keystrokes = 0;
    std::printf("  %-14s %8s %10s\n", "query", "matches", "ms/key");
    for (int n = 1; n <= typed.size(); ++n) {
        const QString query = typed.left(n);
        size_t matches = 0;
        const double t = bestOf(rounds, [&] { matches = index.search(query, today).size(); });
        std::printf("  %-14s %8zu %10.2f\n", qPrintable(query.isEmpty() ? QStringLiteral("-") : query), matches,
                    t * 1e3);
        worst = std::max(worst, t);
        sum += t;
        ++keystrokes;
    }
    std::printf("  per keystroke: mean %.2f ms", sum / keystrokes * 1e3);
    if (meanGoalMs > 0)
        std::printf(" (goal: under %.0f ms)", meanGoalMs);
    std::printf(", slowest %.2f ms (goal: under %.0f ms)\n", worst * 1e3, slowestGoalMs);
    const double unprepared = bestOf(rounds, [&] { (void)searchTasks(tasks, QStringLiteral("م"), today); });
    std::printf("  one letter without the prepared texts          %8.2f ms\n", unprepared * 1e3);
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const QDate today(2025, 10, 15);

    // ---- Search: 10,000 tasks, then 50,000 (the slowest keystroke there still within one frame)
    searchRun(10000, rounds, today, 2.0, 8.0);
    searchRun(50000, rounds, today, 0.0, 16.0);

    // ---- Week grid
    std::vector<Category> columns;
    for (int c = 0; c < 8; ++c) {
        Category column;
        column.id = QStringLiteral("column-%1").arg(c);
        column.title = kWords[c];
        column.startTime = QStringLiteral("%1:00").arg(6 + 2 * c, 2, 10, QLatin1Char('0'));
        column.endTime = QStringLiteral("%1:00").arg(8 + 2 * c, 2, 10, QLatin1Char('0'));
        columns.push_back(column);
    }
    const PlannerState state(makeTasks(500, today, 8, false), columns, Space::daily);
    const QDate saturday = startOfIranWeek(today);
    weekgrid::Grid grid;
    const double build = bestOf(rounds, [&] { grid = weekgrid::build(state, saturday); });
    int shownCells = 0;
    const double cells = bestOf(rounds, [&] {
        shownCells = 0;
        for (size_t d = 0; d < 7; ++d) {
            for (size_t c = 0; c < grid.columns.size(); ++c) {
                (void)weekgrid::cellData(grid.cells[d][c], grid.columns[c], grid.days[d], false);
                ++shownCells;
            }
        }
    });
    std::printf("week grid of %zu tasks, %zu columns, %d cells\n", state.allTasks().size(), grid.columns.size(),
                shownCells);
    std::printf("  build the week                                 %8.2f ms\n", build * 1e3);
    std::printf("  every cell as the screen reads it              %8.2f ms\n", cells * 1e3);
    return 0;
}
