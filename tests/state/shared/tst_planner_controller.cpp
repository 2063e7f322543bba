// The planner controller over a real store and repository, a scripted service, hand-fired timers, a pinned clock
// and a recorder in place of the reminder scheduler.
#include "data/api/api_client.h"
#include "data/api/token_storage.h"
#include "data/local/local_store.h"
#include "data/repositories/planner_repository.h"
#include "services/search/task_search.h"
#include "state/search/task_search_model.h"
#include "state/shared/planner_controller.h"
#include "state/shared/planner_reminders.h"
#include "state/shared/space_controller.h"
#include "state/shared/sync_revision.h"

#include "future_wait.h"
#include "memory_secret_store.h"
#include "planner_records.h"
#include "test_http_server.h"

#include <QAbstractItemModelTester>
#include <QTemporaryDir>
#include <QtTest>

using namespace vorela;
using namespace vorela::testing;
using namespace std::chrono_literals;
using vorela::test::failureOf;
using vorela::test::MemorySecretStore;
using vorela::test::resultOf;
using vorela::test::TestHttpServer;
using vorela::test::waitFor;

namespace {

const QDate kDay(2025, 3, 21); // a Friday
// Where each rig's clock begins. It moves when a test moves it, so spent times are exact.
const QDateTime kStart(kDay, QTime(9, 0));

// Notes what the controller asks for instead of planning notifications. A call to
// rescheduleChanged() goes on through reschedule(), so plans counts both kinds and changedPlans
// the second kind alone.
class RecordingReminders final : public PlannerReminders
{
public:
    QFuture<void> reschedule(const std::vector<Task> &tasks, const QHash<QString, QString> &titles) override
    {
        ++plans;
        lastTaskCount = tasks.size();
        lastTitles = titles;
        // The call has been counted by now, so a refused plan still shows in plans. The failure
        // travels in the future and is not thrown at the caller.
        if (failing)
            return QtFuture::makeExceptionalFuture(std::make_exception_ptr(Error("the engine refused")));
        return QtFuture::makeReadyFuture();
    }
    QFuture<void> rescheduleChanged(const std::vector<Task> &tasks, const QHash<QString, QString> &titles,
                                    const QStringList &changedIds) override
    {
        lastChanged = changedIds;
        ++changedPlans;
        return reschedule(tasks, titles);
    }
    // The start time is left unnamed and unrecorded; the tests look at the task and at the time
    // spent before this start.
    void showStopwatch(const Task &task, std::chrono::seconds spentBefore, const QDateTime &) override
    {
        shown << task.id;
        shownSpent << spentBefore;
    }
    void hideStopwatch(const QString &taskId) override { hidden << taskId; }

    int plans = 0;
    int changedPlans = 0; // of those, the ones told which tasks changed
    QStringList lastChanged;
    size_t lastTaskCount = 0;
    QHash<QString, QString> lastTitles;
    bool failing = false;
    QStringList shown;
    QList<std::chrono::seconds> shownSpent;
    QStringList hidden;
};

// Everything the planner works with, real except for the service, the timers, the clock and the
// reminders. Members are built from top to bottom and destroyed in reverse, so the planner goes
// first, while the repository, spaces, revision and reminders it was given still exist. Moving a
// member means checking who refers to it.
struct Rig
{
    TestHttpServer server;
    int status = 200;
    // While true, requests are parked in held and a test answers them itself. That keeps a sync
    // under way for as long as the test needs.
    bool hold = false;
    QList<TestHttpServer::ExchangePtr> held;
    QTemporaryDir dir;
    LocalStore store{dir.path()};
    MemorySecretStore secrets;
    TokenStorage tokens{secrets};
    std::unique_ptr<ApiClient> client;
    ManualClock clock{kStart};
    std::unique_ptr<PlannerRepository> repository;
    std::unique_ptr<SpaceController> spaces;
    SyncRevision revision;
    RecordingReminders reminders;
    // Plain pointers to timers that are owned elsewhere: makeTimer hands the ownership to the
    // planner's side. They are usable while their owner lives.
    std::vector<ManualOneShotTimer *> timers;
    std::unique_ptr<PlannerController> planner;

    Rig()
    {
        // The standard answer holds no records, so a successful sync confirms what was sent and
        // brings nothing new. A test can change status or hold at any moment, since both are read
        // for each request.
        server.setHandler([this](const TestHttpServer::Request &, const TestHttpServer::ExchangePtr &exchange) {
            if (hold)
                held << exchange;
            else
                exchange->reply(status, R"({"tasks":[],"categories":[],"serverTime":"T"})");
        });
        // Has to come before the repository and the space controller, which are built on the
        // opened store.
        store.init();
        ApiClient::Options options = ApiClient::defaultOptions();
        options.baseUrl = QUrl(server.origin());
        client = std::make_unique<ApiClient>(tokens, options);
        // Gets the same manual clock as the planner, so times written by either can be compared
        // exactly.
        repository = std::make_unique<PlannerRepository>(*client, store, PlannerRepository::Generation(), clock);
        spaces = std::make_unique<SpaceController>(store);
    }

    // Kept apart from the constructor because the planner reads the store when it is made. Records
    // saved before build() are in its state; records saved through the repository afterwards are
    // not, and several tests depend on that difference.
    PlannerController &build()
    {
        PlannerController::Options options;
        options.clock = &clock;
        options.makeTimer = [this](const QString &purpose) {
            auto timer = std::make_unique<ManualOneShotTimer>(purpose);
            // The pointer is noted before the unique_ptr is returned and ownership leaves this
            // function.
            timers.push_back(timer.get());
            return timer;
        };
        planner = std::make_unique<PlannerController>(*repository, *spaces, revision, reminders, options);
        return *planner;
    }

