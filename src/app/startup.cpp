#include "app/startup.h"

#include "app/alarm_listener.h"
#include "app/background_music.h"
#include "app/engine_ringing_source.h"
#include "app/first_screen_ahead.h"
#include "app/gate_router.h"
#include "app/gate_wiring.h"
#include "app/image_cache.h"
#include "app/main_shell_controller.h"
#include "app/qt_translations.h"
#include "app/shell_steps.h"
#include "app/startup_texts.h"
#include "core/clock.h"
#include "core/startup_marks.h"
#include "core/startup_phase.h"
#include "core/theme/app_colors.h"
#include "core/theme/font_config_ahead.h"
#include "core/theme/shipped_look.h"
#include "core/theme/system_color_scheme.h"
#include "data/local/local_store.h"
#include "deployment.h"
#include "services/alarm/alarm_engine.h"
#include "services/app_lifecycle.h"
#include "services/azan_scheduler.h"
#include "services/day_watcher.h"
#include "services/desktop_window.h"
#include "services/permission_service.h"
#include "services/reminder_scheduler.h"
#include "services/single_instance.h"
#include "state/settings/reminder_health.h"
#include "state/shared/services.h"
#include "state/shared/theme_controller.h"

#include <QApplication>
#include <QMessageBox>
#include <QQmlApplicationEngine>
#include <QPointer>
#include <QQmlComponent>
#include <QDBusConnection>
#include <QQuickWindow>
#include <QThreadPool>

#include <cstdio>
#include <malloc.h>

