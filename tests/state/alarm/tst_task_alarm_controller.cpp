// The task alarm's ring-screen actions over the real engine, reminder scheduler and planner, on a pinned clock:
// the engine's check is called by hand, so nothing waits for real time.
#include "app/engine_ringing_source.h"
#include "core/clock.h"
#include "core/messages.h"
#include "core/utils/dates.h"
#include "data/api/api_client.h"
#include "data/api/token_storage.h"
#include "data/local/local_store.h"
#include "data/repositories/planner_repository.h"
#include "services/alarm/alarm_engine.h"
#include "services/alarm/alarm_payload.h"
#include "services/alarm/stable_id.h"
#include "services/reminder_scheduler.h"
#include "state/alarm/task_alarm_controller.h"
#include "state/alarm/task_alarm_texts.h"
#include "state/shared/planner_controller.h"
#include "state/shared/planner_reminders.h"
#include "state/shared/space_controller.h"
#include "state/shared/sync_revision.h"

#include "fake_alarm_services.h"
#include "memory_secret_store.h"
#include "planner_records.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace vorela;
using namespace vorela::testing;

namespace {

// Every rig clock starts on this day, and the payload literals below spell it out again, so a new
// date has to be changed in both places.
const QDate kToday(2025, 3, 21);

// The planner's reminders go to the real scheduler, as the program wires them.
class SchedulerReminders final : public PlannerReminders
{
public:
    explicit SchedulerReminders(ReminderScheduler &scheduler) : m_scheduler(scheduler) {}
    // Plans at once and returns a finished future, so a test can move the clock and call check()
    // straight after saveTask() without running an event loop.
    QFuture<void> reschedule(const std::vector<Task> &tasks, const QHash<QString, QString> &titles) override
    {
        m_scheduler.reschedule(tasks, titles);
        return QtFuture::makeReadyFuture();
    }
    void showStopwatch(const Task &, std::chrono::seconds, const QDateTime &) override {}
    void hideStopwatch(const QString &) override {}

private:
    ReminderScheduler &m_scheduler;
};

// Members are built from top to bottom and destroyed in reverse. The engine takes the clock, the
// scheduler takes store, engine and clock, and the planner made in the constructor body refers to
// nearly all of them. Moving a member above something it refers to would hand out a reference to
// an object that does not exist yet.
struct Rig
{
    explicit Rig(const QDateTime &now) : clock(now)
    {
        store.init();
        scheduler.init();
        ApiClient::Options options = ApiClient::defaultOptions();
        options.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:9")); // never reached: the sync timer is manual
        client = std::make_unique<ApiClient>(tokens, options);
        repository = std::make_unique<PlannerRepository>(*client, store, PlannerRepository::Generation(), clock);
        spaces = std::make_unique<SpaceController>(store);
        PlannerController::Options plannerOptions;
        plannerOptions.clock = &clock;
        // The planner gets its timers from here, so its delayed work does not start by itself and
        // a test's outcome depends on the pinned clock alone.
        plannerOptions.makeTimer = [](const QString &purpose) { return std::make_unique<ManualOneShotTimer>(purpose); };
        planner = std::make_unique<PlannerController>(*repository, *spaces, revision, reminders, plannerOptions);
    }

