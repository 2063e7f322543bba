// The alarm engine's 5-second check with a full plan pending: 400 requests over 15 days (the reminder cap),
// first with nothing due (every tick of the day), then with all 400 due at once (the worst tick after a long
// sleep). Toasts and sounds go to no-op services, so the figures are the engine's own work.
#include "core/clock.h"
#include "services/alarm/alarm_engine.h"
#include "services/alarm/alarm_request.h"
#include "services/alarm/desktop_notifier.h"
#include "services/alarm/ring_player.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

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

constexpr int kRequests = 400;

// Requests `step` seconds apart from `first` on.
std::unique_ptr<DesktopAlarmEngine> filledEngine(const Clock &clock, const QDateTime &first, qint64 step)
{
    auto engine = std::make_unique<DesktopAlarmEngine>(clock, std::make_unique<NullNotifier>(),
                                                       std::make_unique<NullPlayer>());
    for (int i = 0; i < kRequests; ++i) {
        const QDateTime at = first.addSecs(i * step);
        TaskAlarmInput input{QStringLiteral("task-%1").arg(i), QStringLiteral("کار شماره %1").arg(i), at.date(), at,
                             QStringLiteral("الان وقتشه، ساعت ۰۸:۰۰"), kDefaultAlarmSound};
        engine->set(taskAlarmRequest(input));
    }
    return engine;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QDateTime start(QDate(2025, 3, 21), QTime(8, 0));
    ManualClock clock(start.addSecs(-60));

    QElapsedTimer timer;
    timer.start();
    auto engine = filledEngine(clock, start, 54 * 60); // one every 54 minutes: 15 days
    const double setUs = timer.nsecsElapsed() / 1e3;

    constexpr int kRounds = 2000;
    timer.restart();
    for (int i = 0; i < kRounds; ++i)
        engine->check();
    const double idleUs = timer.nsecsElapsed() / 1e3 / kRounds;

    // Every request due, well inside its window: each one rings (and publishes the growing set).
    clock.set(start.addSecs(kRequests));
    auto due = filledEngine(clock, start, 1); // the last 400 seconds
    timer.restart();
    due->check();
    const double allDueMs = timer.nsecsElapsed() / 1e6;
    const int rang = due->ringing().size();

    std::printf("alarm engine, %d pending requests\n", kRequests);
    std::printf("  build and set %d requests:   %10.1f us\n", kRequests, setUs);
    std::printf("  check, nothing due:          %10.2f us per check (mean of %d)\n", idleUs, kRounds);
    std::printf("  check, all due (%d rang):   %10.2f ms\n", rang, allDueMs);
    return 0;
}
