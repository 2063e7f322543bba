/*
 * Drives DesktopAlarmEngine through its whole cycle with a hand-moved clock and recording fakes in
 * place of the desktop's toasts and sounds. Requests go in through set and setNotification and
 * wait as pending until check compares them with the clock. A due alarm then rings, with a toast,
 * a sound and a ringingChanged signal, or is dropped when it is too late. Tests call check
 * themselves instead of waiting for the timer, so lateness can be set to the millisecond. The stop
 * calls, failing platform services and listeners that act in the middle of a check are tried
 * against the same cycle.
 */
#include "core/clock.h"
#include "fake_alarm_services.h"
#include "services/alarm/alarm_engine.h"

#include <QtTest>

using namespace vorela;
using namespace std::chrono_literals;
using testing::FakeNotifier;
using testing::FakeRingPlayer;

Q_DECLARE_METATYPE(std::optional<std::chrono::microseconds>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The rig's clock starts at this instant, so a request for kNow is due at the first check without
// moving the clock.
const QDateTime kNow(QDate(2025, 3, 21), QTime(10, 0));

// Builds a looping alarm whose texts carry its id, so toasts can be told apart. Leaving out
// staleAfter selects the engine's default window of 1800 s. The sound path is filled in, so an
// alarm that rings is expected to reach the player unless a test clears the path.
AlarmRequest request(int id, const QDateTime &at, std::optional<std::chrono::microseconds> staleAfter = {})
{
    AlarmRequest r;
    r.id = id;
    r.at = at;
    r.soundPath = QStringLiteral("assets/sounds/default_alarm.wav");
    r.notice = {QStringLiteral("⏰ عنوان %1").arg(id), QStringLiteral("متن %1").arg(id)};
    r.loop = true;
    r.staleAfter = staleAfter;
    return r;
}

// The engine with recording fakes and a clock that moves only when told.
struct Rig
{
    // Declaration order matters: the engine reads this clock by reference, so the clock has to be
    // built before it and destroyed after it.
    ManualClock clock{kNow};
    // The engine takes ownership of both fakes through the unique_ptrs below. These raw pointers
    // are for looking at the records; they hold as long as the engine does and must not be deleted
    // here.
    FakeNotifier *notifier = new FakeNotifier;
    FakeRingPlayer *player = new FakeRingPlayer;
    DesktopAlarmEngine engine{clock, std::unique_ptr<DesktopNotifier>(notifier),
                              std::unique_ptr<RingPlayer>(player)};
    // Declared after the engine it watches, so it is connected from the start and goes away first.
    QSignalSpy published{&engine, &AlarmEngine::ringingChanged};

    // Needs at least one published signal, since last() must not be called on an empty list; tests
    // check the count or ring an alarm before using it.
    RingingAlarms lastPublished() const { return published.last().at(0).value<RingingAlarms>(); }
    // Ids in the order the toasts were shown, which lets tests check the order in which a check
    // works through its requests.
    QList<int> toastIds() const
    {
        QList<int> ids;
        for (const auto &toast : notifier->toasts)
            ids.append(toast.id);
        return ids;
    }
};

} // namespace

