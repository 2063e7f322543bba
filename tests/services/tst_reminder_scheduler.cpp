/*
 * Checks how tasks become alarms and notifications: which instants are planned, what reaches the
 * alarm engine, what is kept in the store and what is withdrawn. Tests of the planning step call
 * the static plan() with a task list and a moment; tests of whole runs build a Rig or ScriptedRig
 * with its own temporary store and a hand-set clock. A run compares its plan with the id maps
 * stored by the run before and hands over the differences, so assertions read both the engine and
 * the maps. Time moves when a test sets the clock, and nothing rings or changes day until check()
 * is called.
 */
#include "core/clock.h"
#include "core/json.h"
#include "core/utils/dates.h"
#include "data/local/local_store.h"
#include "fake_alarm_services.h"
#include "scoped_zone.h"
#include "services/alarm/alarm_engine.h"
#include "services/alarm/stable_id.h"
#include "services/day_watcher.h"
#include "services/reminder_scheduler.h"
#include "services/reminder_texts.h"

#include <QtTest>

#include <functional>
#include <stdexcept>
#include <utility>

using namespace vorela;
using testing::FakeNotifier;
using testing::FakeRingPlayer;
using testing::ScopedTimeZone;

// QtTest keeps table values in QVariant, so these types must be registered before addColumn and
// QFETCH can use them. The macro has to stand at global scope, hence the qualified names.
Q_DECLARE_METATYPE(vorela::Task)
Q_DECLARE_METATYPE(vorela::ReminderType)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Compared as text after it has gone through the store or the request builder.
const QString kSound = QStringLiteral("/home/user/Music/bell.ogg");

// Wall-clock time in the zone the process has when this is called. A test that switches zones must
// do so before it builds such a value.
QDateTime local(int y, int mo, int d, int h, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// The date lies years before the days planned here, so the task occurs on each day of a window and
// 15 days give 15 reminders. The id ends the title, which lets a test tell from a pending alarm
// whose it is.
Task dailyTask(const QString &id, const QString &start, ReminderType type, int offset = 0, int before = 0)
{
    Task task;
    task.id = id;
    task.title = QStringLiteral("کار ") + id;
    task.date = QStringLiteral("2020-01-01");
    task.repeat = TaskRepeat::daily;
    task.startTime = start;
    task.reminderType = type;
    task.reminderOffsetMinutes = offset;
    task.notifyBeforeMinutes = before;
    return task;
}

// Starts from the daily task and takes the repetition away, so the given day is the one day on
// which it occurs.
Task oneOff(const QString &id, QDate day, const QString &start, ReminderType type, int offset = 0)
{
    Task task = dailyTask(id, start, type, offset);
    task.repeat = TaskRepeat::none;
    task.date = dateKey(day);
    return task;
}

// Rebuilds the id from its parts instead of asking the scheduler, so a change of the scheme shows
// up here. The main reminder of task t is hashed from the task id, a bar and the day's key; the
// early one adds a suffix, so both can be pending for the same day. The kind of reminder is not
// part of it.
int reminderId(const QString &taskId, QDate day, bool early = false)
{
    return stableId(taskId + QLatin1Char('|') + dateKey(day) + (early ? QStringLiteral("|early") : QString()));
}

// The scheduler over a fresh store, driving a real desktop engine with recording toasts and sounds.
struct Rig
{
    // The store is opened before the scheduler starts, because scheduler.init() already deletes
    // keys from it.
    explicit Rig(const QDateTime &now) : clock(now)
    {
        store.init();
        scheduler.init();
    }

    // Reads straight from the store, so a test sees what a run really left there; a deleted key
    // reads as null, which differs from an empty map.
    Json stored(const char *key) const { return store.get(QString::fromLatin1(key)); }
    int pendingAlarms() const { return engine.pendingAlarms().size(); }
    int pendingNotifications() const { return engine.pendingNotifications().size(); }
    void reschedule(std::vector<Task> tasks, ColumnTitles titles = {})
    {
        scheduler.reschedule(std::move(tasks), std::move(titles));
    }

    // Members are built in this order and destroyed in reverse: the store needs the directory, the
    // engine needs the clock and both fakes, and the scheduler refers to store, engine and clock.
    // Moving one above something it uses would hand over an object that does not exist yet.
    QTemporaryDir dir;
    LocalStore store{dir.path()};
    ManualClock clock;
    // The engine owns both fakes through the unique_ptrs it is given. These raw pointers are for
    // looking at what was recorded; they must not be deleted and are valid as long as the engine
    // is.
    FakeNotifier *notifier = new FakeNotifier;
    FakeRingPlayer *player = new FakeRingPlayer;
    DesktopAlarmEngine engine{clock, std::unique_ptr<DesktopNotifier>(notifier), std::unique_ptr<RingPlayer>(player)};
    ReminderScheduler scheduler{store, engine, clock};
};

// An engine that records what it is handed and lets a test act from inside a call, as a listener could.
class ScriptedEngine final : public AlarmEngine
{
public:
    ScriptedEngine() : AlarmEngine(nullptr) {}
    void init() override {}
    void set(const AlarmRequest &request) override
    {
        ++sets;
        pending.insert(request.id, request);
        // The hook is taken out before it is called, so it fires once even if it causes further
        // set() calls, and the function stays alive while it runs. The request is already pending
        // at this point: a hook that cancels must remove it too, and one that throws leaves it
        // behind.
        if (onSet)
            std::exchange(onSet, nullptr)(request);
    }
    void stop(int id) override { pending.remove(id); }
    // Empties the engine before calling the hook, so nothing the hook adds is wiped by this same
    // call. The hook is one-shot, as in set().
    void stopAll() override
    {
        pending.clear();
        if (onStopAll)
            std::exchange(onStopAll, nullptr)();
    }
    bool isRinging(int) const override { return false; }
    RingingAlarms ringing() const override { return {}; }

    // Counts calls, including those for an id already pending; the map below keeps one request per
    // id, the last one. Comparing the two shows work handed over and then withdrawn.
    int sets = 0;
    QMap<int, AlarmRequest> pending;
    std::function<void(const AlarmRequest &)> onSet;
    std::function<void()> onStopAll;
};

// The clock stands at 07:00, so a daily 08:00 or 09:00 task is still ahead today and gives the
// full 15 reminders.
struct ScriptedRig
{
    ScriptedRig()
    {
        store.init();
        scheduler.init();
    }
    QTemporaryDir dir;
    LocalStore store{dir.path()};
    ManualClock clock{local(2025, 3, 21, 7)};
    ScriptedEngine engine;
    ReminderScheduler scheduler{store, engine, clock};
};

} // namespace

