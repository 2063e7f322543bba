#pragma once

// The application root over a real alarm engine (fake toasts and sounds), reminder scheduler and registry on a
// manual clock, with the theme, gates and alarm listener QML reaches: for the tests of the ring and azan pages.
#include "app/alarm_listener.h"
#include "app/engine_ringing_source.h"
#include "app/gate_router.h"
#include "core/clock.h"
#include "core/theme/system_color_scheme.h"
#include "data/local/local_store.h"
#include "fake_alarm_services.h"
#include "services/alarm/alarm_engine.h"
#include "services/permission_service.h"
#include "services/reminder_scheduler.h"
#include "state/shared/services.h"
#include "state/shared/theme_controller.h"

#include <QDateTime>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <memory>

namespace vorela::testing {

// Makes `engine` and loads the application root in it, in the shipped look (useShippedLook()): the root's
// window, or null when it did not load.
QQuickWindow *loadAppRoot(std::unique_ptr<QQmlApplicationEngine> &engine);

struct AppRootRig
{
    // Nothing is opened until open(), so that a test can start what the root reaches first (a scripted server).
    explicit AppRootRig(QDateTime now) : clock(std::move(now)) {}
    ~AppRootRig();
    AppRootRig(const AppRootRig &) = delete;
    AppRootRig &operator=(const AppRootRig &) = delete;

    // Opens the store in `themeChoice`, starts the scheduler, registers the registry (tokens in memory), theme,
    // gates and alarm listener, and loads the root (not shown).
    void open(const char *themeChoice);

    QTemporaryDir dir;
    LocalStore store{dir.path()};
    ManualClock clock;
    FakeNotifier *notifier = new FakeNotifier;
    FakeRingPlayer *player = new FakeRingPlayer;
    DesktopAlarmEngine alarms{clock, std::unique_ptr<DesktopNotifier>(notifier), std::unique_ptr<RingPlayer>(player)};
    ReminderScheduler scheduler{store, alarms, clock};
    Services services{store, scheduler, alarms, clock};
    FixedColorScheme system{false};
    std::unique_ptr<ThemeController> theme;
    PermissionService permissions;
    GateRouter router{store, permissions};
    EngineRingingSource ringing{alarms};
    AlarmListener listener{nullptr};
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
};

} // namespace vorela::testing
