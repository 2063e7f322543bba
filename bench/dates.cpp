// Jalali conversion, ours against ICU's Persian calendar, and the day test of the planner's tasks.
//
//   build/bench/dates [rounds]
//
// 1. Every day from 1921-03-21 to 2099-12-31 converted to Jalali and back, by our break-table conversion and by
//    ICU in the same run; best round of each, the time per day and the ratio.
// 2. Task::occursOn for 10,000 tasks of mixed repeat rules over 15 days (the reminder planning window).

#include "../tests/support/icu_persian.h"
#include "core/utils/dates.h"
#include "core/utils/jalali.h"
#include "data/models/task.h"

#include <QDate>
#include <QRandomGenerator>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Keeps the fastest round, since other load on the machine can only lengthen one. With zero rounds
// it would answer the 1e300 it starts from, so callers pass at least 1.
template <class Fn>
double bestOf(int rounds, Fn &&fn)
{
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        fn();
        best = std::min(best, secondsSince(start));
    }
    return best;
}

// The fixed seed gives the same tasks on every run, so timings can be compared. Adding, removing
// or reordering a draw from `rng` changes every task after it.
std::vector<vorela::Task> makeTasks(int count, QDate around)
{
    QRandomGenerator rng(20250321);
    std::vector<vorela::Task> tasks;
    tasks.reserve(count);
    for (int i = 0; i < count; ++i) {
        vorela::Task t;
        t.id = QStringLiteral("task-%1").arg(i);
        t.title = t.id;
        // bounded(120) gives 0 to 119, so dates run from 109 days before `around` to 10 days after
        // it, and some tasks begin inside the measured window.
        t.date = vorela::dateKey(around.addDays(-int(rng.bounded(120)) + 10));
        switch (i % 4) {
        case 0:
            t.repeat = vorela::TaskRepeat::none;
            break;
        case 1:
            t.repeat = vorela::TaskRepeat::daily;
            // Every second daily task gets an end date: i = 1 and 9 do, i = 5 does not. It falls 0
            // to 29 days after `around`, so some end within the 15 days and others outlast them.
            if (i % 8 == 1)
                t.repeatUntil = vorela::dateKey(around.addDays(int(rng.bounded(30))));
            break;
        case 2:
            t.repeat = vorela::TaskRepeat::weekly; // the weekday of its date
            break;
        default:
            t.repeat = vorela::TaskRepeat::weekly;
            // The two draws may be equal, leaving the same weekday listed twice.
            t.weekdays = {int(rng.bounded(7)), int(rng.bounded(7))};
            break;
        }
        tasks.push_back(std::move(t));
    }
    return tasks;
}

} // namespace

int main(int argc, char **argv)
{
    // atoi answers 0 for text that is not a number; the max lifts that, and negatives, to one
    // round.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QDate first(1921, 3, 21), last(2099, 12, 31);
    // daysTo leaves out the starting day, so 1 is added to count both ends.
    const qint64 days = first.daysTo(last) + 1;

    // The sums keep the conversions from being optimised away. They grow over all rounds, so they
    // compare only because both sides run equally many.
    qint64 sinkOurs = 0, sinkIcu = 0;
    const double ours = bestOf(rounds, [&] {
        for (QDate d = first; d <= last; d = d.addDays(1)) {
            const vorela::JalaliDate j = vorela::toJalali(d);
            sinkOurs += j.day + vorela::fromJalali(j).toJulianDay();
        }
    });
    // Built outside the timed lambda, so its setup is not counted.
    vorela::testing::IcuPersianCalendar icu;
    const double theirs = bestOf(rounds, [&] {
        for (QDate d = first; d <= last; d = d.addDays(1)) {
            const vorela::JalaliDate j = icu.toJalali(d);
            sinkIcu += j.day + icu.fromJalali(j.year, j.month, j.day).toJulianDay();
        }
    });
    std::printf("Jalali round trip of %lld days (1921-03-21 .. 2099-12-31), best of %d rounds\n", days, rounds);
    std::printf("  ours  %8.2f ms  %7.1f ns/day\n", ours * 1e3, ours * 1e9 / double(days));
    std::printf("  ICU   %8.2f ms  %7.1f ns/day\n", theirs * 1e3, theirs * 1e9 / double(days));
    std::printf("  ICU / ours = %.1fx%s\n", theirs / ours, sinkOurs == sinkIcu ? "" : "  (RESULTS DIFFER)");

    const QDate today(2025, 3, 18);
    const std::vector<vorela::Task> tasks = makeTasks(10000, today);
    qint64 hits = 0;
    const double occurs = bestOf(rounds, [&] {
        // Cleared each round, so the printed count covers one pass.
        hits = 0;
        for (int offset = 0; offset < 15; ++offset) {
            const QDate day = today.addDays(offset);
            for (const vorela::Task &t : tasks)
                hits += t.occursOn(day) ? 1 : 0;
        }
    });
    std::printf("Task::occursOn, 10000 tasks x 15 days, best of %d rounds\n", rounds);
    // 150000 is 10000 tasks times 15 days and must follow either if changed.
    std::printf("  %8.2f ms  %7.1f ns/call  (%lld occurrences)\n", occurs * 1e3, occurs * 1e9 / 150000.0, hits);
    return sinkOurs == sinkIcu ? 0 : 1;
}
