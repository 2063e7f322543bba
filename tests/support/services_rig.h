#pragma once

// The service registry as the start-up makes it, for tests that load the interface: an opened store in a fresh
// folder, an alarm engine with fake toasts and sound on a manual clock, the reminder scheduler, and the registry
// (tokens in memory) registered as the one QML sees. The API client takes its address from
// VORELA_API_BASE_URL when that is set before its first use; unset, the rig sets an address nothing listens
// on, so a test run outside CTest does not reach a development service on the built default either.

#include "core/clock.h"
#include "data/local/local_store.h"
#include "fake_alarm_services.h"
#include "memory_secret_store.h"
#include "services/alarm/alarm_engine.h"
#include "services/reminder_scheduler.h"
#include "state/shared/services.h"

#include <QTemporaryDir>

#include <memory>

namespace vorela::test {

// Loopback's discard port: connections are refused at once.
inline constexpr const char *kUnreachableOrigin = "http://127.0.0.1:9";

struct ServicesRig
{
    QTemporaryDir dir;
    std::unique_ptr<LocalStore> store;
    ManualClock clock;
    DesktopAlarmEngine engine{clock, std::make_unique<testing::FakeNotifier>(), std::make_unique<testing::FakeRingPlayer>()};
    std::unique_ptr<ReminderScheduler> reminders;
    std::unique_ptr<Services> services;

    // `now` pins the clock before anything reads it.
    explicit ServicesRig(QDateTime now = QDateTime(QDate(2026, 12, 15), QTime(9, 0))) : clock(std::move(now))
    {
        if (qEnvironmentVariableIsEmpty("VORELA_API_BASE_URL"))
            qputenv("VORELA_API_BASE_URL", kUnreachableOrigin);
        store = std::make_unique<LocalStore>(dir.filePath(QStringLiteral("Documents")));
        store->init();
        reminders = std::make_unique<ReminderScheduler>(*store, engine, clock);
        services = std::make_unique<Services>(*store, *reminders, engine, clock);
        services->setSecretStoreForTesting(std::make_unique<MemorySecretStore>());
        // The picture cache an account deletion empties stays inside the rig's folder.
        services->setImageCacheFolder(dir.filePath(QStringLiteral("cache/images")));
        Services::setInstance(services.get());
    }
    ~ServicesRig()
    {
        if (Services::instance() == services.get())
            Services::setInstance(nullptr);
    }
};

} // namespace vorela::test
