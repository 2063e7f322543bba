/*
 * Holds the session state (loading, signed in, signed out) and carries out the steps between them.
 * At the start restore() decides from the stored tokens and the cached profile; later, a logout, a
 * deleted account and an expired session all run through leave(), which stops the planner, cancels
 * reminders, forgets the account and reports the end. The work is a chain of futures continued on
 * this object, so the state can change between two steps and is tested again after a wait. While
 * m_leaving is set, further requests to leave start no second run. Failures in the hooks are
 * logged and do not stop a sign-out.
 */
#include "state/shared/session_controller.h"

#include "core/display_text.h"
#include "core/startup_phase.h"
#include "data/repositories/auth_repository.h"
#include "services/avatar_shrinker.h"
#include "state/auth/login_texts.h"

#include <QDebug>
#include <QTimer>

namespace vorela {

// Deferring the decision also gives the owner time to store the controller and connect to its
// signals before the first change.
SessionController::SessionController(AuthRepository &auth, SessionHooks hooks, QObject *parent)
    : QObject(parent), m_auth(auth), m_hooks(std::move(hooks))
{
    // The first frame shows the loading state; the decision comes from the event loop.
    QTimer::singleShot(0, this, [this] { restore(); });
}

void SessionController::setState(SessionStatus status, std::optional<UserProfile> profile)
{
    // Compares status and profile together: a changed profile alone is announced, while setting an
    // identical state emits nothing.
    SessionState next{status, std::move(profile)};
    if (next == m_state)
        return;
    m_state = std::move(next);
    emit stateChanged();
}

void SessionController::setLeaving(bool leaving)
{
    if (leaving == m_leaving)
        return;
    m_leaving = leaving;
    emit signingOutChanged();
}

void SessionController::restore()
{
    // The continuation takes the future and not its value, so it also runs when the read failed;
    // result() then rethrows the exception. An unreadable session leaves stored at false and ends
    // signed out.
    m_auth.isLoggedIn().then(this, [this](QFuture<bool> read) {
        bool stored = false;
        try {
            stored = read.result();
        } catch (const std::exception &e) {
            qWarning().noquote() << "The stored session cannot be read; starting signed out:" << e.what();
        }
        if (!stored) {
            setState(SessionStatus::loggedOut);
            return;
        }
        std::optional<UserProfile> cached;
        try {
            cached = m_auth.cachedProfile();
        } catch (const std::exception &e) {
            qWarning().noquote() << "The cached profile cannot be read:" << e.what();
        }
        if (cached) {
            setState(SessionStatus::loggedIn, std::move(cached));
            // The cached profile is shown; the fresh one is asked for once the start-up's first frame is up.
            StartupPhase::instance().whenSettled(this, [this] { refreshProfile(); });
            return;
        }
        m_auth.fetchProfile().then(this, [this](QFuture<UserProfile> fetched) {
            try {
                UserProfile profile = fetched.result();
                // A sign-in may have settled the state while the fetch was running; the fetched
                // profile is then dropped.
                if (m_state.status == SessionStatus::loading)
                    setState(SessionStatus::loggedIn, std::move(profile));
                return;
            } catch (...) {
            }
            // A refused refresh deletes the tokens while we are still loading (and the expiry is ignored then):
            // signed in without a profile only while the tokens are still there.
            m_auth.isLoggedIn().then(this, [this](QFuture<bool> again) {
                // If this second read fails too, the flag stays false and the session is treated
                // as expired.
                bool stillStored = false;
                try {
                    stillStored = again.result();
                } catch (...) {
                }
                if (m_state.status != SessionStatus::loading)
                    return;
                if (stillStored)
                    setState(SessionStatus::loggedIn);
                else
                    endExpiredSession();
            });
        });
    });
}

QString SessionController::name() const
{
    if (!m_state.profile || !m_state.profile->name)
        return {};
    return displayFileName(*m_state.profile->name).trimmed();
}

QString SessionController::initial() const
{
    return avatarInitial(name());
}

void SessionController::onLoggedIn(const std::optional<UserProfile> &profile)
{
    // Cleared before the state changes, so that listeners do not find the notice of the previous
    // session.
    m_endedNotice.clear();
    setState(SessionStatus::loggedIn, profile);
    // The user is already signed in at this point, so a failing hook costs the archived changes
    // their return but not the sign-in.
    if (profile && m_hooks.afterSignIn) {
        try {
            m_hooks.afterSignIn(*profile);
        } catch (const std::exception &e) {
            qWarning().noquote() << "Signing in: the archived unsent changes could not come back:" << e.what();
        }
    }
}

// The condition is tested before the request and again after the answer, since a sign-out may
// begin in between and a late profile must not sign the user back in. Errors are swallowed, so the
// returned future finishes normally.
QFuture<void> SessionController::refreshProfile()
{
    if (m_state.status != SessionStatus::loggedIn || m_leaving)
        return QtFuture::makeReadyFuture(); // nobody's profile to fetch
    return m_auth.fetchProfile().then(this, [this](QFuture<UserProfile> fetched) {
        try {
            UserProfile profile = fetched.result();
            if (m_state.status == SessionStatus::loggedIn && !m_leaving)
                setState(SessionStatus::loggedIn, std::move(profile));
        } catch (...) {
            // Offline, refused, or answered after a sign-out: the state stays.
        }
    });
}

// This continuation takes the value, so a failed update skips it and the error reaches the caller
// through the returned future, unlike in refreshProfile(). The status test keeps a late answer
// from reviving an ended session.
QFuture<void> SessionController::updateProfile(const Json &fields)
{
    return m_auth.updateProfile(fields).then(this, [this](const UserProfile &profile) {
        if (m_state.status == SessionStatus::loggedIn)
            setState(SessionStatus::loggedIn, profile);
    });
}

QFuture<void> SessionController::setAvatar(const std::optional<QByteArray> &jpeg)
{
    // No value removes the picture; a value that is present but empty still goes to the upload.
    QFuture<UserProfile> changed = jpeg ? m_auth.uploadAvatar(*jpeg) : m_auth.removeAvatar();
    return changed.then(this, [this](const UserProfile &profile) {
        if (m_state.status == SessionStatus::loggedIn)
            setState(SessionStatus::loggedIn, profile);
    });
}

// Turns a failed step into a logged, finished one, so the next step still runs. The future has
// finished by the time waitForFinished() is called, so it does not block; it only rethrows a
// stored exception. The text is kept as a bare pointer and must outlive the step, as a string
// literal does.
QFuture<void> SessionController::settle(QFuture<void> step, const char *what)
{
    return step.then(this, [what](QFuture<void> done) {
        try {
            done.waitForFinished();
        } catch (const std::exception &e) {
            qWarning().noquote() << "Leaving the session:" << what << "failed:" << e.what();
        } catch (...) {
            qWarning().noquote() << "Leaving the session:" << what << "failed";
        }
    });
}

// A hook can fail in two ways: by throwing when called, which is caught here, or through its
// future, which settle() handles. A hook that is not set counts as done.
template <typename... Args>
QFuture<void> SessionController::settleHook(const std::function<QFuture<void>(Args...)> &hook, const char *what,
                                            Args... args)
{
    if (!hook)
        return QtFuture::makeReadyFuture();
    try {
        return settle(hook(args...), what);
    } catch (const std::exception &e) {
        qWarning().noquote() << "Leaving the session:" << what << "failed:" << e.what();
        return QtFuture::makeReadyFuture();
    }
}

QFuture<void> SessionController::stopPlanner(bool lastSync)
{
    return settleHook(m_hooks.beforeSignOut, "stopping the planner", lastSync);
}

QFuture<void> SessionController::cancelReminders()
{
    return settleHook(m_hooks.cancelAllReminders, "cancelling the reminders");
}

void SessionController::keepUnsent(const QString &reason)
{
    if (!m_hooks.writeUnsentAside)
        return;
    try {
        m_hooks.writeUnsentAside(reason);
    } catch (const std::exception &e) {
        // Said aloud, since the clearing goes on: the user must be able to sign out even with a full disk.
        qCritical().noquote() << "Unsent changes could not be kept before clearing:" << e.what();
    }
}

void SessionController::eraseAccountFiles(const QString &accountId)
{
    if (!m_hooks.eraseAccountFiles)
        return;
    try {
        m_hooks.eraseAccountFiles(accountId);
    } catch (const std::exception &e) {
        qWarning().noquote() << "The deleted account's files could not all be deleted:" << e.what();
    }
}

// Each unwrap() makes the next step wait for the inner future, not just for the call that returned
// it. Reminders are cancelled a second time to catch any set while forgetting was under way. A
// failed future would skip the remaining steps, including the one that clears m_leaving, so both
// stopped and forget have to handle their own errors first, as settle() does.
QFuture<void> SessionController::leave(QFuture<void> stopped, const std::function<QFuture<void>()> &forget,
                                       bool signOutAtEnd)
{
    return stopped.then(this, [this] { return cancelReminders(); })
        .unwrap()
        .then(this, forget)
        .unwrap()
        .then(this, [this] { return cancelReminders(); })
        .unwrap()
        .then(this, [this, signOutAtEnd] {
            // The state changes before the leaving flag falls, so nobody sees a moment that is
            // signed in and no longer leaving.
            if (signOutAtEnd)
                setState(SessionStatus::loggedOut);
            setLeaving(false);
        });
}

QFuture<void> SessionController::logout()
{
    // A second request joins the running sign-out and receives the same future.
    if (m_leaving)
        return m_leavingDone;
    setLeaving(true);
    QFuture<void> stopped = m_auth.isLoggedIn()
                                .then(this,
                                      [this](QFuture<bool> read) {
                                          bool stored = false;
                                          try {
                                              stored = read.result();
                                          } catch (...) {
                                          }
                                          // Without a refresh token nothing can be sent.
                                          return stopPlanner(stored);
                                      })
                                .unwrap();
    m_leavingDone = leave(
        std::move(stopped),
        [this] {
            // Has to come before the auth logout: the hook reads the store and its owner, which
            // are gone after the clearing.
            keepUnsent(QStringLiteral("sign-out"));
            return settle(m_auth.logout(), "signing out");
        },
        true);
    return m_leavingDone;
}

QFuture<void> SessionController::onAccountDeleted()
{
    if (m_leaving)
        return m_leavingDone;
    setLeaving(true);
    // Copied now, so the erasing several steps later does not depend on what the state holds by
    // then; without a profile the id is empty. Unsent changes are neither sent nor archived on
    // this path.
    const QString accountId = m_state.profile ? m_state.profile->id : QString();
    m_leavingDone = leave(
        stopPlanner(false),
        [this, accountId] {
            return settle(m_auth.forgetLocally(), "forgetting the account").then(this, [this, accountId] {
                eraseAccountFiles(accountId);
            });
        },
        true);
    return m_leavingDone;
}

QFuture<void> SessionController::onSessionExpired()
{
    // While loading, restore() checks the tokens itself; while leaving, the sequence already under
    // way ends the session.
    if (m_leaving || m_state.status != SessionStatus::loggedIn)
        return QtFuture::makeReadyFuture();
    return endExpiredSession();
}

QFuture<void> SessionController::endExpiredSession()
{
    setLeaving(true);
    // The planner is stopped while it still exists; the login screen replaces the app at once after that, and
    // says why.
    QFuture<void> stopped = stopPlanner(false);
    // Set before the state changes, so that whoever reacts to stateChanged can already read the
    // reason.
    m_endedNotice = QString::fromUtf8(logintexts::sessionEnded);
    setState(SessionStatus::loggedOut);
    // Already signed out: at the end, the leaving only stops.
    m_leavingDone = leave(
        std::move(stopped),
        [this] {
            // No last sync was attempted on this path, so the archive is what preserves the unsent
            // changes until the same account signs in again.
            keepUnsent(QStringLiteral("session expired"));
            return settle(m_auth.forgetLocally(), "forgetting the session");
        },
        false);
    return m_leavingDone;
}

} // namespace vorela

#include "moc_session_controller.cpp"