    // Returns the first timer made for the purpose. A wrong name ends the program, as there is no
    // timer to return.
    ManualOneShotTimer &timer(const QString &purpose) const
    {
        for (ManualOneShotTimer *each : timers) {
            if (each->purpose() == purpose)
                return *each;
        }
        qFatal("no such timer");
    }
    // Shows that a purpose has one timer that is started again, not a new one for each start. With
    // two, timer() would look at the first alone.
    int timerCount(const QString &purpose) const
    {
        return int(std::count_if(timers.begin(), timers.end(),
                                 [&](const ManualOneShotTimer *each) { return each->purpose() == purpose; }));
    }
    qsizetype requests() const { return server.requests.size(); }
    // Runs the event loop until the server has seen that many requests in total, counted from the
    // rig's start, or 10 seconds have passed.
    bool waitForRequests(qsizetype count)
    {
        return QTest::qWaitFor([&] { return server.requests.size() >= count; }, 10000);
    }

    // Reads the stored task, not the planner's state. The task must exist, since the result is
    // used without a check.
    DayProgress day(const QString &id, QDate on = kDay) const { return repository->task(id)->progressOn(on); }
    // The record's raw JSON, so a comparison notices a change to any field. A record that is not
    // there gives an empty string.
    std::string stored(const QString &id) const
    {
        const Json *map = store.record(RecordBox::Tasks, id);
        return map ? map->dump() : std::string();
    }
};

Task withDay(Task task, const DayProgress &progress, QDate on = kDay) { return task.withProgress(on, progress); }

// The edits of oneTaskChangeMatchesAReload(). Each puts one task, or one written past the planner,
// through a different way of changing the state.
enum class Edit { tick, renameAndRetime, addInTheMiddle, addFirst, remove, otherSpace, repeatDaily, fromService,
                  writtenBehindItsBack };

} // namespace

// Stands outside the anonymous namespace because the macro specialises a Qt template, which must
// be done at global scope.
Q_DECLARE_METATYPE(Edit)

class TestPlannerController : public QObject
{
    Q_OBJECT
private slots:
    void stateQueries();
    void spaceSwitchNeedsNoStore();
    void checklistTaps();
    void statusSetsChecks_data();
    void statusSetsChecks();
    void closingADayStopsItsStopwatch();
    void oneStopwatchAtATime();
    void stopAndResetWithoutARunningStopwatch();
    void operationsReadTheStoredTask();
    void operationsOnDeletedOrGoneTasks_data();
    void operationsOnDeletedOrGoneTasks();
    void columns();
    void burstOfChangesMakesOneSync();
    void retryUsesOneTimer();
    void syncWhileOneRuns();
    void syncNeverFails();
    void signingOutStopsTimersAndPlanning();
    void oneTaskChangeMatchesAReload_data();
    void oneTaskChangeMatchesAReload();
    void syncReadsTheStateOnlyWhenItWroteRecords();
};

// The records are saved out of order on purpose, so each expected list shows the state's own
// sorting.
void TestPlannerController::stateQueries()
{
    Rig rig;
    rig.repository->saveTask(makeTask("late", "عصر", "18:00"));
    rig.repository->saveTask(makeTask("untimed", "هر وقت"));
    rig.repository->saveTask(makeTask("early", "صبح", "06:15"));
    Task tomorrow = makeTask("tomorrow", "فردا", "07:00");
    tomorrow.date = "2025-03-22";
    rig.repository->saveTask(tomorrow);
    rig.repository->saveTask(makeTask("study", "درس", "05:00", Space::study));
    Task running = makeTask("running", "در جریان", "10:00", Space::study);
    // The four values are the status, the ticked boxes, the seconds spent and the stopwatch's
    // start. A start time is what makes the day count as running.
    running = withDay(running, DayProgress{TaskStatus::inProgress, 0, 30, kStart});
    rig.repository->saveTask(running);
    rig.repository->saveCategory(makeColumn("evening", "عصر", "16:00", "24:00"));
    rig.repository->saveCategory(makeColumn("morning", "صبح", "05:00", "12:00"));
    rig.repository->saveCategory(makeColumn("open", "بی‌زمان"));
    // Overlaps the daily morning column from 05:00 to 08:00, so a time in that stretch has a match
    // in both spaces.
    rig.repository->saveCategory(makeColumn("s-morning", "صبح درسی", "04:00", "08:00", Space::study));
    const PlannerState state = rig.build().state();

    auto ids = [](const auto &records) {
        QStringList out;
        for (const auto &record : records)
            out << record.id;
        return out;
    };
    // Sorted by start time, with the untimed task last. "study" starts at 05:00 the same day but
    // belongs to the other space.
    QCOMPARE(ids(state.tasksOn(kDay)), (QStringList{"early", "late", "untimed"}));
    // Covers more than one day and does not follow the clock: "tomorrow" at 07:00 comes after
    // "late" at 18:00. The expected order is that of the ids.
    QCOMPARE(ids(state.tasks()), (QStringList{"early", "late", "tomorrow", "untimed"}));
    // Sorted by start. "open" has no hours and is not listed, though categoryTitles() below still
    // knows its title.
    QCOMPARE(ids(state.columns()), (QStringList{"morning", "evening"}));
    QCOMPARE(ids(state.columnsOf(Space::study)), QStringList{"s-morning"});
    // A column includes its start and excludes its end: 16:00 is already evening, while 12:00 is
    // no longer morning and falls into the gap before 16:00.
    QCOMPARE(state.columnForTime(QString("16:00"))->id, QString("evening"));
    QCOMPARE(state.columnForTime(QString("12:00")), std::nullopt);
    // 05:30 would also fit the daily "morning"; the space given decides.
    QCOMPARE(state.columnForTime(QString("05:30"), Space::study)->id, QString("s-morning"));
    QCOMPARE(state.columnForTime(std::nullopt), std::nullopt);
    // Looking up by id and finding the running stopwatch both reach across spaces: "study" and
    // "running" are found from the daily one.
    QVERIFY(state.taskById("study"));
    QCOMPARE(state.categoryTitles().value("open"), QString("بی‌زمان"));
    QCOMPARE(state.runningTimer()->task.id, QString("running"));
    QCOMPARE(state.runningTimer()->day, kDay);
    QCOMPARE(state.runningTaskId(), QString("running"));
}

