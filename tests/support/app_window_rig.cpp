#include "app_window_rig.h"

#include "core/theme/app_colors.h"
#include "fake_alarm_services.h"
#include "memory_secret_store.h"

namespace vorela::testing {

AppWindowRig::AppWindowRig(const QDateTime &now, const char *themeChoice, QSize size)
    : clock(now)
{
    store = std::make_unique<LocalStore>(dir.path());
    store->init();
    store->set(QStringLiteral("theme_choice"), themeChoice);
    store->set(QStringLiteral("welcome_done"), true);
    alarms = std::make_unique<DesktopAlarmEngine>(clock, std::make_unique<FakeNotifier>(),
                                                  std::make_unique<FakeRingPlayer>());
    reminders = std::make_unique<ReminderScheduler>(*store, *alarms, clock);
    services = std::make_unique<Services>(*store, *reminders, *alarms, clock);
    services->setSecretStoreForTesting(std::make_unique<test::MemorySecretStore>());
    Services::setInstance(services.get());
    theme = std::make_unique<ThemeController>(*store, system, AppColors::instance());
    ThemeController::setInstance(theme.get());
    router = std::make_unique<GateRouter>(*store, permissions);
    GateRouter::setInstance(router.get());
    AlarmListener::setInstance(&listener);
    router->setSessionStatus(GateRouter::SessionStatus::LoggedIn);
    router->setProfile(true, true);

    engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    engine->load(QUrl(QStringLiteral("qrc:/Vorela/app/Main.qml")));
    window = qobject_cast<QQuickWindow *>(engine->rootObjects().value(0));
    if (!window)
        return;
    window->resize(size);
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("the window was not exposed");
}
AppWindowRig::~AppWindowRig()
{
    engine.reset();
    ThemeController::setInstance(nullptr);
    GateRouter::setInstance(nullptr);
    AlarmListener::setInstance(nullptr);
    Services::setInstance(nullptr);
}

} // namespace vorela::testing
