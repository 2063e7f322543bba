#pragma once

// A planner controller over a real store in a fresh folder, with a pinned clock, timers that only fire when a
// test fires them (so no sync is ever sent) and a reminder recorder. For the screens' tests.
#include "core/clock.h"
#include "core/one_shot_timer.h"
#include "data/api/api_client.h"
#include "data/api/token_storage.h"
#include "data/local/local_store.h"
#include "data/repositories/planner_repository.h"
#include "memory_secret_store.h"
#include "state/shared/planner_controller.h"
#include "state/shared/planner_reminders.h"
#include "state/shared/space_controller.h"
#include "state/shared/sync_revision.h"

#include <QTemporaryDir>

#include <memory>

namespace vorela::testing {

class QuietReminders final : public PlannerReminders
{
public:
    QFuture<void> reschedule(const std::vector<Task> &, const QHash<QString, QString> &) override
    {
        return QtFuture::makeReadyFuture();
    }
    void showStopwatch(const Task &task, std::chrono::seconds, const QDateTime &) override { shown << task.id; }
    void hideStopwatch(const QString &taskId) override { hidden << taskId; }
    QStringList shown;
    QStringList hidden;
};

struct OfflinePlanner
{
    QTemporaryDir dir;
    LocalStore store{dir.path()};
    test::MemorySecretStore secrets;
    TokenStorage tokens{secrets};
    std::unique_ptr<ApiClient> client;
    ManualClock clock;
    std::unique_ptr<PlannerRepository> repository;
    std::unique_ptr<SpaceController> spaces;
    SyncRevision revision;
    QuietReminders reminders;
    std::unique_ptr<PlannerController> planner;

    explicit OfflinePlanner(const QDateTime &now) : clock(now)
    {
        store.init();
        ApiClient::Options options = ApiClient::defaultOptions();
        options.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
        client = std::make_unique<ApiClient>(tokens, options);
        repository = std::make_unique<PlannerRepository>(*client, store, PlannerRepository::Generation(), clock);
        spaces = std::make_unique<SpaceController>(store);
    }

    // Builds the controller over what the repository holds now.
    PlannerController &build()
    {
        PlannerController::Options options;
        options.clock = &clock;
        options.makeTimer = [](const QString &purpose) { return std::make_unique<ManualOneShotTimer>(purpose); };
        planner = std::make_unique<PlannerController>(*repository, *spaces, revision, reminders, options);
        return *planner;
    }

    std::optional<Task> stored(const QString &id) const { return repository->task(id); }
};

} // namespace vorela::testing
