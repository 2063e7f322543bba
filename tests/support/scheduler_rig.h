#pragma once

// What a scheduler's test stands on: a real engine (fake toasts and sounds) behind a recording one, a store in a
// fresh folder and a clock that moves only when told. The test's own rig adds its scheduler and opens the store.
#include "core/clock.h"
#include "data/local/local_store.h"
#include "fake_alarm_services.h"
#include "recording_alarm_engine.h"
#include "services/alarm/alarm_engine.h"

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace vorela::testing {

struct SchedulerRig
{
    explicit SchedulerRig(const QDateTime &start) : clock(start) {}

    QTemporaryDir dir;
    ManualClock clock;
    FakeNotifier *notifier = new FakeNotifier;
    DesktopAlarmEngine desktop{clock, std::unique_ptr<DesktopNotifier>(notifier), std::make_unique<FakeRingPlayer>()};
    RecordingAlarmEngine engine{desktop};
    LocalStore store{dir.path()};

    // Runs one engine check at `at` and answers the titles of the toasts it showed.
    QStringList ringAt(const QDateTime &at)
    {
        const qsizetype before = notifier->toasts.size();
        clock.set(at);
        desktop.check();
        QStringList titles;
        for (qsizetype i = before; i < notifier->toasts.size(); ++i)
            titles.append(notifier->toasts.at(i).title);
        return titles;
    }
};

} // namespace vorela::testing
