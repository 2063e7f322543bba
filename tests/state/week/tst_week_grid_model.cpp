// The week grid's model over a real planner: the seven days of a week across a clock change with every
// cell's tasks, the column of the tasks in none, the selected cell and its fallback, cell widths and the day a
// new task starts on.

#include "core/utils/dates.h"
#include "state/shared/planner_controller.h"
#include "state/shared/services.h"
#include "state/shared/space_controller.h"
#include "state/week/week_grid_model.h"
#include "state/week/week_texts.h"

#include "planner_records.h"
#include "scoped_zone.h"
#include "screen_rig.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace vorela;
using namespace vorela::testing;

namespace {

// A task that repeats daily from `from`, with its id used for both text arguments of makeTask. A
// null `column` leaves categoryId unset, which is how the tests get a task in no column.
Task dailyIn(const char *id, const char *column, QDate from, std::optional<QString> start = std::nullopt)
{
    Task task = makeTask(QString::fromLatin1(id), QString::fromLatin1(id), std::move(start));
    task.date = dateKey(from);
    task.repeat = TaskRepeat::daily;
    if (column)
        task.categoryId = QString::fromLatin1(column);
    return task;
}

// Reads a cell through the day's row, as a view would. A column past the end gives an empty map
// instead of a crash, so a missing cell shows up as empty values in the comparisons.
QVariantMap cell(const WeekGridModel &model, int day, int column)
{
    return model.data(model.index(day), WeekGridModel::CellsRole).toList().value(column).toMap();
}

// Keeps the order of `tasks`, so comparing the result checks the sorting as well as the
// membership.
QStringList ids(const std::vector<Task> &tasks)
{
    QStringList out;
    for (const Task &task : tasks)
        out << task.id;
    return out;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot with a _data partner runs once per row of
// it. In the tests of the model the rig is declared before the model, so the model is destroyed
// first, while the planner it was pointed at still exists.
class TestWeekGridModel : public QObject
{
    Q_OBJECT
private slots:
    // Each row is its own calendar day, with that day's tasks and progress, however long the day is.
    void weekAcrossAClockChange_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("saturday");
        // In both Berlin rows the clock changes on the Sunday, day 1 of the week: 30 March has 23
        // hours and 26 October has 25. Day arithmetic in steps of 24 hours would drift here.
        QTest::newRow("Berlin, spring") << QByteArray("Europe/Berlin") << QDate(2025, 3, 29);
        QTest::newRow("Berlin, autumn") << QByteArray("Europe/Berlin") << QDate(2025, 10, 25);
        // Here the change falls at midnight itself. Monday 22 March 2021, day 2 of this week, has
        // no 00:00, so a day can't be represented by its local midnight.
        QTest::newRow("Tehran, midnight skipped") << QByteArray("Asia/Tehran") << QDate(2021, 3, 20);
        QTest::newRow("Tehran, midnight twice") << QByteArray("Asia/Tehran") << QDate(2021, 9, 18);
    }
    void weekAcrossAClockChange()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, saturday);
        // The zone has to be set before the QDateTime below is built, because a date and time
        // without a zone are read as local time.
        const ScopedTimeZone pinned(zone);
        // The clock stands in the week before the one under test, so nextWeek() has to step into
        // the week with the change.
        ScreenRig rig(QDateTime(saturday.addDays(-7), QTime(0, 30)));
        Task daily = dailyIn("d", "c1", saturday.addDays(-30), QStringLiteral("07:00"));
        // Days 1, 3 and 5 are done and the others are not, so a cell that took its neighbour's
        // progress would show the wrong status. The result is assigned back on every turn so that
        // the days add up in one task.
        for (int i = 0; i < 7; ++i)
            daily = daily.withProgress(saturday.addDays(i), DayProgress{i % 2 ? TaskStatus::done : TaskStatus::none,
                                                                        i % 2, 0, std::nullopt});
        Task once = makeTask(QStringLiteral("once"), QStringLiteral("once"));
        // Day 2 is the only one with a second task. In the Tehran spring row it is also the day
        // without a midnight.
        once.date = dateKey(saturday.addDays(2));
        once.categoryId = QStringLiteral("c1");
        rig.seed({daily, once}, {makeColumn(QStringLiteral("c1"), QStringLiteral("صبح"), QStringLiteral("06:00"),
                                            QStringLiteral("09:00"))});
        WeekGridModel model(rig.clock());
        // Attached before the planner is set, so the model's signals are checked through the first
        // fill and both directions of week steps. A broken rule fails the test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setPlanner(&rig.planner());
        model.nextWeek();
        QCOMPARE(model.weekStart(), saturday);
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(model.data(model.index(i), WeekGridModel::DayRole).toDate(), saturday.addDays(i));
            QCOMPARE(model.data(model.index(i), WeekGridModel::WeekdayNameRole).toString(), iranWeekdayName(i));
            const QVariantMap c = cell(model, i, 0);
            QCOMPARE(c.value(QStringLiteral("count")).toInt(), i == 2 ? 2 : 1);
            QCOMPARE(c.value(QStringLiteral("status")).toString(), i % 2 ? QStringLiteral("done") : QStringLiteral("none"));
        }
        // The task at 07:00 comes ahead of the one given no start.
        QCOMPARE(ids(model.cellTasks(2, 0)), (QStringList{"d", "once"}));
        // The title names the first and the last day shown, so it ends at saturday + 6 and not at
        // the next Saturday.
        QCOMPARE(model.title(), week_texts::weekOpen + jalaliDayMonth(saturday) + week_texts::weekJoin
                                    + jalaliDayMonth(saturday.addDays(6)));
        model.nextWeek();
        QCOMPARE(model.weekStart(), saturday.addDays(7));
        // Steps count from the shown week and not from today: from +7 days, two steps back pass 0
        // and end at -7.
        model.previousWeek();
        model.previousWeek();
        QCOMPARE(model.weekStart(), saturday.addDays(-7));
    }

    void otherColumnGathersTasksInNoTimedColumn_data()
    {
        QTest::addColumn<QString>("categoryId");
        QTest::addColumn<bool>("inOther");
        // A task keeps out of the other column only when its own column is a live one with times
        // in the shown space. The rows below each miss that in a different way.
        QTest::newRow("a timed column") << QStringLiteral("timed") << false;
        QTest::newRow("no column") << QString() << true;
        QTest::newRow("a column without times") << QStringLiteral("untimed") << true;
        QTest::newRow("a column of the other space") << QStringLiteral("study") << true;
        QTest::newRow("a deleted column") << QStringLiteral("gone") << true;
    }
    void otherColumnGathersTasksInNoTimedColumn()
    {
        QFETCH(QString, categoryId);
        QFETCH(bool, inOther);
        const QDate saturday(2025, 10, 11);
        ScreenRig rig(QDateTime(saturday, QTime(12, 0)));
        // The deleted column has times of its own, so only deletedAt can be what keeps it out of
        // the grid.
        Category gone = makeColumn(QStringLiteral("gone"), QStringLiteral("x"), QStringLiteral("01:00"), QStringLiteral("02:00"));
        gone.deletedAt = QDateTime(saturday, QTime(1, 0));
        Task task = dailyIn("t", nullptr, saturday);
        // The empty row leaves the task as dailyIn made it, with no categoryId at all.
        if (!categoryId.isEmpty())
            task.categoryId = categoryId;
        rig.seed({task}, {makeColumn(QStringLiteral("timed"), QStringLiteral("کار"), QStringLiteral("08:00"), QStringLiteral("12:00")),
                          makeColumn(QStringLiteral("untimed"), QStringLiteral("بی‌ساعت")),
                          makeColumn(QStringLiteral("study"), QStringLiteral("درس"), QStringLiteral("08:00"),
                                     QStringLiteral("12:00"), Space::study),
                          gone});
        WeekGridModel model(rig.clock());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setPlanner(&rig.planner());
        // All four columns are seeded in every row, yet only "timed" gets a place of its own. The
        // other column, when needed, comes after it at index 1.
        QCOMPARE(model.gridColumnCount(), inOther ? 2 : 1);
        const int column = inOther ? 1 : 0;
        QCOMPARE(model.gridColumns()[size_t(column)].id, inOther ? weekgrid::kOtherColumnId : QStringLiteral("timed"));
        // The task starts on the first day of the week and repeats daily, so it must be in all
        // seven cells.
        for (int day = 0; day < 7; ++day)
            QCOMPARE(ids(model.cellTasks(day, column)), QStringList{"t"});
        if (inOther) {
            const QVariantMap heading = model.columnList().back().toMap();
            QCOMPARE(heading.value(QStringLiteral("timed")).toBool(), false);
            QCOMPARE(heading.value(QStringLiteral("title")).toString(), week_texts::otherColumn);
        }
        // The column goes when no task of the shown week needs it.
        rig.planner().deleteTask(QStringLiteral("t"));
        // The timed column stays although it is now empty, so the count is 1 in every row.
        QCOMPARE(model.gridColumnCount(), 1);
    }

    void selectionFallsBackToTheColumnOfNow_data()
    {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QString>("expected");
        QTest::newRow("inside the morning") << QTime(7, 5) << QStringLiteral("morning");
        // A column includes its start and excludes its end: 08:00 ends "morning" and starts
        // "work", and "work" is selected.
        QTest::newRow("at the start of work") << QTime(8, 0) << QStringLiteral("work");
        // An end of 24:00 has to count as the end of the same day. Read as 00:00 it would lie
        // before the start at 18:00, and 23:59 would match nothing.
        QTest::newRow("late evening, up to midnight") << QTime(23, 59) << QStringLiteral("evening");
        // 12:30 lies between the end of "work" at 12:00 and the start of "evening" at 18:00, so no
        // column is selected.
        QTest::newRow("between columns") << QTime(12, 30) << QString();
    }
    void selectionFallsBackToTheColumnOfNow()
    {
        QFETCH(QTime, now);
        QFETCH(QString, expected);
        // A Wednesday, which is day 4 of a week that starts on Saturday 11 October.
        const QDate today(2025, 10, 15);
        ScreenRig rig(QDateTime(today, now));
        rig.seed({}, {makeColumn(QStringLiteral("morning"), QString(), QStringLiteral("05:00"), QStringLiteral("08:00")),
                      makeColumn(QStringLiteral("work"), QString(), QStringLiteral("08:00"), QStringLiteral("12:00")),
                      makeColumn(QStringLiteral("evening"), QString(), QStringLiteral("18:00"), QStringLiteral("24:00"))});
        WeekGridModel model(rig.clock());
        model.setPlanner(&rig.planner());
        QCOMPARE(model.selectedColumnId(), expected);
        QCOMPARE(model.hasSelectedColumn(), !expected.isEmpty());
        // The day falls back to today even when no column matches the time.
        QCOMPARE(model.selectedDay(), today);
        QCOMPARE(cell(model, 4, 0).value(QStringLiteral("selected")).toBool(), expected == QLatin1String("morning"));

        // A tapped cell stays selected until its column goes; then the column of now again.
        model.selectCell(today.addDays(-2), QStringLiteral("evening"));
        QCOMPARE(model.selectedColumnId(), QStringLiteral("evening"));
        QVERIFY(cell(model, 2, 2).value(QStringLiteral("selected")).toBool());
        rig.planner().deleteCategory(QStringLiteral("evening"));
        // In the row at 23:59 the column of now is the deleted one itself, so nothing is left to
        // fall back to.
        QCOMPARE(model.selectedColumnId(), expected == QLatin1String("evening") ? QString() : expected);
    }

    void cellShowsItsFirstTaskAndTheRest()
    {
        const QDate saturday(2025, 10, 11);
        ScreenRig rig(QDateTime(saturday, QTime(12, 0)));
        Task late = dailyIn("late", "c", saturday, QStringLiteral("10:00"));
        Task early = dailyIn("early", "c", saturday, QStringLiteral("08:15"));
        early.checklistTotal = 3;
        early.reminderType = ReminderType::alarm;
        early = early.withProgress(saturday, DayProgress{TaskStatus::inProgress, 2, 0, std::nullopt});
        Task untimed = dailyIn("untimed", "c", saturday);
        // Seeded in the reverse of the expected order, so the cell has to sort by start time to
        // put "early" first.
        rig.seed({untimed, late, early},
                 {makeColumn(QStringLiteral("c"), QString(), QStringLiteral("08:00"), QStringLiteral("24:00"))});
        WeekGridModel model(rig.clock());
        model.setPlanner(&rig.planner());
        QVariantMap c = cell(model, 0, 0);
        QCOMPARE(c.value(QStringLiteral("taskId")).toString(), QStringLiteral("early"));
        QCOMPARE(c.value(QStringLiteral("status")).toString(), QStringLiteral("in_progress"));
        QCOMPARE(c.value(QStringLiteral("reminder")).toString(), QStringLiteral("alarm"));
        QCOMPARE(c.value(QStringLiteral("time")).toString(), QStringLiteral("۰۸:۱۵"));
        // Three tasks, one of them shown, leave two for the tally.
        QCOMPARE(c.value(QStringLiteral("tally")).toString(), QStringLiteral("+۲"));
        QCOMPARE(model.columnList().front().toMap().value(QStringLiteral("range")).toString(),
                 QStringLiteral("۰۸:۰۰ تا ۲۴:۰۰"));
        // The column was made without a title, so its heading has none to show.
        QCOMPARE(model.columnList().front().toMap().value(QStringLiteral("showTitle")).toBool(), false);
        rig.planner().deleteTask(QStringLiteral("late"));
        rig.planner().deleteTask(QStringLiteral("untimed"));
        c = cell(model, 0, 0);
        // With a single task left the tally turns to its checklist: 2 items done of 3.
        QCOMPARE(c.value(QStringLiteral("tally")).toString(), QStringLiteral("۲/۳"));
        // Progress is kept per day: Saturday's inProgress must not reach Sunday's cell of the same
        // repeating task.
        QVERIFY(cell(model, 1, 0).value(QStringLiteral("status")).toString() == QStringLiteral("none"));
    }

    // A single cell or column, as a cell of the grid reads it, is the same map as in its day's row or in the
    // column list, before and after the planner changes, the week steps and a cell is selected; each of those
    // counts a new revision (a binding on cellAt passes it so as to follow). Outside the grid: nothing.
    void cellAtAndColumnAtFollowTheGrid()
    {
        const QDate saturday(2025, 10, 11);
        ScreenRig rig(QDateTime(saturday, QTime(9, 0)));
        rig.seed({dailyIn("a", "c", saturday, QStringLiteral("08:15")), dailyIn("b", nullptr, saturday)},
                 {makeColumn(QStringLiteral("c"), QStringLiteral("کار"), QStringLiteral("08:00"), QStringLiteral("12:00"))});
        WeekGridModel model(rig.clock());
        model.setPlanner(&rig.planner());
        // Compares every cell and column with its entry in the lists. The column count is read
        // again on each call, so the check still fits after a column goes.
        const auto same = [&] {
            for (int day = 0; day < 7; ++day) {
                for (int column = 0; column < model.gridColumnCount(); ++column) {
                    if (model.cellAt(day, column) != cell(model, day, column))
                        return false;
                }
            }
            for (int column = 0; column < model.gridColumnCount(); ++column) {
                if (model.columnAt(column) != model.columnList().value(column).toMap())
                    return false;
            }
            return true;
        };
        // "b" is in no column, which adds the other column after "c".
        QCOMPARE(model.gridColumnCount(), 2);
        QVERIFY(same());
        QCOMPARE(model.cellAt(0, 0).value(QStringLiteral("taskId")).toString(), QStringLiteral("a"));
        QCOMPARE(model.columnAt(1).value(QStringLiteral("id")).toString(), weekgrid::kOtherColumnId);

        int revision = model.revision();
        // A copy, so the new title reaches the planner only through saveTask().
        Task renamed = *rig.planner().state().taskById(QStringLiteral("a"));
        renamed.title = QStringLiteral("تازه");
        rig.planner().saveTask(renamed);
        QVERIFY(model.revision() > revision);
        QCOMPARE(model.cellAt(0, 0).value(QStringLiteral("title")).toString(), QStringLiteral("تازه"));
        QVERIFY(same());

        revision = model.revision();
        model.selectCell(saturday.addDays(2), QStringLiteral("c"));
        QVERIFY(model.revision() > revision);
        QVERIFY(model.cellAt(2, 0).value(QStringLiteral("selected")).toBool());
        // This cell was selected until now by the fallback, as 09:00 on Saturday lies within "c".
        // Selecting another must clear it.
        QVERIFY(!model.cellAt(0, 0).value(QStringLiteral("selected")).toBool());
        QVERIFY(same());

        // The last task in no timed column gone, the other column goes with it.
        rig.planner().deleteTask(QStringLiteral("b"));
        QCOMPARE(model.gridColumnCount(), 1);
        QVERIFY(model.columnAt(1).isEmpty());
        QVERIFY(model.cellAt(0, 1).isEmpty());
        QVERIFY(same());

        revision = model.revision();
        model.nextWeek();
        QVERIFY(model.revision() > revision);
        QCOMPARE(model.cellAt(0, 0).value(QStringLiteral("count")).toInt(), 1); // daily, so on next week's days too
        QVERIFY(same());
        // -1 and 7 are the first values outside the days 0 to 6.
        QVERIFY(model.cellAt(-1, 0).isEmpty());
        QVERIFY(model.cellAt(7, 0).isEmpty());
        QVERIFY(model.columnAt(-1).isEmpty());
    }

    void noColumnsAndNoTasks()
    {
        ScreenRig rig(QDateTime(QDate(2025, 10, 15), QTime(9, 0)));
        WeekGridModel model(rig.clock());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setPlanner(&rig.planner());
        // Without tasks there is no other column either, so the grid has no columns at all.
        QCOMPARE(model.gridColumnCount(), 0);
        QVERIFY(!model.hasSelectedColumn());
        QVERIFY(model.data(model.index(0), WeekGridModel::CellsRole).toList().isEmpty());
    }

    void cellWidth_data()
    {
        QTest::addColumn<double>("available");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("expected");
        // 86 comes off the available width, the rest is shared out, and 124 is the least a cell
        // gets: (1000 - 86) / 8 = 114.25, so 124.
        QTest::newRow("eight columns in 1000") << 1000.0 << 8 << 124.0;
        QTest::newRow("three columns in 1000") << 1000.0 << 3 << (1000.0 - 86) / 3;
        // A count of 0 is treated like 1, which avoids a division by zero and gives 1000 - 86 =
        // 914.
        QTest::newRow("no column") << 1000.0 << 0 << 914.0;
        // 100 - 86 leaves 14, so the minimum wins and the cell is wider than the space available.
        QTest::newRow("a narrow window") << 100.0 << 1 << 124.0;
    }
    void cellWidth()
    {
        QFETCH(double, available);
        QFETCH(int, count);
        QFETCH(double, expected);
        QCOMPARE(weekgrid::cellWidth(available, count), expected);
    }

    void newTaskDay()
    {
        const QDate saturday(2025, 10, 11);
        const auto days = weekgrid::weekDays(saturday);
        // The first date wins if it is in the week, even though the second is too. Otherwise the
        // second is taken if it is in the week, and failing both, the week's first day.
        QCOMPARE(weekgrid::newTaskDay(days, saturday.addDays(3), saturday.addDays(5)), saturday.addDays(3));
        QCOMPARE(weekgrid::newTaskDay(days, saturday.addDays(-3), saturday.addDays(5)), saturday.addDays(5));
        QCOMPARE(weekgrid::newTaskDay(days, saturday.addDays(-3), saturday.addDays(9)), saturday);
    }
};

// Runs on a QCoreApplication, so no display is needed. The .moc include has to follow because the
// Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestWeekGridModel)
#include "tst_week_grid_model.moc"
