#include "app/shell_steps.h"

#include "services/azan_scheduler.h"
#include "services/birthday_scheduler.h"
#include "state/alarm/birthday_page.h"
#include "state/azan/azan_controller.h"
#include "state/shared/planner_controller.h"
#include "state/shared/remote_config_controller.h"
#include "state/shared/services.h"
#include "state/shared/session_controller.h"
#include "state/task/catalog_controller.h"

#include <QFuture>

namespace vorela {

namespace {

// Reports the end of `future` to `done`, failed or not; a step never throws into the event loop.
void settle(QObject *context, QFuture<void> future, const OpenSequence::Done &done)
{
    future.then(context, [done](QFuture<void> finished) {
        bool ok = true;
        try {
            finished.waitForFinished();
        } catch (...) {
            ok = false;
        }
        done(ok && !finished.isCanceled());
    });
}

} // namespace

ShellOpenSteps shellOpenSteps(Services &services)
{
    ShellOpenSteps steps;
    Services *s = &services;
    steps.plannerSync = [s](OpenSequence::Done done) { settle(s, s->planner().sync(), done); };
    steps.azanReschedule = [s](OpenSequence::Done done) {
        s->azan().reschedule(); // never throws
        done(true);
    };
    steps.profileRefresh = [s](OpenSequence::Done done) { settle(s, s->session().refreshProfile(), done); };
    // With the profile the session holds by now; a failure ends the pass before the greeting check.
    steps.birthdayReschedule = [s](OpenSequence::Done done) {
        s->birthday().reschedule(s->session().profile());
        done(true);
    };
    steps.birthdayIsToday = [s](const QDateTime &now) {
        const std::optional<UserProfile> &profile = s->session().profile();
        return BirthdayScheduler::isToday(profile ? profile->birthDate : std::nullopt, now);
    };
    steps.celebratedThisYear = [s] { return BirthdayPage::celebratedThisYear(s->store(), s->clock().now()); };
    steps.refreshRemoteConfig = [s] { s->remoteConfig().refresh(); };
    steps.refreshCatalog = [s] { s->catalog().refresh(); };
    return steps;
}

} // namespace vorela