void TestPlannerController::spaceSwitchNeedsNoStore()
{
    Rig rig;
    rig.repository->saveTask(makeTask("d", "روزانه", "08:00"));
    rig.repository->saveTask(makeTask("s", "درسی", "08:00", Space::study));
    PlannerController &planner = rig.build();
    // Written past the controller as a marker: if switching the space read the store again, this
    // task would appear.
    rig.repository->saveTask(makeTask("s2", "بعدا", "09:00", Space::study)); // not in the state yet
    QSignalSpy changed(&planner, &PlannerController::stateChanged);

    rig.spaces->select(Space::study);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(planner.state().space(), Space::study);
    // One task and not two, so the new view was made from what the state already held.
    QCOMPARE(planner.state().tasksOn(kDay).size(), size_t(1));
    QCOMPARE(planner.state().tasks().front().id, QString("s"));
    // A change of view alters no record, so there is nothing to plan and nothing to send.
    QCOMPARE(rig.reminders.plans, 0);
    QVERIFY(!rig.timer("debounce").isActive());
}

void TestPlannerController::checklistTaps()
{
    Rig rig;
    Task task = makeTask("t");
    task.checklistTotal = 3;
    rig.repository->saveTask(task);
    PlannerController &planner = rig.build();

    // Each entry is the box tapped, then the ticks and the status expected after it. Boxes fill
    // from the first: tapping box 2 ticks all three, and tapping box 1 then leaves two. Tapping
    // the last ticked box unticks it, so box 0 goes to 1 and back to 0.
    const std::vector<std::tuple<int, int, TaskStatus>> taps{
        {0, 1, TaskStatus::inProgress}, {0, 0, TaskStatus::none}, {2, 3, TaskStatus::done}, {1, 2, TaskStatus::inProgress}};
    for (const auto &[box, checks, status] : taps) {
        planner.toggleCheck("t", kDay, box);
        QCOMPARE(rig.day("t").checks, checks);
        QCOMPARE(rig.day("t").status, status);
        // The state has to follow the store within the same call, without a sync or a reload.
        QCOMPARE(planner.state().taskById("t")->progressOn(kDay).checks, checks);
    }
    // Each tap plans the reminders once and starts the wait for the sync again.
    QCOMPARE(rig.reminders.plans, 4);
    QCOMPARE(rig.timer("debounce").starts(), 4);
}

void TestPlannerController::statusSetsChecks_data()
{
    QTest::addColumn<TaskStatus>("status");
    QTest::addColumn<int>("checks");
    // The day starts with 2 of 4 boxes ticked, so filling up, clearing and keeping give three
    // different numbers.
    QTest::newRow("done ticks every box") << TaskStatus::done << 4;
    QTest::newRow("failed clears") << TaskStatus::failed << 0;
    QTest::newRow("none clears") << TaskStatus::none << 0;
    QTest::newRow("in progress keeps") << TaskStatus::inProgress << 2;
}

void TestPlannerController::statusSetsChecks()
{
    QFETCH(TaskStatus, status);
    QFETCH(int, checks);
    Rig rig;
    Task task = makeTask("t");
    task.checklistTotal = 4;
    rig.repository->saveTask(withDay(task, DayProgress{TaskStatus::inProgress, 2, 0, std::nullopt}));
    rig.build().setStatus("t", kDay, status);
    QCOMPARE(rig.day("t").status, status);
    QCOMPARE(rig.day("t").checks, checks);
}

