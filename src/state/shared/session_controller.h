#pragma once

#include "core/json.h"
#include "data/models/user_profile.h"

#include <QByteArray>
#include <QFuture>
#include <QObject>

#include <functional>
#include <optional>

namespace vorela {

class AuthRepository;

enum class SessionStatus { loading, loggedOut, loggedIn };

// Whether someone is signed in, and who. The profile is none while loading and signed out, and may be none while
// signed in (nothing cached and the service did not answer yet).
struct SessionState
{
    SessionStatus status = SessionStatus::loading;
    std::optional<UserProfile> profile;

    friend bool operator==(const SessionState &, const SessionState &) = default;
};

// What the rest of the program does when an account leaves this machine. Each hook may be empty; a failure of
// one is logged and the sign-out goes on.
struct SessionHooks
{
    // Stops the planner's debounce and retry timers and marks it as signing out, so that nothing re-arms an alarm
    // or starts a sync from now on; with `lastSync` it then sends the unsent changes one last time (bounded by the
    // client's time-outs) and completes when that sync has ended, however it ended.
    std::function<QFuture<void>(bool lastSync)> beforeSignOut;
    // Cancels every pending notification and every pending or ringing alarm.
    std::function<QFuture<void>()> cancelAllReminders;
    // Keeps what is still unsent before the local data is cleared (writeUnsentAside over the store); `reason`
    // says why ("sign-out", "session expired").
    std::function<void(const QString &reason)> writeUnsentAside;
    // After an account deletion has forgotten the store: deletes what else the account left on this machine
    // (eraseAccountFiles); `accountId` is the deleted account's id, empty when no profile was known.
    std::function<void(const QString &accountId)> eraseAccountFiles;
    // A sign-in of `profile`'s account: its archived unsent work comes back (and is synced).
    std::function<void(const UserProfile &profile)> afterSignIn;
};

// The one way in and out of the signed-in state. At start it decides from this machine alone: a stored refresh
// token means signed in, and a cached profile opens the app at once. Leaving (sign-out, account deletion, an
// expired session) cancels the reminders, keeps unsent work aside, deletes the tokens and clears the local store
// but the theme choice.
//
// Sign-out, in this order: the planner is stopped (and, with a refresh token stored, syncs one last time); the
// reminders are cancelled; what is still unsent is written aside; the service is told and the tokens and local
// data are forgotten; the reminders are cancelled again (a reschedule that was running may have set some); only
// then is the state signed out. While leaving, session expiry is ignored, so a 401 on the last sync cannot start
// a second clean-up.
class SessionController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(bool loggedIn READ isLoggedIn NOTIFY stateChanged)
    Q_PROPERTY(bool loggedOut READ isLoggedOut NOTIFY stateChanged)
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY stateChanged)
    Q_PROPERTY(bool profileComplete READ profileComplete NOTIFY stateChanged)
    Q_PROPERTY(QString name READ name NOTIFY stateChanged)
    // The profile's birth date key ("yyyy-MM-dd"), or empty.
    Q_PROPERTY(QString birthDate READ birthDate NOTIFY stateChanged)
    Q_PROPERTY(QString phone READ phone NOTIFY stateChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY stateChanged)
    // What the round picture shows without a picture: the shown name's first visible character, or a leaf.
    Q_PROPERTY(QString initial READ initial NOTIFY stateChanged)
    Q_PROPERTY(bool signingOut READ isSigningOut NOTIFY signingOutChanged)
    // Why the user is signed out, when it was not their own doing (the service ended the session); empty
    // otherwise. The login page shows it until the next sign-in.
    Q_PROPERTY(QString endedNotice READ endedNotice NOTIFY stateChanged)

public:
    // Starts in `loading`; the restore runs right after, from the event loop.
    explicit SessionController(AuthRepository &auth, SessionHooks hooks = {}, QObject *parent = nullptr);

    // For wiring that creates the planner and the reminders after the session.
    void setHooks(SessionHooks hooks) { m_hooks = std::move(hooks); }

    const SessionState &state() const { return m_state; }
    SessionStatus status() const { return m_state.status; }
    const std::optional<UserProfile> &profile() const { return m_state.profile; }
    bool isLoading() const { return m_state.status == SessionStatus::loading; }
    bool isLoggedIn() const { return m_state.status == SessionStatus::loggedIn; }
    bool isLoggedOut() const { return m_state.status == SessionStatus::loggedOut; }
    bool hasProfile() const { return m_state.profile.has_value(); }
    bool profileComplete() const { return m_state.profile && m_state.profile->isComplete(); }
    // The profile's name as the screens show it: trimmed, on one line, without direction overrides and with its
    // isolates balanced (displayFileName), so that no screen composes the service's raw text into its lines.
    QString name() const;
    QString birthDate() const
    {
        return m_state.profile ? m_state.profile->birthDate.value_or(QString()) : QString();
    }
    QString phone() const { return m_state.profile ? m_state.profile->phone : QString(); }
    QString avatarUrl() const { return m_state.profile ? m_state.profile->avatarUrl.value_or(QString()) : QString(); }
    QString initial() const;
    bool isSigningOut() const { return m_leaving; }
    QString endedNotice() const { return m_endedNotice; }

    // After a code was accepted (AuthRepository::verifyOtp): signed in, with the profile when it was fetched.
    void onLoggedIn(const std::optional<UserProfile> &profile);
    // While signed in, fetches the profile and, when still signed in then, takes it. Never fails.
    QFuture<void> refreshProfile();
    // The profile screen and the avatar editor; failures (ApiException) pass to the caller, the state unchanged.
    QFuture<void> updateProfile(const Json &fields);
    QFuture<void> setAvatar(const std::optional<QByteArray> &jpeg);

    // The user signs out. Cannot fail; a call while leaving answers the running sign-out.
    QFuture<void> logout();
    // The service deleted the account: everything here is forgotten, and so are the account's own media copies,
    // the picture cache and its unsent archives; the service is not told again. Unsent work is not kept: it
    // belonged to the account that was deleted.
    QFuture<void> onAccountDeleted();
    // The service refused the session (connected to ApiClient::sessionExpired). Only while signed in and not
    // leaving: signed out at once, then the clean-up with all unsent work kept aside. Repeated calls act once.
    QFuture<void> onSessionExpired();

signals:
    void stateChanged();
    void signingOutChanged();

private:
    void restore();
    void setState(SessionStatus status, std::optional<UserProfile> profile = std::nullopt);
    void setLeaving(bool leaving);
    QFuture<void> endExpiredSession();
    QFuture<void> stopPlanner(bool lastSync);
    QFuture<void> cancelReminders();
    void keepUnsent(const QString &reason);
    void eraseAccountFiles(const QString &accountId);
    QFuture<void> settle(QFuture<void> step, const char *what);
    // Calls a leaving hook that ends later, through settle(); an empty one is done at once, and one that throws
    // is logged and done.
    template <typename... Args>
    QFuture<void> settleHook(const std::function<QFuture<void>(Args...)> &hook, const char *what, Args... args);
    // The way out every leaving takes once the planner is being stopped (`stopped`): the reminders cancelled,
    // the leaving's own step (`forget`: the tokens and the local data), the reminders cancelled again, then,
    // with `signOutAtEnd`, the state signed out; last, no longer leaving.
    QFuture<void> leave(QFuture<void> stopped, const std::function<QFuture<void>()> &forget, bool signOutAtEnd);

    AuthRepository &m_auth;
    SessionHooks m_hooks;
    SessionState m_state;
    bool m_leaving = false;
    QString m_endedNotice;
    QFuture<void> m_leavingDone;
};

} // namespace vorela
