// The reminder scheduler with a large planner: 2,000 tasks with mixed repeat rules and reminder kinds, planned
// over the 15-day window (capped at 400), and whole rescheduling runs against the stored signature maps (first
// run: everything handed over; unchanged: the diff alone; a few tasks edited). Then one engine check with the
// plan pending. Toasts and sounds go to no-op services; the store is a real one in a temporary folder.
#include "core/clock.h"
#include "core/utils/dates.h"
#include "data/local/local_store.h"
#include "services/alarm/alarm_engine.h"
#include "services/alarm/desktop_notifier.h"
#include "services/alarm/ring_player.h"
#include "services/reminder_scheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <random>

using namespace vorela;

namespace {

struct NullNotifier final : DesktopNotifier
{
    void init() override {}
    void show(int, const QString &, const QString &) override {}
};
struct NullPlayer final : RingPlayer
{
    void play(int, const QString &, bool, const QString &) override {}
    void stop(int) override {}
};

constexpr int kTasks = 2000;

std::vector<Task> makeTasks(QDate today)
{
    std::mt19937 random(20250321);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    std::vector<Task> tasks;
    tasks.reserve(kTasks);
    for (int i = 0; i < kTasks; ++i) {
        Task task;
        task.id = QStringLiteral("task-%1").arg(i, 5, 10, QLatin1Char('0'));
        task.title = QStringLiteral("کار شماره %1").arg(i);
        task.categoryId = QStringLiteral("col-%1").arg(pick(12));
        const int rule = pick(10);
        if (rule < 4) { // daily, started some time ago
            task.repeat = TaskRepeat::daily;
            task.date = dateKey(today.addDays(-pick(60)));
        } else if (rule < 7) { // weekly on one to three weekdays
            task.repeat = TaskRepeat::weekly;
            task.date = dateKey(today.addDays(-pick(30)));
            for (int d = 0, n = 1 + pick(3); d < n; ++d)
                task.weekdays.append(pick(7));
        } else { // one day, from last week to three weeks ahead
            task.date = dateKey(today.addDays(pick(28) - 7));
        }
        if (pick(10) < 9)
            task.startTime = QString::asprintf("%02d:%02d", pick(24), pick(12) * 5);
        const int kind = pick(10);
        task.reminderType = kind < 5 ? ReminderType::alarm : kind < 8 ? ReminderType::notification : ReminderType::none;
        task.reminderOffsetMinutes = pick(4) * 5;
        task.notifyBeforeMinutes = pick(3) == 0 ? 30 : 0;
        if (pick(5) == 0)
            task = task.withProgress(today.addDays(pick(3)), DayProgress{TaskStatus::done, 1, 0, std::nullopt});
        tasks.push_back(std::move(task));
    }
    return tasks;
}

void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

template <typename F>
double meanMs(int rounds, F &&work)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i)
        work();
    return timer.nsecsElapsed() / 1e6 / rounds;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quiet);

    const QDateTime now(QDate(2025, 3, 21), QTime(7, 0));
    ManualClock clock(now);
    const std::vector<Task> tasks = makeTasks(now.date());
    ColumnTitles titles;
    for (int c = 0; c < 12; ++c)
        titles.insert(QStringLiteral("col-%1").arg(c), QStringLiteral("ستون %1").arg(c));

    std::size_t planned = 0;
    const double planMs = meanMs(20, [&] { planned = ReminderScheduler::plan(tasks, now).size(); });

    QTemporaryDir dir;
    LocalStore store(dir.path());
    store.init();
    DesktopAlarmEngine engine(clock, std::make_unique<NullNotifier>(), std::make_unique<NullPlayer>());
    ReminderScheduler scheduler(store, engine, clock);
    scheduler.init();

    const double firstMs = meanMs(1, [&] { scheduler.reschedule(tasks, titles); });
    const int alarms = engine.pendingAlarms().size();
    const int notifications = engine.pendingNotifications().size();
    const double unchangedMs = meanMs(20, [&] { scheduler.reschedule(tasks, titles); });

    // Twenty tasks renamed: their reminders are handed over again.
    std::vector<Task> edited = tasks;
    for (int i = 0; i < 20; ++i)
        edited[std::size_t(i) * 97].title += QStringLiteral(" (ویرایش)");
    const double editedMs = meanMs(1, [&] { scheduler.reschedule(edited, titles); });

    // The engine's 5-second check with the plan pending and nothing due.
    const double checkUs = meanMs(2000, [&] { engine.check(); }) * 1e3;

    std::printf("reminder scheduler, %d tasks, %d days, limit %d\n", kTasks, ReminderScheduler::kDays,
                ReminderScheduler::kLimit);
    std::printf("  plan (%zu planned):                 %8.2f ms (mean of 20)\n", planned, planMs);
    std::printf("  first run (%d alarms, %d notes):  %8.2f ms (everything handed over, maps written)\n", alarms,
                notifications, firstMs);
    std::printf("  run, nothing changed:               %8.2f ms (mean of 20; diff only)\n", unchangedMs);
    std::printf("  run, 20 tasks renamed:              %8.2f ms\n", editedMs);
    std::printf("  engine check, %d pending, none due: %8.2f us (mean of 2000)\n", alarms + notifications, checkUs);
    return 0;
}
