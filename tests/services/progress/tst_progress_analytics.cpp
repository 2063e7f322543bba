/*
 * Checks the progress analytics against hand-worked figures, boundary cases and a second, simpler
 * calculation. Small builders make tasks with per-day records, a ManualClock fixes what "today"
 * is, and Analytics::build turns tasks plus a day range into a report whose totals, rows, columns,
 * weekdays and buckets are compared. Most tests share one hand-made set of six tasks and the week
 * around kNow, so changing a record there shifts the expected numbers of several tests. The last
 * test feeds random tasks to the report and to a day-by-day walk, and both must give the same
 * figures.
 */
#include "core/clock.h"
#include "core/utils/dates.h"
#include "data/models/task.h"
#include "scoped_zone.h"
#include "services/progress/progress_analytics.h"

#include <QRandomGenerator>
#include <QtTest>
#include <map>
#include <vector>

using vorela::DayProgress;
using vorela::DayRange;
using vorela::ManualClock;
using vorela::ProgressPeriod;
using vorela::ProgressReport;
using vorela::Task;
using vorela::TaskRepeat;
using vorela::TaskStatus;
namespace Analytics = vorela::ProgressAnalytics;

// The data tables store their cells as QVariant, so a type used in addColumn and QFETCH has to be
// known to Qt's meta-type system.
Q_DECLARE_METATYPE(ProgressPeriod)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// The Iran week of 2 to 8 Farvardin 1404, seen on its Tuesday at noon: Saturday to Tuesday are counted.
const QDate kSaturday(2025, 3, 22);
// Both ends belong to the range: adding 6 days to 22 March gives 28 March, seven days in all.
const DayRange kWeek(kSaturday, kSaturday.addDays(6));
// The date puts four days of kWeek in the count, and the hour matters too, because a running
// stopwatch is measured up to this moment.
const QDateTime kNow(QDate(2025, 3, 25), QTime(12, 0));

// The braces fill DayProgress by position, so these arguments must keep the order of its members.
// The defaults give a record with a bare status: no ticks, no time, no running stopwatch.
DayProgress progress(TaskStatus status, int checks = 0, qint64 spent = 0, std::optional<QDateTime> timer = std::nullopt)
{
    return DayProgress{status, checks, spent, timer};
}

// Weekdays, end date and deletion are left unset for the caller to fill in. A task made without a
// column is later tallied under the empty column key.
Task task(const QString &id, const char *date, TaskRepeat repeat, int checklistTotal,
    std::optional<QString> column = std::nullopt)
{
    Task t;
    t.id = id;
    t.title = QStringLiteral("task ") + id;
    t.date = QString::fromLatin1(date);
    t.repeat = repeat;
    t.checklistTotal = checklistTotal;
    t.categoryId = column;
    return t;
}

// The day is a text key such as 2025-03-22, the same form that vorela::dateKey produces for the
// generated tasks.
void set(Task &t, const char *day, const DayProgress &p) { t.progress.set(QString::fromLatin1(day), p); }

