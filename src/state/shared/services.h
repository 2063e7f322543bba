#pragma once

// The one place where the long-lived services are made and wired together. Each is made on first use and lives
// as long as the registry (the process); the store and the reminder scheduler come ready from the start-up.
// Controllers that belong to the signed-in account are kept apart: discardAccountState() drops them when the
// session status changes, and they are made again for the next account on first use.
//
// QML reaches everything through the singleton `App` (this object): `App.planner`, `App.space`, ... Bindings
// follow `accountStateReset` when the account-bound controllers are replaced.

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QDBusConnection>

#include <functional>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace vorela {

class AccountRepository;
class AlarmEngine;
class AppearanceController;
class DeviceMedia;
class AuthRepository;
class CatalogController;
class ContentRepository;
class RemoteConfigController;
class SessionController;
class ApiClient;
class AzanController;
class AzanScheduler;
class BooksController;
class BirthdayScheduler;
class Clock;
class MprisService;
class MusicController;
class MusicLibraryController;
class PlayerController;
class LocalStore;
class MoneyController;
class NotesController;
class PermissionService;
class PlannerController;
class PlannerRepository;
class ReminderScheduler;
class SecretStore;
class SpaceController;
class SyncRevision;
class TokenStorage;

class Services : public QObject
{
    Q_MOC_INCLUDE("state/settings/appearance_controller.h")
    Q_MOC_INCLUDE("state/azan/azan_controller.h")
    Q_MOC_INCLUDE("services/birthday_scheduler.h")
    Q_MOC_INCLUDE("state/task/catalog_controller.h")
    Q_MOC_INCLUDE("state/music/music_controller.h")
    Q_MOC_INCLUDE("state/music/music_library_controller.h")
    Q_MOC_INCLUDE("state/player/player_controller.h")
    Q_MOC_INCLUDE("state/shared/remote_config_controller.h")
    Q_MOC_INCLUDE("state/shared/session_controller.h")
    Q_MOC_INCLUDE("state/shared/planner_controller.h")
    Q_MOC_INCLUDE("state/shared/space_controller.h")
    Q_MOC_INCLUDE("state/shared/sync_revision.h")
    Q_MOC_INCLUDE("state/journal/journal_controllers.h")
    Q_OBJECT
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON
    Q_PROPERTY(vorela::PlannerController *planner READ plannerPointer NOTIFY accountStateReset)
    Q_PROPERTY(vorela::SpaceController *space READ spacePointer NOTIFY accountStateReset)
    Q_PROPERTY(vorela::AzanController *azan READ azanPointer NOTIFY accountStateReset)
    Q_PROPERTY(vorela::AppearanceController *appearance READ appearancePointer NOTIFY accountStateReset)
    Q_PROPERTY(vorela::NotesController *notes READ notesPointer NOTIFY accountStateReset)
    Q_PROPERTY(vorela::MoneyController *money READ moneyPointer NOTIFY accountStateReset)
    Q_PROPERTY(vorela::BooksController *books READ booksPointer NOTIFY accountStateReset)
    Q_PROPERTY(vorela::SyncRevision *syncRevision READ syncRevisionPointer CONSTANT)
    Q_PROPERTY(vorela::SessionController *session READ sessionPointer CONSTANT)
    Q_PROPERTY(vorela::RemoteConfigController *remoteConfig READ remoteConfigPointer CONSTANT)
    Q_PROPERTY(vorela::CatalogController *catalog READ catalogPointer CONSTANT)
    Q_PROPERTY(vorela::MusicLibraryController *musicLibrary READ musicLibraryPointer NOTIFY accountStateReset)
    Q_PROPERTY(vorela::PlayerController *player READ playerPointer CONSTANT)
    Q_PROPERTY(vorela::MusicController *music READ musicPointer NOTIFY accountStateReset)
    // The same controller under the name the settings screen's summary row reads.
    Q_PROPERTY(vorela::MusicController *backgroundMusic READ musicPointer NOTIFY accountStateReset)
    // The birthday test of the settings screen: `App.birthday.runTest()`.
    Q_PROPERTY(vorela::BirthdayScheduler *birthday READ birthdayPointer CONSTANT)

public:
    // The two instances the start-up made and opened; both must outlive the registry.
    Services(LocalStore &store, ReminderScheduler &reminders, AlarmEngine &alarms, const Clock &clock,
             QObject *parent = nullptr);
    ~Services() override;

    // The registry QML sees; the start-up registers the one it made before the interface loads.
    static void setInstance(Services *services);
    static Services *instance();
    static Services *create(QQmlEngine *, QJSEngine *);

