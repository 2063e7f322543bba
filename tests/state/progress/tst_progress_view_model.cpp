// The progress tab's state over a real planner: the chart's bars (labels, thinning, heights, colours), the chart
// titles, the rows by column and weekday, the tree card's lines, the range titles, the dialog's rule, and one
// rebuild per turn of the event loop however many planner changes arrive.

#include "core/utils/dates.h"
#include "core/utils/jalali.h"
#include "services/day_watcher.h"
#include "services/tree/tree_stage.h"
#include "state/progress/progress_screen_texts.h"
#include "state/progress/progress_view_model.h"
#include "state/shared/planner_controller.h"

#include "planner_records.h"
#include "screen_rig.h"

#include <QtTest>

using namespace vorela;
using namespace vorela::testing;
namespace texts = vorela::progress_screen_texts;

namespace {

// Jalali 1404/07/23, a Wednesday in Mehr.
const QDate kToday(2025, 10, 15);

// A task on every day from `first` on, done on the days listed in `done` (offsets from first).
Task everyDay(const QString &id, QDate first, const QList<int> &done = {}, std::optional<QString> column = {})
{
    Task task = makeTask(id, id);
    task.date = dateKey(first);
    task.repeat = TaskRepeat::daily;
    task.categoryId = std::move(column);
    // Offsets count from the first day, so {0, 2} marks the first and the third. The result of
    // withProgress is assigned back because it returns the changed task, and days not listed get
    // no progress.
    for (int offset : done)
        task = task.withProgress(first.addDays(offset), DayProgress{TaskStatus::done, 0, 0, std::nullopt});
    return task;
}

// The positions of the bars that show their label, so a table row can state the thinning as a
// plain list of numbers.
QList<int> labelled(const QVariantList &bars)
{
    QList<int> out;
    for (int i = 0; i < bars.size(); ++i) {
        if (bars[i].toMap().value("showLabel").toBool())
            out << i;
    }
    return out;
}

} // namespace

