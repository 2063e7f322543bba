// Growth: the same work over a store of 10,000 and of 100,000 tasks (one year and ten years of a heavy user:
// about 27 tasks a day, every one-off task with its day record, the repeating ones with theirs), with a tenth as
// many of each other record (columns, notes, money records, books): 1,000 and 10,000 each. Each figure is
// printed at both sizes with the ratio; at ten times the records a ratio above about 13 grows worse than
// n log n. Resident memory is printed with the planner loaded at each size.
//
//   build/bench/scale [rounds] [tasks ...]      (default 5; best of the rounds)
//
// With sizes after the rounds (e.g. 10000 20000 50000 100000), the store's own figures (box open, first
// planner load, planner reload, resident memory) are printed once more at each of those sizes, per task, after
// the table: a cost per task that jumps once the data outgrows the processor's caches and then stays flat is
// linear with a larger constant, one that keeps rising grows faster than the work.
//
// Box open: the six boxes read and indexed. First planner load: the planner state right after the open (records
// still encoded). Planner reload: the same again, as after a sync that wrote records (a change of one task takes
// only that task: see "one day ticked"). Today list: the day's tasks with the done count and percent, as the today screen builds them.
// Search keystroke: the slowest keystroke of a query typed a letter at a time over the prepared texts (the
// preparation printed apart, made again as the search screen's model makes it after a planner reload). Week grid:
// the week built and every cell turned into what the screen reads.
// Reminder plan: the 15-day plan. Year report: the progress report of a Jalali year with its comparison year.
// One day ticked: what a tap on a task's day costs through the planner controller, with the search screen's model
// and the reminder scheduler following it: the record stored, the task taken into the state, its search entry
// prepared again and the query searched again, its reminders planned again (best of the rounds, 20 taps each).

#include "core/clock.h"
#include "core/utils/dates.h"
#include "core/utils/jalali.h"
#include "data/api/api_client.h"
#include "data/api/encrypted_file_secret_store.h"
#include "data/api/token_storage.h"
#include "data/local/local_store.h"
#include "data/models/book.h"
#include "data/models/category.h"
#include "data/models/money_transaction.h"
#include "data/models/note.h"
#include "data/models/task.h"
#include "data/repositories/planner_repository.h"
#include "services/progress/progress_analytics.h"
#include "services/reminder_scheduler.h"
#include "services/search/task_search.h"
#include "state/search/task_search_model.h"
#include "state/shared/planner_controller.h"
#include "state/shared/planner_reminders.h"
#include "state/shared/planner_state.h"
#include "state/shared/space_controller.h"
#include "state/shared/sync_revision.h"
#include "state/week/week_grid_model.h"

#include "bench_fixtures.h"
#include "store_fill.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using namespace vorela;

namespace {

using Steady = std::chrono::steady_clock;

using vorela::bench::bestOf;
using vorela::bench::kWords;
using vorela::bench::kTimedColumns;

double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

const QDate kToday(2025, 10, 15);

void fill(const QString &folder, int tasks)
{
    LocalStore store(folder);
    store.init();
    bench::fillStore(store, tasks, kToday);
}

// The planner's view of the scheduler, as the program hands it over.
struct SchedulerReminders final : PlannerReminders
{
    explicit SchedulerReminders(ReminderScheduler &scheduler) : scheduler(scheduler) {}
    QFuture<void> reschedule(const std::vector<Task> &tasks, const QHash<QString, QString> &titles) override
    {
        scheduler.reschedule(tasks, titles);
        return QtFuture::makeReadyFuture();
    }
    QFuture<void> rescheduleChanged(const std::vector<Task> &tasks, const QHash<QString, QString> &titles,
                                    const QStringList &changedIds) override
    {
        scheduler.rescheduleChanged(tasks, titles, changedIds);
        return QtFuture::makeReadyFuture();
    }
    void showStopwatch(const Task &, std::chrono::seconds, const QDateTime &) override {}
    void hideStopwatch(const QString &) override {}
    ReminderScheduler &scheduler;
};

// A store of `tasks` tasks written into `dir` by a child process, so that what the writing left on the heap is not
// counted as resident here; answers its size on disk.
qint64 writeStore(const QTemporaryDir &dir, int tasks)
{
    if (QProcess::execute(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("fill"), dir.path(), QString::number(tasks)})
        != 0) {
        std::fprintf(stderr, "could not write the store\n");
        std::exit(1);
    }
    qint64 bytes = 0;
    for (const char *name : LocalStore::boxNames)
        bytes += QFile(dir.filePath(QString::fromLatin1(name) + QLatin1String(".vbox"))).size();
    return bytes;
}