// The hand-made set, in list order A to F:
//  A one-time on Sunday, done, 25 minutes, morning column;
//  B daily from the Thursday before, checklist of 4, morning column: Sat 2 of 4 with a running stopwatch, Sun
//    done, Mon 4 of 4 (still in progress), Tue failed;
//  C weekly on Saturday and Monday, no checklist, no column: Sat in progress, Mon done;
//  D weekly on its date's weekday (Tuesday 18 March), evening column: done on both Tuesdays;
//  E daily and done every day, but deleted;
//  F daily on Saturday and Sunday only (ends), checklist of 2, no column: Sat 7 ticks of 2.
std::vector<Task> fixture(const QString &ids)
{
    const QString morning = QStringLiteral("c-morning"), evening = QStringLiteral("c-evening");
    Task a = task("A", "2025-03-23", TaskRepeat::none, 1, morning);
    set(a, "2025-03-23", progress(TaskStatus::done, 1, 1500));
    // B covers the scoring rules: 2 of 4 ticks is 0.5, done is 1, a full checklist still in
    // progress stops at 0.99, and failed is 0. Together that is 2.49 over 4 days, or 62.25
    // percent. Its time is 1,919 + 600 = 2,519 seconds.
    Task b = task("B", "2025-03-20", TaskRepeat::daily, 4, morning);
    // 120 s stored and 1,799.5 s running at noon on Tuesday: 1,919 whole seconds.
    set(b, "2025-03-22", progress(TaskStatus::inProgress, 2, 120, kNow.addMSecs(-1'799'500)));
    set(b, "2025-03-23", progress(TaskStatus::done, 4, 600));
    set(b, "2025-03-24", progress(TaskStatus::inProgress, 4));
    set(b, "2025-03-25", progress(TaskStatus::failed));
    Task c = task("C", "2025-03-22", TaskRepeat::weekly, 0);
    // Weekdays count from Saturday as 0, so 2 is Monday. With no checklist to measure, the day in
    // progress is worth one half: 0.5 + 1 = 1.5 over two days.
    c.weekdays = {0, 2};
    set(c, "2025-03-22", progress(TaskStatus::inProgress));
    set(c, "2025-03-24", progress(TaskStatus::done));
    // The weekday list stays empty here, so the repeat falls back on the weekday of the task's own
    // date. 18 March 2025 was a Tuesday, which makes 25 March the one due day inside kWeek.
    Task d = task("D", "2025-03-18", TaskRepeat::weekly, 1, evening);
    set(d, "2025-03-18", progress(TaskStatus::done, 1));
    set(d, "2025-03-25", progress(TaskStatus::done, 1));
    Task e = task("E", "2025-03-01", TaskRepeat::daily, 1, morning);
    for (const char *day : {"2025-03-20", "2025-03-21", "2025-03-22", "2025-03-23", "2025-03-24", "2025-03-25"})
        set(e, day, progress(TaskStatus::done, 1));
    // The deletion falls on Monday, after several done days of the week. The expected count is
    // still 0: a deleted task drops out of the past as well, not just from the day it was deleted.
    e.deletedAt = QDateTime(QDate(2025, 3, 24), QTime(9, 0));
    Task f = task("F", "2025-03-22", TaskRepeat::daily, 2);
    // The end date is itself a due day, so F counts twice. Sunday has no record and counts as a
    // day without status, while Saturday's 7 ticks of 2 are held at 0.99: 0.99 over 2 days is 49.5
    // percent.
    f.repeatUntil = QStringLiteral("2025-03-23");
    set(f, "2025-03-22", progress(TaskStatus::inProgress, 7));

    std::vector<Task> tasks;
    // The loop runs over A to F, so the result keeps list order however the letters in ids are
    // arranged. Tests on row order depend on this.
    for (const Task &t : {a, b, c, d, e, f})
        if (ids.contains(t.id))
            tasks.push_back(t);
    return tasks;
}

// Reduces the task rows to their ids, in report order, so that one comparison covers both which
// tasks appear and how they are sorted.
QStringList idsOf(const ProgressReport &report)
{
    QStringList ids;
    for (const auto &entry : report.tasks)
        ids << entry.task.id;
    return ids;
}

// One-time tasks with the given day scores in hundredths (100 is done), one list per day from `first`.
std::vector<Task> scoredDays(QDate first, const std::vector<std::vector<int>> &days)
{
    std::vector<Task> tasks;
    for (size_t i = 0; i < days.size(); ++i) {
        const QDate day = first.addDays(qint64(i));
        for (int hundredths : days[i]) {
            // A checklist of 100 makes one tick worth one hundredth, so 57 ticks score 0.57.
            // Numbering by the current list size gives every task its own id, and the empty date
            // is a placeholder replaced on the next line.
            Task t = task(QStringLiteral("t%1").arg(tasks.size()), "", TaskRepeat::none, 100);
            t.date = vorela::dateKey(day);
            // A score of 100 needs the done status, because a task in progress with all its ticks
            // is held at 0.99. A score of 0 is a record in progress with no ticks, which still
            // counts as a task-day.
            t.progress.set(t.date,
                hundredths == 100 ? progress(TaskStatus::done, 100) : progress(TaskStatus::inProgress, hundredths));
            tasks.push_back(std::move(t));
        }
    }
    return tasks;
}

} // namespace

