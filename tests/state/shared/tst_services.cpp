/*
 * Checks how long the objects handed out by Services live: repeated calls give the same object,
 * and discarding the account state destroys the planner and space controllers while the planner
 * repository stays. Each test builds the store, clock, alarm engine and reminder scheduler before
 * Services, which is given all four; as locals they are destroyed in reverse order, after it.
 */
#include "state/shared/services.h"

#include "core/clock.h"
#include "data/local/local_store.h"
#include "data/repositories/planner_repository.h"
#include "fake_alarm_services.h"
#include "memory_secret_store.h"
#include "services/alarm/alarm_engine.h"
#include "services/reminder_scheduler.h"
#include "state/shared/planner_controller.h"
#include "state/shared/space_controller.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace vorela;
using vorela::testing::FakeNotifier;
using vorela::testing::FakeRingPlayer;
using vorela::test::MemorySecretStore;

class TestServices : public QObject
{
    Q_OBJECT
private slots:
    void servicesAreMadeOnceAndShared()
    {
        QTemporaryDir dir;
        LocalStore store(dir.path());
        store.init();
        ManualClock clock(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        DesktopAlarmEngine engine(clock, std::make_unique<FakeNotifier>(), std::make_unique<FakeRingPlayer>());
        ReminderScheduler reminders(store, engine, clock);
        Services services(store, reminders, engine, clock);
        // Put in place before the first accessor call, since objects are made on use.
        services.setSecretStoreForTesting(std::make_unique<MemorySecretStore>());

        // Both calls return live objects, so equal addresses mean one shared object.
        QCOMPARE(&services.api(), &services.api());
        QCOMPARE(&services.plannerRepository(), &services.plannerRepository());
        QCOMPARE(&services.planner(), &services.planner());
        QCOMPARE(&services.azanScheduler(), &services.azanScheduler());
        QCOMPARE(&services.store(), &store);
    }

    void accountStateIsMadeAgainAfterDiscard()
    {
        QTemporaryDir dir;
        LocalStore store(dir.path());
        store.init();
        ManualClock clock(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        DesktopAlarmEngine engine(clock, std::make_unique<FakeNotifier>(), std::make_unique<FakeRingPlayer>());
        ReminderScheduler reminders(store, engine, clock);
        Services services(store, reminders, engine, clock);
        services.setSecretStoreForTesting(std::make_unique<MemorySecretStore>());
        QSignalSpy reset(&services, &Services::accountStateReset);

        services.discardAccountState(); // nothing made yet: nothing to tell
        QCOMPARE(reset.count(), 0);

        // Watched by guards, not by address: a new controller may well be made where the old one was.
        QPointer<PlannerController> first = &services.planner();
        QPointer<SpaceController> space = &services.space();
        // A plain pointer is enough here, as the repository is expected to outlive the discard.
        PlannerRepository *repository = &services.plannerRepository();
        services.discardAccountState();
        // Two controllers went, but the discard is told once.
        QCOMPARE(reset.count(), 1);
        // The process-wide repository stays; the account's controllers are new.
        QCOMPARE(&services.plannerRepository(), repository);
        // A QPointer turns null when its object is destroyed. No event loop runs in between, so
        // the controllers must be gone by the time the discard returns.
        QVERIFY(first.isNull());
        QVERIFY(space.isNull());
        // The new planner and space controllers must agree on the current space.
        QCOMPARE(services.planner().state().space(), services.space().space()); // made again on use
    }
};

QTEST_GUILESS_MAIN(TestServices)
#include "tst_services.moc"