    // The controller keeps pointers into this rig, so it must go first; the tests ensure that by
    // declaring it after the rig. The alarm has to be ringing already, because alarmMap() looks
    // among the ringing alarms and gives an empty map for any other id.
    std::unique_ptr<TaskAlarmController> controllerFor(int id)
    {
        auto controller = std::make_unique<TaskAlarmController>(TaskAlarmController::Dependencies{
            &engine, &scheduler, [this]() -> PlannerController & { return *planner; }, &clock});
        controller->setAlarm(alarmMap(id));
        return controller;
    }
    // The alarm as the application root hands it to the page.
    QVariantMap alarmMap(int id) const
    {
        for (const RingingAlarm &alarm : EngineRingingSource::convert(engine.ringing())) {
            if (alarm.id == id) {
                // Starts from the converted details and adds id and payload, the two keys that
                // doneIsOfferedForARealTask also fills by hand.
                QVariantMap map = alarm.details;
                map.insert(QStringLiteral("id"), alarm.id);
                map.insert(QStringLiteral("payload"), alarm.payload);
                return map;
            }
        }
        return {};
    }
    // Puts a request with this payload straight into the engine and rings it.
    int ring(const std::optional<QString> &payload)
    {
        AlarmRequest request;
        request.id = 4242;
        // Due at this very moment, so the check() below rings it without moving the clock. The
        // request bypasses the scheduler, which lets a test use payloads that no planned reminder
        // would carry; nullopt means no payload at all.
        request.at = clock.now();
        request.notice = {QStringLiteral("⏰ آزمایش"), QStringLiteral("الان وقتشه")};
        request.soundPath = QStringLiteral("assets/sounds/default_alarm.wav");
        request.loop = true;
        request.payload = payload;
        engine.set(request);
        engine.check();
        return request.id;
    }
    // The lookup is dereferenced unchecked, so the id must belong to a task the planner still
    // holds. It reads the planner's state on each call and therefore sees what done() has just
    // changed.
    const Task &task(const QString &id) const { return *planner->state().taskById(id); }

    QTemporaryDir dir;
    LocalStore store{dir.path()};
    ManualClock clock;
    // The engine below takes ownership of both fakes through unique_ptr. These raw pointers only
    // observe, for example the player's recorded stops, and must not be deleted here; they have to
    // stay declared before the engine that is built from them.
    FakeNotifier *notifier = new FakeNotifier;
    FakeRingPlayer *player = new FakeRingPlayer;
    DesktopAlarmEngine engine{clock, std::unique_ptr<DesktopNotifier>(notifier), std::unique_ptr<RingPlayer>(player)};
    ReminderScheduler scheduler{store, engine, clock};
    SchedulerReminders reminders{scheduler};
    vorela::test::MemorySecretStore secrets;
    TokenStorage tokens{secrets};
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<PlannerRepository> repository;
    std::unique_ptr<SpaceController> spaces;
    SyncRevision revision;
    std::unique_ptr<PlannerController> planner;
};

Task alarmTask(const QString &id, const QString &start, int offsetMinutes = 0)
{
    // Repeating daily from a date well before kToday gives the task an occurrence on kToday and on
    // the day after. The three checklist items let a test see that marking it done also ticks the
    // whole list.
    Task task = makeTask(id, QStringLiteral("ورزش صبح"), start);
    task.repeat = TaskRepeat::daily;
    task.date = QStringLiteral("2025-01-01");
    task.reminderType = ReminderType::alarm;
    task.reminderOffsetMinutes = offsetMinutes;
    task.checklistTotal = 3;
    return task;
}

int reminderId(const QString &taskId, QDate day)
{
    // Must build the same key as the scheduler, or the isRinging() checks would look for an alarm
    // that was never set. Because the day is part of it, today's and tomorrow's occurrence of one
    // task are separate alarms.
    return stableId(taskId + QLatin1Char('|') + dateKey(day));
}

} // namespace