// Each slot makes its own data, clock and models. The clock is set by hand, so ranges and counted
// days do not depend on the day the tests run.
class TestProgressViewModel : public QObject
{
    Q_OBJECT
private slots:
    void barLabelsAndThinning_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<int>("days"); // for a custom range ending today
        QTest::addColumn<int>("bars");
        QTest::addColumn<QList<int>>("labelled");
        QTest::addColumn<bool>("thin");
        QTest::addColumn<QString>("title");
        // In the daily rows the gap between labels grows with the range, and at most eight are
        // shown: every bar for 7 days, every second for 13, every third for 21, every fourth for
        // 31 and every fifth for 40.
        QTest::newRow("week") << "week" << 0 << 7 << QList<int>{0, 1, 2, 3, 4, 5, 6} << false << texts::dailyChart;
        // A year is drawn by month, and its twelve bars all keep their labels, although a daily
        // chart of 13 bars already drops some.
        QTest::newRow("year") << "year" << 0 << 12 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11} << false
                              << texts::monthlyChart;
        QTest::newRow("13 days") << "custom" << 13 << 13 << QList<int>{0, 2, 4, 6, 8, 10, 12} << false
                                 << texts::dailyChart;
        // Thin bars are a separate matter from thinned labels: 13 days skip labels at normal
        // width, while 21 days also get thin bars.
        QTest::newRow("21 days") << "custom" << 21 << 21 << QList<int>{0, 3, 6, 9, 12, 15, 18} << true
                                 << texts::dailyChart;
        QTest::newRow("31 days") << "custom" << 31 << 31 << QList<int>{0, 4, 8, 12, 16, 20, 24, 28} << true
                                 << texts::dailyChart;
        QTest::newRow("40 days") << "custom" << 40 << 40 << QList<int>{0, 5, 10, 15, 20, 25, 30, 35} << true
                                 << texts::dailyChart;
        // 90 days from Tir to Mehr: four months.
        QTest::newRow("90 days") << "custom" << 90 << 4 << QList<int>{0, 1, 2, 3} << false << texts::monthlyChart;
    }
    void barLabelsAndThinning()
    {
        QFETCH(QString, period);
        QFETCH(int, days);
        QFETCH(int, bars);
        QFETCH(QList<int>, labelled);
        QFETCH(bool, thin);
        QFETCH(QString, title);
        ScreenRig rig(QDateTime(kToday, QTime(9, 0)));
        // The task starts 400 days back, before the first day of the longest range in the table,
        // so no row ends up without task-days and its bars.
        rig.seed({everyDay("a", kToday.addDays(-400))});
        ProgressViewModel model(rig.clock());
        model.setPlanner(&rig.planner());
        // Both ends belong to the range, hence 1 - days: for 13 days it starts 12 days before
        // today.
        if (period == "custom")
            QVERIFY(model.showRange(dateKey(kToday.addDays(1 - days)), dateKey(kToday)));
        else
            model.choose(period);
        QVERIFY(model.hasTaskDays());
        QCOMPARE(model.bars().size(), bars);
        // The fetched variable has the same name as the helper function and hides it, so the call
        // needs the leading `::`.
        QCOMPARE(::labelled(model.bars()), labelled);
        QCOMPARE(model.thinBars(), thin);
        QCOMPARE(model.chartTitle(), title);
    }

    void barHeightsAndColours_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("strong");
        // At 1.5 per percent this bar would be 1.5 high; it is raised to 3 so that a little
        // progress can still be seen.
        QTest::newRow("1 %") << 1.0 << 3.0 << false;
        // 79.9 × 1.5 = 119.85. The height is not rounded, and the strong colour starts at exactly
        // 80, so this bar just misses it.
        QTest::newRow("79.9 %") << 79.9 << 119.85 << false;
        QTest::newRow("80 %") << 80.0 << 120.0 << true;
        QTest::newRow("100 %") << 100.0 << 150.0 << true;
    }
    void barHeightsAndColours()
    {
        QFETCH(double, percent);
        QFETCH(double, height);
        QFETCH(bool, strong);
        QCOMPARE(progress_view::barHeight(percent), height);
        QCOMPARE(progress_view::strong(percent), strong);
    }

    // Bars and tooltips as a week shows them: done, half done, empty and future days.
    void weekBarsAndTooltips()
    {
        ScreenRig rig(QDateTime(kToday, QTime(9, 0))); // a Wednesday: Saturday to Wednesday are counted
        // Saturday 2025-10-11, the first bar of the week. The other days of this test are counted
        // from it.
        const QDate saturday = startOfIranWeek(kToday);
        Task one = makeTask("one", "one");
        one.date = dateKey(saturday);
        one = one.withProgress(saturday, DayProgress{TaskStatus::done, 0, 0, std::nullopt});
        Task two = makeTask("two", "two");
        two.date = dateKey(saturday.addDays(1));
        // With no checklist behind it, a task in progress counts as half done: 50 % × 1.5 gives
        // the 75 expected for Sunday's bar.
        two.checklistTotal = 0;
        two = two.withProgress(saturday.addDays(1), DayProgress{TaskStatus::inProgress, 0, 0, std::nullopt});
        rig.seed({one, two});
        ProgressViewModel model(rig.clock());
        model.setPlanner(&rig.planner());
        const QVariantList bars = model.bars();
        QCOMPARE(bars.size(), 7);
        const QVariantMap done = bars[0].toMap();
        QCOMPARE(done.value("label").toString(), QStringLiteral("ش"));
        QCOMPARE(done.value("barHeight").toDouble(), 150.0);
        QVERIFY(done.value("strong").toBool());
        // The tooltip is the full date, a line break, then the percent and the counts, all in
        // Persian digits.
        QCOMPARE(done.value("tooltip").toString(),
                 jalaliFull(saturday) + QStringLiteral("\n۱۰۰٪ — ۱ از ۱ کار انجام شد"));
        QCOMPARE(bars[1].toMap().value("barHeight").toDouble(), 75.0);
        QVERIFY(!bars[1].toMap().value("strong").toBool());
        // Monday has passed with nothing planned, so it is empty rather than a bar at 0 %, and its
        // tooltip says so instead of giving counts.
        QVERIFY(bars[2].toMap().value("empty").toBool());
        QCOMPARE(bars[2].toMap().value("tooltip").toString(), jalaliFull(saturday.addDays(2)) + texts::emptyBucket);
        // Friday lies after today. It also has no tasks, but being in the future comes first and
        // gives it another text.
        QVERIFY(bars[6].toMap().value("future").toBool());
        QCOMPARE(bars[6].toMap().value("tooltip").toString(), jalaliFull(saturday.addDays(6)) + texts::futureBucket);
        // Tiles are read by their place in the list, so changing their order would break these two
        // checks.
        QCOMPARE(model.tiles()[0].toMap().value("number").toString(), QStringLiteral("۱"));
        QCOMPARE(model.tiles()[3].toMap().value("number").toString(), QStringLiteral("۲"));
        QVERIFY(!model.showWeekdayRows()); // never for a week
    }

    // Rows by column: only labelled columns with task-days, highest first, and shown from two rows on; by weekday
    // in weekday order, from 14 counted days on.
    void columnAndWeekdayRows()
    {
        ScreenRig rig(QDateTime(kToday, QTime(9, 0)));
        // With today included this makes 30 days, well over the 14 that the weekday rows need.
        const QDate first = kToday.addDays(-29);
        QList<int> allDays;
        for (int i = 0; i < 30; ++i)
            allDays << i;
        // Two of the four tasks must not get a row: "loose" has no column, and "hidden" names a
        // column that is not among those seeded. Both are fully done, so a row for either would be
        // noticed at 100 %.
        rig.seed({everyDay("morning", first, {}, QStringLiteral("m")),
                  everyDay("evening", first, allDays, QStringLiteral("e")),
                  everyDay("loose", first, allDays),
                  everyDay("hidden", first, allDays, QStringLiteral("gone"))},
                 {makeColumn("m", "صبح", QStringLiteral("06:00"), QStringLiteral("12:00")),
                  makeColumn("e", "  ", QStringLiteral("18:00"), QStringLiteral("22:00"))});
        ProgressViewModel model(rig.clock());
        model.setPlanner(&rig.planner());
        QVERIFY(model.showRange(dateKey(first), dateKey(kToday)));
        const QVariantList columns = model.columnRows();
        QCOMPARE(columns.size(), 2);
        // The evening column comes first with 100 % against 0 %, although it was seeded second.
        // Its title is only spaces, so its hours serve as the label.
        QCOMPARE(columns[0].toMap().value("label").toString(), QStringLiteral("۱۸:۰۰ تا ۲۲:۰۰"));
        QCOMPARE(columns[0].toMap().value("percentText").toString(), QStringLiteral("۱۰۰٪"));
        QCOMPARE(columns[0].toMap().value("caption").toString(), QStringLiteral("۳۰ از ۳۰ کار انجام شد"));
        QCOMPARE(columns[1].toMap().value("label").toString(), QStringLiteral("صبح"));
        QCOMPARE(columns[1].toMap().value("value").toDouble(), 0.0);

        QVERIFY(model.showWeekdayRows());
        const QVariantList weekdays = model.weekdayRows();
        QCOMPARE(weekdays.size(), 7);
        for (int i = 0; i < 7; ++i)
            QCOMPARE(weekdays[i].toMap().value("label").toString(), iranWeekdayName(i));
        // Three of the four tasks are done every day, 3 / 4 = 75 %. The tasks left out of the
        // column rows still count here.
        QCOMPARE(weekdays[0].toMap().value("percentText").toString(), QStringLiteral("۷۵٪"));

        // Thirteen counted days are not enough for the weekday card.
        QVERIFY(model.showRange(dateKey(kToday.addDays(-12)), dateKey(kToday)));
        QVERIFY(!model.showWeekdayRows());
    }

    void treeCard_data()
    {
        // The task has exactly ten task-days in the range, so each done day is worth 10 %.
        QTest::addColumn<int>("done");  // of 10 task-days
        QTest::addColumn<QString>("cheer");
        QTest::addColumn<QString>("nextLine");
        // The distance runs to the next stage's first percent. The rows together put these at 10,
        // 30, 50, 70 and 90: from 0 it is 10 more, from 10 it is 20 more. The %1 is filled with
        // the next stage's name in the test.
        QTest::newRow("none done") << 0 << texts::cheerNone << QStringLiteral("۱۰٪ دیگر تا «%1»");
        QTest::newRow("one in ten") << 1 << texts::cheerSome << QStringLiteral("۲۰٪ دیگر تا «%1»");
        QTest::newRow("three in ten") << 3 << texts::cheer25 << QStringLiteral("۲۰٪ دیگر تا «%1»");
        QTest::newRow("half") << 5 << texts::cheer50 << QStringLiteral("۲۰٪ دیگر تا «%1»");
        QTest::newRow("seven") << 7 << texts::cheer70 << QStringLiteral("۲۰٪ دیگر تا «%1»");
        // At 90 % the last stage is reached, so an empty line here means that no next stage is
        // shown.
        QTest::newRow("nine") << 9 << texts::cheer90 << QString();
        QTest::newRow("all") << 10 << texts::cheer90 << QString();
    }
    void treeCard()
    {
        QFETCH(int, done);
        QFETCH(QString, cheer);
        QFETCH(QString, nextLine);
        ScreenRig rig(QDateTime(kToday, QTime(9, 0)));
        QList<int> doneDays;
        for (int i = 0; i < done; ++i)
            doneDays << i;
        // The done days are the first ones of the range, from nine days ago onwards; with 3 they
        // are days 0, 1 and 2.
        rig.seed({everyDay("a", kToday.addDays(-9), doneDays)});
        ProgressViewModel model(rig.clock());
        model.setPlanner(&rig.planner());
        QVERIFY(model.showRange(dateKey(kToday.addDays(-9)), dateKey(kToday)));
        const QVariantMap tree = model.tree();
        const TreeStage &stage = TreeStage::of(done * 10.0);
        QCOMPARE(tree.value("cheer").toString(), cheer);
        QCOMPARE(tree.value("caption").toString(), texts::progressCaption);
        QCOMPARE(tree.value("stageName").toString(), stage.name);
        QCOMPARE(tree.value("showNext").toBool(), !nextLine.isEmpty());
        // There is nothing after the last stage, so the rows for nine and ten skip these checks
        // and rest on showNext being false.
        if (const TreeStage *after = TreeStage::after(stage)) {
            QCOMPARE(tree.value("nextLine").toString(), nextLine.arg(after->name));
            QCOMPARE(tree.value("nextValue").toDouble(), 0.0); // every row stands on a stage's first percent
        }
    }

    // A range without task-days: the seed stage, 0٪, the unplanned caption and the stage's message, no next stage,
    // nothing else; the AI key is still the range's.
    void rangeWithoutTaskDays()
    {
        ScreenRig rig(QDateTime(kToday, QTime(9, 0)));
        ProgressViewModel model(rig.clock());
        model.setPlanner(&rig.planner());
        QVERIFY(!model.hasTaskDays());
        const QVariantMap tree = model.tree();
        QCOMPARE(tree.value("percentText").toString(), QStringLiteral("۰٪"));
        QCOMPARE(tree.value("caption").toString(), texts::emptyCaption);
        // Instead of one of the cheers used above, the card shows the seed stage's own message:
        // with nothing planned, "none done" would be the wrong thing to say.
        QCOMPARE(tree.value("cheer").toString(), TreeStage::of(0).message);
        QVERIFY(!tree.value("showNext").toBool());
        QVERIFY(model.tiles().isEmpty() && model.bars().isEmpty() && model.insights().isEmpty());
        // The key is made from the period and the range alone, so it is complete even when there
        // is nothing to report on.
        QCOMPARE(model.reportKey(), QStringLiteral("daily|week|2025-10-11|2025-10-17"));
    }

    void rangeTitles_data()
    {
        // Carried as a plain int and cast back in the test, so the enum need not be registered as
        // a type for test data.
        QTest::addColumn<int>("period");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QString>("title");
        QTest::newRow("day") << int(ProgressPeriod::day) << kToday << kToday << QStringLiteral("چهارشنبه ۲۳ مهر ۱۴۰۴");
        // 11 October is 19 Mehr and 17 October is 25 Mehr. A week's title leaves out the year,
        // unlike the day's.
        QTest::newRow("week") << int(ProgressPeriod::week) << QDate(2025, 10, 11) << QDate(2025, 10, 17)
                              << QStringLiteral("هفته ۱۹ مهر تا ۲۵ مهر");
        QTest::newRow("month") << int(ProgressPeriod::month) << QDate(2025, 9, 23) << QDate(2025, 10, 22)
                               << QStringLiteral("مهر ۱۴۰۴");
        QTest::newRow("year") << int(ProgressPeriod::year) << QDate(2025, 3, 21) << QDate(2026, 3, 20)
                              << QStringLiteral("سال ۱۴۰۴");
        // The range starts in 1403 and ends in 1404. The year is named once, at the end, and is
        // that of the last day.
        QTest::newRow("custom across a new year") << int(ProgressPeriod::custom) << QDate(2025, 3, 10)
                                                  << QDate(2025, 3, 25) << QStringLiteral("۲۰ اسفند تا ۵ فروردین ۱۴۰۴");
    }
    void rangeTitles()
    {
        QFETCH(int, period);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QString, title);
        QCOMPARE(progress_view::rangeTitle(ProgressPeriod(period), DayRange(first, last)), title);
    }

    // Chips, arrows and "back to now"; the dialog's rule.
    void movingAndChoosing()
    {
        ScreenRig rig(QDateTime(kToday, QTime(9, 0)));
        ProgressViewModel model(rig.clock());
        QCOMPARE(model.period(), ProgressPeriod::week);
        // A new model starts on the week that holds today, without a planner and before anything
        // is chosen.
        QVERIFY(model.isCurrent());
        model.previous();
        QVERIFY(!model.isCurrent());
        // One step back is a whole week: from Saturday 11 October to Saturday 4 October.
        QCOMPARE(model.firstDayKey(), QStringLiteral("2025-10-04"));
        model.backToNow();
        QCOMPARE(model.firstDayKey(), QStringLiteral("2025-10-11"));
        model.choose("month");
        QCOMPARE(model.rangeTitle(), QStringLiteral("مهر ۱۴۰۴"));
        model.choose("custom"); // only through the dialog
        // Choosing "custom" here has no dates to go with it, so the call is ignored and the month
        // stays.
        QCOMPARE(model.period(), ProgressPeriod::month);

        QVERIFY(!model.validRange("2025-05-10", "2025-05-01"));
        QCOMPARE(model.rangeError("2025-05-10", "2025-05-01"), texts::fromAfterTo);
        // A refused range leaves everything as it was: showRange checks for itself and does not
        // rely on the caller having asked validRange.
        QVERIFY(!model.showRange("2025-05-10", "2025-05-01"));
        QCOMPARE(model.period(), ProgressPeriod::month);
        QVERIFY(!model.validRange("", "2025-05-01"));
        // An empty field is invalid but gives no message: the user has not finished filling in the
        // dialog, which is no mistake yet.
        QCOMPARE(model.rangeError("", "2025-05-01"), QString());
        // The text has the right form, but February has no 30th, so the day itself must exist too.
        QVERIFY(!model.validRange("2025-02-30", "2025-05-01"));
        // From and to may be the same day; both ends count, so the length is 1.
        QVERIFY(model.showRange("2025-05-01", "2025-05-01"));
        QCOMPARE(model.range().length(), 1);
        model.next(); // a custom range moves by its own length
        QCOMPARE(model.firstDayKey(), QStringLiteral("2025-05-02"));
    }

    // Left open past midnight: a range that held today moves on with it (Friday's week becomes Saturday's new
    // week, the day becomes the new day); a range the user went back to stays where it was.
    void followsTheDay()
    {
        ScreenRig rig(QDateTime(QDate(2025, 10, 17), QTime(23, 59)));
        DayWatcher days(rig.clock());
        // The instance is set while the three models are made and cleared before the clock moves.
        // They must therefore find the watcher when they are constructed; models made after the
        // reset would not follow the day.
        DayWatcher::setInstance(&days);
        ProgressViewModel week(rig.clock());
        ProgressViewModel day(rig.clock());
        day.choose("day");
        ProgressViewModel past(rig.clock());
        past.previous();
        DayWatcher::setInstance(nullptr);
        // Created after the setup, so it counts just the change of day and not earlier moves.
        QSignalSpy changed(&week, &ProgressViewModel::viewChanged);

        rig.clock().set(QDateTime(QDate(2025, 10, 18), QTime(0, 0, 5)));
        // Checking by hand lets the test pass midnight at once instead of waiting for the
        // watcher's own time.
        days.check();
        QCOMPARE(week.firstDayKey(), QStringLiteral("2025-10-18"));
        QVERIFY(week.isCurrent());
        // The move to the new week must reach the screen as one change, not one for the day and
        // another for the range.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(day.firstDayKey(), QStringLiteral("2025-10-18"));
        QCOMPARE(day.lastDayKey(), QStringLiteral("2025-10-18"));
        // This model was on the week of 4 October, which did not hold today, so midnight leaves it
        // alone.
        QCOMPARE(past.firstDayKey(), QStringLiteral("2025-10-04"));
    }

    // A sync brings many changes: the report is worked out once, on the next turn of the event loop.
    void oneRebuildPerTurn()
    {
        ScreenRig rig(QDateTime(kToday, QTime(9, 0)));
        rig.seed({everyDay("a", kToday.addDays(-3)), everyDay("b", kToday.addDays(-3))});
        ProgressViewModel model(rig.clock());
        model.setPlanner(&rig.planner());
        // The spy starts after the planner is set, so signals sent during that call are not
        // counted.
        QSignalSpy rebuilt(&model, &ProgressViewModel::viewChanged);
        rig.planner().setStatus(QStringLiteral("a"), kToday, TaskStatus::done);
        rig.planner().setStatus(QStringLiteral("b"), kToday, TaskStatus::done);
        rig.planner().setStatus(QStringLiteral("a"), kToday.addDays(-1), TaskStatus::done);
        // Nothing is rebuilt inside the setStatus calls. If this were already 1, each change of a
        // sync would cost a full rebuild.
        QCOMPARE(rebuilt.size(), 0);
        QTRY_COMPARE(rebuilt.size(), 1);
        // Another pass through the event loop gives a second, wrongly queued rebuild the chance to
        // run; without it the count of 1 could be checked too early.
        QCoreApplication::processEvents();
        QCOMPARE(rebuilt.size(), 1);
        // The single rebuild has seen all three changes: two tasks done today and one yesterday,
        // all within the current week.
        QCOMPARE(model.report().total.done, 3);
    }
};

// This creates the application object that the queued rebuild needs, as it runs when the event
// loop turns.
QTEST_MAIN(TestProgressViewModel)
#include "tst_progress_view_model.moc"
