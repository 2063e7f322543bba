/*
 * Loads the real application root for tests. open() fills the store, starts the scheduler and
 * registers the rig's objects as the shared instances, and only then loads the QML that looks them
 * up. The destructor drops the engine before it clears those instances.
 */
#include "app_root_rig.h"

#include "core/theme/app_colors.h"
#include "memory_secret_store.h"
#include "screen_rig.h"

namespace vorela::testing {

QQuickWindow *loadAppRoot(std::unique_ptr<QQmlApplicationEngine> &engine)
{
    useShippedLook();
    engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    engine->load(QUrl(QStringLiteral("qrc:/Vorela/app/Main.qml")));
    if (engine->rootObjects().isEmpty())
        return nullptr;
    return qobject_cast<QQuickWindow *>(engine->rootObjects().constFirst());
}

void AppRootRig::open(const char *themeChoice)
{
    store.init();
    // Stored before the ThemeController is made over the same store.
    store.set(QStringLiteral("theme_choice"), themeChoice);
    scheduler.init();
    services.setSecretStoreForTesting(std::make_unique<vorela::test::MemorySecretStore>());
    Services::setInstance(&services);
    theme = std::make_unique<ThemeController>(store, system, AppColors::instance());
    ThemeController::setInstance(theme.get());
    GateRouter::setInstance(&router);
    listener.setSource(&ringing);
    AlarmListener::setInstance(&listener);
    window = loadAppRoot(engine);
}

AppRootRig::~AppRootRig()
{
    // QML objects go first, while the objects they are bound to still exist.
    engine.reset();
    Services::setInstance(nullptr);
    ThemeController::setInstance(nullptr);
    GateRouter::setInstance(nullptr);
    AlarmListener::setInstance(nullptr);
}

} // namespace vorela::testing
