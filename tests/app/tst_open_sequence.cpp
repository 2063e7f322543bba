/*
 * Checks the order, overlap, failure and time-out handling of the steps a shell runs when it opens
 * or resumes, along with its birthday greeting and tab state. FakeSteps stands in for the real
 * work: it logs step names and keeps each awaited step's callback, so a test decides when a pass
 * moves on. Most tests call opened() or resume(), answer the parked callbacks, then compare the
 * log and the pass counters. Time comes from a ManualClock, so hours and time-outs are set, not
 * waited for. Clock and FakeSteps are declared before the shell or sequence that uses them, so
 * they outlive it.
 */
#include "app/main_shell_controller.h"
#include "app/open_sequence.h"
#include "core/startup_phase.h"

#include <QSignalSpy>
#include <QtTest>

#include <stdexcept>

using namespace vorela;

namespace {
// Awaited steps that answer only when the test says so.
struct FakeSteps
{
    // Names in the order the steps were entered, not the order they were answered.
    QStringList log;
    // Callbacks not yet answered, oldest first. A sequence that awaits one step at a time has at
    // most one entry here.
    QList<QPair<QString, OpenSequence::Done>> waiting;

    // The returned step captures this, so the FakeSteps object must stay in place for as long as
    // something may still run the step.
    OpenSequence::AsyncStep awaited(const QString &name)
    {
        return [this, name](OpenSequence::Done done) {
            log << name;
            waiting.append({name, std::move(done)});
        };
    }
    // A step of this kind gets no callback: the pass has nothing to wait for and goes straight on.
    std::function<void()> started(const QString &name)
    {
        return [this, name] { log << name; };
    }
    // Answers the oldest waiting step.
    void answer(bool ok = true)
    {
        // On failure QVERIFY returns from this helper only; the calling test carries on, already
        // marked as failed.
        QVERIFY(!waiting.isEmpty());
        // The entry leaves the list before its callback runs, because the callback can start the
        // next awaited step at once, which appends to the same list.
        auto [name, done] = waiting.takeFirst();
        done(ok);
    }
    void answerAll()
    {
        // Each answer may add the next step, so the list is checked anew each time. One call can
        // therefore carry a pass through sync, azan, profile and birthday, and then run its
        // follow-up pass too.
        while (!waiting.isEmpty())
            answer();
    }
};

QDateTime at(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}
} // namespace

class TestOpenSequence : public QObject
{
    Q_OBJECT

    ShellOpenSteps stepsOf(FakeSteps &f)
    {
        // birthdayIsToday and celebratedThisYear stay unset here; the greeting tests supply their
        // own.
        ShellOpenSteps s;
        s.plannerSync = f.awaited("sync");
        s.azanReschedule = f.awaited("azan");
        s.profileRefresh = f.awaited("profile");
        s.birthdayReschedule = f.awaited("birthday");
        s.refreshRemoteConfig = f.started("config");
        s.refreshCatalog = f.started("catalog");
        return s;
    }

private slots:
    void runsInOrderAndTheCatalogOnlyOnFirstOpen()
    {
        ManualClock clock(at(2026, 3, 1, 10, 0));
        FakeSteps f;
        MainShellController shell(stepsOf(f), clock);
        shell.opened();
        f.answerAll();
        QCOMPARE(f.log, (QStringList{"sync", "azan", "profile", "birthday", "config", "catalog"}));
        // Clearing the log lets the next comparison show the resume's steps alone.
        f.log.clear();
        shell.resume();
        f.answerAll();
        QCOMPARE(f.log, (QStringList{"sync", "azan", "profile", "birthday", "config"}));
    }

    // Under a start-up still waiting for its first frame, neither the first open nor a resume runs a step;
    // both run, in order, once the frame is up.
    void waitsForTheStartupsFirstFrame()
    {
        ManualClock clock(at(2026, 3, 1, 10, 0));
        FakeSteps f;
        MainShellController shell(stepsOf(f), clock);
        // Begun before opened(), so the very first request already finds the start-up waiting.
        StartupPhase::instance().begin(10000);
        shell.opened();
        shell.resume();
        // Gives queued work a chance to run; an empty log after this means the steps are held
        // back, not merely queued.
        QCoreApplication::processEvents();
        QVERIFY(f.log.isEmpty());
        StartupPhase::instance().settle();
        // The pass may start from the event loop, hence the retrying compare. Only sync shows,
        // since its callback is still unanswered.
        QTRY_COMPARE(f.log, QStringList{"sync"});
        // Eleven entries are six from the first pass plus five from the follow-up. The cap of 20
        // rounds turns a missing step into a failed comparison instead of an endless loop.
        for (int i = 0; i < 20 && f.log.count() < 11; ++i) {
            f.answerAll();
            QCoreApplication::processEvents();
        }
        // The first pass refreshes the catalog; the resume folded into one follow-up pass that does not.
        QCOMPARE(f.log, (QStringList{"sync", "azan", "profile", "birthday", "config", "catalog", "sync", "azan",
                                     "profile", "birthday", "config"}));
    }