namespace vorela {

namespace {

QString tr8(const char *text)
{
    return QString::fromUtf8(text);
}

// A message box needs a screen a person can see; headless runs only print.
bool canAskTheUser()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// `detail` goes to the console; the user is shown `shown` (Persian), or `detail` when there is none.
void reportStartupFailure(const QString &detail, const QString &shown = {})
{
    std::fprintf(stderr, "Vorela: start-up failed: %s\n", detail.toLocal8Bit().constData());
    if (qApp && canAskTheUser()) {
        QMessageBox box(QMessageBox::Critical, tr8(startuptexts::failureTitle),
                        tr8(startuptexts::failureIntro) + QStringLiteral("\n\n") + (shown.isEmpty() ? detail : shown));
        box.setTextFormat(Qt::PlainText);
        box.setLayoutDirection(Qt::RightToLeft);
        box.exec();
    }
}

bool askToMoveAside(const QString &box, const QString &error)
{
    std::fprintf(stderr, "Vorela: the %s box does not open: %s\n", box.toLocal8Bit().constData(),
                 error.toLocal8Bit().constData());
    if (!canAskTheUser())
        return false;
    QMessageBox question(QMessageBox::Warning, tr8(startuptexts::damagedTitle),
                         tr8(startuptexts::damagedIntro) + QStringLiteral("\n\n") + tr8(startuptexts::damagedQuestion),
                         QMessageBox::Yes | QMessageBox::No);
    question.setTextFormat(Qt::PlainText);
    question.setLayoutDirection(Qt::RightToLeft);
    question.setDefaultButton(QMessageBox::No);
    return question.exec() == QMessageBox::Yes;
}

// The interface's root, loaded once the services are there.
constexpr const char *kRootAddress = "qrc:/Vorela/app/Main.qml";

// Destroys the engine where it goes out of scope: before the services and objects made after it was, which its
// QML objects use.
struct EngineRelease
{
    std::unique_ptr<QQmlApplicationEngine> &engine;
    ~EngineRelease() { engine.reset(); }
};

} // namespace

bool hasAutostartFlag(const QStringList &arguments)
{
    return arguments.contains(QStringLiteral("--autostart"), Qt::CaseSensitive);
}

std::unique_ptr<LocalStore> openLocalStore(const QString &folder, const ConfirmMoveAside &confirm)
{
    QStringList startedEmpty;
    for (size_t attempt = 0; attempt <= LocalStore::boxNames.size(); ++attempt) {
        auto store = std::make_unique<LocalStore>(folder);
        try {
            store->init();
        } catch (const StoreError &e) {
            const bool damaged = e.kind() == StoreError::Kind::Corrupted || e.kind() == StoreError::Kind::Decode;
            const QString box = store->failedBox();
            if (!damaged || box.isEmpty() || startedEmpty.contains(box) || !confirm || !confirm(box, e.message()))
                throw;
            store.reset(); // releases the boxes that did open before moving the file
            Box::moveAside(folder, box);
            startedEmpty.append(box);
            continue;
        }
        if (startedEmpty.contains(QStringLiteral("meta"))) {
            // The dirty lists went with the old meta: treat every stored record as unsent.
            store->markEverythingDirty();
        }
        if (!startedEmpty.isEmpty()) {
            // A record box that starts empty must be filled again by the next sync, which only asks for
            // everything when it has no last_sync.
            store->set(QString::fromLatin1(storekeys::lastSync), nullptr);
            store->set(QString::fromLatin1(storekeys::syncedSpaces), nullptr);
        }
        return store;
    }
    throw StoreError(StoreError::Kind::Io, QStringLiteral("The local store could not be opened."), folder);
}

void limitMallocArenas()
{
    // glibc gives each thread that allocates an arena of its own (up to eight a core), and what a thread frees
    // stays in its arena: the render, QML loading, picture reading and worker threads each kept from a few
    // hundred kB to some MB that no other thread could use. Two arenas serve them all. A limit the user set
    // (MALLOC_ARENA_MAX) is kept.
    if (!qEnvironmentVariableIsSet("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, 2);
}

void keepMallocThresholds()
{
    // glibc serves a block of 128 kB or more by a mapping of its own, given back when it is freed; but each
    // such block freed raises that threshold to the block's size, and the heap's trim threshold to twice it.
    // A window-sized picture let go once a graphics driver has it (4 MB) raised them to that, and the large
    // buffers of the rest of the start were then cut from the heap and stayed there once freed: about 2.5 MB of
    // free heap held for the whole session under a software GL driver. Kept at glibc's starting values, large
    // buffers go back to the system when freed, and so does the free top of the heap. Values the user set are
    // kept.
    const QByteArray tunables = qgetenv("GLIBC_TUNABLES");
    if (!qEnvironmentVariableIsSet("MALLOC_MMAP_THRESHOLD_") && !tunables.contains("malloc.mmap_threshold"))
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    if (!qEnvironmentVariableIsSet("MALLOC_TRIM_THRESHOLD_") && !tunables.contains("malloc.trim_threshold"))
        mallopt(M_TRIM_THRESHOLD, 128 * 1024);
}

int runApplication(int argc, char *argv[])
{
    startupMark("main");
    // Before any thread starts.
    limitMallocArenas();
    keepMallocThresholds();
    // The system's font configuration is read meanwhile, until the bundled fonts are added below.
    fonts::FontConfigAhead fontConfig;
    // 1. The toolkit, so that files, windows, the tray and notifications can be used before the first frame.
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Vorela"));
    app.setOrganizationName(QStringLiteral("Vorela"));
    app.setLayoutDirection(Qt::RightToLeft);
    // The desktop entry is installed under the notifications' identity: the window names the same entry.
    app.setDesktopFileName(QString::fromUtf8(deployment::toastAppId));
    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    // Qt's own words (message boxes' and dialogs' standard buttons) in Persian, before anything can ask.
    installQtTranslations(app);
    // The Quick Controls style and the bundled fonts, the one look the tests and benchmarks draw in too. Once the
    // style is chosen, the engine's loader thread loads the interface's types (the style's and Qt Quick's modules
    // above all) while this thread loads the fonts and opens the store; nothing of the interface is made before
    // the palette and the services are in place.
    std::unique_ptr<QQmlApplicationEngine> engine;
    QPointer<QQmlComponent> rootAhead;
    const auto startEngine = [&engine, &rootAhead] {
        if (engine)
            return;
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        rootAhead = loadAhead(*engine, QString::fromLatin1(kRootAddress));
    };
    theme::applyShippedLook([&startEngine, &fontConfig] {
        startEngine();
        fontConfig.wait();
    });
    startEngine(); // the look was in place already
    fontConfig.wait();
    startupMark("toolkit");
    // What the first frame does not need waits for it (StartupPhase): from here on, until that frame is up.
    StartupPhase &phase = StartupPhase::instance();
    phase.begin();
    // The session bus (the alarms' notifications, the portal, the media controls) is connected on a worker
    // while the store opens: connecting waits on the bus daemon, and the interface thread need not.
    QThreadPool::globalInstance()->start([] { QDBusConnection::sessionBus(); });

    try {
        const bool autostart = hasAutostartFlag(app.arguments());
        const QString folder = LocalStore::defaultFolder();

        // A second start hands over to the running instance instead of failing on its locks.
        SingleInstance instance(folder);
        if (instance.notifyRunning())
            return 0;
        instance.listen();

        // 2. The local store with its six boxes.
        std::unique_ptr<LocalStore> store = openLocalStore(folder, askToMoveAside);
        FirstScreenAhead firstScreen(*engine, rootAhead, FirstScreenAhead::likely(*store),
                                     FirstScreenAhead::likelyTaskRows(*store));
        startupMark("store");

        // 3. The palette from theme_choice, before the first frame. "system" needs the desktop's answer now;
        // otherwise it is asked for after the first frame, for a later switch to "system".
        const bool followsSystem = ThemeController::storedChoice(*store) == ThemeChoice::System;
        PortalColorScheme systemScheme(nullptr, followsSystem);
        if (followsSystem)
            systemScheme.readNow(300);
        else
            phase.whenSettled(&systemScheme, [&systemScheme] { systemScheme.listen(); });
        ThemeController theme(*store, systemScheme, AppColors::instance());
        ThemeController::setInstance(&theme);
        startupMark("palette");

        // 4. The reminder scheduler over the store and the process-wide alarm engine, started at once; it lives
        //    as long as the process. The day watcher re-plans the reminders at each new local day.
        DayWatcher days(SystemClock::instance());
        ReminderScheduler reminders(*store, AlarmEngine::instance(), SystemClock::instance());
        reminders.init();
        QObject::connect(&days, &DayWatcher::dayChanged, &reminders, &ReminderScheduler::replan);
        days.start();
        DayWatcher::setInstance(&days);
        startupMark("scheduler");

        // The registry of services, handed the two instances made above. It is never destroyed: like the store,
        // the services live until the process ends, and requests still out at exit simply end with it.
        auto *services = new Services(*store, reminders, AlarmEngine::instance(), SystemClock::instance());
        Services::setInstance(services);
        MainShellController::setStepsFactory([services] { return shellOpenSteps(*services); });
        QObject::connect(&days, &DayWatcher::dayChanged, services, [services] { services->azanScheduler().replan(); });

        // The engine's ringing set reaches the ring screens through the application root's alarm listener.
        EngineRingingSource ringing(AlarmEngine::instance());
        AlarmListener alarmListener(nullptr);
        alarmListener.setSource(&ringing);
        AlarmListener::setInstance(&alarmListener);

        GateRouter router(*store, services->permissions());
        GateRouter::setInstance(&router);
        // The gates follow the installed version against the service's minimum, and the session.
        wireGates(router, *services);
        startupMark("services");

        // 6. The interface (its window is prepared hidden, so step 5 can set it up before anything is drawn).
        CachedNetworkFactory images(services->imageCacheFolder()); // outlives the engine that uses it
        const EngineRelease release{engine};
        engine->setNetworkAccessManagerFactory(&images);
        engine->load(QUrl(QString::fromLatin1(kRootAddress)));
        if (engine->rootObjects().isEmpty())
            throw Error(QStringLiteral("The interface could not be loaded."));
        auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().constFirst());
        if (!window)
            throw Error(QStringLiteral("The interface has no window."));
        firstScreen.loadTypes();

        startupMark("qml");
        // Start-up is over once the gates leave the loading spinner for a real screen and that is drawn.
        watchStartupMarks(window, true);
        auto settledWhenRouted = [&router] {
            if (router.route() != GateRouter::Route::Spinner)
                markStartupSettled();
        };
        QObject::connect(&router, &GateRouter::routeChanged, window, settledWhenRouted);
        settledWhenRouted();

        // 5. The desktop window and the tray icon; hidden (or minimised without a tray) with --autostart.
        AppLifecycle lifecycle(autostart ? AppLifecycle::State::Hidden : AppLifecycle::State::Resumed);
        lifecycle.attach(window);
        MainShellController::setLifecycle(&lifecycle);
        BackgroundMusicHost::setLifecycle(&lifecycle);
        ReminderHealth::setLifecycle(&lifecycle);
        DesktopWindow desktop(window);
        if (auto *engine = qobject_cast<DesktopAlarmEngine *>(&AlarmEngine::instance()))
            desktop.setNotifier(&engine->notifier());
        // A window shown draws its first frame before the tray icon and the media controls are set up; one that
        // starts hidden has only the tray to show, and has it at once.
        desktop.init(autostart, AppColors::instance().background(), autostart);
        if (autostart) {
            phase.settleWhenIdle();
        } else {
            phase.settleAfterFirstFrame(window);
            phase.whenSettled(&desktop, [&desktop] { desktop.showTray(); });
        }
        QObject::connect(&alarmListener, &AlarmListener::alarmStarted, &desktop, &DesktopWindow::bringForward);
        if (auto *engine = qobject_cast<DesktopAlarmEngine *>(&AlarmEngine::instance()))
            QObject::connect(engine, &DesktopAlarmEngine::bringForwardRequested, &desktop, &DesktopWindow::bringForward);
        QObject::connect(&instance, &SingleInstance::activationRequested, &desktop, &DesktopWindow::bringForward);
        // Media keys and the desktop's media controls reach the music player.
        phase.whenSettled(services, [services, &desktop] {
            services->startMediaControls(QDBusConnection::sessionBus(), [&desktop] { desktop.bringForward(); });
        });
        startupMark("window");
        // The interface thread would now wait for the session and the shell's types: it makes the shell's fonts.
        firstScreen.prepareFonts();
        const int code = app.exec();
        services->stopMediaControls();
        return code;
    } catch (const Error &e) {
        reportStartupFailure(e.message(), e.userText());
    } catch (const std::exception &e) {
        reportStartupFailure(QString::fromLocal8Bit(e.what()));
    }
    return 1;
}

} // namespace vorela