// No state is kept between the tests: each function builds its own objects, and a _data function
// fills the table for the test of the same name.
class TestReminderScheduler : public QObject
{
    Q_OBJECT
private slots:
    void initStartsTheEngineAndDeletesTheStoredMaps()
    {
        QTemporaryDir dir;
        LocalStore store(dir.path());
        store.init();
        const char *keys[] = {storekeys::scheduledAlarmIds, storekeys::scheduledNotificationIds,
                              storekeys::scheduledAzanIds, storekeys::scheduledBirthday};
        // Plants a value under each key, so that null after init() proves a deletion rather than a
        // key that was never there.
        for (const char *key : keys)
            store.set(QString::fromLatin1(key), Json::object({{"1", "x"}}));
        ManualClock clock(local(2025, 3, 21, 7));
        auto *notifier = new FakeNotifier;
        DesktopAlarmEngine engine(clock, std::unique_ptr<DesktopNotifier>(notifier),
                                  std::make_unique<FakeRingPlayer>());
        ReminderScheduler scheduler(store, engine, clock);
        QVERIFY(!scheduler.isInitialised());

        scheduler.init();
        for (const char *key : keys)
            QVERIFY2(store.get(QString::fromLatin1(key)).is_null(), key);
        // The notifier's count stands for the engine's start: the scheduler starts the engine,
        // which in turn starts its notifier.
        QCOMPARE(notifier->initCalls, 1);

        // Once per process: a later call neither starts the engine again nor deletes what a run stored.
        store.set(QString::fromLatin1(storekeys::scheduledAlarmIds), Json::object({{"1", "x"}}));
        scheduler.init();
        QCOMPARE(notifier->initCalls, 1);
        QVERIFY(!store.get(QString::fromLatin1(storekeys::scheduledAlarmIds)).is_null());
    }

    void plan_data()
    {
        QTest::addColumn<Task>("task");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<int>("main");
        QTest::addColumn<int>("early");
        QTest::addColumn<QTime>("first"); // local time of the earliest reminder

        // The window is 15 calendar days counting today, so it runs from 21 March to 4 April.
        // Counts below follow from that: a daily task gives 15 reminders, or 14 once today's has
        // passed.
        const QDate today(2025, 3, 21); // a Friday
        const Task alarm8 = dailyTask(QStringLiteral("a"), QStringLiteral("08:00"), ReminderType::alarm);
        QTest::newRow("daily alarm, planned before it") << alarm8 << QTime(7, 0) << 15 << 0 << QTime(8, 0);
        QTest::newRow("daily alarm, planned after it") << alarm8 << QTime(9, 0) << 14 << 0 << QTime(8, 0);
        QTest::newRow("an instant equal to now is not planned") << alarm8 << QTime(8, 0) << 14 << 0 << QTime(8, 0);
        // The early notification does not depend on a main reminder: 08:00 less 10 minutes gives
        // 07:50 on each of the 15 days.
        QTest::newRow("no reminder, early notification only")
            << dailyTask(QStringLiteral("n"), QStringLiteral("08:00"), ReminderType::none, 0, 10) << QTime(7, 0) << 0
            << 15 << QTime(7, 50);
        // Both would fire at 07:50 for the same task, so the early one is dropped and the user is
        // told once a day.
        QTest::newRow("offset equal to notify-before: the main one only")
            << dailyTask(QStringLiteral("n"), QStringLiteral("08:00"), ReminderType::notification, 10, 10)
            << QTime(7, 0) << 15 << 0 << QTime(7, 50);
        QTest::newRow("offset and notify-before differ: both")
            << dailyTask(QStringLiteral("b"), QStringLiteral("08:00"), ReminderType::alarm, 0, 30) << QTime(7, 0) << 15
            << 15 << QTime(7, 30);
        QTest::newRow("no reminder, no early notification")
            << dailyTask(QStringLiteral("z"), QStringLiteral("08:00"), ReminderType::none) << QTime(7, 0) << 0 << 0
            << QTime();

        // A task without a start time has no instant to count back from, so it gives nothing even
        // with its reminder type set.
        Task untimed = alarm8;
        untimed.startTime.reset();
        QTest::newRow("untimed") << untimed << QTime(7, 0) << 0 << 0 << QTime();
        Task deleted = alarm8;
        deleted.deletedAt = local(2025, 3, 20, 12);
        QTest::newRow("deleted") << deleted << QTime(7, 0) << 0 << 0 << QTime();

        // Done and running days are left out, but a failed day is still reminded: 15 less 21 and
        // 22 March gives 13, not 12. Progress counts for its own day and leaves the rest of the
        // repetition alone.
        Task busy = alarm8.withProgress(today, DayProgress{TaskStatus::done, 1, 0, std::nullopt})
                        .withProgress(today.addDays(1), DayProgress{TaskStatus::inProgress, 0, 0, local(2025, 3, 22, 7)})
                        .withProgress(today.addDays(2), DayProgress{TaskStatus::failed, 0, 0, std::nullopt});
        QTest::newRow("done today, stopwatch running tomorrow: nothing those days")
            << busy << QTime(7, 0) << 13 << 0 << QTime(8, 0);

        QTest::newRow("one-off today")
            << oneOff(QStringLiteral("o"), today, QStringLiteral("08:00"), ReminderType::alarm)
                                       << QTime(7, 0) << 1 << 0 << QTime(8, 0);
        QTest::newRow("one-off yesterday")
            << oneOff(QStringLiteral("o"), today.addDays(-1), QStringLiteral("08:00"), ReminderType::alarm)
            << QTime(7, 0) << 0 << 0 << QTime();
        // Its own date, 14 March, lies before the window, while 4 April is the fifteenth and last
        // day. A window one day short would give 2 instead of 3.
        Task weekly = oneOff(QStringLiteral("w"), today.addDays(-7), QStringLiteral("08:00"), ReminderType::alarm);
        weekly.repeat = TaskRepeat::weekly; // on the weekday of its date: Fridays 21, 28 March and 4 April
        QTest::newRow("weekly") << weekly << QTime(7, 0) << 3 << 0 << QTime(8, 0);
        // The reminder for 21 March would have fired on the 20th at 23:55, before now, so 14
        // remain. The window counts the days a task occurs on, not those it fires on, so 5 April
        // is not planned although its reminder would fire on 4 April.
        QTest::newRow("shortly after midnight, offset reaching into the evening before")
            << dailyTask(QStringLiteral("m"), QStringLiteral("00:05"), ReminderType::alarm, 10) << QTime(0, 0) << 14
            << 0 << QTime(23, 55);
    }
    void plan()
    {
        QFETCH(Task, task);
        QFETCH(QTime, now);
        QFETCH(int, main);
        QFETCH(int, early);
        QFETCH(QTime, first);

        // Local time, like the tasks' start times, which carry no zone of their own.
        const QDateTime at(QDate(2025, 3, 21), now);
        const std::vector<PlannedReminder> planned = ReminderScheduler::plan({task}, at);
        int mains = 0, earlies = 0;
        for (const PlannedReminder &reminder : planned) {
            (reminder.early ? earlies : mains)++;
            // Strictly later: a reminder due at the very moment of planning is not planned.
            QVERIFY(reminder.at > at);
            // The reminder belongs to its day even when it fires the evening before.
            QVERIFY(reminder.day == reminder.at.date() || reminder.day == reminder.at.date().addDays(1));
        }
        QCOMPARE(mains, main);
        QCOMPARE(earlies, early);
        // Rows that expect nothing give an empty list, whose front() must not be touched; their
        // first time is a null QTime and is not compared.
        if (!planned.empty())
            QCOMPARE(planned.front().at.time(), first);
        // Reminders come back by instant, with ties allowed. The limit depends on this order,
        // since it keeps the front of the list.
        for (std::size_t i = 1; i < planned.size(); ++i)
            QVERIFY(planned[i - 1].at <= planned[i].at);
    }