    // Activations while a pass waits fold into one follow-up pass.
    void singleFlightWithOneFollowUp()
    {
        ManualClock clock(at(2026, 3, 1, 10, 0));
        FakeSteps f;
        MainShellController shell(stepsOf(f), clock);
        OpenSequence &seq = shell.sequence();
        shell.opened();
        // All five calls arrive while sync is unanswered: one pass started, one callback waiting,
        // and a single pending follow-up instead of five.
        for (int i = 0; i < 5; ++i)
            shell.resume(); // alt-tab, alt-tab, ...
        QCOMPARE(seq.passesStarted(), 1);
        QCOMPARE(f.waiting.size(), 1);
        QVERIFY(seq.followUpPending());
        // Answers eight callbacks, four for each pass, because the follow-up starts while the list
        // is being worked off.
        f.answerAll();
        QCOMPARE(seq.passesStarted(), 2);
        QCOMPARE(seq.passesFinished(), 2);
        QVERIFY(!seq.isRunning());
        QCOMPARE(f.log.count("sync"), 2);
        QCOMPARE(f.log.count("catalog"), 1);
    }

    // A failing awaited step ends the pass; the next pass runs everything again.
    void failureEndsThePassEarly()
    {
        ManualClock clock(at(2026, 3, 1, 10, 0));
        FakeSteps f;
        ShellOpenSteps steps = stepsOf(f);
        // The callback is dropped unanswered; the exception alone has to end the pass.
        steps.azanReschedule = [&f](OpenSequence::Done) {
            f.log << "azan";
            throw std::runtime_error("no city");
        };
        MainShellController shell(steps, clock);
        QStringList failures;
        // The reporter receives the sequence's own label, "azan reschedule", not the short name
        // the fake writes to its log.
        shell.sequence().setFailureReporter([&](const QString &step, const QString &) { failures << step; });
        shell.opened();
        // Answering sync enters the azan step from within this call, so the exception is thrown
        // underneath it and must be caught by the sequence, not reach the test.
        f.answer(); // sync
        QCOMPARE(f.log, (QStringList{"sync", "azan"}));
        QCOMPARE(failures, QStringList{"azan reschedule"});
        QVERIFY(!shell.sequence().isRunning());

        // A step that answers "failed" ends the pass the same way.
        f.log.clear();
        // Starts again at sync: a failed pass is not continued from the step where it broke off.
        shell.resume();
        f.answer(false);
        QCOMPARE(f.log, QStringList{"sync"});
        QCOMPARE(failures, (QStringList{"azan reschedule", "planner sync"}));
        QVERIFY(!shell.sequence().isRunning());
    }

    // A pass that never hears back from a step does not hold later requests back for ever.
    void stalledPassIsGivenUp()
    {
        ManualClock clock(at(2026, 3, 1, 10, 0));
        FakeSteps f;
        // The second argument is the number of seconds after which an unanswered pass may be given
        // up, as the two clock steps below show.
        OpenSequence seq(clock, 120);
        seq.setFailureReporter({});
        seq.addAwaited("sync", f.awaited("sync"));
        seq.addStarted("config", f.started("config"));
        seq.run(true);
        // Taken out of the list so that the later answer() reaches the second pass's sync, not
        // this one.
        auto stale = f.waiting.takeFirst().second;
        // 60 of 120 seconds have gone: the pass still counts as running and the request starts no
        // new one.
        clock.advanceSeconds(60);
        seq.run();
        QCOMPARE(seq.passesStarted(), 1);
        // Now exactly 120 seconds: the limit itself is enough to give the pass up, and this
        // request starts the second one.
        clock.advanceSeconds(60);
        seq.run();
        QCOMPARE(seq.passesStarted(), 2);
        // The new pass also covers the request made at 60 seconds, so nothing is left over to run
        // after it.
        QVERIFY(!seq.followUpPending());
        stale(true); // the given-up pass answers late: ignored
        // Had the late answer counted, config would already be in the log.
        QCOMPARE(f.log, (QStringList{"sync", "sync"}));
        f.answer();
        QCOMPARE(f.log, (QStringList{"sync", "sync", "config"}));
        QVERIFY(!seq.isRunning());
    }

    void controllerGoneMidPassIsSafe()
    {
        ManualClock clock(at(2026, 3, 1, 10, 0));
        FakeSteps f;
        {
            MainShellController shell(stepsOf(f), clock);
            shell.opened();
        }
        // The callback outlives the shell it came from. Answering it must neither touch the
        // destroyed sequence nor start azan.
        f.answer(); // the shell was signed out meanwhile
        QCOMPARE(f.log, QStringList{"sync"});
    }

