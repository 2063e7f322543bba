// The planner state's day queries against a plain reading of every task (the tasks of the active space that
// occur on the day, by start time, untimed last, ties in list order), before and after each kind of change of
// one task, and the column look-ups it keeps at hand.

#include "core/utils/dates.h"
#include "state/shared/planner_state.h"

#include "planner_records.h"

#include <QtTest>

#include <algorithm>

using namespace vorela;
using namespace vorela::testing;

namespace {

const QDate kSaturday(2025, 10, 11);

QStringList idsOf(const std::vector<Task> &tasks)
{
    QStringList ids;
    for (const Task &task : tasks)
        ids << task.id;
    return ids;
}

// What the state must answer for `day`, read from its whole list.
QStringList expectedOn(const PlannerState &state, QDate day)
{
    std::vector<Task> out;
    for (const Task &task : state.allTasks()) {
        if (task.space == state.space() && task.occursOn(day))
            out.push_back(task);
    }
    std::stable_sort(out.begin(), out.end(), [](const Task &a, const Task &b) {
        return a.startTime.value_or(QStringLiteral("99:99")) < b.startTime.value_or(QStringLiteral("99:99"));
    });
    return idsOf(out);
}

// The days asked of each state: three weeks around kSaturday, and days around clock changes (Berlin's in March
// and October, Tehran's last ones in 2022).
std::vector<QDate> askedDays()
{
    std::vector<QDate> days;
    for (int i = -7; i < 14; ++i)
        days.push_back(kSaturday.addDays(i));
    for (const QDate day : {QDate(2025, 3, 29), QDate(2025, 3, 30), QDate(2025, 3, 31), QDate(2025, 10, 26),
                            QDate(2022, 3, 21), QDate(2022, 3, 22), QDate(2022, 9, 21), QDate(2022, 9, 22)})
        days.push_back(day);
    return days;
}

void checkDays(const PlannerState &state)
{
    for (const QDate day : askedDays())
        QCOMPARE(idsOf(state.tasksOn(day)), expectedOn(state, day));
    // A week at once, and a list of days out of order with a day that is none.
    const std::array<QDate, 7> week = {kSaturday, kSaturday.addDays(1), kSaturday.addDays(2), kSaturday.addDays(3),
                                       kSaturday.addDays(4), kSaturday.addDays(5), kSaturday.addDays(6)};
    const auto each = state.tasksOnEach(week);
    for (size_t d = 0; d < week.size(); ++d)
        QCOMPARE(idsOf(each[d]), expectedOn(state, week[d]));
    const std::vector<QDate> mixed = {kSaturday.addDays(9), QDate(), kSaturday.addDays(-3), QDate(2025, 3, 30)};
    const auto mixedEach = state.tasksOnEach(mixed);
    QVERIFY(mixedEach[1].empty());
    for (size_t d = 0; d < mixed.size(); ++d) {
        if (mixed[d].isValid())
            QCOMPARE(idsOf(mixedEach[d]), expectedOn(state, mixed[d]));
    }
}

Task oneOff(const QString &id, QDate day, std::optional<QString> start = std::nullopt, Space space = Space::daily)
{
    Task task = makeTask(id, QStringLiteral("کار ") + id, std::move(start), space);
    task.date = dateKey(day);
    return task;
}

Task repeating(const QString &id, QDate from, TaskRepeat repeat, std::optional<QDate> until = std::nullopt,
               QList<int> weekdays = {})
{
    Task task = oneOff(id, from);
    task.repeat = repeat;
    task.weekdays = std::move(weekdays);
    if (until)
        task.repeatUntil = dateKey(*until);
    return task;
}

// Every kind of task the queries tell apart, in ascending id order as the store lists them.
std::vector<Task> fixture()
{
    std::vector<Task> tasks = {
        oneOff("a01", kSaturday, "09:00"),
        oneOff("a02", kSaturday, "07:30"),
        oneOff("a03", kSaturday),
        oneOff("a04", kSaturday.addDays(2), "09:00"),
        oneOff("a05", kSaturday.addDays(2), std::nullopt, Space::study),
        oneOff("a06", kSaturday.addDays(-1), "06:00"),
        oneOff("a07", kSaturday.addDays(7), "06:00"),
        repeating("b01", kSaturday.addDays(-40), TaskRepeat::daily),
        repeating("b02", kSaturday.addDays(-40), TaskRepeat::daily, kSaturday.addDays(-1)), // ended the day before
        repeating("b03", kSaturday.addDays(-40), TaskRepeat::daily, kSaturday.addDays(3)),  // ends within the week
        repeating("b04", kSaturday.addDays(4), TaskRepeat::daily),                          // starts within it
        repeating("b05", kSaturday.addDays(30), TaskRepeat::daily),                         // starts after it
        repeating("b06", kSaturday.addDays(-20), TaskRepeat::weekly, std::nullopt, {0, 3}),
        repeating("b07", kSaturday.addDays(-15), TaskRepeat::weekly),                       // its start's weekday
        repeating("b08", QDate(2022, 3, 1), TaskRepeat::daily, QDate(2022, 12, 31)),
        repeating("b09", QDate(2025, 3, 1), TaskRepeat::weekly, QDate(2025, 4, 30), {5, 6}),
        oneOff("c01", QDate(2025, 3, 30), "02:30"),
        oneOff("c02", QDate(2022, 3, 22), "00:00"),
    };
    tasks[0].pinned = true;
    tasks[7].startTime = QStringLiteral("07:30"); // ties with a02: list order
    // Stored texts that are not day keys, compared as the task itself compares them.
    Task oddDate = oneOff("d01", kSaturday);
    oddDate.date += QStringLiteral("T08:00");
    tasks.push_back(oddDate);
    Task oddEnd = repeating("d02", kSaturday.addDays(-10), TaskRepeat::daily);
    oddEnd.repeatUntil = dateKey(kSaturday.addDays(1)) + QStringLiteral("T12:00");
    tasks.push_back(oddEnd);
    return tasks;
}

enum class Edit {
    tick,
    retime,
    toAnotherDay,
    oneOffMadeDaily,
    dailyMadeOneOff,
    endSet,
    endMoved,
    endCleared,
    weekdaysChanged,
    toTheOtherSpace,
    deleted,
    gone,
    addedFirst,
    addedBetween,
    addedLast,
    repeatingAddedBetween,
};

} // namespace

Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(vorela::Space)