    // Only the tasks that can remind in the planned days are looked at day by day: that choice must leave out
    // no task-day a reading of every task on every day finds (starts, ends and odd texts at the window's edges).
    void planLeavesNoTaskDayOut()
    {
        const QDate today(2025, 3, 21);
        const QDateTime now(today, QTime(7, 0));
        std::vector<Task> tasks;
        // Offsets from today, chosen around the edges: 14 is the last day of the window and 15 the
        // first beyond it. With an end five days after the start, -5 ends today and -6 ended
        // yesterday.
        for (const int start : {-20, -14, -8, -6, -5, -1, 0, 1, 7, 13, 14, 15}) {
            for (int kind = 0; kind < 5; ++kind) {
                // Adding 100 keeps the minus sign out of the ids: -20 becomes t80 and 15 becomes
                // t115. Start and kind together make each id unique, as the comparison below
                // needs.
                Task task = oneOff(QStringLiteral("t%1-%2").arg(start + 100).arg(kind), today.addDays(start),
                                   QStringLiteral("08:00"), ReminderType::alarm);
                if (kind == 1)
                    task.repeat = TaskRepeat::daily;
                // Named weekdays replace the weekday of the task's date, so the first occurrence
                // can fall after the start date.
                if (kind == 2) {
                    task.repeat = TaskRepeat::weekly;
                    task.weekdays = {0, 4};
                }
                if (kind == 3) {
                    task.repeat = TaskRepeat::daily;
                    task.repeatUntil = dateKey(today.addDays(start + 5));
                }
                // Same span as the kind before, but both dates carry a time of day. As plain text
                // such an end sorts after the bare date, so a choice made by comparing text could
                // differ from what occursOn() says at the edge.
                if (kind == 4) {
                    task.repeat = TaskRepeat::daily;
                    task.repeatUntil = dateKey(today.addDays(start + 5)) + QStringLiteral("T23:00");
                    task.date += QStringLiteral("T06:00");
                }
                tasks.push_back(task);
            }
        }
        std::sort(tasks.begin(), tasks.end(), [](const Task &a, const Task &b) { return a.id < b.id; });
        QStringList expected;
        // The slow reading that serves as the reference: it asks each task about each day, with no
        // selection beforehand. All tasks start at 08:00 and now is 07:00, so today's occurrences
        // count as well.
        for (int d = 0; d < ReminderScheduler::kDays; ++d) {
            for (const Task &task : tasks) {
                if (task.occursOn(today.addDays(d)))
                    expected << task.id + QLatin1Char(' ') + dateKey(today.addDays(d));
            }
        }
        QStringList planned;
        for (const PlannedReminder &reminder : ReminderScheduler::plan(tasks, now))
            planned << reminder.task.id + QLatin1Char(' ') + dateKey(reminder.day);
        // Keeps the comparison meaningful. Two nearly empty lists would agree by accident, and a
        // list as long as the limit would have lost its latest reminders for a reason this test is
        // not about.
        QVERIFY(expected.size() > 100 && expected.size() < ReminderScheduler::kLimit);
        // The plan is ordered by instant and the reference by day and task. Sorting both leaves
        // the content to compare, and a reminder planned twice would still show.
        expected.sort();
        planned.sort();
        QCOMPARE(planned, expected);
    }