    // Process-wide services.
    LocalStore &store() { return m_store; }
    ReminderScheduler &reminders() { return m_reminders; }
    AlarmEngine &alarms() { return m_alarms; }
    const Clock &clock() const { return m_clock; }
    PermissionService &permissions();
    TokenStorage &tokens();
    ApiClient &api();
    PlannerRepository &plannerRepository();
    AzanScheduler &azanScheduler();
    // Plans the birthday alarm and greeting of the signed-in profile.
    BirthdayScheduler &birthday();
    SyncRevision &syncRevision();
    AuthRepository &auth();
    AccountRepository &account();
    ContentRepository &content();
    SessionController &session();
    RemoteConfigController &remoteConfig();
    CatalogController &catalog();
    // The user's own pictures and sounds, copied into the Documents folder (the store's folder).
    DeviceMedia &deviceMedia();
    // Where the interface's picture cache lives; an account deletion empties it.
    QString imageCacheFolder() const;
    void setImageCacheFolder(const QString &folder) { m_imageCacheFolder = folder; }
    // The music player; it stops and forgets its queue as the account signs out.
    PlayerController &player();
    // The player on the desktop's media controls over `bus`, its name held while signed in; `raise` brings the
    // window forward.
    void startMediaControls(const QDBusConnection &bus, std::function<void()> raise);
    void stopMediaControls();
    MprisService *mediaControls() const { return m_mpris.get(); }

    // Account-bound controllers.
    SpaceController &space();
    PlannerController &planner();
    AzanController &azan();
    AppearanceController &appearance();
    MusicLibraryController &musicLibrary();
    // The background music's settings.
    MusicController &music();
    // The journals, which follow the planner (its sync carries them).
    NotesController &notes();
    MoneyController &money();
    BooksController &books();
    void discardAccountState();
    // Whether an account is signed in, as the gates see it (open until told otherwise). While closed, the
    // planner, made now or later, refuses every write, sync and reminder: no page left open can store a record
    // that the next account would send.
    void setAccountOpen(bool open);
    bool isAccountOpen() const { return m_accountOpen; }

    // Tests replace where the tokens are kept before anything reads them.
    void setSecretStoreForTesting(std::unique_ptr<SecretStore> store);

signals:
    void accountStateReset();

private:
    PlannerController *plannerPointer() { return &planner(); }
    SpaceController *spacePointer() { return &space(); }
    AzanController *azanPointer() { return &azan(); }
    AppearanceController *appearancePointer() { return &appearance(); }
    NotesController *notesPointer() { return &notes(); }
    MoneyController *moneyPointer() { return &money(); }
    BooksController *booksPointer() { return &books(); }
    SyncRevision *syncRevisionPointer() { return &syncRevision(); }
    SessionController *sessionPointer() { return &session(); }
    RemoteConfigController *remoteConfigPointer() { return &remoteConfig(); }
    CatalogController *catalogPointer() { return &catalog(); }
    MusicLibraryController *musicLibraryPointer() { return &musicLibrary(); }
    PlayerController *playerPointer() { return &player(); }
    MusicController *musicPointer() { return &music(); }
    void followSessionForMusic();
    BirthdayScheduler *birthdayPointer() { return &birthday(); }

    struct Account;
    struct Adapters;

    LocalStore &m_store;
    ReminderScheduler &m_reminders;
    AlarmEngine &m_alarms;
    const Clock &m_clock;
    std::unique_ptr<PermissionService> m_permissions;
    std::unique_ptr<SecretStore> m_secrets;
    std::unique_ptr<TokenStorage> m_tokens;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<PlannerRepository> m_plannerRepository;
    std::unique_ptr<AzanScheduler> m_azanScheduler;
    std::unique_ptr<BirthdayScheduler> m_birthday;
    std::unique_ptr<SyncRevision> m_syncRevision;
    std::unique_ptr<AuthRepository> m_auth;
    std::unique_ptr<AccountRepository> m_accountRepository;
    std::unique_ptr<ContentRepository> m_content;
    std::unique_ptr<SessionController> m_session;
    std::unique_ptr<RemoteConfigController> m_remoteConfig;
    std::unique_ptr<CatalogController> m_catalog;
    std::unique_ptr<DeviceMedia> m_deviceMedia;
    QString m_imageCacheFolder;
    std::unique_ptr<PlayerController> m_player;
    std::unique_ptr<MprisService> m_mpris;
    bool m_musicFollowsSession = false;
    bool m_signedIn = false;
    bool m_accountOpen = true;
    std::unique_ptr<Adapters> m_adapters;
    std::unique_ptr<Account> m_account;
};

} // namespace vorela