class TestProgressAnalytics : public QObject
{
    Q_OBJECT
private slots:
    void countsHandMadeSets_data()
    {
        QTest::addColumn<QString>("ids");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("score");
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("inProgress");
        QTest::addColumn<int>("failed");
        QTest::addColumn<int>("none");
        QTest::addColumn<qint64>("spent");
        QTest::addColumn<int>("activeDays");
        QTest::addColumn<int>("bestStreak");
        QTest::addColumn<double>("percent");
        QTest::addColumn<std::optional<double>>("previous");
        // A table row checks the type of the value streamed into it. A plain std::nullopt has a
        // type of its own and would not match the std::optional<double> column.
        const std::optional<double> absent;
        // Day percents of B: 50, 100, 99, 0: the run is 0, 1, 2, 0.
        QTest::newRow("one-time, done") << "A" << 1 << 1.0 << 1 << 0 << 0 << 0 << qint64(1500) << 1 << 1 << 100.0
                                        << absent;
        // The previous value is 0 and not absent because B was due on Thursday and Friday of the
        // week before, with no record. It also shows that the earlier week is taken whole, not cut
        // after its Tuesday.
        QTest::newRow("daily with checks")
            << "B" << 4 << 2.49 << 1 << 2 << 1 << 0 << qint64(2519) << 4 << 2 << 62.25 << std::optional(0.0);
        // Saturday at 50 percent leaves the run at 0 and Monday at 100 starts it, so the best run
        // is 1. C begins on this Saturday, so the week before has no task-days and its percent is
        // absent.
        QTest::newRow("weekly on listed days, no checklist")
            << "C" << 2 << 1.5 << 1 << 1 << 0 << 0 << qint64(0) << 2 << 1 << 75.0 << absent;
        QTest::newRow("weekly on its date's weekday")
            << "D" << 1 << 1.0 << 1 << 0 << 0 << 0 << qint64(0) << 1 << 1 << 100.0 << std::optional(100.0);
        QTest::newRow("deleted") << "E" << 0 << 0.0 << 0 << 0 << 0 << 0 << qint64(0) << 0 << 0 << 0.0 << absent;
        QTest::newRow("ends, ticks clamped")
            << "F" << 2 << 0.99 << 0 << 1 << 0 << 1 << qint64(0) << 2 << 1 << 49.5 << absent;
        // Days: Sat 1.99 of 3, Sun 2 of 3, Mon 1.99 of 2 (strong), Tue 1 of 2. The week before: B twice without
        // status and D done once.
        QTest::newRow("all together") << "ABCDEF" << 10 << 6.98 << 4 << 4 << 1 << 1 << qint64(4019) << 4 << 1 << 69.8
                                      << std::optional(100.0 / 3);
    }
    // Runs each subset of the hand-made tasks through the same week. QTEST compares a figure with
    // the table column of that name, so the names here must match those in the data function.
    void countsHandMadeSets()
    {
        QFETCH(QString, ids);
        const ManualClock clock(kNow);
        const ProgressReport r = Analytics::build(ProgressPeriod::week, kWeek, fixture(ids), clock);
        QCOMPARE(r.range, kWeek);
        QCOMPARE(r.countedDays, 4);
        QTEST(r.total.count, "count");
        QTEST(r.total.score, "score");
        QTEST(r.total.done, "done");
        QTEST(r.total.inProgress, "inProgress");
        QTEST(r.total.failed, "failed");
        QTEST(r.total.none, "none");
        QTEST(r.total.spentSeconds, "spent");
        QTEST(r.activeDays, "activeDays");
        QTEST(r.bestStreak, "bestStreak");
        QTEST(r.percent(), "percent");
        QFETCH(std::optional<double>, previous);
        // Presence is compared before the value, since an absent percent and a percent of 0 mean
        // different things and an empty optional must not be dereferenced.
        QCOMPARE(r.previousPercent.has_value(), previous.has_value());
        if (previous)
            QCOMPARE(*r.previousPercent, *previous);
        // With the last argument false the comparison with the period before is left out, even for
        // sets that have tasks in it.
        QVERIFY(!Analytics::build(ProgressPeriod::week, kWeek, fixture(ids), clock, false).previousPercent);
    }