    void birthdayGreeting_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("birthday");
        QTest::addColumn<bool>("celebrated");
        QTest::addColumn<bool>("pushed");
        // The first two rows pin the boundary: one minute before nine gives nothing, nine o'clock
        // itself already greets.
        QTest::newRow("08:59 on the day") << at(2026, 3, 1, 8, 59) << true << false << false;
        QTest::newRow("09:00 on the day") << at(2026, 3, 1, 9, 0) << true << false << true;
        QTest::newRow("another day") << at(2026, 3, 2, 12, 0) << false << false << false;
        QTest::newRow("celebrated this year") << at(2026, 3, 1, 12, 0) << true << true << false;
    }
    void birthdayGreeting()
    {
        QFETCH(QDateTime, now);
        QFETCH(bool, birthday);
        QFETCH(bool, celebrated);
        QFETCH(bool, pushed);
        ManualClock clock(now);
        // No pass steps are set, so there is nothing to answer and the greeting is decided by the
        // time opened() returns.
        ShellOpenSteps steps;
        steps.birthdayIsToday = [birthday](const QDateTime &) { return birthday; };
        steps.celebratedThisYear = [celebrated] { return celebrated; };
        MainShellController shell(steps, clock);
        // Attached before opened(), since a signal sent during that call would otherwise be
        // missed.
        QSignalSpy greet(&shell, &MainShellController::birthdayScreenRequested);
        shell.opened();
        QCOMPARE(greet.count(), pushed ? 1 : 0);
    }

    // The greeting is pushed once: runs that follow each other (or overlap) before the birthday screen has
    // stored the year find the in-memory mark.
    void greetingIsNeverPushedTwice()
    {
        ManualClock clock(at(2026, 3, 1, 8, 0));
        FakeSteps f;
        ShellOpenSteps steps = stepsOf(f);
        steps.birthdayIsToday = [](const QDateTime &now) { return now.date() == QDate(2026, 3, 1) || now.date() == QDate(2027, 3, 1); };
        steps.celebratedThisYear = [] { return false; }; // the screen has not stored the year yet
        MainShellController shell(steps, clock);
        QSignalSpy greet(&shell, &MainShellController::birthdayScreenRequested);
        shell.opened();
        f.answerAll();
        QCOMPARE(greet.count(), 0); // before 09:00
        clock.set(at(2026, 3, 1, 9, 30));
        // The first resume starts a pass and the second folds into a follow-up; with the resume
        // after them, three passes run past nine and only one greets.
        shell.resume();
        shell.resume();
        f.answerAll();
        shell.resume();
        f.answerAll();
        QCOMPARE(greet.count(), 1);
        // A process that runs until the next birthday greets again.
        clock.set(at(2027, 3, 1, 9, 0));
        // The mark left in 2026 must not count for 2027, so it has to be tied to the year, not be
        // a plain flag.
        shell.resume();
        f.answerAll();
        QCOMPARE(greet.count(), 2);
    }

    void profileChangesRescheduleTheBirthday()
    {
        ManualClock clock(at(2026, 3, 1, 10, 0));
        int reschedules = 0;
        ShellOpenSteps steps;
        // Answers at once, so no pass or reschedule is left open between the calls below.
        steps.birthdayReschedule = [&reschedules](OpenSequence::Done done) {
            ++reschedules;
            done(true);
        };
        MainShellController shell(steps, clock);
        shell.setProfileSignature("1370-01-05|Sara");
        QCOMPARE(reschedules, 0); // the first value is what the shell starts with
        shell.setProfileSignature("1370-01-05|Sara");
        QCOMPARE(reschedules, 0);
        // One added letter is enough: the signature is compared as a whole, not by its date part.
        shell.setProfileSignature("1370-01-05|Sarah");
        QCOMPARE(reschedules, 1);
    }

    void tabsAndTitles()
    {
        ManualClock clock;
        MainShellController shell(ShellOpenSteps{}, clock);
        QCOMPARE(shell.tabs().size(), 10);
        QCOMPARE(shell.currentTab(), 0);
        QCOMPARE(shell.title(), QString::fromUtf8("برنامه امروز"));
        shell.setStudySpace(true);
        QCOMPARE(shell.title(), QString::fromUtf8("برنامه درسی امروز"));
        QVERIFY(!shell.isVisited(4));
        shell.open(4);
        QVERIFY(shell.isVisited(4));
        // A missing key would read as false, so this also fails if the tab's map lacks the entry.
        QVERIFY(shell.tabs()[4].toMap().value("hideAppBar").toBool());
        shell.open(8);
        QCOMPARE(shell.title(), QString::fromUtf8("حساب من"));
        // Tab 0 counts as visited without an open() call, because the shell starts on it.
        QCOMPARE(shell.visited(), (QList<int>{0, 4, 8}));
        // With ten tabs the valid indexes are 0 to 9; one outside them is ignored and the current
        // tab stays.
        shell.open(42);
        QCOMPARE(shell.currentTab(), 8);
        const QVariantMap week = shell.tabs()[1].toMap();
        QVERIFY(week.value("fullWidth").toBool() && week.value("showSearch").toBool());
        QCOMPARE(shell.tabs()[7].toMap().value("label").toString(), QString::fromUtf8("کتاب‌ها"));
    }
};

// Runs on a core application: the tests need an event loop but no windows.
QTEST_GUILESS_MAIN(TestOpenSequence)
#include "tst_open_sequence.moc"