// The planner's repository over an open store, signed out (nothing is sent).
struct Repository
{
    Repository(LocalStore &store, const QString &folder)
        : secrets(folder + QStringLiteral("/tokens.bin")), tokens(secrets), client(tokens), planner(client, store)
    {
    }
    EncryptedFileSecretStore secrets;
    TokenStorage tokens;
    ApiClient client;
    PlannerRepository planner;
};

// Box open and first planner load, each the best of `rounds` over a fresh store (the page cache stays warm);
// `each` is handed the opened repository of every round.
struct OpenAndLoad
{
    double open = 1e300, load = 1e300;
    size_t live = 0;
};

template<typename F> OpenAndLoad openAndLoad(const QTemporaryDir &dir, int rounds, F &&each)
{
    OpenAndLoad best;
    for (int r = 0; r < rounds; ++r) {
        auto store = std::make_unique<LocalStore>(dir.path());
        auto start = Steady::now();
        store->init();
        best.open = std::min(best.open, std::chrono::duration<double>(Steady::now() - start).count());
        Repository held(*store, dir.path());
        start = Steady::now();
        const PlannerState state = PlannerState::load(held.planner, Space::daily);
        best.load = std::min(best.load, std::chrono::duration<double>(Steady::now() - start).count());
        best.live = state.allTasks().size();
        each(r, held.planner);
    }
    return best;
}

// Resident memory in a fresh process (the "memory" mode): before the store opens, with it open, with the planner
// loaded, and of one more list of the tasks.
QList<double> residentFigures(const QTemporaryDir &dir)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("memory"), dir.path()});
    child.waitForFinished(-1);
    QList<double> figures;
    for (const QByteArray &figure : child.readAllStandardOutput().trimmed().split(' '))
        figures.append(figure.toDouble());
    figures.resize(4);
    return figures;
}

struct Figures
{
    double open = 0, load = 0, today = 0, prepare = 0, keystroke = 0, week = 0, plan = 0, year = 0, memory = 0, before = 0, reload = 0, opened = 0, taskList = 0, tick = 0;
    size_t live = 0, todayCount = 0, planned = 0;
    qint64 bytes = 0;
};

Figures measure(int tasks, int rounds)
{
    Figures f;
    QTemporaryDir dir;
    f.bytes = writeStore(dir, tasks);

    const OpenAndLoad first = openAndLoad(dir, rounds, [](int, PlannerRepository &) {});
    f.open = first.open;
    f.load = first.load;
    f.live = first.live;
    const QList<double> resident = residentFigures(dir);
    f.before = resident[0];
    f.opened = resident[1];
    f.memory = resident[2];
    f.taskList = resident[3];
    LocalStore store(dir.path());
    store.init();
    Repository held(store, dir.path());
    PlannerRepository &repository = held.planner;
    const PlannerState state = PlannerState::load(repository, Space::daily);
    // What the planner does after a sync that wrote records or a column change: the whole state read again.
    f.reload = bestOf(rounds, [&] { (void)PlannerState::load(repository, Space::daily); });
    const ManualClock clock(QDateTime(kToday, QTime(9, 0)));

    f.today = bestOf(rounds, [&] {
        const std::vector<Task> day = state.tasksOn(kToday);
        f.todayCount = day.size();
        volatile double percent = day.empty() ? 0.0 : ProgressAnalytics::dayPercent(day, kToday, clock);
        (void)percent;
    });

    TaskSearchIndex index;
    f.prepare = bestOf(rounds, [&] { index.reset(state.allTasks()); });
    const QString typed = QStringLiteral("مطالعه کتاب");
    for (int n = 1; n <= typed.size(); ++n) {
        const QString query = typed.left(n);
        f.keystroke = std::max(f.keystroke, bestOf(rounds, [&] { (void)index.search(query, kToday); }));
    }

    const QDate saturday = startOfIranWeek(kToday);
    f.week = bestOf(rounds, [&] {
        const weekgrid::Grid grid = weekgrid::build(state, saturday);
        for (size_t d = 0; d < 7; ++d) {
            for (size_t c = 0; c < grid.columns.size(); ++c)
                (void)weekgrid::cellData(grid.cells[d][c], grid.columns[c], grid.days[d], false);
        }
    });

    f.plan = bestOf(rounds, [&] { f.planned = ReminderScheduler::plan(state.allTasks(), clock.now()).size(); });

    const DayRange year = DayRange::of(ProgressPeriod::year, kToday);
    f.year = bestOf(rounds, [&] { (void)ProgressAnalytics::build(ProgressPeriod::year, year, state.allTasks(), clock); });

    {
        // Taps on today's tasks through the controller, the search model and the scheduler following it.
        bench::SilentAlarms alarms;
        ReminderScheduler scheduler(store, alarms, clock);
        SchedulerReminders reminders(scheduler);
        SpaceController spaces(store);
        SyncRevision revision;
        PlannerController::Options options;
        options.clock = &clock;
        options.debounce = std::chrono::hours(1); // no sync during the taps
        PlannerController planner(repository, spaces, revision, reminders, options);
        planner.rescheduleReminders().waitForFinished();
        TaskSearchModel search(clock);
        search.setPlanner(&planner);
        search.setQuery(QStringLiteral("مطالعه"));
        QStringList ids;
        for (const Task &task : planner.state().tasksOn(kToday))
            ids << task.id;
        int tap = 0;
        f.tick = bestOf(rounds, [&] {
            for (int i = 0; i < 20; ++i, ++tap) {
                const QString &id = ids[tap % ids.size()];
                const bool done = planner.state().taskById(id)->progressOn(kToday).status == TaskStatus::done;
                planner.setStatus(id, kToday, done ? TaskStatus::none : TaskStatus::done);
            }
        }) / 20;
    }
    return f;
}

