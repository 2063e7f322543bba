/*
 * Opens the application window over a ServicesRig, in two ways. One constructor sets the gates to
 * signed in by hand, loads the root and shows it; the other stops short, so the caller must run
 * load() before using the window. load() registers the shared instances ahead of the root, and the
 * destructor drops the engine before clearing them.
 */
#include "app_window_rig.h"

#include "app/gate_wiring.h"
#include "app_root_rig.h"
#include "core/theme/app_colors.h"

namespace vorela::testing {

AppWindowRig::AppWindowRig(const QDateTime &now, const char *themeChoice, QSize size) : rig(now)
{
    installQmlWarningGuard();
    rig.store->set(QStringLiteral("theme_choice"), themeChoice);
    rig.store->set(QStringLiteral("welcome_done"), true);
    theme = std::make_unique<ThemeController>(*rig.store, system, AppColors::instance());
    router = std::make_unique<GateRouter>(*rig.store, permissions);
    router->setSessionStatus(GateRouter::SessionStatus::LoggedIn);
    router->setProfile(true, true);
    // Not wired to the session, which could otherwise replace the status set by hand above.
    load(false);
    if (!window)
        return;
    window->resize(size);
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("the window was not exposed");
}

AppWindowRig::AppWindowRig(bool systemPrefersDark) : system(systemPrefersDark)
{
    installQmlWarningGuard();
    theme = std::make_unique<ThemeController>(*rig.store, system, AppColors::instance());
    router = std::make_unique<GateRouter>(*rig.store, permissions);
}

void AppWindowRig::load(bool followSession)
{
    ThemeController::setInstance(theme.get());
    GateRouter::setInstance(router.get());
    AlarmListener::setInstance(&listener);
    if (followSession)
        wireGates(*router, *rig.services);
    window = loadAppRoot(engine);
}

AppWindowRig::~AppWindowRig()
{
    engine.reset();
    ThemeController::setInstance(nullptr);
    GateRouter::setInstance(nullptr);
    AlarmListener::setInstance(nullptr);
}

} // namespace vorela::testing
