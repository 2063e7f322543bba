/*
 * Makes the program's long-lived objects on first request and passes them to one another, so
 * asking for one builds the chain beneath it: session() makes auth(), which makes api(), which
 * makes tokens(). Objects that last the whole run are members of the registry; those tied to the
 * signed-in account sit in one Account struct, which is swapped for an empty one when that state
 * is discarded. Many links are lambdas that look their target up when called, which avoids
 * construction cycles and keeps long-lived objects from holding a previous account's controller.
 * The instance must be registered before QML asks for it.
 */
#include "state/shared/services.h"

#include "core/messages.h"

#include "core/clock.h"
#include "data/api/api_client.h"
#include "data/api/encrypted_file_secret_store.h"
#include "data/api/fallback_secret_store.h"
#include "data/api/keychain_secret_store.h"
#include "data/api/token_storage.h"
#include "data/local/local_store.h"
#include "data/models/media_item.h"
#include "data/models/task.h"
#include "data/repositories/account_repository.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/content_repository.h"
#include "data/repositories/planner_repository.h"
#include "data/repositories/unsent_archive.h"
#include "services/account_files.h"
#include "services/alarm/alarm_engine.h"
#include "services/azan_scheduler.h"
#include "services/birthday_scheduler.h"
#include "services/device_media.h"
#include "services/permission_service.h"
#include "services/reminder_scheduler.h"
#include "state/azan/azan_controller.h"
#include "state/journal/journal_controllers.h"
#include "state/music/mpris_service.h"
#include "state/music/music_controller.h"
#include "state/music/music_library_controller.h"
#include "state/player/player_controller.h"
#include "state/settings/appearance_controller.h"
#include "state/shared/planner_controller.h"
#include "state/shared/planner_reminders.h"
#include "state/shared/remote_config_controller.h"
#include "state/shared/session_controller.h"
#include "state/shared/space_controller.h"
#include "state/shared/sync_revision.h"
#include "state/task/catalog_controller.h"

#include <QJSEngine>
#include <QPromise>
#include <QStandardPaths>

namespace vorela {

namespace {
// Borrowed, not owned: whoever calls setInstance() keeps the object alive, and the pointer is null
// until then.
Services *s_services = nullptr;

// Gives callers that expect a future one that has already finished. The promise must be both
// started and finished here, because a QPromise destroyed unfinished cancels its future, and
// continuations waiting for a normal result would then be skipped.
QFuture<void> doneFuture()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

// Building the links calls planner(), which makes the planner and, through it, the space
// controller if they do not exist yet. A journal therefore always comes after the planner it
// refers to, and has to be destroyed before it.
JournalController::Links journalLinks(Services &services)
{
    return {services.plannerRepository(), services.store(), services.planner(), services.syncRevision(),
            services.clock()};
}
} // namespace

// The planner's view of the reminder scheduler.
struct Services::Adapters final : PlannerReminders
{
    explicit Adapters(ReminderScheduler &scheduler) : reminders(scheduler) {}

    // The scheduler works synchronously, so the returned future is finished already. A planning
    // failure ends as a warning here, and the planner carries on as if the reminders had been set.
    QFuture<void> reschedule(const std::vector<Task> &tasks, const QHash<QString, QString> &columnTitles) override
    {
        try {
            reminders.reschedule(tasks, columnTitles);
        } catch (const std::exception &e) {
            qWarning("ReminderScheduler: planning failed (%s)", e.what());
        }
        return doneFuture();
    }
    // Same contract as reschedule(), with the changed ids passed along so that the scheduler can
    // limit its work to them.
    QFuture<void> rescheduleChanged(const std::vector<Task> &tasks, const QHash<QString, QString> &columnTitles,
                                    const QStringList &changedIds) override
    {
        try {
            reminders.rescheduleChanged(tasks, columnTitles, changedIds);
        } catch (const std::exception &e) {
            qWarning("ReminderScheduler: planning failed (%s)", e.what());
        }
        return doneFuture();
    }
    void showStopwatch(const Task &task, std::chrono::seconds spentBefore, const QDateTime &startedAt) override
    {
        reminders.showStopwatch(task, spentBefore, startedAt);
    }
    void hideStopwatch(const QString &taskId) override { reminders.hideStopwatch(taskId); }