    void malformedStartTimeSkipsOnlyThatTask_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("HH:mm") << "08:05" << true;
        // The hour may have one digit, while the minutes need two, as the refused 8:5 shows.
        QTest::newRow("H:mm") << "8:05" << true;
        QTest::newRow("23:59") << "23:59" << true;
        QTest::newRow("hour 24") << "24:00" << false;
        QTest::newRow("minute 60") << "08:60" << false;
        QTest::newRow("one-digit minutes") << "8:5" << false;
        QTest::newRow("no colon") << "0800" << false;
        QTest::newRow("seconds") << "08:00:00" << false;
        QTest::newRow("letters") << "ab:cd" << false;
        // Digits must be ASCII here, although the texts shown to the user are written with Persian
        // ones.
        QTest::newRow("Persian digits") << "۰۸:۰۰" << false;
        QTest::newRow("sign") << "-1:30" << false;
    }
    void malformedStartTimeSkipsOnlyThatTask()
    {
        QFETCH(QString, start);
        QFETCH(bool, accepted);
        // The expectation has to be set before the call that warns. An expected message that does
        // not come fails the test, so it is set for refused texts alone.
        if (!accepted)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^ReminderScheduler: task odd skipped"));
        const std::vector<PlannedReminder> planned = ReminderScheduler::plan(
            {dailyTask(QStringLiteral("odd"), start, ReminderType::alarm),
             dailyTask(QStringLiteral("good"), QStringLiteral("09:00"), ReminderType::alarm)},
            local(2025, 3, 21, 7));
        // The well-formed task gives its 15 in either case, so one bad text does not cost the
        // other tasks their reminders.
        QCOMPARE(int(planned.size()), accepted ? 30 : 15);
    }

    // Days are calendar days and instants wall-clock times on them, in zones with and without clock changes.
    void daysFollowTheCalendar_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("start");
        // Each window contains the change named. Stepping by 24 hours instead of calendar days
        // would turn 08:00 into 09:00 after the spring change, and 23:30 into 22:30 after the
        // autumn one.
        QTest::newRow("Berlin, clocks forward on 30 March")
            << QByteArray("Europe/Berlin") << QDate(2025, 3, 25) << "08:00";
        QTest::newRow("Berlin, clocks back on 26 October")
            << QByteArray("Europe/Berlin") << QDate(2025, 10, 20) << "08:00";
        QTest::newRow("Berlin, late evening across the change")
            << QByteArray("Europe/Berlin") << QDate(2025, 10, 20) << "23:30";
        QTest::newRow("Tehran, midnight skipped on 22 March 2021")
            << QByteArray("Asia/Tehran") << QDate(2021, 3, 15) << "08:00";
        QTest::newRow("Tehran, clocks back on 22 September 2021")
            << QByteArray("Asia/Tehran") << QDate(2021, 9, 15) << "23:30";
        QTest::newRow("Tehran, no change since 2022") << QByteArray("Asia/Tehran") << QDate(2025, 3, 18) << "08:00";
    }
    void daysFollowTheCalendar()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, today);
        QFETCH(QString, start);
        // Must come before the first local date-time, so that planning and comparison both read
        // the clock of the zone under test.
        ScopedTimeZone scoped(zone);
        const QTime startTime = QTime::fromString(start, QStringLiteral("HH:mm"));
        // One minute past midnight, so the first day's start is still ahead and all 15 days are
        // expected.
        const auto planned = ReminderScheduler::plan(
            {dailyTask(QStringLiteral("d"), start, ReminderType::alarm)}, QDateTime(today, QTime(0, 1)));
        QCOMPARE(int(planned.size()), 15);
        // One task with one reminder a day, ordered by instant, so position i is day i of the
        // window.
        for (int i = 0; i < 15; ++i) {
            QCOMPARE(planned[i].day, today.addDays(i));
            QCOMPARE(planned[i].at.toLocalTime().date(), today.addDays(i));
            QCOMPARE(planned[i].at.toLocalTime().time(), startTime);
        }
    }

    void instantsAroundClockChanges_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QDateTime>("utc");
        // Expected instants are given in UTC because the rows are built before the test switches
        // the zone; a local time made here would belong to the machine's own zone.
        const auto utc = [](int y, int mo, int d, int h, int mi) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
        };
        const QByteArray berlin("Europe/Berlin"), tehran("Asia/Tehran");
        QTest::newRow("Berlin 08:00 on the spring day")
            << berlin << QDate(2025, 3, 30) << "08:00" << 0 << utc(2025, 3, 30, 6, 0);
        QTest::newRow("Berlin 08:00 on the autumn day")
            << berlin << QDate(2025, 10, 26) << "08:00" << 0 << utc(2025, 10, 26, 7, 0);
        // At 02:00 the clocks jump to 03:00. The missing 02:30 is read with the offset before the
        // jump, +01:00, which is 01:30 UTC and shows as 03:30.
        QTest::newRow("Berlin 02:30 skipped: an hour later")
            << berlin << QDate(2025, 3, 30) << "02:30" << 0 << utc(2025, 3, 30, 1, 30);
        // The offset is taken from the instant, not from the clock reading: 03:00 at +02:00 is
        // 01:00 UTC, and an hour less is 00:00 UTC. Taking 60 minutes off the reading would give
        // 02:00, which does not exist that night.
        QTest::newRow("Berlin 60 real minutes before 03:00")
            << berlin << QDate(2025, 3, 30) << "03:00" << 60 << utc(2025, 3, 30, 0, 0);
        QTest::newRow("Tehran 00:30 skipped: an hour later")
            << tehran << QDate(2021, 3, 22) << "00:30" << 0 << utc(2021, 3, 21, 21, 0);
        // The missing 00:05 is first read at +03:30, which is 20:35 UTC on the 21st. Ten minutes
        // less is 20:25 UTC, or 23:55 that evening, and the reminder still belongs to the 22nd.
        QTest::newRow("Tehran 00:05 less 10 minutes: the evening before")
            << tehran << QDate(2021, 3, 22) << "00:05" << 10 << utc(2021, 3, 21, 20, 25);
        QTest::newRow("Tehran 08:00 in 2025")
            << tehran << QDate(2025, 3, 21) << "08:00" << 0 << utc(2025, 3, 21, 4, 30);
    }
    void instantsAroundClockChanges()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, day);
        QFETCH(QString, start);
        QFETCH(int, offset);
        QFETCH(QDateTime, utc);
        ScopedTimeZone scoped(zone);
        const Task task = oneOff(QStringLiteral("c"), day, start, ReminderType::alarm, offset);
        // Planned from noon the day before, so a reminder that falls into the previous evening is
        // still ahead.
        const auto planned = ReminderScheduler::plan({task}, QDateTime(day.addDays(-1), QTime(12, 0)));
        QCOMPARE(int(planned.size()), 1);
        QCOMPARE(planned[0].at.toUTC(), utc);
        QCOMPARE(planned[0].day, day);
        QCOMPARE(planned[0].id(), reminderId(QStringLiteral("c"), day));
    }

    void limitKeepsTheEarliest400()
    {
        // One second past midnight, so the first start of the day, 00:10, has not passed and all
        // 450 candidates compete for the 400 places.
        Rig rig(local(2025, 3, 21, 0, 0, 1));
        std::vector<Task> tasks;
        for (int i = 0; i < 30; ++i) { // 30 a day, 40 minutes apart from 00:10, for 15 days: 450 candidates
            const int minutes = 10 + 40 * i;
            tasks.push_back(dailyTask(QString::number(i), QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0'))
                                                              .arg(minutes % 60, 2, 10, QLatin1Char('0')),
                                      ReminderType::alarm));
        }
        const auto planned = ReminderScheduler::plan(tasks, rig.clock.now());
        QCOMPARE(int(planned.size()), 400);
        // Thirteen whole days and the first ten of the fourteenth: the latest are the ones dropped.
        QCOMPARE(planned.back().day, QDate(2025, 4, 3));
        // Thirteen days of 30 make 390, which leaves ten places on 3 April. They go to tasks 0 to
        // 9, and task 9 starts at minute 10 + 40 * 9 = 370, which is 06:10.
        QCOMPARE(planned.back().task.id, QStringLiteral("9"));

        QTest::ignoreMessage(QtDebugMsg, "ReminderScheduler: 400 reminders planned");
        rig.reschedule(tasks);
        QCOMPARE(rig.pendingAlarms(), 400);
        QCOMPARE(int(rig.stored(storekeys::scheduledAlarmIds).size()), 400);
    }

    void handsOverOnlyWhatChanged_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<int>("alarms");        // handed over by the second run
        QTest::addColumn<int>("notifications");
        QTest::newRow("nothing") << 0 << 0 << 0;
        QTest::newRow("the alarm sound") << 1 << 15 << 0;
        // The column's title is part of the body text, but a change of it alone does not count as
        // a change of the reminder, so what is pending keeps the earlier wording.
        QTest::newRow("a column title only") << 2 << 0 << 0;
        QTest::newRow("the alarm task's title") << 3 << 15 << 0;
        QTest::newRow("the notification task's start") << 4 << 0 << 15;
        QTest::newRow("the alarm's offset") << 5 << 15 << 0;
        // With nothing readable to compare against, each alarm counts as new. The notification map
        // is separate and intact, so notifications are not handed over again.
        QTest::newRow("a damaged stored map reads as empty") << 6 << 15 << 0;
    }
    void handsOverOnlyWhatChanged()
    {
        QFETCH(int, change);
        QFETCH(int, alarms);
        QFETCH(int, notifications);
        Rig rig(local(2025, 3, 21, 7));
        Task alarm = dailyTask(QStringLiteral("a"), QStringLiteral("08:00"), ReminderType::alarm);
        Task note = dailyTask(QStringLiteral("n"), QStringLiteral("09:00"), ReminderType::notification);
        alarm.categoryId = note.categoryId = QStringLiteral("c1");
        ColumnTitles titles{{QStringLiteral("c1"), QStringLiteral("صبح")}};
        // Fills both stored maps. The engine is then emptied directly rather than through
        // cancelAll(), so the maps still say that everything was handed over and the second run
        // works from them.
        rig.reschedule({alarm, note}, titles);
        QCOMPARE(rig.pendingAlarms(), 15);
        QCOMPARE(rig.pendingNotifications(), 15);

        // What is pending after the engine was emptied is what the second run handed over.
        rig.engine.stopAll();
        switch (change) {
        case 1: rig.store.set(QString::fromLatin1(storekeys::soundPath), kSound.toStdString()); break;
        case 2: titles[QStringLiteral("c1")] = QStringLiteral("عصر"); break;
        case 3: alarm.title = QStringLiteral("تازه"); break;
        // The day and the task stay the same, so the 15 notifications keep their ids and are
        // handed over because their content differs.
        case 4: note.startTime = QStringLiteral("09:30"); break;
        case 5: alarm.reminderOffsetMinutes = 5; break;
        case 6:
            // Valid JSON of the wrong shape: a list where a map is expected.
            rig.store.set(QString::fromLatin1(storekeys::scheduledAlarmIds), Json::array({1, 2}));
            QTest::ignoreMessage(QtWarningMsg, "ReminderScheduler: scheduled_alarm_ids is not a map; read as empty");
            break;
        }
        rig.reschedule({alarm, note}, titles);
        QCOMPARE(rig.pendingAlarms(), alarms);
        QCOMPARE(rig.pendingNotifications(), notifications);
        if (change == 1)
            QCOMPARE(rig.engine.pendingAlarms().begin()->second.soundPath, std::optional<QString>(kSound));
    }

    // A task deleted after its reminder was handed over: only a reminder still ahead is withdrawn. One that is
    // due (not yet taken by a tick), ringing or snoozed stays with the engine; its entry leaves the map.
    void withdrawal_data()
    {
        QTest::addColumn<ReminderType>("type");
        QTest::addColumn<QTime>("deletedAt");
        QTest::addColumn<bool>("tick");   // the engine's check runs before the deletion
        QTest::addColumn<bool>("snooze"); // and the ringing alarm is snoozed
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("ringing");
        const auto alarm = ReminderType::alarm;
        const auto note = ReminderType::notification;
        // The three moments around 08:00 are one second before it, two seconds after it without a
        // check, and two seconds after it with one. The last two differ only in whether the engine
        // has taken the alarm.
        QTest::newRow("alarm ahead: withdrawn") << alarm << QTime(7, 59, 59) << false << false << false << false;
        QTest::newRow("alarm due, not yet ticked: kept") << alarm << QTime(8, 0, 2) << false << false << true << false;
        QTest::newRow("alarm ringing: left ringing") << alarm << QTime(8, 0, 2) << true << false << false << true;
        QTest::newRow("alarm snoozed: kept") << alarm << QTime(8, 0, 2) << true << true << true << false;
        QTest::newRow("notification ahead: cancelled") << note << QTime(7, 59, 59) << false << false << false << false;
        QTest::newRow("notification due, not yet shown: kept")
            << note << QTime(8, 0, 2) << false << false << true << false;
    }
    void withdrawal()
    {
        QFETCH(ReminderType, type);
        QFETCH(QTime, deletedAt);
        QFETCH(bool, tick);
        QFETCH(bool, snooze);
        QFETCH(bool, pending);
        QFETCH(bool, ringing);
        const QDate today(2025, 3, 21);
        Rig rig(QDateTime(today, QTime(7, 0)));
        Task task = oneOff(QStringLiteral("t"), today, QStringLiteral("08:00"), type);
        const int id = reminderId(QStringLiteral("t"), today);
        rig.reschedule({task});

        // Moving the clock alone delivers nothing. That is how a due reminder can be held in the
        // state where the engine has not yet taken it.
        rig.clock.set(QDateTime(today, deletedAt));
        if (tick)
            rig.engine.check();
        if (snooze) {
            QVERIFY(rig.engine.isRinging(id));
            // Snoozing puts the same id back among the pending alarms, 300 seconds from now:
            // 08:00:02 becomes 08:05:02. It is then ahead of now again, yet the run below must not
            // withdraw it.
            rig.scheduler.snooze(*rig.engine.ringing().find(id));
            QCOMPARE(rig.engine.pendingAlarms().find(id)->at, rig.clock.now().addSecs(300));
        }
        // A deleted task plans nothing, so its id is in the stored map but not in the new plan,
        // which is what makes the run consider withdrawing it.
        task.deletedAt = rig.clock.now();
        rig.reschedule({task});

        const bool isPending = type == ReminderType::alarm ? rig.engine.pendingAlarms().contains(id)
                                                           : rig.engine.pendingNotifications().contains(id);
        QCOMPARE(isPending, pending);
        QCOMPARE(rig.engine.isRinging(id), ringing);
        QVERIFY(rig.stored(storekeys::scheduledAlarmIds).empty());
        QVERIFY(rig.stored(storekeys::scheduledNotificationIds).empty());
        // Snoozed alarms are left out because theirs is due five minutes later, so a check now
        // would deliver nothing.
        if (pending && !snooze) { // the next tick still delivers it
            rig.engine.check();
            QCOMPARE(rig.notifier->toasts.size(), 1);
        }
    }

    void switchingKindMovesTheReminder()
    {
        const QDate tomorrow(2025, 3, 22);
        Rig rig(local(2025, 3, 21, 7));
        Task task = oneOff(QStringLiteral("k"), tomorrow, QStringLiteral("08:00"), ReminderType::alarm);
        const int id = reminderId(QStringLiteral("k"), tomorrow);
        rig.reschedule({task});
        QVERIFY(rig.engine.pendingAlarms().contains(id));

        // The id does not depend on the kind, so the same id has to leave one list and enter the
        // other. Were the old one left, the user would be reminded twice.
        task.reminderType = ReminderType::notification;
        rig.reschedule({task});
        QVERIFY(!rig.engine.pendingAlarms().contains(id));
        QVERIFY(rig.engine.pendingNotifications().contains(id));
        QCOMPARE(rig.engine.pendingNotifications().find(id)->title, reminder_texts::notificationTitlePrefix + task.title);

        task.reminderType = ReminderType::alarm;
        rig.reschedule({task});
        QVERIFY(rig.engine.pendingAlarms().contains(id));
        QVERIFY(!rig.engine.pendingNotifications().contains(id));
    }

    void restartHandsEverythingOver()
    {
        Rig rig(local(2025, 3, 21, 7));
        const std::vector<Task> tasks{dailyTask(QStringLiteral("a"), QStringLiteral("08:00"), ReminderType::alarm)};
        rig.reschedule(tasks);
        QCOMPARE(int(rig.stored(storekeys::scheduledAlarmIds).size()), 15);

        // A new process: a fresh engine with nothing pending, a fresh scheduler over the same store.
        DesktopAlarmEngine engine(rig.clock, std::make_unique<FakeNotifier>(), std::make_unique<FakeRingPlayer>());
        // The first scheduler stays alive over the same store but is not called again, so it does
        // not interfere.
        ReminderScheduler scheduler(rig.store, engine, rig.clock);
        scheduler.init();
        // The deletion is what makes the next run complete: had the map survived, its 15 entries
        // would match the plan and the new, empty engine would receive nothing.
        QVERIFY(rig.stored(storekeys::scheduledAlarmIds).is_null());
        scheduler.reschedule(tasks, {});
        QCOMPARE(engine.pendingAlarms().size(), 15);
    }

    void alarmRequestOfAReminder_data()
    {
        // One number serves both kinds: it goes into the main offset or, for an early row, into
        // the notify-before minutes.
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("early");
        QTest::addColumn<std::optional<QString>>("column");
        QTest::addColumn<QString>("body");
        QTest::newRow("at the start, no column") << 0 << false << std::optional<QString>() << "الان وقتشه، ساعت ۰۸:۰۰";
        QTest::newRow("10 minutes before, with its column")
            << 10 << false << std::optional<QString>(QStringLiteral("صبح")) << "۱۰ دقیقه دیگه شروع می‌شه، ساعت ۰۸:۰۰، صبح";
        // From an hour up, the wait is split: 90 minutes become 1 hour and 30 minutes. The hour
        // shown is the start of the task, 08:00, not the moment of the reminder.
        QTest::newRow("early, 90 minutes before")
            << 90 << true << std::optional<QString>() << "۱ ساعت و ۳۰ دقیقه دیگه شروع می‌شه، ساعت ۰۸:۰۰";
    }
    void alarmRequestOfAReminder()
    {
        QFETCH(int, offset);
        QFETCH(bool, early);
        QFETCH(std::optional<QString>, column);
        QFETCH(QString, body);
        const QDate day(2025, 3, 22);
        const Task task = oneOff(QStringLiteral("r"), day, QStringLiteral("08:00"), ReminderType::alarm,
                                 early ? 0 : offset)
                              .copyWith({.notifyBeforeMinutes = early ? offset : 0});
        // Built by hand rather than by plan(), so the texts and the request are checked on their
        // own. The instant is set to agree with the offset in the task, from which the body is
        // worded.
        const PlannedReminder reminder{task, day, QDateTime(day, QTime(8, 0)).addSecs(-offset * 60), early};
        QCOMPARE(ReminderScheduler::bodyFor(reminder, column), body);

        const AlarmRequest request = ReminderScheduler::alarmSettingsFor(reminder, kSound, column);
        QCOMPARE(request.id, reminderId(QStringLiteral("r"), day, early));
        QCOMPARE(request.at, reminder.at);
        QCOMPARE(request.soundPath, std::optional<QString>(kSound));
        QCOMPARE(request.notice.title, QStringLiteral("⏰ ") + task.title);
        QCOMPARE(request.notice.body, body);
        QVERIFY(request.loop);
        // An alarm that could not ring for half an hour counts as stale.
        QCOMPARE(request.staleAfter, std::optional<std::chrono::microseconds>(std::chrono::seconds(1800)));
        // Carries the day the task occurs on, which can differ from the date on which the alarm
        // rings.
        QCOMPARE(request.payload, std::optional<QString>(QStringLiteral("{\"taskId\":\"r\",\"day\":\"2025-03-22\"}")));
    }

    void oneOffNotificationsAndTestAlarm()
    {
        const QDateTime now = local(2025, 3, 21, 7);
        Rig rig(now);
        // The fields are instant, body, title in that order, while scheduleCelebration() below
        // takes the title before the body.
        const PendingNotification greeting{local(2025, 3, 22, 9), QStringLiteral("متن"), QStringLiteral("تولدت مبارک")};
        rig.scheduler.scheduleCelebration({77, greeting.at, greeting.title, greeting.body});
        rig.scheduler.testNotification();
        rig.scheduler.testAlarm();

        // Runs of the task reminders leave them alone.
        rig.reschedule({dailyTask(QStringLiteral("a"), QStringLiteral("08:00"), ReminderType::alarm)});
        // An empty list withdraws the 15 task alarms. The one-off ones stay because a run
        // withdraws what its own maps list, and these were never entered there.
        rig.reschedule({});

        const PendingNotification *celebration = rig.engine.pendingNotifications().find(77);
        QVERIFY(celebration);
        QCOMPARE(*celebration, greeting);
        QCOMPARE(*rig.engine.pendingNotifications().find(stableId(QStringLiteral("notification-test"))),
                 (PendingNotification{now.addSecs(10), reminder_texts::testNotificationBody,
                                      reminder_texts::testNotificationTitle}));

        // The test alarm's id has the form of a task reminder's, with today as its day, so a
        // second test on the same day would have the same id.
        const AlarmRequest *test = rig.engine.pendingAlarms().find(stableId(QStringLiteral("test-alarm|2025-03-21")));
        QVERIFY(test);
        QCOMPARE(test->at, now.addSecs(10));
        QCOMPARE(test->notice.title, QStringLiteral("⏰ آلارم آزمایشی Vorela"));
        QCOMPARE(test->notice.body, QStringLiteral("الان وقتشه، ساعت ۰۰:۰۰"));
        QCOMPARE(test->payload, std::optional<QString>(QStringLiteral("{\"taskId\":\"test-alarm\",\"day\":\"2025-03-21\"}")));
        // No sound has been chosen in this store, so the default one is used.
        QCOMPARE(test->soundPath, std::optional<QString>(QStringLiteral("assets/sounds/default_alarm.wav")));

        rig.scheduler.cancelNotification(77);
        QVERIFY(!rig.engine.pendingNotifications().contains(77));
    }

    void cancelAllEmptiesEverything()
    {
        const QDate today(2025, 3, 21);
        Rig rig(QDateTime(today, QTime(7, 0)));
        DayWatcher days(rig.clock);
        connect(&days, &DayWatcher::dayChanged, &rig.scheduler, &ReminderScheduler::replan);
        // With a notify-before of 10 minutes both kinds are pending, so cancelAll() has alarms and
        // notifications to clear.
        rig.reschedule({dailyTask(QStringLiteral("a"), QStringLiteral("08:00"), ReminderType::alarm, 0, 10)});
        rig.scheduler.scheduleCelebration({77, local(2025, 3, 22, 9), QStringLiteral("t"), QStringLiteral("b")});
        // Nothing else in this test writes these two keys, so they are planted to show that
        // cancelAll() deletes them too.
        rig.store.set(QString::fromLatin1(storekeys::scheduledAzanIds), Json::object());
        rig.store.set(QString::fromLatin1(storekeys::scheduledBirthday), "x");
        // One second past the alarm, and the check makes it ring: pending and ringing alarms are
        // held apart, and both must end.
        rig.clock.set(QDateTime(today, QTime(8, 0, 1)));
        rig.engine.check();
        QVERIFY(rig.engine.isRinging(reminderId(QStringLiteral("a"), today)));

        rig.scheduler.cancelAll();
        QCOMPARE(rig.pendingAlarms(), 0);
        QCOMPARE(rig.pendingNotifications(), 0);
        QVERIFY(rig.engine.ringing().isEmpty());
        for (const char *key : {storekeys::scheduledAlarmIds, storekeys::scheduledNotificationIds,
                                storekeys::scheduledAzanIds, storekeys::scheduledBirthday})
            QVERIFY2(rig.stored(key).is_null(), key);

        // The signed-out user's tasks are not planned again at the next midnight.
        rig.clock.set(QDateTime(today.addDays(1), QTime(0, 0, 5)));
        // Raises dayChanged, which calls replan(). If the scheduler had kept its task list, 15
        // alarms would be back.
        days.check();
        QCOMPARE(rig.pendingAlarms(), 0);
    }

    // The "day changed" signal at midnight moves the 15-day window on, also across a clock change.
    void midnightReplan_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("newDay");
        QTest::addColumn<QTime>("after"); // the first instant checked on the new day
        QTest::newRow("Berlin, the night the clocks go forward")
            << QByteArray("Europe/Berlin") << QDate(2025, 3, 30) << QTime(0, 0, 10);
        QTest::newRow("Berlin, the night the clocks go back")
            << QByteArray("Europe/Berlin") << QDate(2025, 10, 26) << QTime(0, 0, 10);
        // That day begins at 01:00, because the clocks jump at midnight. A watcher waiting for
        // 00:00 would wait for a time that does not come.
        QTest::newRow("Tehran, a day without midnight")
            << QByteArray("Asia/Tehran") << QDate(2021, 3, 22) << QTime(1, 0, 10);
        QTest::newRow("Tehran, 2025") << QByteArray("Asia/Tehran") << QDate(2025, 3, 21) << QTime(0, 0, 10);
    }
    void midnightReplan()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, newDay);
        QFETCH(QTime, after);
        ScopedTimeZone scoped(zone);
        // Built after the zone switch, since the store's rig and the watcher both start from this
        // local time.
        Rig rig(QDateTime(newDay.addDays(-1), QTime(23, 59, 30)));
        DayWatcher days(rig.clock);
        connect(&days, &DayWatcher::dayChanged, &rig.scheduler, &ReminderScheduler::replan);
        rig.reschedule({dailyTask(QStringLiteral("a"), QStringLiteral("08:00"), ReminderType::alarm)});
        // The window still counts the evening's day as its first, so 15 days less the one that has
        // passed leave 14.
        QCOMPARE(rig.pendingAlarms(), 14); // the evening's own 08:00 has passed
        // Thirty real seconds from 23:59:30, also in the night whose next day starts at 01:00.
        QCOMPARE(days.msecsToNextDay(), 30'000);

        rig.clock.set(QDateTime(newDay, after));
        QSignalSpy changed(&days, &DayWatcher::dayChanged);
        days.check();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(rig.pendingAlarms(), 15);
        // The alarm of the fifteenth day from the new date was outside the old window, so finding
        // it shows that the window moved rather than that the old plan was handed over again.
        const AlarmRequest *last = rig.engine.pendingAlarms().find(reminderId(QStringLiteral("a"), newDay.addDays(14)));
        QVERIFY(last);
        QCOMPARE(last->at, QDateTime(newDay.addDays(14), QTime(8, 0)));
        days.check(); // the same day again: nothing
        QCOMPARE(changed.size(), 1);
    }

    // Sign-out from inside a run (a listener acting on a call into the engine): the run hands nothing more
    // over and stores nothing, so nothing of the signed-out user stays pending.
    void signOutDuringARunStopsIt()
    {
        ScriptedRig rig;
        // Fires on the first of the 15 alarms, after the engine has recorded it and while the run
        // still has 14 to hand over.
        rig.engine.onSet = [&](const AlarmRequest &) { rig.scheduler.cancelAll(); };
        rig.scheduler.reschedule({dailyTask(QStringLiteral("a"), QStringLiteral("08:00"), ReminderType::alarm)}, {});
        QCOMPARE(rig.engine.sets, 1);
        QVERIFY(rig.engine.pending.isEmpty());
        // Null rather than empty: a run that went on to store its map after the cancel would bring
        // back entries for alarms that no longer exist.
        QVERIFY(rig.store.get(QString::fromLatin1(storekeys::scheduledAlarmIds)).is_null());
        rig.scheduler.replan(); // the tasks were forgotten
        QVERIFY(rig.engine.pending.isEmpty());
    }

    // Calls made from inside a run or a cancel wait for it, and the stored map then matches the engine.
    void callsFromInsideWaitTheirTurn_data()
    {
        QTest::addColumn<bool>("insideCancel");
        QTest::newRow("reschedule during a run") << false;
        QTest::newRow("reschedule during sign-out") << true;
    }
    void callsFromInsideWaitTheirTurn()
    {
        QFETCH(bool, insideCancel);
        ScriptedRig rig;
        const Task first = dailyTask(QStringLiteral("a"), QStringLiteral("08:00"), ReminderType::alarm);
        const Task second = dailyTask(QStringLiteral("b"), QStringLiteral("09:00"), ReminderType::alarm);
        // Asks for a plan of the second task alone, so it shows whose alarms are left once both
        // calls have finished.
        const auto again = [&] { rig.scheduler.reschedule({second}, {}); };
        if (insideCancel) {
            rig.engine.onStopAll = again;
            rig.scheduler.cancelAll();
        } else {
            rig.engine.onSet = [&](const AlarmRequest &) { again(); };
            rig.scheduler.reschedule({first}, {});
        }
        // The 15 left are those of the second task. In the row that starts inside a run, the
        // alarms of the first task were handed over as well and had to be withdrawn again.
        QCOMPARE(rig.engine.pending.size(), 15);
        const Json stored = rig.store.get(QString::fromLatin1(storekeys::scheduledAlarmIds));
        QCOMPARE(int(stored.size()), 15);
        for (int id : rig.engine.pending.keys()) {
            // JSON keys are text, so the engine's numeric id is looked up as a string. With equal
            // counts, finding each id means the two hold the same set.
            QVERIFY(stored.contains(std::to_string(id)));
            QVERIFY(rig.engine.pending[id].notice.title.endsWith(QLatin1String(" b")));
        }
    }

    void failedRunReachesItsCallerAndKeepsTheMap()
    {
        ScriptedRig rig;
        const std::vector<Task> tasks{dailyTask(QStringLiteral("a"), QStringLiteral("08:00"), ReminderType::alarm)};
        // Throws once, on the first alarm, which the engine has by then recorded. The run ends
        // without a stored map, so nothing claims that the other 14 were handed over.
        rig.engine.onSet = [](const AlarmRequest &) { throw std::runtime_error("engine refused"); };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, rig.scheduler.reschedule(tasks, {}));
        QVERIFY(rig.store.get(QString::fromLatin1(storekeys::scheduledAlarmIds)).is_null());

        rig.engine.sets = 0;
        // Succeeds in the same scheduler, so the exception has not left it marked as busy. The
        // alarm left over from the failed run is set again under its own id and does not become a
        // second one.
        rig.scheduler.reschedule(tasks, {});
        QCOMPARE(rig.engine.sets, 15); // everything handed over again
        QCOMPARE(int(rig.store.get(QString::fromLatin1(storekeys::scheduledAlarmIds)).size()), 15);
    }

    // A run told which tasks changed plans what a run over the whole list plans: the same maps stored, the
    // same reminders pending, for each kind of change, and for a second change after it.
    void changedTasksPlanAsTheWholeList_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("taskId");
        QTest::newRow("start moved before now") << 1 << "a";
        QTest::newRow("today done") << 2 << "a";
        QTest::newRow("deleted") << 3 << "c";
        QTest::newRow("gone") << 4 << "c";
        QTest::newRow("new, between two") << 5 << "b";
        QTest::newRow("moved into the 15 days") << 6 << "e";
        QTest::newRow("moved out of them") << 7 << "c";
        QTest::newRow("made daily from the past") << 8 << "g";
        QTest::newRow("no reminder any more") << 9 << "a";
        QTest::newRow("the next day, a day ticked") << 10 << "i";
        QTest::newRow("a new task not named: the whole list taken") << 11 << "a";
    }
    void changedTasksPlanAsTheWholeList()
    {
        QFETCH(int, change);
        QFETCH(QString, taskId);
        // At 06:00 the starts in the first list are all still ahead, and the window runs from 10
        // to 24 May. One task lies 40 days ahead and one 30 days back, so both begin outside it
        // and can be moved in.
        const QDateTime now = local(2025, 5, 10, 6);
        const QDate today = now.date();
        Task far = oneOff(QStringLiteral("e"), today.addDays(40), QStringLiteral("10:00"), ReminderType::alarm);
        Task past = oneOff(QStringLiteral("g"), today.addDays(-30), QStringLiteral("07:00"), ReminderType::alarm);
        // The list is in order of id, with gaps between the letters so that a new task can be put
        // between two others.
        std::vector<Task> tasks{dailyTask(QStringLiteral("a"), QStringLiteral("08:00"), ReminderType::alarm),
                                oneOff(QStringLiteral("c"), today.addDays(1), QStringLiteral("09:00"),
                                       ReminderType::notification),
                                far, past,
                                dailyTask(QStringLiteral("i"), QStringLiteral("12:00"), ReminderType::notification, 0, 10)};
        // Two equal rigs: one is told which task changed, the other takes the whole list each time
        // and serves as the reference. Both start from the same full run.
        Rig told(now);
        Rig whole(now);
        told.reschedule(tasks);
        whole.reschedule(tasks);

        // Returns a reference into the list, so the id must be present and the reference must not
        // be kept across an insertion or removal.
        auto named = [&](const QString &id) -> Task & {
            return *std::find_if(tasks.begin(), tasks.end(), [&](const Task &task) { return task.id == id; });
        };
        switch (change) {
        // Before the present 06:00, so today's alarm disappears and the other 14 move to the new
        // hour.
        case 1: named("a").startTime = QStringLiteral("05:00"); break;
        case 2: named("a") = named("a").withProgress(today, DayProgress{TaskStatus::done, 1, 0, std::nullopt}); break;
        case 3: named("c").deletedAt = now; break;
        case 4: tasks.erase(tasks.begin() + 1); break;
        case 5:
            tasks.insert(tasks.begin() + 1, oneOff(QStringLiteral("b"), today, QStringLiteral("10:00"), ReminderType::alarm));
            break;
        case 6: named("e").date = dateKey(today.addDays(2)); break;
        case 7: named("c").date = dateKey(today.addDays(60)); break;
        case 8: named("g").repeat = TaskRepeat::daily; break;
        case 9: named("a").reminderType = ReminderType::none; break;
        // Both clocks move a day, so the window shifts for tasks that are not named too. The
        // variable today still holds the old date, and a day later is the new first day.
        case 10:
            told.clock.advanceSeconds(24 * 3600);
            whole.clock.advanceSeconds(24 * 3600);
            named("i") = named("i").withProgress(today.addDays(1), DayProgress{TaskStatus::done, 1, 0, std::nullopt});
            break;
        // Two changes, of which one is named. Planning the named task alone would miss the new one
        // at the end of the list.
        case 11:
            tasks.push_back(oneOff(QStringLiteral("z"), today, QStringLiteral("11:00"), ReminderType::alarm));
            named("a").title = QStringLiteral("تازه");
            break;
        }
        // A failing comparison in here returns from the lambda, not from the test: the failure is
        // recorded and the lines after the call still run.
        auto compare = [&] {
            for (const char *key : {storekeys::scheduledAlarmIds, storekeys::scheduledNotificationIds})
                QCOMPARE(QString::fromStdString(told.stored(key).dump()), QString::fromStdString(whole.stored(key).dump()));
            QCOMPARE(told.engine.pendingAlarms().size(), whole.engine.pendingAlarms().size());
            QCOMPARE(told.engine.pendingNotifications().size(), whole.engine.pendingNotifications().size());
        };
        told.scheduler.rescheduleChanged(tasks, {}, {taskId});
        whole.reschedule(tasks);
        compare();
        // Two empty maps would also be equal. In the last-but-two row the only task with alarms in
        // the window loses its reminder, so there an empty map is right.
        QVERIFY(!told.stored(storekeys::scheduledAlarmIds).empty() || change == 9);

        // A second change after the first, on the last task: the places the first one moved stay right.
        named("i").notifyBeforeMinutes = 30;
        // This change builds on the result of the one before, without a full run between them.
        // Earlier insertions and removals have shifted the last task's place in the list, which
        // must not mix its reminders with another's.
        told.scheduler.rescheduleChanged(tasks, {}, {QStringLiteral("i")});
        whole.reschedule(tasks);
        compare();
    }
};

// Runs with a core application and needs no display. The generated file is included below because
// a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestReminderScheduler)
#include "tst_reminder_scheduler.moc"