// The store's figures at one size, in a store written by a child process as measure() does.
struct StoreFigures
{
    int tasks = 0;
    double open = 1e300, load = 1e300, reload = 0, opened = 0, loaded = 0;
    qint64 bytes = 0;
};

StoreFigures measureStore(int tasks, int rounds)
{
    StoreFigures f;
    f.tasks = tasks;
    QTemporaryDir dir;
    f.bytes = writeStore(dir, tasks);
    const OpenAndLoad first = openAndLoad(dir, rounds, [&](int r, PlannerRepository &repository) {
        if (r == 0)
            f.reload = bestOf(rounds, [&] { (void)PlannerState::load(repository, Space::daily); });
    });
    f.open = first.open;
    f.load = first.load;
    const QList<double> resident = residentFigures(dir);
    f.opened = resident[1] - resident[0];
    f.loaded = resident[2] - resident[0];
    return f;
}

void printStoreGrowth(const std::vector<int> &sizes, int rounds)
{
    std::vector<StoreFigures> all;
    for (int tasks : sizes)
        all.push_back(measureStore(tasks, rounds));
    std::printf("the store at each size (best of %d rounds; microseconds and kilobytes per task)\n", rounds);
    std::printf("  %8s %9s %11s %11s %11s %11s %11s\n", "tasks", "disk MB", "box open", "first load", "reload",
                "KB open", "KB loaded");
    for (const StoreFigures &f : all) {
        const double n = f.tasks;
        std::printf("  %8d %9.1f %11.2f %11.2f %11.2f %11.2f %11.2f\n", f.tasks, f.bytes / 1e6, f.open * 1e6 / n,
                    f.load * 1e6 / n, f.reload * 1e6 / n, f.opened * 1024 / n, f.loaded * 1024 / n);
    }
}