class TestPlannerState : public QObject
{
    Q_OBJECT
private slots:
    void daysOfAFreshState_data();
    void daysOfAFreshState();
    void daysAfterOneChange_data();
    void daysAfterOneChange();
    void manyChangesInARow();
    void copiesKeepTheirDays();
    void columnLookUps();
};

void TestPlannerState::daysOfAFreshState_data()
{
    QTest::addColumn<Space>("space");
    QTest::addColumn<bool>("shuffled");
    QTest::newRow("daily, store order") << Space::daily << false;
    QTest::newRow("study, store order") << Space::study << false;
    // A list in another order (not the store's) is read whole; the answers are the same.
    QTest::newRow("daily, another order") << Space::daily << true;
}

void TestPlannerState::daysOfAFreshState()
{
    QFETCH(Space, space);
    QFETCH(bool, shuffled);
    std::vector<Task> tasks = fixture();
    if (shuffled)
        std::reverse(tasks.begin(), tasks.end());
    const PlannerState state(tasks, {}, space);
    checkDays(state);
    checkDays(state.withSpace(space == Space::daily ? Space::study : Space::daily));
    // The sort is by start time with ties in list order: a02 (07:30) before b01 (07:30) in store order.
    if (space == Space::daily && !shuffled)
        QCOMPARE(idsOf(state.tasksOn(kSaturday)).mid(0, 4), (QStringList{"a02", "b01", "a01", "a03"}));
}