    // A plain reference: the scheduler comes from the start-up and has to outlive the registry
    // that owns this adapter.
    ReminderScheduler &reminders;
};

// What belongs to the signed-in account, dropped as a whole when the session status changes.
struct Services::Account
{
    // Members are destroyed in reverse order of declaration, so even a plain deletion of this
    // struct takes the journals before the planner and the planner before the space controller.
    // Keep that order when adding a controller.
    std::unique_ptr<SpaceController> space;
    std::unique_ptr<PlannerController> planner;
    std::unique_ptr<AzanController> azan;
    std::unique_ptr<AppearanceController> appearance;
    std::unique_ptr<MusicLibraryController> musicLibrary;
    std::unique_ptr<MusicController> music;
    std::unique_ptr<NotesController> notes;
    std::unique_ptr<MoneyController> money;
    std::unique_ptr<BooksController> books;
};

// Stores the references and makes just the adapter and an empty Account; everything else waits for
// its accessor. From here on m_account is expected to be non-null, and the accessors dereference
// it without a check.
Services::Services(LocalStore &store, ReminderScheduler &reminders, AlarmEngine &alarms, const Clock &clock,
                   QObject *parent)
    : QObject(parent), m_store(store), m_reminders(reminders), m_alarms(alarms), m_clock(clock),
      m_adapters(std::make_unique<Adapters>(reminders)), m_account(std::make_unique<Account>())
{
}

// The media controls were built on the player, and the player reaches the music library through
// m_account, so they go in that order before the account's controllers. The remaining members
// follow in reverse declaration order, which destroys the session before the repositories, and the
// API client before the token storage it was given.
Services::~Services()
{
    m_mpris.reset();
    m_player.reset();
    discardAccountState();
}

void Services::setInstance(Services *services)
{
    s_services = services;
}

Services *Services::instance()
{
    return s_services;
}

Services *Services::create(QQmlEngine *, QJSEngine *)
{
    Q_ASSERT_X(s_services, "Services", "the start-up registers the registry before QML loads");
    // The engine would otherwise take ownership of what this factory returns and delete it,
    // although the registry belongs to the start-up.
    QJSEngine::setObjectOwnership(s_services, QJSEngine::CppOwnership);
    return s_services;
}

// The accessors below share this pattern: test the pointer, make the object once, return a
// reference. The test takes no lock, so they have to be called from a single thread.
PermissionService &Services::permissions()
{
    if (!m_permissions)
        m_permissions = std::make_unique<PermissionService>();
    return *m_permissions;
}

// Must run before the first tokens() call. Once a TokenStorage exists it has been built on the
// previous store, which this assignment destroys.
void Services::setSecretStoreForTesting(std::unique_ptr<SecretStore> store)
{
    m_secrets = std::move(store);
}

TokenStorage &Services::tokens()
{
    if (!m_tokens) {
        // A store set beforehand by a test is kept, and the default pair is not built at all.
        if (!m_secrets) {
            // The desktop's keyring when one answers; otherwise an encrypted file in the application folder.
            const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
            m_secrets = std::make_unique<FallbackSecretStore>(
                std::make_unique<KeychainSecretStore>(),
                std::make_unique<EncryptedFileSecretStore>(folder + QStringLiteral("/tokens.bin")));
        }
        // The secret store stays owned by the registry. It is declared before m_tokens, so it is
        // destroyed after the storage that was built on it.
        m_tokens = std::make_unique<TokenStorage>(*m_secrets);
    }
    return *m_tokens;
}

// The expiry handler looks the session up when the signal arrives, not while the client is being
// made. The session controller is built on auth(), which is built on this client, so calling
// session() at this point would re-enter a construction that is still under way.
ApiClient &Services::api()
{
    if (!m_api) {
        m_api = std::make_unique<ApiClient>(tokens());
        // A refused refresh ends the session that is current when it happens.
        connect(m_api.get(), &ApiClient::sessionExpired, this, [this] { session().onSessionExpired(); });
    }
    return *m_api;
}

PlannerRepository &Services::plannerRepository()
{
    // The store's generation is passed as a function, so the repository can read the value current
    // at the time of asking instead of the one at its own construction.
    if (!m_plannerRepository)
        m_plannerRepository = std::make_unique<PlannerRepository>(
            api(), m_store, [this] { return m_store.generation(); }, m_clock);
    return *m_plannerRepository;
}

AzanScheduler &Services::azanScheduler()
{
    if (!m_azanScheduler) {
        // The last argument is a callback that brings up the reminder scheduler on demand. The
        // isInitialised() test keeps a scheduler that the start-up or an earlier call has already
        // initialised from being initialised again.
        m_azanScheduler = std::make_unique<AzanScheduler>(m_store, m_alarms, m_clock, [this] {
            if (!m_reminders.isInitialised())
                m_reminders.init();
        });
    }
    return *m_azanScheduler;
}

BirthdayScheduler &Services::birthday()
{
    if (!m_birthday) {
        // The profile is fetched through the session at each call, so this scheduler outlives a
        // change of account without being rebuilt.
        m_birthday = std::make_unique<BirthdayScheduler>(m_store, m_reminders, m_alarms, m_clock,
                                                         [this] { return session().profile(); });
    }
    return *m_birthday;
}

SyncRevision &Services::syncRevision()
{
    if (!m_syncRevision)
        m_syncRevision = std::make_unique<SyncRevision>();
    return *m_syncRevision;
}

AuthRepository &Services::auth()
{
    if (!m_auth)
        m_auth = std::make_unique<AuthRepository>(api(), tokens(), m_store, nullptr, &m_clock);
    return *m_auth;
}

AccountRepository &Services::account()
{
    if (!m_accountRepository)
        m_accountRepository = std::make_unique<AccountRepository>(api());
    return *m_accountRepository;
}

ContentRepository &Services::content()
{
    if (!m_content)
        m_content = std::make_unique<ContentRepository>(api(), m_store);
    return *m_content;
}

// The hooks let the session controller stop the planner, cancel alarms and rescue unsent data
// without depending on those classes. Its constructor only queues its first work on the event
// loop, so m_session is already assigned when a hook first runs.
SessionController &Services::session()
{
    if (!m_session) {
        SessionHooks hooks;
        // The pointer is tested directly, since planner() would make a controller merely to stop
        // it. The planner is stopped before the unsent changes are sent, and the returned future
        // covers that sending; without a last sync it is finished already.
        hooks.beforeSignOut = [this](bool lastSync) {
            if (m_account->planner)
                m_account->planner->beginSignOut();
            return lastSync ? plannerRepository().sendUnsent() : doneFuture();
        };
        hooks.cancelAllReminders = [this] {
            m_reminders.cancelAll();
            // Tested by pointer for the same reason as the planner: a scheduler that was not made
            // is not built just to be cancelled.
            if (m_azanScheduler)
                m_azanScheduler->cancelAll();
            if (m_birthday)
                m_birthday->cancelAll();
            return doneFuture();
        };
        // The account whose data the store holds (still known before the clearing).
        auto storedAccount = [this] { return auth().storeOwner(); };
        hooks.writeUnsentAside = [this, storedAccount](const QString &reason) {
            // A failed write is logged and swallowed here, so the sign-out goes on to clear the
            // store.
            try {
                writeUnsentAside(m_store, m_clock.now(), reason, storedAccount());
            } catch (const std::exception &e) {
                qWarning("Session: could not keep the unsent changes aside (%s)", e.what());
            }
        };
        // Returns changes archived for this account to the store. An empty id or an account with
        // no archive leaves early, and a merge that brings back 0 records does not touch
        // planner(), so the planner is made here only when there is something to send.
        hooks.afterSignIn = [this](const UserProfile &profile) {
            if (profile.id.isEmpty() || unsentArchivesOf(m_store, profile.id).isEmpty())
                return;
            if (mergeUnsentBack(m_store, profile.id) > 0)
                planner().syncSoon();
        };
        // The image folder is looked up when the hook runs, so a later setImageCacheFolder() is
        // still honoured.
        hooks.eraseAccountFiles = [this](const QString &accountId) {
            vorela::eraseAccountFiles({m_store.folder(), imageCacheFolder()}, accountId);
        };
        m_session = std::make_unique<SessionController>(auth(), hooks);
    }
    return *m_session;
}

RemoteConfigController &Services::remoteConfig()
{
    if (!m_remoteConfig)
        m_remoteConfig = std::make_unique<RemoteConfigController>(content());
    return *m_remoteConfig;
}

CatalogController &Services::catalog()
{
    if (!m_catalog)
        m_catalog = std::make_unique<CatalogController>(content());
    return *m_catalog;
}

// An empty setting means the default folder, so setting an empty string restores the default.
QString Services::imageCacheFolder() const
{
    return m_imageCacheFolder.isEmpty() ? defaultImageCacheFolder() : m_imageCacheFolder;
}

DeviceMedia &Services::deviceMedia()
{
    if (!m_deviceMedia)
        m_deviceMedia = std::make_unique<DeviceMedia>(m_store.folder());
    return *m_deviceMedia;
}

SpaceController &Services::space()
{
    if (!m_account->space)
        m_account->space = std::make_unique<SpaceController>(m_store);
    return *m_account->space;
}

PlannerController &Services::planner()
{
    if (!m_account->planner) {
        PlannerController::Options options;
        options.clock = &m_clock;
        m_account->planner = std::make_unique<PlannerController>(plannerRepository(), space(), syncRevision(),
                                                                 *m_adapters, options);
        // setAccountOpen(false) can stop only a planner that exists at that moment; this covers
        // one made while the account is closed, for instance when QML reads the property again
        // after a reset.
        if (!m_accountOpen)
            m_account->planner->beginSignOut();
    }
    return *m_account->planner;
}

AzanController &Services::azan()
{
    if (!m_account->azan) {
        // Recordings from the service; the user's own files join with the device media service.
        AzanController::Services media;
        // These callbacks look up content() and deviceMedia() when used, so making the controller
        // does not make those services. Here the controller names the target folder itself, while
        // picked files go to the fixed Azan folder.
        media.downloadMedia = [this](const MediaItem &item, const QString &folder, std::function<void(double)> onProgress) {
            return content().downloadMedia(item, folder, std::move(onProgress));
        };
        media.pickSound = [this](const QUrl &picked) {
            return deviceMedia().pickSound(picked, DeviceMedia::Folder::Azan);
        };
        media.deleteCopy = [this](const QString &path) { deviceMedia().deleteCopy(path); };
        m_account->azan = std::make_unique<AzanController>(m_store, azanScheduler(), media);
    }
    return *m_account->azan;
}

AppearanceController &Services::appearance()
{
    if (!m_account->appearance) {
        AppearanceController::Services media;
        media.downloadSound = [this](const MediaItem &item, std::function<void(double)> onProgress) {
            return content().downloadSound(item, std::move(onProgress));
        };
        media.fetchPicture = [this](const QUrl &address, qint64 maxBytes) {
            return content().fetchPicture(address.toString(), maxBytes);
        };
        media.pickWallpaper = [this](const QUrl &picked) { return deviceMedia().pickWallpaper(picked); };
        media.pickSound = [this](const QUrl &picked) {
            return deviceMedia().pickSound(picked, DeviceMedia::Folder::Sounds);
        };
        media.deleteCopy = [this](const QString &path) { deviceMedia().deleteCopy(path); };
        // The alarms take the new sound from the store when they are set again.
        media.rescheduleReminders = [this] { return planner().rescheduleReminders(); };
        m_account->appearance = std::make_unique<AppearanceController>(m_store, std::move(media));
    }
    return *m_account->appearance;
}

MusicController &Services::music()
{
    if (!m_account->music) {
        MusicController::Services media;
        media.download = [this](const MediaItem &item, std::function<void(double)> onProgress) {
            return content().downloadMedia(item, QStringLiteral("music"), std::move(onProgress));
        };
        // A background track may be long: no size limit on this pick.
        media.pickSound = [this](const QUrl &picked) {
            return deviceMedia().pickSound(picked, DeviceMedia::Folder::Music, std::nullopt);
        };
        media.deleteCopy = [this](const QString &path) { deviceMedia().deleteCopy(path); };
        m_account->music = std::make_unique<MusicController>(m_store, std::move(media));
    }
    return *m_account->music;
}

MusicLibraryController &Services::musicLibrary()
{
    if (!m_account->musicLibrary) {
        m_account->musicLibrary = std::make_unique<MusicLibraryController>(m_store);
        // The queue's songs take the names their tags gave (the now playing screen and the media keys show them).
        MusicLibraryController *library = m_account->musicLibrary.get();
        // The library is the context object, so the connection disappears with it when the account
        // is discarded, while the player lives on. The player is looked up when the signal fires,
        // which keeps library and player from building each other during construction.
        connect(library, &MusicLibraryController::headerLengthsRead, library,
                [this, library] { player().takeNamesFrom(library->state().songs); });
    }
    return *m_account->musicLibrary;
}

// The player lasts for the whole run although the library it plays from belongs to an account,
// which is why it receives a function and not a reference. Making the player also makes the
// session controller, through followSessionForMusic().
PlayerController &Services::player()
{
    if (!m_player) {
        PlayerController::Dependencies deps;
        deps.store = &m_store;
        deps.alarms = &m_alarms;
        deps.clock = &m_clock;
        // The library of whichever account is signed in, made when first asked for.
        deps.library = [this] { return &musicLibrary(); };
        m_player = std::make_unique<PlayerController>(std::move(deps));
        // A song that cannot be opened is named once in the snack bar, wherever the user is.
        connect(m_player.get(), &PlayerController::openFailed, &Messages::instance(),
                [](const QString &text) { Messages::instance().showMessage(text); });
        followSessionForMusic();
    }
    return *m_player;
}

// The player stops and forgets as a sign-out begins (or, when the status changes first, then); the media
// controls' name is held only while signed in.
void Services::followSessionForMusic()
{
    if (m_musicFollowsSession)
        return;
    m_musicFollowsSession = true;
    SessionController &s = session();
    // Seeded from isLoggedIn() alone, so a player made in the middle of a sign-out still counts as
    // signed in and is told to forget at the next signal.
    m_signedIn = s.isLoggedIn();
    auto follow = [this] {
        SessionController &s = session();
        const bool signedIn = s.isLoggedIn() && !s.isSigningOut();
        // Acts on the change from signed in to not signed in, so the player is told once. In a
        // logout, signingOutChanged arrives first: m_signedIn is true, signedIn is false, and the
        // player forgets. When stateChanged follows, m_signedIn is already false and nothing is
        // repeated.
        if (m_signedIn && !signedIn && (s.isSigningOut() || !s.isLoading()) && m_player)
            m_player->forgetAccount();
        m_signedIn = signedIn;
        // Runs on each signal, not just on a change: a refreshed profile calls publish() again
        // while signed in, so publish() and withdraw() have to tolerate repeated calls.
        if (m_mpris) {
            if (signedIn)
                m_mpris->publish();
            else
                m_mpris->withdraw();
        }
    };
    connect(&s, &SessionController::stateChanged, this, follow);
    connect(&s, &SessionController::signingOutChanged, this, follow);
}

void Services::startMediaControls(const QDBusConnection &bus, std::function<void()> raise)
{
    // The old service is destroyed before the new one is made; a plain assignment would have both
    // alive for a moment.
    m_mpris.reset();
    m_mpris = std::make_unique<MprisService>(player(), bus, std::move(raise));
    // The session handlers react to changes only, so a user who is already signed in needs this
    // first publish.
    if (session().isLoggedIn() && !session().isSigningOut())
        m_mpris->publish();
}

void Services::stopMediaControls()
{
    m_mpris.reset();
}

NotesController &Services::notes()
{
    if (!m_account->notes)
        m_account->notes = std::make_unique<NotesController>(journalLinks(*this));
    return *m_account->notes;
}

MoneyController &Services::money()
{
    if (!m_account->money)
        m_account->money = std::make_unique<MoneyController>(journalLinks(*this));
    return *m_account->money;
}

BooksController &Services::books()
{
    if (!m_account->books)
        m_account->books = std::make_unique<BooksController>(journalLinks(*this));
    return *m_account->books;
}

// Closing stops the existing planner at once. Opening does not revive a stopped planner: it
// affects planners made afterwards, so the old one has to be dropped with discardAccountState().
void Services::setAccountOpen(bool open)
{
    m_accountOpen = open;
    if (!open && m_account->planner)
        m_account->planner->beginSignOut();
}

// With no controller made, nothing is replaced and no signal is sent, so QML is not made to read
// its bindings again.
void Services::discardAccountState()
{
    if (!m_account->space && !m_account->planner && !m_account->azan && !m_account->appearance
        && !m_account->musicLibrary && !m_account->notes && !m_account->money && !m_account->books
        && !m_account->music)
        return;
    // The screens are told first and read their controllers anew, so that none of them is left holding one
    // that is about to go (a binding over a deleted controller reads null and says so on the console); the
    // old ones are destroyed only then. The journals follow the planner, and the planner the space controller:
    // they go first.
    std::unique_ptr<Account> old = std::move(m_account);
    // The empty struct must be in place before the signal, because bindings read their properties
    // again while it is being emitted and the accessors then make new controllers in it. Old and
    // new controllers exist side by side until the resets below.
    m_account = std::make_unique<Account>();
    emit accountStateReset();
    old->music.reset();
    old->musicLibrary.reset();
    old->books.reset();
    old->money.reset();
    old->notes.reset();
    old->appearance.reset();
    old->azan.reset();
    old->planner.reset();
    old->space.reset();
}

} // namespace vorela

#include "moc_services.cpp"