    // Task and column rows are listed as they first turn up when walking the days, and within a
    // day in list order. A is first in the list but is due on Sunday, so it comes after Saturday's
    // B, C and F.
    void tallyRowsInOrderOfFirstAppearance()
    {
        const ManualClock clock(kNow);
        const ProgressReport r = Analytics::build(ProgressPeriod::week, kWeek, fixture("ABCDEF"), clock);

        // Saturday brings B, C, F (list order), Sunday A, Tuesday D.
        QCOMPARE(idsOf(r), QStringList({"B", "C", "F", "A", "D"}));
        QCOMPARE(r.tasks[0].tally.count, 4);
        QCOMPARE(r.tasks[0].tally.score, 2.49);
        QCOMPARE(r.tasks[2].tally.none, 1);

        // The morning column joins A and B: 1 + 4 days and 1 + 2.49 points. The tasks without a
        // column, C and F, share one row: 2 + 2 days and 1.5 + 0.99 points. E is deleted and adds
        // nothing to the morning column.
        QCOMPARE(r.byColumn.size(), size_t(3));
        QCOMPARE(r.byColumn[0].first, QStringLiteral("c-morning"));
        QCOMPARE(r.byColumn[1].first, QString()); // tasks without a column
        QCOMPARE(r.byColumn[2].first, QStringLiteral("c-evening"));
        QCOMPARE(r.byColumn[0].second.count, 5);
        QCOMPARE(r.byColumn[0].second.score, 3.49);
        QCOMPARE(r.byColumn[1].second.count, 4);
        QCOMPARE(r.byColumn[1].second.score, 2.49);
        QCOMPARE(r.column(QStringLiteral("c-evening"))->done, 1);

        // Saturday has B, C, F; Sunday A, B, F; Monday B, C; Tuesday B, D. B is also due from
        // Wednesday to Friday, but those days lie after today and stay at 0.
        const std::vector<int> weekdayCounts = {3, 3, 2, 2, 0, 0, 0};
        for (int weekday = 0; weekday < 7; ++weekday)
            QCOMPARE(r.byWeekday[size_t(weekday)].count, weekdayCounts[size_t(weekday)]);
        // Monday holds B at 0.99 and C at 1, so 1.99 over 2 is 99.5 percent.
        QCOMPARE(*r.byWeekday[2].percent(), 99.5);

        QCOMPARE(r.buckets.size(), size_t(7));
        const QStringList initials = {"ش", "ی", "د", "س", "چ", "پ", "ج"};
        // The week starts on Saturday, so bucket i and weekday i are the same day and one list of
        // counts serves both. Today is index 3 and is not marked as future; the first future day
        // is index 4.
        for (size_t i = 0; i < 7; ++i) {
            QCOMPARE(r.buckets[i].label, initials[qsizetype(i)]);
            QCOMPARE(r.buckets[i].future, i >= 4);
            QCOMPARE(r.buckets[i].tally.count, weekdayCounts[i]);
        }
        QCOMPARE(r.buckets[0].title, QStringLiteral("شنبه ۲ فروردین ۱۴۰۴"));
    }

    void rangeAfterTodayCountsNothing()
    {
        const ManualClock clock(kNow);
        // The shifted week runs from 29 March to 4 April, wholly after today. B is due on all its
        // days, so zeros here come from the cut at today and not from a lack of tasks.
        const DayRange next = kWeek.shift(ProgressPeriod::week, 1);
        const ProgressReport r = Analytics::build(ProgressPeriod::week, next, fixture("ABCDEF"), clock);
        QCOMPARE(r.countedDays, 0);
        QCOMPARE(r.activeDays, 0);
        QCOMPARE(r.bestStreak, 0);
        QCOMPARE(r.total.count, 0);
        QCOMPARE(r.percent(), 0.0);
        QVERIFY(r.tasks.empty() && r.byColumn.empty());
        // Buckets are laid out from the range alone, so a chart keeps its seven places even when
        // nothing is counted.
        QCOMPARE(r.buckets.size(), size_t(7));
        for (const auto &bucket : r.buckets)
            QVERIFY(bucket.future);
        QVERIFY(r.previousPercent);
        QCOMPARE(*r.previousPercent, 69.8); // this week so far
    }