void TestPlannerState::daysAfterOneChange_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("id");
    QTest::newRow("a day ticked") << Edit::tick << "a01";
    QTest::newRow("start time changed") << Edit::retime << "a03";
    QTest::newRow("moved to another day") << Edit::toAnotherDay << "a01";
    QTest::newRow("one-off made daily") << Edit::oneOffMadeDaily << "a07";
    QTest::newRow("daily made one-off") << Edit::dailyMadeOneOff << "b01";
    QTest::newRow("repeat end set") << Edit::endSet << "b01";
    QTest::newRow("repeat end moved past the week") << Edit::endMoved << "b02";
    QTest::newRow("repeat end cleared") << Edit::endCleared << "b03";
    QTest::newRow("weekdays changed") << Edit::weekdaysChanged << "b06";
    QTest::newRow("moved to the other space") << Edit::toTheOtherSpace << "a02";
    QTest::newRow("deleted") << Edit::deleted << "a04";
    QTest::newRow("deleted, repeating") << Edit::deleted << "b04";
    QTest::newRow("gone from the store") << Edit::gone << "a02";
    QTest::newRow("gone, repeating") << Edit::gone << "b06";
    QTest::newRow("added before all") << Edit::addedFirst << "0";
    QTest::newRow("added between") << Edit::addedBetween << "a045";
    QTest::newRow("added after all") << Edit::addedLast << "z";
    QTest::newRow("repeating added between") << Edit::repeatingAddedBetween << "b035";
}

void TestPlannerState::daysAfterOneChange()
{
    QFETCH(Edit, edit);
    QFETCH(QString, id);
    PlannerState state(fixture(), {}, Space::daily);
    const Task *current = state.taskById(id);
    std::optional<Task> stored = current ? std::optional<Task>(*current) : std::nullopt;
    switch (edit) {
    case Edit::tick:
        stored = stored->withProgress(kSaturday, DayProgress{TaskStatus::done, 1, 0, std::nullopt});
        break;
    case Edit::retime:
        stored->startTime = QStringLiteral("05:00");
        break;
    case Edit::toAnotherDay:
        stored->date = dateKey(kSaturday.addDays(5));
        break;
    case Edit::oneOffMadeDaily:
        stored->repeat = TaskRepeat::daily;
        stored->date = dateKey(kSaturday.addDays(-3));
        break;
    case Edit::dailyMadeOneOff:
        stored->repeat = TaskRepeat::none;
        stored->date = dateKey(kSaturday.addDays(1));
        break;
    case Edit::endSet:
        stored->repeatUntil = dateKey(kSaturday.addDays(2));
        break;
    case Edit::endMoved:
        stored->repeatUntil = dateKey(kSaturday.addDays(10));
        break;
    case Edit::endCleared:
        stored->repeatUntil.reset();
        break;
    case Edit::weekdaysChanged:
        stored->weekdays = {1, 2};
        break;
    case Edit::toTheOtherSpace:
        stored->space = Space::study;
        break;
    case Edit::deleted:
        stored->deletedAt = QDateTime(kSaturday, QTime(7, 0));
        break;
    case Edit::gone:
        stored.reset();
        break;
    case Edit::addedFirst:
    case Edit::addedBetween:
    case Edit::addedLast:
        QVERIFY(!stored);
        stored = oneOff(id, kSaturday, "08:00");
        break;
    case Edit::repeatingAddedBetween:
        QVERIFY(!stored);
        stored = repeating(id, kSaturday.addDays(-2), TaskRepeat::weekly, kSaturday.addDays(20), {0, 1, 2});
        break;
    }
    QVERIFY(state.applyTask(id, stored));
    checkDays(state);
    // The same as a state made from the changed list.
    const PlannerState fresh(state.allTasks(), {}, Space::daily);
    for (const QDate day : askedDays())
        QCOMPARE(idsOf(state.tasksOn(day)), idsOf(fresh.tasksOn(day)));

    // And every other task changed after it: what the first change moved must leave the others in their places.
    const std::vector<Task> now = state.allTasks();
    for (const Task &task : now) {
        Task moved = task;
        moved.date = dateKey(kSaturday.addDays(1));
        QVERIFY(state.applyTask(task.id, moved));
    }
    checkDays(state);
}