void TestPlannerController::closingADayStopsItsStopwatch()
{
    // Both ways of closing a day have to stop its stopwatch; a new rig keeps the runs apart.
    for (TaskStatus status : {TaskStatus::done, TaskStatus::failed}) {
        Rig rig;
        rig.repository->saveTask(withDay(makeTask("t"), DayProgress{TaskStatus::inProgress, 0, 30, std::nullopt}));
        PlannerController &planner = rig.build();
        planner.startTimer("t", kDay);
        // The 30 seconds from before are handed over with the start, separate from the time now
        // running.
        QCOMPARE(rig.reminders.shownSpent, QList<std::chrono::seconds>{30s});
        // 90.7 seconds after the start. The odd 700 ms make the cut to whole seconds visible.
        rig.clock.set(kStart.addMSecs(90'700));

        planner.setStatus("t", kDay, status);
        const DayProgress day = rig.day("t");
        QCOMPARE(day.status, status);
        QCOMPARE(day.spentSeconds, qint64(120)); // 30 + 90.7, cut to whole seconds
        QVERIFY(!day.isRunning());
        QCOMPARE(rig.reminders.hidden, QStringList{"t"});
        // The state must forget the stopwatch too, or it would go on showing one that the store
        // has closed.
        QVERIFY(!planner.state().runningTimer());
    }
}

void TestPlannerController::oneStopwatchAtATime()
{
    Rig rig;
    rig.repository->saveTask(makeTask("a"));
    // Already finished, with 10 seconds on it. That time has to be kept when the stopwatch starts
    // again.
    rig.repository->saveTask(withDay(makeTask("b"), DayProgress{TaskStatus::done, 1, 10, std::nullopt}));
    rig.repository->saveTask(withDay(makeTask("c"), DayProgress{TaskStatus::failed, 0, 0, std::nullopt}));
    PlannerController &planner = rig.build();

    planner.startTimer("a", kDay);
    QCOMPARE(rig.day("a").status, TaskStatus::inProgress);
    rig.clock.advanceSeconds(60);
    planner.startTimer("b", kDay); // stops a first, with its minute
    QCOMPARE(rig.day("a").spentSeconds, qint64(60));
    QVERIFY(!rig.day("a").isRunning());
    QVERIFY(rig.day("b").isRunning());
    QCOMPARE(rig.day("b").status, TaskStatus::done); // a finished day stays finished
    QCOMPARE(rig.reminders.shown, (QStringList{"a", "b"}));
    QCOMPARE(rig.reminders.hidden, QStringList{"a"});

    // Taken to show that the next call neither writes the record nor plans anything.
    const std::string before = rig.stored("b");
    const int plans = rig.reminders.plans;
    planner.startTimer("b", kDay); // already running there: nothing
    QCOMPARE(rig.stored("b"), before);
    QCOMPARE(rig.reminders.plans, plans);

    rig.clock.advanceSeconds(5);
    planner.startTimer("b", kDay.addDays(1)); // the same task on another day: the running day stops first
    // The 10 seconds from before plus the 5 just passed.
    QCOMPARE(rig.day("b").spentSeconds, qint64(15));
    QVERIFY(!rig.day("b").isRunning());
    QVERIFY(rig.day("b", kDay.addDays(1)).isRunning());
    QCOMPARE(planner.state().runningTimer()->day, kDay.addDays(1));

    // The stopwatch to stop is on another task and on another day than the one being started. A
    // failed day goes back to in progress, unlike the finished one above.
    planner.startTimer("c", kDay);
    QCOMPARE(rig.day("c").status, TaskStatus::inProgress); // from failed
    QVERIFY(!rig.day("b", kDay.addDays(1)).isRunning());
}

void TestPlannerController::stopAndResetWithoutARunningStopwatch()
{
    Rig rig;
    rig.repository->saveTask(withDay(makeTask("t"), DayProgress{TaskStatus::done, 1, 75, std::nullopt}));
    PlannerController &planner = rig.build();
    // Compared after the call to show that stopping a stopwatch that is not running writes nothing
    // to the box.
    const qint64 fileSize = rig.store.boxFor(RecordBox::Tasks).fileSize();
    // With nothing running, the answer is the time already stored.
    QCOMPARE(planner.stopTimer("t", kDay), std::chrono::milliseconds(75s));
    QCOMPARE(rig.store.boxFor(RecordBox::Tasks).fileSize(), fileSize);

    planner.startTimer("t", kDay);
    rig.clock.advanceSeconds(25);
    // 75 seconds stored and 25 on the clock. The total is both returned and saved.
    QCOMPARE(planner.stopTimer("t", kDay), std::chrono::milliseconds(100s));
    QCOMPARE(rig.day("t").spentSeconds, qint64(100));

    planner.startTimer("t", kDay);
    // Resetting while it runs drops the stored 100 seconds as well as the running stretch, but
    // leaves the status alone.
    planner.resetTimer("t", kDay);
    QCOMPARE(rig.day("t").spentSeconds, qint64(0));
    QVERIFY(!rig.day("t").isRunning());
    QCOMPARE(rig.day("t").status, TaskStatus::done);
    // Once for the real stop and once for the reset. The first stopTimer() had nothing running and
    // hid nothing.
    QCOMPARE(rig.reminders.hidden, (QStringList{"t", "t"}));
}

// The caller's copy (the state) lags behind the store after a write the state has not seen yet, such as a merged
// sync answer. Every day operation starts from the stored task.
void TestPlannerController::operationsReadTheStoredTask()
{
    Rig rig;
    Task task = makeTask("t");
    task.checklistTotal = 3;
    rig.repository->saveTask(task);
    PlannerController &planner = rig.build();

    // Goes past the planner, whose state still shows no ticks.
    rig.repository->saveTask(withDay(task, DayProgress{TaskStatus::done, 3, 0, std::nullopt}));
    // From the state's 0 ticks this tap would give 3. From the stored 3 it gives 2, which is how
    // the two are told apart.
    planner.toggleCheck("t", kDay, 2); // the third box was the last ticked one: unticked
    QCOMPARE(rig.day("t").checks, 2);
    QCOMPARE(rig.day("t").status, TaskStatus::inProgress);

    // A stopwatch stopped behind the state's back: finishing the day must not add the time since that stop.
    planner.startTimer("t", kDay);
    rig.clock.advanceSeconds(60);
    // Stores the minute and leaves the start time empty, as a stop made elsewhere would.
    rig.repository->saveTask(withDay(*rig.repository->task("t"), DayProgress{TaskStatus::inProgress, 2, 60, {}}));
    QVERIFY(planner.state().runningTimer()); // the state still thinks it runs
    rig.clock.advanceSeconds(600);
    // Working from the state would count from the old start and give 660 seconds instead of 60.
    planner.setStatus("t", kDay, TaskStatus::done);
    QCOMPARE(rig.day("t").spentSeconds, qint64(60));

    // A pin toggled from the stored task keeps the progress the state had not seen.
    rig.repository->saveTask(withDay(*rig.repository->task("t"), DayProgress{TaskStatus::failed, 0, 60, {}}));
    // The state still has the day as done. Saving its copy with the pin changed would undo the
    // failed status just stored.
    planner.togglePin("t");
    QVERIFY(rig.repository->task("t")->pinned);
    QCOMPARE(rig.day("t").status, TaskStatus::failed);
}

void TestPlannerController::operationsOnDeletedOrGoneTasks_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("gone"); // false: soft-deleted
    // Eight operations, each on a soft-deleted task and on one whose record is gone, make 16 rows.
    for (const char *operation : {"setStatus", "toggleCheck", "setProgress", "startTimer", "stopTimer", "resetTimer",
                                  "togglePin", "deleteTask"}) {
        QTest::addRow("%s, deleted", operation) << QString(operation) << false;
        QTest::addRow("%s, gone", operation) << QString(operation) << true;
    }
}

void TestPlannerController::operationsOnDeletedOrGoneTasks()
{
    QFETCH(QString, operation);
    QFETCH(bool, gone);
    Rig rig;
    // A running day with 40 seconds on it, so an operation that went ahead would have time to add
    // and a notification to hide.
    rig.repository->saveTask(withDay(makeTask("t"), DayProgress{TaskStatus::inProgress, 0, 40, kStart}));
    PlannerController &planner = rig.build(); // the state still holds the live task
    // "Gone" takes the record out of the box itself. The other way goes through the repository,
    // which keeps the record and marks it deleted. Neither tells the planner.
    if (gone)
        rig.store.boxFor(RecordBox::Tasks).remove({"t"});
    else
        rig.repository->deleteTask(*rig.repository->task("t"));
    // Taken after the deletion, so the deletion's own write is not counted. For a gone task it is
    // empty, and must still be empty afterwards: no operation may bring the record back.
    const std::string before = rig.stored("t");
    // Lets time pass, so a stopwatch that is stopped by mistake would change the spent seconds.
    rig.clock.advanceSeconds(30);

    // Each call asks for a real change. startTimer() takes the next day, because on the running
    // day it would do nothing even for a live task, and stopTimer() must answer 0, not the 40
    // seconds the state still holds.
    if (operation == "setStatus")
        planner.setStatus("t", kDay, TaskStatus::done);
    else if (operation == "toggleCheck")
        planner.toggleCheck("t", kDay, 0);
    else if (operation == "setProgress")
        planner.setProgress("t", kDay, DayProgress{TaskStatus::done, 1, 5, std::nullopt});
    else if (operation == "startTimer")
        planner.startTimer("t", kDay.addDays(1));
    else if (operation == "stopTimer")
        QCOMPARE(planner.stopTimer("t", kDay), std::chrono::milliseconds(0));
    else if (operation == "resetTimer")
        planner.resetTimer("t", kDay);
    else if (operation == "togglePin")
        planner.togglePin("t");
    else if (operation == "deleteTask")
        planner.deleteTask("t");

    QCOMPARE(rig.stored("t"), before);
    // A refused operation leaves no trace elsewhere either: no plan, no notification shown or
    // hidden, no sync waiting.
    QCOMPARE(rig.reminders.plans, 0);
    QVERIFY(rig.reminders.shown.isEmpty() && rig.reminders.hidden.isEmpty());
    QVERIFY(!rig.timer("debounce").isActive());
}

void TestPlannerController::columns()
{
    Rig rig;
    Category kept = makeColumn("free", "آزاد");
    // An order that is already set on a column without hours has to survive the save.
    kept.sortOrder = 7;
    rig.repository->saveTask(makeTask("d", "روزانه"));
    PlannerController &planner = rig.build();
    planner.saveCategory(makeColumn("dawn", "سحر", "05:30", "07:00"));
    planner.saveCategory(kept);
    // The order comes from the start time in minutes: 05:30 is 5 x 60 + 30 = 330.
    QCOMPARE(rig.repository->category("dawn")->sortOrder, 330);
    QCOMPARE(rig.repository->category("free")->sortOrder, 7);

    Task inDaily = makeTask("d", "روزانه");
    inDaily.categoryId = "dawn";
    // A task of the study space pointing at a daily column, to show that deleting the column
    // reaches tasks in both spaces.
    Task inStudy = makeTask("s", "درسی", std::nullopt, Space::study);
    inStudy.categoryId = "dawn";
    planner.saveTask(inDaily);
    planner.saveTask(inStudy);
    // Empties the lists of unsent changes. What they hold further down was therefore put there by
    // deleteCategory().
    resultOf(rig.repository->sync()); // nothing dirty before the deletion
    QVERIFY(!rig.repository->hasUnsentChanges());

    planner.deleteCategory("dawn");
    // Both tasks lose the link but are otherwise kept, and both are marked as unsent so that the
    // service learns of it.
    QCOMPARE(rig.repository->task("d")->categoryId, std::nullopt);
    QCOMPARE(rig.repository->task("s")->categoryId, std::nullopt);
    QCOMPARE(rig.repository->task("d")->title, QString("روزانه"));
    QCOMPARE(rig.repository->unsentIds(storekeys::dirtyTasks), (QStringList{"d", "s"}));
    // The column is marked as deleted, not removed. The time is exactly kStart because the clock
    // was not moved in this test.
    QCOMPARE(rig.repository->category("dawn")->deletedAt, std::optional<QDateTime>(kStart));
    QVERIFY(!planner.state().category("dawn"));
    QVERIFY(rig.timer("debounce").isActive());
}

void TestPlannerController::burstOfChangesMakesOneSync()
{
    Rig rig;
    PlannerController &planner = rig.build();
    for (int i = 0; i < 5; ++i)
        planner.saveTask(makeTask(QStringLiteral("t%1").arg(i)));
    QCOMPARE(rig.timerCount("debounce"), 1);
    // One timer started five times: each save begins the wait of 2 seconds again, so a burst ends
    // in a single sync.
    QCOMPARE(rig.timer("debounce").starts(), 5);
    QCOMPARE(rig.timer("debounce").interval(), 2000ms);
    // The timer is fired by hand, so however slowly the test runs, nothing can have been sent yet.
    QCOMPARE(rig.requests(), 0);
    QCOMPARE(rig.reminders.plans, 5);

    // A sync begun by the timer gives the test no future to wait on. The revision goes up as the
    // sync ends, so its signal is used instead.
    QSignalSpy bumped(&rig.revision, &SyncRevision::valueChanged);
    QVERIFY(rig.timer("debounce").fire());
    QVERIFY(bumped.wait(10000));
    QCOMPARE(rig.requests(), 1);
    QCOMPARE(rig.revision.value(), 1);
    // Five plans from the saves and one from the sync.
    QCOMPARE(rig.reminders.plans, 6);
    QVERIFY(!rig.repository->hasUnsentChanges());
    QVERIFY(!rig.timer("retry").isActive()); // all five dirty lists are empty
}

void TestPlannerController::retryUsesOneTimer()
{
    Rig rig;
    PlannerController &planner = rig.build();
    planner.saveTask(makeTask("t"));
    rig.status = 500;
    // The service answers 500, yet the future ends normally. The failure shows in the change still
    // being unsent, and that arms the retry.
    resultOf(planner.sync());
    QVERIFY(rig.timer("retry").isActive());
    QCOMPARE(rig.timer("retry").interval(), 30000ms);

    // Two syncs end while changes stay unsent (the second while the first is out): still the one retry.
    rig.hold = true;
    // The second request, which the server now holds back.
    const QFuture<void> first = planner.sync();
    QVERIFY(!rig.timer("retry").isActive()); // a sync cancels the retry
    QVERIFY(rig.waitForRequests(2));
    // Sends nothing because the first is still out, but it ends with a change unsent and so arms
    // the retry again.
    resultOf(planner.sync());
    rig.held.takeFirst()->reply(500, R"({"message":"x"})");
    resultOf(first);
    QCOMPARE(rig.timerCount("retry"), 1);
    // Armed after the failed sync, after the overlapping one, and after the held one failed: three
    // starts of the same timer.
    QCOMPARE(rig.timer("retry").starts(), 3);
    QVERIFY(rig.timer("retry").isActive());

    rig.hold = false;
    rig.status = 200;
    QSignalSpy bumped(&rig.revision, &SyncRevision::valueChanged);
    QVERIFY(rig.timer("retry").fire());
    QVERIFY(bumped.wait(10000));
    // The failed sync, the held one and the retry. The overlapping sync added no request.
    QCOMPARE(rig.requests(), 3);
    QVERIFY(!rig.timer("retry").isActive());
    QVERIFY(!rig.repository->hasUnsentChanges());
}

void TestPlannerController::syncWhileOneRuns()
{
    Rig rig;
    PlannerController &planner = rig.build();
    rig.hold = true;
    const QFuture<void> first = planner.sync();
    QVERIFY(rig.waitForRequests(1));
    // Saved after the request had left, so the answer to that request cannot cover it.
    planner.saveTask(makeTask("t"));
    const int plans = rig.reminders.plans;

    resultOf(planner.sync()); // sends nothing, but goes through its other steps
    QCOMPARE(rig.requests(), 1);
    // Goes up for the second sync although the first has not ended.
    QCOMPARE(rig.revision.value(), 1);
    QCOMPARE(rig.reminders.plans, plans + 1);
    // "t" is still unsent when the overlapping sync ends, so a retry is armed to take care of it.
    QVERIFY(rig.timer("retry").isActive());

    rig.held.takeFirst()->reply(200, R"({"tasks":[],"categories":[],"serverTime":"T"})");
    resultOf(first);
    // The first sync counts once more when its answer arrives.
    QCOMPARE(rig.revision.value(), 2);
}

void TestPlannerController::syncNeverFails()
{
    Rig rig;
    rig.reminders.failing = true;
    PlannerController &planner = rig.build();
    planner.saveTask(makeTask("t")); // a failed plan does not reach the caller
    rig.status = 500;
    const QFuture<void> synced = planner.sync();
    QVERIFY(waitFor(synced));
    // The planning and the service both fail here, and neither failure may come out through the
    // future of sync().
    QVERIFY(!failureOf<std::exception>(synced));
    QVERIFY(failureOf<Error>(planner.rescheduleReminders())); // asked for directly, it fails as the engine does
}

void TestPlannerController::signingOutStopsTimersAndPlanning()
{
    Rig rig;
    PlannerController &planner = rig.build();
    rig.hold = true;
    const QFuture<void> out = planner.sync();
    QVERIFY(rig.waitForRequests(1));
    // Makes one change that is unsent and waiting when signing out begins; it must be kept, while
    // the wait for it is dropped.
    planner.saveTask(makeTask("t"));
    QVERIFY(rig.timer("debounce").isActive());
    const int plans = rig.reminders.plans;

    // Stops both timers at once. From here on the planner refuses changes and plans nothing,
    // though its state can still be read.
    planner.beginSignOut();
    QVERIFY(planner.isSigningOut());
    QVERIFY(!rig.timer("debounce").isActive());
    QVERIFY(!rig.timer("retry").isActive());

    // Nothing is written any more: a record stored now would be cleared with the store, or sent by the next
    // account. Each refusal is one console line.
    QTest::ignoreMessage(QtWarningMsg, "PlannerController: refused saving a task - no account is signed in");
    planner.saveTask(makeTask("u"));
    // An expected message that does not come fails the test, so each of these calls also proves
    // that the refusal was logged.
    QTest::ignoreMessage(QtWarningMsg,
                         "PlannerController: refused storing a task from the service - no account is signed in");
    // The future still finishes, so a caller waiting on it does not hang.
    resultOf(planner.applyServerTask(makeTask("v")));
    QTest::ignoreMessage(QtWarningMsg, "PlannerController: refused saving a task - no account is signed in");
    // Returns false and leaves the title alone, which is checked against the stored task below.
    QVERIFY(!planner.updateTask("t", [](const Task &t) { return t.copyWith({.title = QStringLiteral("x")}); }));
    QTest::ignoreMessage(QtWarningMsg, "PlannerController: refused starting a stopwatch - no account is signed in");
    planner.startTimer("t", QDate(2025, 3, 21));
    QTest::ignoreMessage(QtWarningMsg, "PlannerController: refused saving a column - no account is signed in");
    planner.saveCategory(makeColumn("c", "صبح", "05:00", "12:00"));
    // This and the next call end without sending or planning; the counts further down prove it.
    resultOf(planner.sync());
    resultOf(planner.rescheduleReminders());
    QVERIFY(!rig.timer("debounce").isActive());
    QCOMPARE(rig.reminders.plans, plans);
    // The change made before signing out is still listed as unsent, and the refused tasks "u" and
    // "v" are not.
    QCOMPARE(rig.repository->unsentIds(storekeys::dirtyTasks), QStringList{"t"});
    QVERIFY(rig.repository->categories().empty());
    QCOMPARE(rig.repository->task("t")->title, makeTask("t").title);
    QVERIFY(rig.reminders.shown.isEmpty()); // no stopwatch notification either
    QCOMPARE(planner.state().allTasks().size(), size_t(1));

    // The sync that was out when signing out began arms nothing and plans nothing.
    rig.held.takeFirst()->reply(200, R"({"tasks":[],"categories":[],"serverTime":"T"})");
    // "t" is unsent when this sync ends, which would normally arm the retry.
    resultOf(out);
    QVERIFY(!rig.timer("retry").isActive());
    QCOMPARE(rig.reminders.plans, plans);
    // The held request is the only one of the whole test.
    QCOMPARE(rig.requests(), 1);
}


namespace {


// Lists of ids are compared before whole tasks because a failure then shows which task is missing
// or out of place.
QStringList idsOf(const std::vector<Task> &tasks)
{
    QStringList ids;
    for (const Task &task : tasks)
        ids << task.id;
    return ids;
}

// A search result as the screen reads it.
QString resultLine(const TaskSearchResult &result)
{
    // A missing date becomes "-", so that having none is compared too.
    auto day = [](const std::optional<QDate> &d) { return d ? d->toString(Qt::ISODate) : QStringLiteral("-"); };
    return QStringLiteral("%1 %2 next %3 last %4 done %5/%6")
        .arg(result.task.id, result.task.title, day(result.next), day(result.last))
        .arg(result.doneCount)
        .arg(result.pastCount);
}

// As text, a difference in the results can be read straight from the failure message.
QStringList resultLines(const std::vector<TaskSearchResult> &results)
{
    QStringList lines;
    for (const TaskSearchResult &result : results)
        lines << resultLine(result);
    return lines;
}

// The state, the search model's results and the reminders' last list against what a reload gives.
void compareWithAReload(Rig &rig, const PlannerController &planner, const TaskSearchModel &search)
{
    // The yardstick: a state built from the store in one go, in the same space. The planner's own
    // state was changed step by step and has to be equal to it.
    const PlannerState reloaded = PlannerState::load(*rig.repository, planner.state().space());
    QCOMPARE(idsOf(planner.state().allTasks()), idsOf(reloaded.allTasks()));
    QVERIFY(planner.state().allTasks() == reloaded.allTasks());
    // Checks the lookup by id separately from the list, as a task inserted or removed in the
    // middle shifts the places of those after it.
    for (const Task &task : reloaded.allTasks()) {
        QVERIFY2(planner.state().taskById(task.id), qPrintable(task.id));
        QVERIFY(*planner.state().taskById(task.id) == task);
    }
    // Fifteen days around kDay, so daily and weekly repeats are checked on days before and after
    // it as well.
    for (int d = -7; d <= 7; ++d)
        QCOMPARE(idsOf(planner.state().tasksOn(kDay.addDays(d))), idsOf(reloaded.tasksOn(kDay.addDays(d))));
    // The same comparison for the search: an index made from nothing against the model that
    // followed the changes. kDay is the day on the rig's clock.
    const TaskSearchIndex fresh(reloaded.allTasks());
    QCOMPARE(resultLines(search.results()), resultLines(fresh.search(search.query(), kDay)));
    // The last plan must have been given the complete list of tasks, even when it was told of a
    // single change.
    QCOMPARE(rig.reminders.lastTaskCount, reloaded.allTasks().size());
}

} // namespace

void TestPlannerController::oneTaskChangeMatchesAReload_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("taskId");
    // Whether the planner is expected to read everything again instead of replacing the one task
    // named in taskId.
    QTest::addColumn<bool>("whole");
    QTest::newRow("a day ticked") << Edit::tick << "c" << false;
    QTest::newRow("renamed, a start time not seen before") << Edit::renameAndRetime << "e" << false;
    // The ids decide the place: "d" goes between "c" and "e", and "0" in the next row before "a".
    QTest::newRow("new, between two") << Edit::addInTheMiddle << "d" << false;
    QTest::newRow("new, before all") << Edit::addFirst << "0" << false;
    QTest::newRow("deleted") << Edit::remove << "c" << false;
    QTest::newRow("moved to the other space") << Edit::otherSpace << "a" << false;
    QTest::newRow("made daily") << Edit::repeatDaily << "c" << false;
    // "b" is not among the tasks set up, so the service brings a new one, placed between "a" and
    // "c".
    QTest::newRow("from the service") << Edit::fromService << "b" << false;
    // Someone wrote a task past the controller: its state was behind the store, so it reads it whole.
    QTest::newRow("after a write behind its back") << Edit::writtenBehindItsBack << "a" << true;
}