    void strongDaysInARow_data()
    {
        QTest::addColumn<std::vector<std::vector<int>>>("days");
        QTest::addColumn<int>("activeDays");
        QTest::addColumn<int>("bestStreak");
        // The empty second day neither lengthens nor breaks the run: 100 gives 1, 90 gives 2, 50
        // resets to 0, then 85 and 80 give 1 and 2. It is not an active day, so five of the six
        // days are.
        QTest::newRow("runs 1, 2, 0, 1, 2 around an empty day")
            << std::vector<std::vector<int>>{{100}, {}, {90}, {50}, {85}, {80}} << 5 << 2;
        // The zero day is active, since a task was due, but it resets the run: 1, 2, 0, 1. The
        // best run is the longest one seen, not the one at the end.
        QTest::newRow("a failed day breaks the run")
            << std::vector<std::vector<int>>{{100}, {100}, {0}, {100}} << 4 << 2;
        // 0.57 + 0.69 + 0.97 + 0.97 is a hair under 3.2 in binary floating point: still exactly 80 %.
        QTest::newRow("80 from a sum") << std::vector<std::vector<int>>{{57, 69, 97, 97}, {80}} << 2 << 2;
        // The last day averages 79.5 and must not be rounded up to a strong day. The run goes 0,
        // 1, 2, 0, so the best stays at 2.
        QTest::newRow("79 is not strong") << std::vector<std::vector<int>>{{79}, {100}, {100}, {79, 80}} << 4 << 2;
        QTest::newRow("no tasks") << std::vector<std::vector<int>>{{}, {}} << 0 << 0;
    }
    void strongDaysInARow()
    {
        QFETCH(std::vector<std::vector<int>>, days);
        const QDate first(2025, 5, 1);
        const ManualClock clock(QDateTime(QDate(2025, 6, 1), QTime(8, 0)));
        // The range includes its last day, hence the minus one: six lists starting on 1 May end on
        // 6 May. The clock stands at 1 June, so no day is cut off as future.
        const DayRange range(first, first.addDays(qint64(days.size()) - 1));
        const ProgressReport r = Analytics::build(ProgressPeriod::custom, range, scoredDays(first, days), clock);
        QCOMPARE(r.countedDays, int(days.size()));
        QTEST(r.activeDays, "activeDays");
        QTEST(r.bestStreak, "bestStreak");
    }