void TestPlannerState::manyChangesInARow()
{
    // Random changes of random tasks, each answered as a fresh state of the same list answers.
    PlannerState state(fixture(), {}, Space::daily);
    QRandomGenerator rng(1404);
    const QStringList ids = {"0", "a01", "a02", "a03", "a045", "a05", "b01", "b03", "b035", "b06", "d01", "z"};
    for (int step = 0; step < 300; ++step) {
        const QString id = ids[int(rng.bounded(ids.size()))];
        const Task *current = state.taskById(id);
        std::optional<Task> stored = current ? std::optional<Task>(*current) : std::nullopt;
        const int kind = int(rng.bounded(6));
        if (!stored || kind == 0) {
            stored = oneOff(id, kSaturday.addDays(int(rng.bounded(14)) - 3));
        } else if (kind == 1) {
            stored.reset();
        } else if (kind == 2) {
            stored->date = dateKey(kSaturday.addDays(int(rng.bounded(14)) - 7));
        } else if (kind == 3) {
            stored->repeat = TaskRepeat(rng.bounded(3));
            stored->weekdays = {int(rng.bounded(7))};
        } else if (kind == 4) {
            if (rng.bounded(2))
                stored->repeatUntil = dateKey(kSaturday.addDays(int(rng.bounded(10)) - 2));
            else
                stored->repeatUntil.reset();
        } else {
            stored->space = stored->space == Space::daily ? Space::study : Space::daily;
        }
        QVERIFY(state.applyTask(id, stored));
        if (step % 10 == 0 || step == 299) {
            checkDays(state);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("after step %1").arg(step)));
        }
    }
}

void TestPlannerState::copiesKeepTheirDays()
{
    PlannerState state(fixture(), {}, Space::daily);
    const PlannerState before = state;
    Task moved = *state.taskById("a01");
    moved.date = dateKey(kSaturday.addDays(3));
    QVERIFY(state.applyTask("a01", moved));
    QVERIFY(state.applyTask("a02", std::nullopt));
    QVERIFY(state.applyTask("a015", oneOff("a015", kSaturday)));
    QVERIFY(idsOf(before.tasksOn(kSaturday)).contains("a01"));
    QVERIFY(idsOf(before.tasksOn(kSaturday)).contains("a02"));
    QVERIFY(!idsOf(before.tasksOn(kSaturday)).contains("a015"));
    QVERIFY(!idsOf(state.tasksOn(kSaturday)).contains("a01"));
    QVERIFY(idsOf(state.tasksOn(kSaturday.addDays(3))).contains("a01"));
    checkDays(before);
    checkDays(state);
}

void TestPlannerState::columnLookUps()
{
    const std::vector<Category> columns = {
        makeColumn("m", "عصر", "16:00", "18:00"),
        makeColumn("k", "صبح", "08:00", "10:00"),
        makeColumn("s", "کلاس", "08:00", "09:00", Space::study),
        makeColumn("u", "بی‌ساعت"),
        makeColumn("k2", "صبح زود", "08:00", "08:30"), // the same start as k: after it, as listed
        makeColumn("k", "نام دیگر", "20:00", "21:00"),  // a second column of the same id
    };
    const PlannerState state({}, columns, Space::daily);
    auto ids = [](const std::vector<Category> &list) {
        QStringList out;
        for (const Category &column : list)
            out << column.id + QLatin1Char(' ') + *column.startTime;
        return out;
    };
    QCOMPARE(ids(state.columnsOf(Space::daily)), (QStringList{"k 08:00", "k2 08:00", "m 16:00", "k 20:00"}));
    QCOMPARE(ids(state.columns()), ids(state.columnsOf(Space::daily)));
    QCOMPARE(ids(state.columnsOf(Space::study)), QStringList{"s 08:00"});
    QCOMPARE(ids(state.withSpace(Space::study).columns()), QStringList{"s 08:00"});
    // The first column of an id is the column; the last one gives the title by id.
    QVERIFY(state.category("k"));
    QCOMPARE(state.category("k")->title, QStringLiteral("صبح"));
    QCOMPARE(state.categoryTitles().value("k"), QStringLiteral("نام دیگر"));
    QCOMPARE(state.categoryTitles().size(), 5);
    QVERIFY(!state.category("none"));
    QCOMPARE(state.columnForTime(QStringLiteral("08:15"))->id, QStringLiteral("k"));
    QCOMPARE(state.columnForTime(QStringLiteral("08:15"), Space::study)->id, QStringLiteral("s"));
    QVERIFY(!state.columnForTime(QStringLiteral("12:00")));
}

QTEST_GUILESS_MAIN(TestPlannerState)
#include "tst_planner_state.moc"