class TestTaskAlarmController : public QObject
{
    Q_OBJECT
private slots:
    void doneIsOfferedForARealTask_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("offered");
        QTest::newRow("no payload") << QString() << false;
        QTest::newRow("empty object") << QStringLiteral("{}") << false;
        // This payload has the same shape as a real task's, so the id "test-alarm" itself has to
        // be recognised as having no task behind it.
        QTest::newRow("test alarm") << taskAlarmPayload(QStringLiteral("test-alarm"), kToday) << false;
        QTest::newRow("a task") << taskAlarmPayload(QStringLiteral("t1"), kToday) << true;
        QTest::newRow("taskId null") << QStringLiteral(R"({"taskId":null,"day":"2025-03-21"})") << false;
        QTest::newRow("not JSON") << QStringLiteral("taskId") << false;
    }
    void doneIsOfferedForARealTask()
    {
        QFETCH(QString, payload);
        QFETCH(bool, offered);
        // With no engine, scheduler, planner or clock supplied, the answer has to come from the
        // payload alone.
        TaskAlarmController controller(TaskAlarmController::Dependencies{});
        controller.setAlarm({{QStringLiteral("id"), 1}, {QStringLiteral("payload"), payload}});
        QCOMPARE(controller.canMarkDone(), offered);
    }

    void titleLosesOnlyTheFirstClock_data()
    {
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("shown");
        QTest::newRow("task title") << QStringLiteral("⏰ ورزش") << QStringLiteral("ورزش");
        QTest::newRow("no clock") << QStringLiteral("ورزش") << QStringLiteral("ورزش");
        // The prefix is the clock together with its blank and is removed once: a second clock
        // belongs to the title the user typed, and a clock directly followed by text is left
        // alone.
        QTest::newRow("two clocks") << QStringLiteral("⏰ ⏰ ورزش") << QStringLiteral("⏰ ورزش");
        QTest::newRow("clock without blank") << QStringLiteral("⏰ورزش") << QStringLiteral("⏰ورزش");
    }
    void titleLosesOnlyTheFirstClock()
    {
        QFETCH(QString, notice);
        QFETCH(QString, shown);
        QCOMPARE(TaskAlarmController::shownTitle(notice), shown);
    }

    // The alarm of 00:10 rings half an hour early, on the evening before: done marks the payload's day.
    void doneMarksTheAlarmsDayAndStops()
    {
        // An hour before midnight the reminder is still ahead, so saving the task plans it: 00:10
        // tomorrow minus 30 minutes is 23:40 today.
        Rig rig(QDateTime(kToday, QTime(23, 0)));
        rig.planner->saveTask(alarmTask(QStringLiteral("t1"), QStringLiteral("00:10"), 30));
        const QDate tomorrow = kToday.addDays(1);
        const int id = reminderId(QStringLiteral("t1"), tomorrow);
        rig.clock.set(QDateTime(kToday, QTime(23, 40, 3)));
        rig.engine.check();
        QVERIFY(rig.engine.isRinging(id));

        auto controller = rig.controllerFor(id);
        QVERIFY(controller->canMarkDone());
        QCOMPARE(controller->title(), QStringLiteral("ورزش صبح"));
        QCOMPARE(controller->timeText(), QStringLiteral("۲۳:۴۰"));
        QSignalSpy closes(controller.get(), &TaskAlarmController::closeRequested);
        // Messages is one shared instance for the whole run, so the spy is created just before the
        // action and counts only what this test causes.
        QSignalSpy messages(&Messages::instance(), &Messages::messageRequested);
        controller->done();

        QCOMPARE(rig.task(QStringLiteral("t1")).progressOn(tomorrow).status, TaskStatus::done);
        QCOMPARE(rig.task(QStringLiteral("t1")).progressOn(tomorrow).checks, 3);
        // The clock still says kToday when done is pressed, so an untouched kToday shows that the
        // day was taken from the payload and not from the current time.
        QCOMPARE(rig.task(QStringLiteral("t1")).progressOn(kToday).status, TaskStatus::none);
        QVERIFY(!rig.engine.isRinging(id));
        QCOMPARE(rig.player->stops, QList<int>{id});
        QCOMPARE(closes.size(), 1);
        QCOMPARE(messages.size(), 0);

        // One action per page: a second press (or another button) does nothing.
        controller->snooze();
        controller->done();
        QCOMPARE(closes.size(), 1);
        // A snooze that got through would have put this id back among the pending alarms.
        QVERIFY(!rig.engine.pendingAlarms().contains(id));
    }

    // Whatever the lookup or the status change does, done stops the alarm and closes; a failure is printed and
    // shown, and nothing is written.
    void doneAlwaysStops_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("warning"); // empty: no failure
        QTest::newRow("day is no date") << QStringLiteral(R"({"taskId":"t1","day":"2025-02-30"})")
                                        << QStringLiteral(R"(the alarm's day "2025-02-30" is not a date)");
        QTest::newRow("day is garbage") << QStringLiteral(R"({"taskId":"t1","day":"tomorrow"})")
                                        << QStringLiteral(R"(the alarm's day "tomorrow" is not a date)");
        // A day that is not a string counts as missing, so this row expects the same warning as
        // the one without any day, not the "is not a date" text.
        QTest::newRow("day is a number") << QStringLiteral(R"({"taskId":"t1","day":20250321})")
                                         << QStringLiteral("the alarm names no day");
        QTest::newRow("no day") << QStringLiteral(R"({"taskId":"t1"})") << QStringLiteral("the alarm names no day");
        // Having no task to mark is not a failure: this row and the two after it expect neither
        // warning nor message, yet the alarm must still stop and the page close.
        QTest::newRow("task deleted since") << taskAlarmPayload(QStringLiteral("gone"), kToday) << QString();
        QTest::newRow("test alarm") << taskAlarmPayload(QStringLiteral("test-alarm"), kToday) << QString();
        QTest::newRow("no payload") << QString() << QString();
    }
    void doneAlwaysStops()
    {
        QFETCH(QString, payload);
        QFETCH(QString, warning);
        Rig rig(QDateTime(kToday, QTime(9, 0)));
        // 08:00 is an hour behind the pinned clock, so today's occurrence is past and the alarm
        // put in by ring() is the one being tested.
        rig.planner->saveTask(alarmTask(QStringLiteral("t1"), QStringLiteral("08:00")));
        Task gone = alarmTask(QStringLiteral("gone"), QStringLiteral("08:00"));
        rig.planner->saveTask(gone);
        rig.planner->deleteTask(QStringLiteral("gone"));
        const int id = rig.ring(payload.isEmpty() ? std::nullopt : std::optional<QString>(payload));
        QVERIFY(rig.engine.isRinging(id));

        auto controller = rig.controllerFor(id);
        QSignalSpy closes(controller.get(), &TaskAlarmController::closeRequested);
        QSignalSpy messages(&Messages::instance(), &Messages::messageRequested);
        // The expectation has to be in place before done() runs, and the test fails if the warning
        // never comes. Escaping is needed because the text holds parentheses and, in some rows,
        // quotes, and is to be matched literally.
        if (!warning.isEmpty()) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(
                                                   QStringLiteral("marking alarm %1 done failed (%2)").arg(id).arg(warning))));
        }
        controller->done();

        QVERIFY(!rig.engine.isRinging(id));
        QCOMPARE(rig.player->stops, QList<int>{id});
        QCOMPARE(closes.size(), 1);
        QCOMPARE(messages.size(), warning.isEmpty() ? 0 : 1);
        if (!warning.isEmpty())
            QCOMPARE(messages.constFirst().constFirst().toString(), task_alarm_texts::doneFailed);
        QVERIFY(rig.task(QStringLiteral("t1")).progress.isEmpty());
    }

    // Snoozed, the alarm rings again 300 s later with the same id, title and payload, even when the reminders
    // are planned again meanwhile (a planner change, or a new day).
    void snoozeRingsAgainAfterFiveMinutes_data()
    {
        QTest::addColumn<QTime>("start");
        QTest::addColumn<bool>("newDay"); // the snooze runs past midnight and the day watcher plans again
        QTest::newRow("planner change") << QTime(8, 0) << false;
        // Rings at 23:58 and is snoozed at 23:58:04, so it is due again at 00:03:04, with midnight
        // in between.
        QTest::newRow("new day") << QTime(23, 58) << true;
    }
    void snoozeRingsAgainAfterFiveMinutes()
    {
        QFETCH(QTime, start);
        QFETCH(bool, newDay);
        // Starting a minute early keeps the alarm in the future while saveTask() plans it.
        Rig rig(QDateTime(kToday, start.addSecs(-60)));
        rig.planner->saveTask(alarmTask(QStringLiteral("t1"), start.toString(QStringLiteral("HH:mm"))));
        const int id = reminderId(QStringLiteral("t1"), kToday);
        rig.clock.set(QDateTime(kToday, start.addSecs(4)));
        rig.engine.check();
        QVERIFY(rig.engine.isRinging(id));
        // A copy, because snoozing takes the request out of the ringing list and the second ring
        // is compared with it field by field.
        const AlarmRequest rang = *rig.engine.ringing().find(id);

        auto controller = rig.controllerFor(id);
        QSignalSpy closes(controller.get(), &TaskAlarmController::closeRequested);
        controller->snooze();
        QCOMPARE(closes.size(), 1);
        QVERIFY(!rig.engine.isRinging(id));
        QCOMPARE(rig.player->stops, QList<int>{id});

        if (newDay) {
            rig.clock.set(QDateTime(kToday.addDays(1), QTime(0, 0, 1)));
            rig.scheduler.replan();
        } else {
            rig.clock.advanceSeconds(30);
            rig.planner->saveTask(makeTask(QStringLiteral("other"), QStringLiteral("خرید"), QStringLiteral("18:00")));
        }
        // The occurrence behind this id has already passed, so planning from the tasks alone would
        // drop it; the snoozed alarm has to be carried through the new plan.
        QVERIFY(rig.engine.pendingAlarms().contains(id));

        // The five minutes count from the press, not from the planned time. With a start of
        // 08:00:00 and a press at 08:00:04, it must be silent at 08:05:03 and ring at 08:05:04.
        rig.clock.set(rang.at.addSecs(4 + 300 - 1));
        rig.engine.check();
        QVERIFY(!rig.engine.isRinging(id));
        rig.clock.advanceSeconds(1);
        rig.engine.check();
        QVERIFY(rig.engine.isRinging(id));
        const AlarmRequest again = *rig.engine.ringing().find(id);
        QCOMPARE(again.notice, rang.notice);
        QCOMPARE(again.payload, rang.payload);
        QCOMPARE(again.soundPath, rang.soundPath);
        QCOMPARE(again.loop, true);
        // One play for the first ring and one for the snoozed one; planning again in between must
        // not start the sound.
        QCOMPARE(rig.player->plays.size(), 2);
    }

    void stopSilencesAndForgets()
    {
        Rig rig(QDateTime(kToday, QTime(9, 0)));
        const int id = rig.ring(taskAlarmPayload(QStringLiteral("test-alarm"), kToday));
        auto controller = rig.controllerFor(id);
        QSignalSpy closes(controller.get(), &TaskAlarmController::closeRequested);
        controller->stop();
        QVERIFY(!rig.engine.isRinging(id));
        // Unlike a snooze, stop leaves nothing pending under this id, so the alarm cannot come
        // back.
        QVERIFY(!rig.engine.pendingAlarms().contains(id));
        QCOMPARE(closes.size(), 1);
        QVERIFY(controller->isFinished());
    }

    // An alarm stopped by something else (stop-all at sign-out) while its page is open is not set again by a
    // later snooze; the page still closes.
    void snoozeOfAStoppedAlarmSetsNothing()
    {
        Rig rig(QDateTime(kToday, QTime(9, 0)));
        const int id = rig.ring(taskAlarmPayload(QStringLiteral("t1"), kToday));
        auto controller = rig.controllerFor(id);
        // The controller is made before this call because it can only be filled from a ringing
        // alarm; afterwards it holds an alarm the engine has dropped.
        rig.scheduler.cancelAll();
        QSignalSpy closes(controller.get(), &TaskAlarmController::closeRequested);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("alarm %1 no longer rings").arg(id)));
        controller->snooze();
        // No task was saved in this rig, so any pending entry could only come from the snooze.
        QVERIFY(rig.engine.pendingAlarms().isEmpty());
        QCOMPARE(closes.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestTaskAlarmController)
#include "tst_task_alarm_controller.moc"