// Per-task cost of the figures that read every task, at several sizes: a cost that grows with the size is a
// fault; one that steps up once the tasks no longer fit in the processor's caches and then stays flat is linear
// with a larger constant.
//   build/bench/scale curve [rounds] [sizes...]      (default 3 rounds; 10,000 to 150,000 tasks)
void curve(int rounds, const std::vector<int> &sizes)
{
    std::printf("per task, ns (best of %d rounds); tasks of the daily space's state in brackets\n", rounds);
    std::printf("  %8s %9s %12s %12s %12s %12s\n", "tasks", "(live)", "today list", "search prep", "week grid",
                "reminders");
    for (const int tasks : sizes) {
        QTemporaryDir dir;
        writeStore(dir, tasks);
        LocalStore store(dir.path());
        store.init();
        Repository held(store, dir.path());
        PlannerRepository &repository = held.planner;
        const PlannerState state = PlannerState::load(repository, Space::daily);
        const ManualClock clock(QDateTime(kToday, QTime(9, 0)));
        const double n = double(tasks) / 1e9;
        const double today = bestOf(rounds, [&] { (void)state.tasksOn(kToday); });
        TaskSearchIndex index;
        const double prepare = bestOf(rounds, [&] { index.reset(state.allTasks()); });
        const QDate saturday = startOfIranWeek(kToday);
        const double week = bestOf(rounds, [&] { (void)weekgrid::build(state, saturday); });
        const double plan = bestOf(rounds, [&] { (void)ReminderScheduler::plan(state.allTasks(), clock.now()); });
        std::printf("  %8d %9zu %12.1f %12.1f %12.1f %12.1f\n", tasks, state.allTasks().size(), today / n,
                    prepare / n, week / n, plan / n);
    }
}

void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    if (argc == 4 && qstrcmp(argv[1], "fill") == 0) {
        fill(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
        return 0;
    }
    if (argc == 3 && qstrcmp(argv[1], "memory") == 0) {
        const double before = residentMb();
        const QString folder = QString::fromLocal8Bit(argv[2]);
        LocalStore store(folder);
        store.init();
        const double opened = residentMb();
        Repository held(store, folder);
        PlannerRepository &repository = held.planner;
        const PlannerState state = PlannerState::load(repository, Space::daily);
        const double loaded = residentMb();
        {
            // How much of it the tasks themselves take: the same list built again beside the loaded one.
            const std::vector<Task> copy = repository.tasks();
            std::printf("%.1f %.1f %.1f %.1f\n", before, opened, loaded, residentMb() - loaded);
        }
        return state.allTasks().empty() ? 1 : 0;
    }
    if (argc >= 2 && qstrcmp(argv[1], "curve") == 0) {
        std::vector<int> sizes;
        for (int a = 3; a < argc; ++a)
            sizes.push_back(std::atoi(argv[a]));
        if (sizes.empty())
            sizes = {10000, 20000, 40000, 70000, 100000, 150000};
        curve(argc > 2 ? std::max(1, std::atoi(argv[2])) : 3, sizes);
        return 0;
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const Figures small = measure(10000, rounds);
    const Figures large = measure(100000, rounds);

    std::printf("growth from 10,000 to 100,000 tasks (best of %d rounds; ms; ratio above ~13: worse than n log n)\n",
                rounds);
    std::printf("  store: %.1f MB and %.1f MB on disk; %zu and %zu live tasks of the daily space's state\n",
                small.bytes / 1e6, large.bytes / 1e6, small.live, large.live);
    std::printf("  %-36s %10s %10s %8s\n", "figure", "10,000", "100,000", "ratio");
    auto row = [](const char *name, double a, double b) {
        std::printf("  %-36s %10.2f %10.2f %8.1f\n", name, a * 1e3, b * 1e3, b / a);
    };
    row("box open (six boxes)", small.open, large.open);
    row("first planner load", small.load, large.load);
    row("planner reload (after a sync)", small.reload, large.reload);
    row("today list", small.today, large.today);
    row("search: preparation", small.prepare, large.prepare);
    row("search: slowest keystroke", small.keystroke, large.keystroke);
    row("week grid", small.week, large.week);
    row("reminder plan", small.plan, large.plan);
    row("year progress report", small.year, large.year);
    row("one day ticked (store to reminders)", small.tick, large.tick);
    std::printf("  today's tasks %zu and %zu; reminders planned %zu and %zu\n", small.todayCount, large.todayCount,
                small.planned, large.planned);
    std::printf("  resident memory of a fresh process, MB        10,000    100,000\n");
    std::printf("    before the store opens                    %8.1f %10.1f\n", small.before, large.before);
    std::printf("    store open                                %8.1f %10.1f\n", small.opened, large.opened);
    std::printf("    planner loaded (the figure)               %8.1f %10.1f\n", small.memory, large.memory);
    std::printf("    one more list of the tasks alone          %8.1f %10.1f\n", small.taskList, large.taskList);
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i)
        if (const int tasks = std::atoi(argv[i]); tasks > 0)
            sizes.push_back(tasks);
    if (!sizes.empty())
        printStoreGrowth(sizes, rounds);
    return 0;
}
