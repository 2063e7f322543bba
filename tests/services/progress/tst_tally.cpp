/*
 * Checks how a task's day is scored, how scored days add up in a Tally, and how percents are
 * compared and rounded. taskWith builds the daily task that the score and tally tests feed in,
 * with its progress stored under the key of kDay. The tally test adds its tasks one after another
 * to one Tally, so its later totals rest on the earlier calls. The percent tests work on bare
 * doubles, whose last bits cannot be relied on.
 */
#include "data/models/task.h"
#include "services/progress/percent.h"
#include "services/progress/tally.h"

#include <QtTest>

using vorela::DayProgress;
using vorela::Tally;
using vorela::Task;
using vorela::TaskStatus;

// Lets a TaskStatus travel in a QVariant, which the data columns and QFETCH need.
Q_DECLARE_METATYPE(TaskStatus)

namespace {

// The same day as the progress key in taskWith: change one without the other and the stored
// progress is no longer found.
const QDate kDay(2025, 3, 25);

Task taskWith(int checklistTotal, std::optional<DayProgress> progress)
{
    Task task;
    task.id = QStringLiteral("t");
    task.title = QStringLiteral("t");
    task.date = QStringLiteral("2025-03-01");
    task.repeat = vorela::TaskRepeat::daily;
    task.checklistTotal = checklistTotal;
    if (progress)
        task.progress.set(QStringLiteral("2025-03-25"), *progress);
    return task;
}

} // namespace

class TestTally : public QObject
{
    Q_OBJECT
private slots:
    void scoreOfADay_data()
    {
        QTest::addColumn<int>("checklistTotal");
        QTest::addColumn<TaskStatus>("status");
        QTest::addColumn<int>("checks");
        QTest::addColumn<double>("score");
        // The status decides before the checks do: done gives 1.0 with 0 of 3 checked, failed
        // gives 0.0 with 2 of 2.
        QTest::newRow("done") << 3 << TaskStatus::done << 0 << 1.0;
        QTest::newRow("in progress, 1 of 4") << 4 << TaskStatus::inProgress << 1 << 0.25;
        // 5 / 5 would be 1.0, the score of a done day, so a day in progress is capped at 0.99.
        QTest::newRow("in progress, 5 of 5 stays below done") << 5 << TaskStatus::inProgress << 5 << 0.99;
        QTest::newRow("in progress, 7 of 5") << 5 << TaskStatus::inProgress << 7 << 0.99;
        QTest::newRow("in progress, negative checks") << 5 << TaskStatus::inProgress << -2 << 0.0;
        // Without a positive checklist total there is nothing to divide by, so the score is a flat
        // 0.5, whatever the checks.
        QTest::newRow("in progress, no checklist") << 0 << TaskStatus::inProgress << 3 << 0.5;
        QTest::newRow("in progress, negative checklist") << -1 << TaskStatus::inProgress << 0 << 0.5;
        QTest::newRow("failed") << 2 << TaskStatus::failed << 2 << 0.0;
        QTest::newRow("not started") << 2 << TaskStatus::none << 1 << 0.0;
    }
    void scoreOfADay()
    {
        QFETCH(int, checklistTotal);
        QFETCH(TaskStatus, status);
        QFETCH(int, checks);
        QFETCH(double, score);
        QCOMPARE(
            vorela::taskScore(taskWith(checklistTotal, DayProgress{status, checks, 0, std::nullopt}), kDay), score);
    }

    void addCountsEachTaskDayOnce()
    {
        const QDateTime now(kDay, QTime(12, 0));
        Tally tally;
        QVERIFY(!tally.percent().has_value()); // nothing counted is not 0 %

        // A day without stored progress counts as not started.
        tally.add(taskWith(2, std::nullopt), kDay, now);
        QCOMPARE(tally.percent(), std::optional<double>(0.0));
        QCOMPARE(tally.none, 1);

        // A running stopwatch counts up to now, in whole seconds: 90 stored + 1799.5 running.
        tally.add(taskWith(4, DayProgress{TaskStatus::inProgress, 2, 90, now.addMSecs(-1'799'500)}), kDay, now);
        // A stopwatch that claims to start in the future adds nothing of its own.
        tally.add(taskWith(1, DayProgress{TaskStatus::done, 1, 30, now.addSecs(600)}), kDay, now);
        tally.add(taskWith(1, DayProgress{TaskStatus::failed, 0, 0, std::nullopt}), kDay, now);

        QCOMPARE(tally.count, 4);
        // 0 for the day not started, 2 / 4 = 0.5 in progress, 1 done and 0 failed; 1.5 / 4 days is
        // the 37.5 % below.
        QCOMPARE(tally.score, 1.5);
        QCOMPARE(*tally.percent(), 37.5);
        QCOMPARE(tally.none + tally.inProgress + tally.done + tally.failed, tally.count);
        QCOMPARE(tally.inProgress, 1);
        QCOMPARE(tally.done, 1);
        QCOMPARE(tally.failed, 1);
        // The half second of the running stopwatch is cut off, not rounded up: 1919 in all.
        QCOMPARE(tally.spentSeconds, qint64(90 + 1799 + 30));
    }

    // Verdicts and roundings are taken on the percent to a millionth of a point: sums of 0.99 that land a hair
    // below 99 still are 99, and halves round away from zero.
    void sumsOfNinetyNineHundredthsReachNinetyNine()
    {
        const double threeDays = (0.99 + 0.99 + 0.99) / 3 * 100;
        QVERIFY(threeDays < 99.0); // what binary floating point makes of it
        QVERIFY(vorela::percent::atLeast(threeDays, 99.0));
        QVERIFY(!vorela::percent::higher(99.0, threeDays));
        // 0.0001 below is a hundred times the tolerance, so it counts as a real difference.
        QVERIFY(!vorela::percent::atLeast(98.9999, 99.0));
    }

    void percentsAreComparedAndRoundedStably_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("whole");
        QTest::addColumn<double>("tenth");
        QTest::newRow("three days at 0.99") << (0.99 + 0.99 + 0.99) / 3 * 100 << qint64(99) << 99.0;
        QTest::newRow("62.46") << 62.46 << qint64(62) << 62.5;
        QTest::newRow("62.5 rounds up") << 62.5 << qint64(63) << 62.5;
        // 12.45 has no exact binary form; the tenth must not depend on which side of the half the
        // double lands.
        QTest::newRow("12.45 to a tenth") << 12.45 << qint64(12) << 12.5;
        QTest::newRow("100") << 100.0 << qint64(100) << 100.0;
        QTest::newRow("minus 2.5") << -2.5 << qint64(-3) << -2.5;
        QTest::newRow("zero") << 0.0 << qint64(0) << 0.0;
    }
    void percentsAreComparedAndRoundedStably()
    {
        QFETCH(double, value);
        QFETCH(qint64, whole);
        QFETCH(double, tenth);
        QCOMPARE(vorela::percent::rounded(value), whole);
        QCOMPARE(vorela::percent::roundedToTenth(value), tenth);
    }
};

QTEST_GUILESS_MAIN(TestTally)
#include "tst_tally.moc"