void TestPlannerController::oneTaskChangeMatchesAReload()
{
    QFETCH(Edit, edit);
    QFETCH(QString, taskId);
    QFETCH(bool, whole);
    Rig rig;
    Task a = makeTask("a", "مطالعه صبح", "08:00");
    a.repeat = TaskRepeat::daily;
    a.date = "2025-03-01";
    a.reminderType = ReminderType::alarm;
    // Done two days before kDay, which gives the search results a past day to count.
    rig.repository->saveTask(withDay(a, DayProgress{TaskStatus::done, 1, 0, std::nullopt}, kDay.addDays(-2)));
    rig.repository->saveTask(makeTask("c", "مطالعه درس", "09:00"));
    Task e = makeTask("e", "ورزش", "10:00");
    e.repeat = TaskRepeat::weekly;
    e.weekdays = {6};
    e.date = "2025-01-03";
    rig.repository->saveTask(e);
    rig.repository->saveTask(makeTask("g", "مطالعه کتاب", std::nullopt, Space::study));
    PlannerController &planner = rig.build();
    planner.rescheduleReminders();
    TaskSearchModel search(rig.clock);
    search.setPlanner(&planner);
    search.setQuery("مطالعه");
    // Tasks a, c and g have the word in their titles, and g is in the study space, so the search
    // covers both spaces. Task e does not match yet.
    QCOMPARE(search.results().size(), size_t(3));
    // The results follow row by row (a view keeps its place), each step told as the model changes.
    QAbstractItemModelTester tester(&search, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Made after the query is set, so that just the edit below is watched.
    QSignalSpy resets(&search, &QAbstractItemModel::modelReset);

    switch (edit) {
    case Edit::tick:
        planner.setStatus(taskId, kDay, TaskStatus::done);
        break;
    case Edit::renameAndRetime:
        // The new title makes e match the query, so the results gain a row, and the new time moves
        // it within its day.
        planner.updateTask(taskId, [](Task task) {
            task.title = "مطالعه و ورزش";
            task.startTime = "07:45";
            return task;
        });
        break;
    case Edit::addInTheMiddle:
    case Edit::addFirst:
        // Both cases save the same new task; the id from the table alone decides where it lands.
        planner.saveTask(makeTask(taskId, "مطالعه تازه", "06:30"));
        break;
    case Edit::remove:
        planner.deleteTask(taskId);
        break;
    case Edit::otherSpace:
        // The task leaves the daily lists but stays in the search results, which cover both
        // spaces.
        planner.updateTask(taskId, [](Task task) { return task.copyWith({.space = Space::study}); });
        break;
    case Edit::repeatDaily:
        planner.updateTask(taskId, [](Task task) { return task.copyWith({.repeat = TaskRepeat::daily}); });
        break;
    case Edit::fromService:
        // This edit ends in a future, so it is awaited before the state is compared.
        QVERIFY(waitFor(planner.applyServerTask(makeTask(taskId, "مطالعه از سرویس", "11:00"))));
        break;
    case Edit::writtenBehindItsBack:
        // The planner does not hear of "z". The status change after it has to notice that the
        // store has moved on and take in both.
        rig.repository->saveTask(makeTask("z", "مطالعه پنهان"));
        planner.setStatus(taskId, kDay, TaskStatus::failed);
        break;
    }
    QCOMPARE(planner.lastChange().whole, whole);
    // One published change, also when everything was read again and two tasks differ.
    QCOMPARE(planner.lastChange().revision, quint64(1));
    if (!whole) {
        // For a single task the reminders are told the same id as the listeners. A whole reload
        // names no such task, so this is skipped for it.
        QCOMPARE(planner.lastChange().taskIds, QStringList{taskId});
        QCOMPARE(rig.reminders.lastChanged, QStringList{taskId});
    }
    compareWithAReload(rig, planner, search);
    // A reset would make a view lose its place, so even the whole reload has to reach the search
    // model as row changes.
    QCOMPARE(resets.size(), 0);

    // And one more change after it: what the first one moved must not leave the next one off its place.
    planner.toggleCheck("g", kDay, 0);
    // "g" comes after the edited tasks, apart from "z", so a place left wrong by the first change
    // would show here. The change must again be a single-task one, also after a whole reload.
    QCOMPARE(planner.lastChange().taskIds, QStringList{"g"});
    compareWithAReload(rig, planner, search);
}

void TestPlannerController::syncReadsTheStateOnlyWhenItWroteRecords()
{
    Rig rig;
    rig.repository->saveTask(makeTask("a", "مطالعه", "08:00"));
    PlannerController &planner = rig.build();
    TaskSearchModel search(rig.clock);
    search.setPlanner(&planner);
    search.setQuery("مطالعه");
    QSignalSpy changed(&planner, &PlannerController::stateChanged);

    // The answer only confirms what was sent: nothing to read again, the reminders planned all the same.
    QVERIFY(waitFor(planner.sync()));
    // No signal and a revision still at 0: nobody is told to read a state that has not changed.
    QCOMPARE(changed.size(), 0);
    QCOMPARE(planner.lastChange().revision, quint64(0));
    QCOMPARE(rig.reminders.plans, 1);
    // The sync still counts as done for those who follow the revision.
    QCOMPARE(rig.revision.value(), 1);

    // An answer with a record: read whole, and the search model prepares everything again.
    Task fromService = makeTask("s", "مطالعه از سرویس", "07:00");
    rig.server.setHandler([&](const TestHttpServer::Request &, const TestHttpServer::ExchangePtr &exchange) {
        // The record is sent in the very form the task is stored in. That is what lets the
        // repeated answer below be recognised as nothing new.
        const std::string answer = R"({"tasks":[)" + fromService.toJson().dump() + R"(],"categories":[],"serverTime":"T2"})";
        exchange->reply(200, QByteArray::fromStdString(answer));
    });
    QVERIFY(waitFor(planner.sync()));
    QCOMPARE(changed.size(), 1);
    // Records from a sync are read as a whole, not applied one by one as with applyServerTask().
    QVERIFY(planner.lastChange().whole);
    QVERIFY(planner.state().taskById("s"));
    // Both titles have the word, so the task from the service joins "a" in the results.
    QCOMPARE(search.results().size(), size_t(2));
    compareWithAReload(rig, planner, search);

    // The same answer again writes nothing (the record is stored as sent).
    QVERIFY(waitFor(planner.sync()));
    // Still the one signal from the sync before.
    QCOMPARE(changed.size(), 1);
}

QTEST_GUILESS_MAIN(TestPlannerController)
#include "tst_planner_controller.moc"