    void bucketsByRangeLength_data()
    {
        QTest::addColumn<ProgressPeriod>("period");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QStringList>("labels"); // the first and the last few
        QTest::addColumn<int>("count");
        const QDate farvardinFirst(2025, 3, 21);
        QTest::newRow("year: 12 months") << ProgressPeriod::year << farvardinFirst << QDate(2026, 3, 20)
                                         << QStringList{"فرو", "ارد", "خرد", "تیر", "مرد", "شهر", "مهر", "آبا", "آذر",
                                                "دی", "بهم", "اسف"}
                                         << 12;
        // Farvardin and Ordibehesht have 31 days each, so 62 days fill exactly two months and
        // still get one bucket per day. One day more switches to months, and the third bucket then
        // holds the single day 1 Khordad.
        QTest::newRow("62 days by day number") << ProgressPeriod::custom << farvardinFirst << QDate(2025, 5, 21)
                                               << QStringList{"۱", "۲", "۳۰", "۳۱"} << 62;
        QTest::newRow("63 days by month")
            << ProgressPeriod::custom << farvardinFirst << QDate(2025, 5, 22) << QStringList{"فرو", "ارد", "خرد"} << 3;
        // One day longer than a week, so the labels are days of the Iranian month: 22 March is 2
        // Farvardin and 29 March is 9 Farvardin.
        QTest::newRow("8 days by day number")
            << ProgressPeriod::custom << kSaturday << kSaturday.addDays(7) << QStringList{"۲", "۹"} << 8;
        // 1 April is 12 Farvardin. A month range that starts in the middle keeps the real day
        // numbers and does not restart at 1.
        QTest::newRow("a month from its middle")
            << ProgressPeriod::month << QDate(2025, 4, 1) << QDate(2025, 4, 20) << QStringList{"۱۲", "۳۱"} << 20;
    }
    void bucketsByRangeLength()
    {
        QFETCH(ProgressPeriod, period);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QStringList, labels);
        QFETCH(int, count);
        const ManualClock clock(kNow);
        // The task list is empty on purpose: the number of buckets and their labels must follow
        // from the period and the range alone.
        const ProgressReport r = Analytics::build(period, DayRange(first, last), {}, clock, false);
        QCOMPARE(int(r.buckets.size()), count);
        QStringList got;
        for (const auto &bucket : r.buckets)
            got << bucket.label;
        // With 62 buckets and 4 expected labels, this keeps the first two and those from index 60
        // on. The bucket count was compared above, so the skipped middle is still covered by
        // number.
        if (count > labels.size()) // the first half of the expected labels open the list, the rest close it
            got = got.mid(0, labels.size() / 2) + got.mid(count - (labels.size() - labels.size() / 2));
        QCOMPARE(got, labels);
    }

    void monthlyBucketsCollectTheirDays()
    {
        // A daily task through the whole leap year 1403, seen after it: each month holds its own days.
        const DayRange year = DayRange::of(ProgressPeriod::year, QDate(2024, 6, 1));
        // The task starts before the Iranian year does and has no records, so every day of the
        // year adds one to the count and nothing to the score.
        Task daily = task("daily", "2024-01-01", TaskRepeat::daily, 1);
        const ManualClock clock(QDateTime(QDate(2025, 6, 1), QTime(8, 0)));
        const std::vector<Task> tasks = {daily};
        const ProgressReport r = Analytics::build(ProgressPeriod::year, year, tasks, clock, false);
        QCOMPARE(r.countedDays, 366);
        QCOMPARE(r.buckets.size(), size_t(12));
        // The first six months have 31 days and the others 30. Esfand has 30 only in a leap year,
        // so 6 × 31 + 6 × 30 gives the 366 days checked above.
        for (int month = 1; month <= 12; ++month)
            QCOMPARE(r.buckets[size_t(month - 1)].tally.count, month <= 6 ? 31 : 30);
        QCOMPARE(r.buckets[11].title, QStringLiteral("اسفند ۱۴۰۳"));
        QVERIFY(!r.buckets[11].future);

        // Seen on 10 Mehr 1403, the later months lie ahead and Mehr has its first ten days.
        const ManualClock mehr(QDateTime(QDate(2024, 10, 1), QTime(8, 0)));
        const ProgressReport partial = Analytics::build(ProgressPeriod::year, year, tasks, mehr, false);
        // Index 6 is Mehr, the seventh month. A month that contains today counts as begun, so it
        // is not future although most of it lies ahead.
        QCOMPARE(partial.buckets[6].tally.count, 10);
        QVERIFY(!partial.buckets[6].future);
        QVERIFY(partial.buckets[7].future);
    }

    // Days of 23 and 25 hours each fill their own bucket and weekday; Tehran's 2 Farvardin 1401 had no midnight.
    void clockChangeWeeks_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("saturday");
        // The clocks change on the Sunday after the given Saturday: 30 March has 23 hours, and in
        // the next row 26 October has 25. Stepping by 24 hours instead of by calendar day would go
        // wrong from there on.
        QTest::newRow("Berlin, spring") << QByteArray("Europe/Berlin") << QDate(2025, 3, 29);
        QTest::newRow("Berlin, autumn") << QByteArray("Europe/Berlin") << QDate(2025, 10, 25);
        QTest::newRow("Tehran, Farvardin 1401") << QByteArray("Asia/Tehran") << QDate(2022, 3, 19);
    }
    void clockChangeWeeks()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, saturday);
        // The zone comes first because the startOfDay calls below work in local time. They must
        // run while the tested zone is in force.
        const vorela::testing::ScopedTimeZone scoped(zone);
        Task daily = task("daily", "2020-01-01", TaskRepeat::daily, 1);
        // Done and no status alternate over the week. A day that slips into its neighbour's bucket
        // therefore shows up in the done figure, not just in the count.
        for (int i = 0; i < 7; ++i)
            daily.progress.set(
                vorela::dateKey(saturday.addDays(i)), progress(i % 2 ? TaskStatus::done : TaskStatus::none));
        // Ten days after Saturday is past the end of the week, so all seven days are counted.
        const ManualClock clock(saturday.addDays(10).startOfDay());
        // The fourth day is used to find the week. For Tehran that is 22 March 2022, the day
        // without a midnight, so startOfDay returns its first valid moment and the week must still
        // be found from it.
        const DayRange week = DayRange::of(ProgressPeriod::week, saturday.addDays(3).startOfDay());
        const std::vector<Task> tasks = {daily};
        const ProgressReport r = Analytics::build(ProgressPeriod::week, week, tasks, clock);
        QCOMPARE(r.countedDays, 7);
        QCOMPARE(r.total.count, 7);
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(r.buckets[size_t(i)].tally.count, 1);
            QCOMPARE(r.buckets[size_t(i)].tally.done, i % 2);
            QCOMPARE(r.byWeekday[size_t(i)].count, 1);
        }
        QCOMPARE(r.previousPercent, std::optional(0.0)); // the week before: seven days without status
    }

    void todayPercent_data()
    {
        QTest::addColumn<QString>("ids");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<double>("percent");
        // On Sunday A and B are both done, so 2 points over 2 tasks give 100.
        QTest::newRow("done and 1 of 4") << "AB" << QDate(2025, 3, 23) << 100.0;
        // B is at 0.5, C at 0.5 without a checklist and F at 0.99, which makes 1.99 over the 3
        // tasks due.
        QTest::newRow("Saturday") << "ABCDEF" << kSaturday << 1.99 / 3 * 100;
        QTest::newRow("no tasks") << "A" << QDate(2025, 3, 24) << 0.0;
        // B is due on Wednesday, but a day after today gives 0 just as a day without tasks does.
        QTest::newRow("a day after today") << "ABCDEF" << QDate(2025, 3, 26) << 0.0;
    }
    void todayPercent()
    {
        QFETCH(QString, ids);
        QFETCH(QDate, day);
        const ManualClock clock(kNow);
        QTEST(Analytics::dayPercent(fixture(ids), day, clock), "percent");
    }

    // One finished task and one tick of four add up to 1 + 0.25 = 1.25 over 2 tasks, which is 62.5
    // percent. Tasks weigh the same whatever the length of their checklist.
    void doneAndAQuarterMakeSixtyTwoAndAHalf()
    {
        Task done = task("x", "2025-03-25", TaskRepeat::none, 1);
        set(done, "2025-03-25", progress(TaskStatus::done, 1));
        Task quarter = task("y", "2025-03-25", TaskRepeat::none, 4);
        set(quarter, "2025-03-25", progress(TaskStatus::inProgress, 1));
        const ManualClock clock(kNow);
        const std::vector<Task> tasks = {done, quarter};
        QCOMPARE(Analytics::dayPercent(tasks, QDate(2025, 3, 25), clock), 62.5);
    }

    // The report is worked out task by task; the same figures come out of the plain day-by-day walk over every
    // task, with whatever keys, rules, ends and duplicate ids the records hold.
    void agreesWithTheDayByDayWalk()
    {
        // The fixed seed repeats the same tasks on every run, so a failure can be reproduced.
        // Adding or moving a draw below changes all the tasks that follow it.
        QRandomGenerator rng(1404);
        const QDate first(2025, 1, 1);
        std::vector<Task> tasks;
        for (int i = 0; i < 300; ++i) {
            // The remainder by 280 makes the last 20 tasks reuse the ids t0 to t19. Their days
            // must end up in one shared row per id.
            Task t = task(QStringLiteral("t%1").arg(i % 280), "", TaskRepeat(rng.bounded(3)), int(rng.bounded(5)));
            t.date = vorela::dateKey(first.addDays(rng.bounded(150)));
            // Some dates carry a time of day after the date, a form the date rules must cope with.
            if (i % 37 == 0)
                t.date += QStringLiteral("T08:00");
            // The end is drawn separately from the start, so it can fall before it and leave a
            // repeating task with an empty span.
            if (rng.bounded(4) == 0)
                t.repeatUntil = vorela::dateKey(first.addDays(rng.bounded(200)));
            // The first draw can be 7, which is outside the weekdays 0 to 6, and the two draws can
            // be equal. Such a day must not be counted twice or break the report.
            if (t.repeat == TaskRepeat::weekly && rng.bounded(2))
                t.weekdays = {int(rng.bounded(8)), int(rng.bounded(7))};
            if (rng.bounded(3) == 0)
                t.categoryId = QStringLiteral("c%1").arg(rng.bounded(4));
            if (i % 41 == 0)
                t.deletedAt = first.startOfDay();
            for (int k = 0; k < 60; ++k)
                t.progress.set(vorela::dateKey(first.addDays(rng.bounded(200))),
                    progress(TaskStatus(rng.bounded(4)), int(rng.bounded(6)), rng.bounded(500)));
            // This key lacks the zero padding of the normal form. The single-day range below is 3
            // February itself, where any difference in reading the key would stand out.
            t.progress.set(QStringLiteral("2025-2-3"), progress(TaskStatus::done));
            tasks.push_back(std::move(t));
        }
        const ManualClock clock(QDateTime(QDate(2025, 6, 10), QTime(18, 0)));

        // The first range runs past the clock's 10 June and so tests the cut at today, the second
        // is one Iranian month, and the third is a single day.
        for (const auto &[period, range] : {std::pair(ProgressPeriod::custom, DayRange(first, QDate(2025, 7, 1))),
                 std::pair(ProgressPeriod::month, DayRange::of(ProgressPeriod::month, QDate(2025, 4, 5))),
                 std::pair(ProgressPeriod::day, DayRange(QDate(2025, 2, 3), QDate(2025, 2, 3)))}) {
            const ProgressReport r = Analytics::build(period, range, tasks, clock, false);
            vorela::Tally total;
            std::array<vorela::Tally, 7> weekdays;
            std::vector<std::pair<QString, vorela::Tally>> columns;
            std::vector<std::pair<QString, vorela::Tally>> byTask;
            // Finds the tally for a key or appends a new one, which keeps the rows in order of
            // first appearance. It returns a reference into the vector, and an append can move the
            // elements, so a reference must not be kept across another call on the same list.
            const auto slot = [](auto &list, const QString &key) -> vorela::Tally & {
                for (auto &[k, tally] : list)
                    if (k == key)
                        return tally;
                return list.emplace_back(key, vorela::Tally{}).second;
            };
            int active = 0, run = 0, best = 0;
            for (const QDate day : range.days()) {
                // The days come in rising order, so the first one after today ends the walk.
                if (day > clock.today())
                    break;
                vorela::Tally dayTally;
                for (const Task &t : tasks) {
                    if (t.isDeleted() || !t.occursOn(day))
                        continue;
                    // One task-day goes into all five tallies at once. The two slot calls use
                    // different lists, so neither can invalidate the other's pointer before add
                    // runs.
                    for (vorela::Tally *tally : {&total, &dayTally, &weekdays[size_t(vorela::iranWeekday(day))],
                             &slot(columns, t.categoryId.value_or(QString())), &slot(byTask, t.id)})
                        tally->add(t, day, clock.now());
                }
                // A day without tasks is skipped before the run is touched, so it neither breaks
                // nor lengthens it.
                if (dayTally.count == 0)
                    continue;
                // The small allowance keeps a sum that lands a hair under 80 through binary
                // rounding on the strong side.
                run = *dayTally.percent() >= 80 - 1e-9 ? run + 1 : 0;
                ++active;
                best = std::max(best, run);
            }
            QCOMPARE(r.total.count, total.count);
            // The report adds the scores in another order than the walk, and floating-point sums
            // depend on order, so the scores are compared with a tolerance. The counts and seconds
            // are whole numbers and must match exactly.
            QVERIFY(qAbs(r.total.score - total.score) < 1e-9);
            QCOMPARE(r.total.spentSeconds, total.spentSeconds);
            QCOMPARE(r.total.done, total.done);
            QCOMPARE(r.total.none, total.none);
            QCOMPARE(r.activeDays, active);
            QCOMPARE(r.bestStreak, best);
            for (size_t w = 0; w < 7; ++w)
                QCOMPARE(r.byWeekday[w].count, weekdays[w].count);
            // A failed QCOMPARE leaves the test function, so comparing the sizes first keeps the
            // indexing below within both lists.
            QCOMPARE(r.byColumn.size(), columns.size());
            for (size_t i = 0; i < columns.size(); ++i) {
                QCOMPARE(r.byColumn[i].first, columns[i].first);
                QCOMPARE(r.byColumn[i].second.done, columns[i].second.done);
            }
            QCOMPARE(r.tasks.size(), byTask.size());
            for (size_t i = 0; i < byTask.size(); ++i) {
                QCOMPARE(r.tasks[i].task.id, byTask[i].first);
                QCOMPARE(r.tasks[i].tally.count, byTask[i].second.count);
                QCOMPARE(r.tasks[i].tally.spentSeconds, byTask[i].second.spentSeconds);
            }
        }
    }
};

// Provides a main function with a core application and no GUI, so the test needs no display. The
// moc include after it is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestProgressAnalytics)
#include "tst_progress_analytics.moc"