// Apart from the test of the shared instance, each test builds its own Rig, so no pending or
// ringing alarm carries over from one test or table row to the next.
class TestDesktopAlarmEngine : public QObject
{
    Q_OBJECT
private slots:
    // Lateness is the clock's time minus the alarm's instant. Below zero the alarm stays pending;
    // from zero up to and including its window it rings; beyond that it is dropped. In the last
    // two cases it leaves the pending list.
    void staleWindow_data()
    {
        using us = std::chrono::microseconds;
        QTest::addColumn<std::optional<us>>("window");
        QTest::addColumn<qint64>("lateMs"); // how long after its instant the check runs
        QTest::addColumn<bool>("rings");
        QTest::addColumn<bool>("staysPending");
        QTest::newRow("on time") << std::optional<us>(1800s) << 0LL << true << false;
        QTest::newRow("1 ms early: waits") << std::optional<us>(1800s) << -1LL << false << true;
        // The edge belongs to the window: 1800 s is 1'800'000 ms and still rings, while one
        // millisecond more drops the alarm.
        QTest::newRow("task at its edge") << std::optional<us>(1800s) << 1'800'000LL << true << false;
        QTest::newRow("task past its edge") << std::optional<us>(1800s) << 1'800'001LL << false << false;
        QTest::newRow("no window: 1800 s edge") << std::optional<us>() << 1'800'000LL << true << false;
        QTest::newRow("no window: past the edge") << std::optional<us>() << 1'800'001LL << false << false;
        QTest::newRow("azan at its edge") << std::optional<us>(300s) << 300'000LL << true << false;
        QTest::newRow("azan past its edge") << std::optional<us>(300s) << 300'001LL << false << false;
        QTest::newRow("birthday at its edge") << std::optional<us>(43200s) << 43'200'000LL << true << false;
        QTest::newRow("birthday past its edge") << std::optional<us>(43200s) << 43'200'001LL << false << false;
        // The comparison is in whole microseconds: a window 1 µs short of the lateness drops the alarm.
        QTest::newRow("1 us past a window") << std::optional<us>(us(1'799'999'999)) << 1'800'000LL << false << false;
    }
    void staleWindow()
    {
        QFETCH(std::optional<std::chrono::microseconds>, window);
        QFETCH(qint64, lateMs);
        QFETCH(bool, rings);
        QFETCH(bool, staysPending);

        Rig rig;
        const AlarmRequest alarm = request(1, kNow, window);
        rig.engine.set(alarm);
        // The clock moves after set, so the request is stored while on time and its lateness is
        // judged by check.
        rig.clock.set(kNow.addMSecs(lateMs));
        rig.engine.check();

        QCOMPARE(rig.engine.isRinging(1), rings);
        QCOMPARE(rig.engine.pendingAlarms().contains(1), staysPending);
        // A dropped alarm leaves no trace outside the engine: no signal, no toast and no sound.
        QCOMPARE(rig.published.count(), rings ? 1 : 0);
        QCOMPARE(rig.notifier->toasts.size(), rings ? 1 : 0);
        QCOMPARE(rig.player->plays.size(), rings ? 1 : 0);
        if (rings) {
            QVERIFY(rig.lastPublished().containsId(1));
            QCOMPARE(rig.notifier->toasts[0].title, alarm.notice.title);
            QCOMPARE(rig.notifier->toasts[0].body, alarm.notice.body);
            QCOMPARE(rig.player->plays[0].path, *alarm.soundPath);
            QVERIFY(rig.player->plays[0].loop);
        }
    }

    // A sound that cannot be played is replaced by the built-in sound of its kind: the alarm's for a task
    // alarm (and any payload the ring screens take for one), the azan's for an azan; the birthday's is built in.
    void fallbackSoundByKind_data()
    {
        QTest::addColumn<std::optional<QString>>("payload");
        QTest::addColumn<QString>("fallback");
        QTest::newRow("task") << std::optional<QString>(R"({"taskId":"t1","day":"2025-03-21"})") << kDefaultAlarmSound;
        QTest::newRow("no payload") << std::optional<QString>() << kDefaultAlarmSound;
        QTest::newRow("azan") << std::optional<QString>(R"({"type":"azan","prayer":"fajr"})") << kDefaultAzanSound;
        QTest::newRow("birthday") << std::optional<QString>(R"({"type":"birthday","age":30})") << QString();
    }
    void fallbackSoundByKind()
    {
        QFETCH(std::optional<QString>, payload);
        QFETCH(QString, fallback);
        Rig rig;
        AlarmRequest alarm = request(1, kNow);
        // The engine passes the chosen path on unchanged along with the fallback, so the swap is
        // left to the player. The fake records both.
        alarm.soundPath = QStringLiteral("/home/me/own.mp3");
        alarm.payload = payload;
        rig.engine.set(alarm);
        rig.engine.check();
        QCOMPARE(rig.player->plays.size(), 1);
        QCOMPARE(rig.player->plays[0].path, QStringLiteral("/home/me/own.mp3"));
        QCOMPARE(rig.player->plays[0].fallback, fallback);
    }

    // Plain notifications carry no window of their own; they follow a fixed 1800 s, again with the
    // edge included.
    void notificationWindow_data()
    {
        QTest::addColumn<qint64>("lateMs");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("staysPending");
        QTest::newRow("1 ms early: waits") << -1LL << false << true;
        QTest::newRow("1800 s late: shown") << 1'800'000LL << true << false;
        QTest::newRow("1 ms past: dropped") << 1'800'001LL << false << false;
        QTest::newRow("1801 s late: dropped") << 1'801'000LL << false << false;
    }
    void notificationWindow()
    {
        QFETCH(qint64, lateMs);
        QFETCH(bool, shown);
        QFETCH(bool, staysPending);

        Rig rig;
        // The fields go in as instant, body, title. Both texts are strings, so swapping them would
        // still compile; the title and body comparisons below would catch it.
        rig.engine.setNotification(7, {kNow, QStringLiteral("متن"), QStringLiteral("🔔 عنوان")});
        rig.clock.set(kNow.addMSecs(lateMs));
        rig.engine.check();

        QCOMPARE(rig.notifier->toasts.size(), shown ? 1 : 0);
        if (shown) {
            QCOMPARE(rig.notifier->toasts[0].id, 7);
            QCOMPARE(rig.notifier->toasts[0].title, QStringLiteral("🔔 عنوان"));
            QCOMPARE(rig.notifier->toasts[0].body, QStringLiteral("متن"));
        }
        QCOMPARE(rig.engine.pendingNotifications().contains(7), staysPending);
        // A notification is a toast only: no sound, no ringing.
        QVERIFY(rig.player->plays.isEmpty());
        QCOMPARE(rig.published.count(), 0);
    }

    // Setting an id that is already pending overwrites the request in place, while an id that was
    // stopped and set again joins at the end. The order matters because a check rings due alarms
    // in that order.
    void replacingKeepsTheSlot()
    {
        Rig rig;
        rig.engine.set(request(1, kNow));
        rig.engine.set(request(2, kNow));
        rig.engine.set(request(3, kNow));
        // One minute late is well within the default window, so the replacement still rings in the
        // check below.
        AlarmRequest replaced = request(1, kNow.addSecs(-60));
        replaced.notice.title = QStringLiteral("later one");
        rig.engine.set(replaced);
        QCOMPARE(rig.engine.pendingAlarms().ids(), (std::vector<int>{1, 2, 3}));
        QCOMPARE(rig.engine.pendingAlarms().find(1)->notice.title, QStringLiteral("later one"));

        // Removed and set again: to the end.
        rig.engine.stop(2);
        rig.engine.set(request(2, kNow));
        QCOMPARE(rig.engine.pendingAlarms().ids(), (std::vector<int>{1, 3, 2}));

        rig.engine.check();
        // Slots went from 1, 2, 3 to 1, 3, 2 when alarm 2 was stopped and set again, and the
        // toasts follow.
        QCOMPARE(rig.toastIds(), (QList<int>{1, 3, 2}));
        QCOMPARE(rig.notifier->toasts[0].title, QStringLiteral("later one"));
        QCOMPARE(rig.engine.ringing().size(), 3);
    }

    // Stop has three outcomes, told apart by the signal count and the player's record: a pending
    // alarm just disappears, an unknown id does nothing, and a ringing alarm is silenced and the
    // smaller set published.
    void stoppingPendingAndRinging()
    {
        Rig rig;
        rig.engine.set(request(1, kNow));
        rig.engine.set(request(2, kNow.addSecs(60)));
        rig.engine.check(); // 1 rings, 2 waits
        QCOMPARE(rig.published.count(), 1);
        // Read by name through the meta-object, the way code without the C++ type would reach it.
        QCOMPARE(rig.engine.property("ringingIds").value<QList<int>>(), QList<int>{1});

        rig.engine.stop(2); // pending: gone, nothing published, no sound touched
        QVERIFY(rig.engine.pendingAlarms().isEmpty());
        QCOMPARE(rig.published.count(), 1);
        QVERIFY(rig.player->stops.isEmpty());

        rig.engine.stop(42); // unknown: ignored
        QCOMPARE(rig.published.count(), 1);

        rig.engine.stop(1); // ringing: silenced, published without it
        QCOMPARE(rig.player->stops, QList<int>{1});
        QVERIFY(rig.player->sounding.isEmpty());
        QCOMPARE(rig.published.count(), 2);
        QVERIFY(rig.lastPublished().isEmpty());
        QVERIFY(!rig.engine.isRinging(1));

        // Moves the clock past alarm 2's instant, 60 s after kNow. Had stop left it pending, it
        // would ring now and add a second toast.
        rig.clock.advanceSeconds(120);
        rig.engine.check(); // nothing left to ring
        QCOMPARE(rig.notifier->toasts.size(), 1);
    }

    // Mixes one ringing alarm, two pending alarms and a pending notification, so each of the
    // engine's collections has something to lose.
    void stopAllEmptiesEverything()
    {
        Rig rig;
        rig.engine.set(request(1, kNow));
        rig.engine.check();
        rig.engine.set(request(2, kNow.addSecs(60)));
        rig.engine.set(request(3, kNow.addSecs(120)));
        rig.engine.setNotification(9, {kNow.addSecs(60), QStringLiteral("b"), QStringLiteral("t")});
        const int before = rig.published.count();

        rig.engine.stopAll();
        QVERIFY(rig.engine.pendingAlarms().isEmpty());
        QVERIFY(rig.engine.pendingNotifications().isEmpty());
        QVERIFY(rig.engine.ringing().isEmpty());
        QCOMPARE(rig.published.count(), before + 1); // once, for the one that rang
        QVERIFY(rig.lastPublished().isEmpty());
        // Alarms 2 and 3 never sounded, so the player is told to stop alarm 1 and nothing else.
        QCOMPARE(rig.player->stops, QList<int>{1});
    }

    // Sets an id again while it is still ringing, as a snooze does. The second ring must replace
    // the member, newer title included, and not add another one with the same id.
    void ringingAgainKeepsOneMember()
    {
        Rig rig;
        rig.engine.set(request(1, kNow));
        rig.engine.check();
        AlarmRequest snoozed = request(1, kNow.addSecs(300));
        snoozed.notice.title = QStringLiteral("again");
        rig.engine.set(snoozed);
        // Lands exactly on the new instant: 300 s after kNow with a lateness of zero.
        rig.clock.advanceSeconds(300);
        rig.engine.check();

        const RingingAlarms ringing = rig.engine.ringing();
        QCOMPARE(ringing.size(), 1);
        QCOMPARE(ringing.find(1)->notice.title, QStringLiteral("again"));
        QCOMPARE(rig.player->plays.size(), 2);
        rig.engine.stop(1);
        // Two plays were started under id 1, yet a single stop has to leave nothing sounding.
        QVERIFY(rig.player->sounding.isEmpty());
        QVERIFY(rig.engine.ringing().isEmpty());
    }

    // A toast or a sound that fails must not silence the alarm, nor keep the rest of the check from running.
    void platformFailuresStayContained_data()
    {
        QTest::addColumn<int>("failingShows");
        QTest::addColumn<int>("failingPlays");
        QTest::newRow("toast fails") << 1 << 0;
        QTest::newRow("sound fails") << 0 << 1;
        QTest::newRow("both fail") << 1 << 1;
    }
    void platformFailuresStayContained()
    {
        QFETCH(int, failingShows);
        QFETCH(int, failingPlays);
        Rig rig;
        // Each counter makes that many calls fail, starting with the first. A failed call is not
        // recorded, so the records below hold the successful ones.
        rig.notifier->failingShows = failingShows;
        rig.player->failingPlays = failingPlays;
        rig.engine.set(request(1, kNow));
        rig.engine.set(request(2, kNow));
        rig.engine.setNotification(3, {kNow, QStringLiteral("b"), QStringLiteral("t")});
        // An expected warning that never arrives fails the test, so this also proves that the
        // failure is logged. One expectation covers one message, hence the second when both
        // services fail.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^AlarmEngine: .* failed"));
        if (failingShows && failingPlays)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^AlarmEngine: .* failed"));

        rig.engine.check();

        QVERIFY(rig.engine.isRinging(1));
        QVERIFY(rig.engine.isRinging(2));
        // Alarm 1's toast may be the failed one, its sound still plays (and the other way round).
        if (failingShows)
            QCOMPARE(rig.toastIds(), (QList<int>{2, 3}));
        else
            QCOMPARE(rig.toastIds(), (QList<int>{1, 2, 3}));
        // Two alarms with one failing play leave one record, and it must be alarm 2's. The
        // notification adds none.
        QCOMPARE(rig.player->plays.size(), 2 - failingPlays);
        QCOMPARE(rig.player->plays.last().id, 2);
        if (!failingPlays)
            QCOMPARE(rig.player->plays.first().id, 1);
    }

    // A missing path and an empty one both mean an alarm without sound: it counts as ringing and
    // shows its toast, but the player is never called.
    void silentAlarmStillRings_data()
    {
        QTest::addColumn<std::optional<QString>>("soundPath");
        QTest::newRow("absent") << std::optional<QString>();
        QTest::newRow("empty") << std::optional<QString>(QString());
    }
    void silentAlarmStillRings()
    {
        QFETCH(std::optional<QString>, soundPath);
        Rig rig;
        AlarmRequest alarm = request(1, kNow);
        alarm.soundPath = soundPath;
        rig.engine.set(alarm);
        rig.engine.check();
        QVERIFY(rig.engine.isRinging(1));
        QCOMPARE(rig.notifier->toasts.size(), 1);
        QVERIFY(rig.player->plays.isEmpty());
    }

    // A listener of the ringing set (a ring screen, the music player) runs inside the check. Whatever it stops
    // or sets again must be honoured by the rest of that check.
    void listenersActingDuringACheck_data()
    {
        // The action is a word that the listener below turns into an engine call; the other
        // columns give the state once the check has finished.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<int>>("ringingAfter");
        QTest::addColumn<QList<int>>("sounding");
        QTest::addColumn<std::vector<int>>("pendingAfter");
        QTest::newRow("stops the next due alarm") << "stop 2" << QList<int>{1} << QList<int>{1} << std::vector<int>{};
        QTest::newRow("sets the next one for later")
            << "later 2" << QList<int>{1} << QList<int>{1} << std::vector<int>{2};
        QTest::newRow("stops the alarm that just rang")
            << "stop 1" << QList<int>{2} << QList<int>{2} << std::vector<int>{};
        QTest::newRow("stops all") << "stop all" << QList<int>{} << QList<int>{} << std::vector<int>{};
    }
    // Both alarms are due in the same check. Alarm 1 rings first and publishes, and the listener
    // acts before alarm 2 has had its turn, so the check must not work from a list of due alarms
    // taken at its start.
    void listenersActingDuringACheck()
    {
        QFETCH(QString, action);
        QFETCH(QList<int>, ringingAfter);
        QFETCH(QList<int>, sounding);
        QFETCH(std::vector<int>, pendingAfter);

        Rig rig;
        rig.engine.set(request(1, kNow));
        rig.engine.set(request(2, kNow));
        bool acted = false;
        // Sender and receiver share a thread, so the slot runs directly inside check. Stopping a
        // ringing alarm publishes again and re-enters this slot; the flag limits it to one action.
        connect(&rig.engine, &AlarmEngine::ringingChanged, this, [&](const RingingAlarms &) {
            if (std::exchange(acted, true))
                return;
            if (action == "stop 2")
                rig.engine.stop(2);
            else if (action == "later 2")
                rig.engine.set(request(2, kNow.addSecs(600)));
            else if (action == "stop 1")
                rig.engine.stop(1);
            else
                rig.engine.stopAll();
        });

        rig.engine.check();

        // Sorted, as membership is what counts here; the pending ids below are compared in slot
        // order.
        QList<int> ringing = rig.engine.ringing().ids();
        std::sort(ringing.begin(), ringing.end());
        QCOMPARE(ringing, ringingAfter);
        QList<int> live = rig.player->sounding.values();
        std::sort(live.begin(), live.end());
        // Tells a stopped alarm from one that sounds on: after "stop 1" the sound of alarm 1 must
        // not be left playing, whichever came first, the signal or the sound.
        QCOMPARE(live, sounding);
        QCOMPARE(rig.engine.pendingAlarms().ids(), pendingAfter);
    }

    // The request to raise the window comes with a ringing alarm; the notification is checked
    // first so that its zero count cannot be hidden by the alarm's.
    void bringsTheWindowForward()
    {
        Rig rig;
        QSignalSpy forward(&rig.engine, &DesktopAlarmEngine::bringForwardRequested);
        rig.engine.setNotification(5, {kNow, QStringLiteral("b"), QStringLiteral("t")});
        rig.engine.check();
        QCOMPARE(forward.count(), 0); // a plain notification does not
        rig.engine.set(request(1, kNow));
        rig.engine.check();
        QCOMPARE(forward.count(), 1);
    }

    void invalidInstantIsDropped()
    {
        Rig rig;
        rig.engine.set(request(1, QDateTime()));
        // Expected after set and before check, so the warning has to come from the check. Dropping
        // the alarm there also keeps the warning from returning at each tick.
        QTest::ignoreMessage(QtWarningMsg, "AlarmEngine: dropped alarm 1 without a valid instant");
        rig.engine.check();
        QVERIFY(rig.engine.pendingAlarms().isEmpty());
        QVERIFY(!rig.engine.isRinging(1));
    }

    // As a child of the application object, the shared engine is deleted along with it, so callers
    // must not delete it.
    void instanceIsOneDesktopEngine()
    {
        AlarmEngine &engine = AlarmEngine::instance();
        QCOMPARE(&AlarmEngine::instance(), &engine);
        QCOMPARE(AlarmEngine::desktop(), &engine);
        QCOMPARE(engine.parent(), QCoreApplication::instance());
    }

    // Building the engine starts no timer; init does. A second init must neither add another timer
    // nor initialise the notifier again.
    void initStartsOneTick()
    {
        Rig rig;
        QVERIFY(rig.engine.findChildren<QTimer *>().isEmpty());
        rig.engine.init();
        rig.engine.init();
        QCOMPARE(rig.notifier->initCalls, 1);
        const QList<QTimer *> timers = rig.engine.findChildren<QTimer *>();
        QCOMPARE(timers.size(), 1);
        QVERIFY(timers[0]->isActive());
        // A check every 5000 ms means that an alarm can ring some seconds after its instant, so
        // lateness above zero is normal.
        QCOMPARE(timers[0]->interval(), 5000);

        // Each tick is a check.
        rig.engine.set(request(1, kNow));
        // Fires the timer's signal by name instead of waiting five seconds. The call is verified,
        // so a failed lookup cannot pass unnoticed.
        QVERIFY(QMetaObject::invokeMethod(timers[0], "timeout"));
        QVERIFY(rig.engine.isRinging(1));
    }
};

// The QCoreApplication created here is also the parent that instanceIsOneDesktopEngine expects.
QTEST_GUILESS_MAIN(TestDesktopAlarmEngine)
#include "tst_desktop_alarm_engine.moc"
