/*
 * Chooses the screen from a few inputs and signals when the choice changes. The setters ignore a
 * value already held; otherwise they store it and call refresh(), which settles the onboarding
 * gate, emits inputsChanged() and then works out the route with routeFor(). setInstance() has to
 * come before QML first asks for the singleton, since create() only hands out the registered
 * router.
 */
#include "app/gate_router.h"

#include "core/messages.h"
#include "data/local/local_store.h"
#include "services/permission_service.h"

#include <QJSEngine>

namespace vorela {

namespace {
GateRouter *s_router = nullptr;
}

GateRouter::Route GateRouter::routeFor(const Inputs &in)
{
    if (in.updateRequired)
        return Route::ForcedUpdate;
    switch (in.status) {
    case SessionStatus::Loading:
        return Route::Spinner;
    case SessionStatus::LoggedOut:
        return Route::Login;
    case SessionStatus::LoggedIn:
        break;
    }
    // Only a profile that exists and is incomplete leads to the form; a session without one goes
    // on to the onboarding gate.
    if (in.hasProfile && !in.profileComplete)
        return Route::Profile;
    switch (in.onboarding) {
    case Onboarding::Pending:
        return Route::Spinner;
    case Onboarding::NeedsWelcome:
        return Route::Welcome;
    case Onboarding::Done:
        break;
    }
    return Route::Shell;
}

GateRouter::GateRouter(LocalStore &store, PermissionService &permissions, QObject *parent)
    : QObject(parent), m_store(store), m_permissions(permissions), m_route(routeFor(m_in))
{
}

GateRouter::~GateRouter()
{
    // A router registered after this one stays in place.
    if (s_router == this)
        s_router = nullptr;
}

void GateRouter::setInstance(GateRouter *router)
{
    s_router = router;
}

GateRouter *GateRouter::create(QQmlEngine *, QJSEngine *)
{
    Q_ASSERT_X(s_router, "GateRouter", "the start-up registers the router before QML loads");
    // The start-up keeps ownership; otherwise the QML engine could delete the router.
    QJSEngine::setObjectOwnership(s_router, QJSEngine::CppOwnership);
    return s_router;
}

void GateRouter::setUpdateRequired(bool required)
{
    if (required == m_in.updateRequired)
        return;
    m_in.updateRequired = required;
    refresh();
}

void GateRouter::setSessionStatus(SessionStatus status)
{
    if (status == m_in.status)
        return;
    const SessionStatus from = m_in.status;
    m_in.status = status;
    if (status != SessionStatus::LoggedIn)
        m_in.hasProfile = m_in.profileComplete = false;
    // Sent before refresh(), so listeners can drop the old account's state while the route is
    // still the old one.
    emit sessionStatusSwitched(from, status);
    refresh();
}

void GateRouter::setProfile(bool hasProfile, bool complete)
{
    complete = hasProfile && complete;
    if (hasProfile == m_in.hasProfile && complete == m_in.profileComplete)
        return;
    m_in.hasProfile = hasProfile;
    m_in.profileComplete = complete;
    refresh();
}

void GateRouter::welcomeDone()
{
    guarded("GateRouter.welcomeDone", [this] {
        // The write comes first: if it throws, the gate below is left as it was.
        m_store.set(QString::fromLatin1(storekeys::welcomeDone), true);
        // With the gate hidden only the store changes, and the next decideOnboarding() reads it.
        if (m_onboardingShown && m_in.onboarding != Onboarding::Done) {
            m_in.onboarding = Onboarding::Done;
            refresh();
        }
    });
}

void GateRouter::decideOnboarding()
{
    // A value that is not true (absent, another kind) means the welcome was not seen.
    const Json stored = m_store.get(QString::fromLatin1(storekeys::welcomeDone));
    const bool welcomeSeen = stored.is_boolean() && stored.get<bool>();
    m_in.onboarding = welcomeSeen && m_permissions.allGranted() ? Onboarding::Done : Onboarding::NeedsWelcome;
}

void GateRouter::refresh()
{
    // The onboarding gate exists while the session gate shows it: signed in, with no forced update over it.
    // Each time it appears it decides again.
    const bool shown = !m_in.updateRequired && m_in.status == SessionStatus::LoggedIn;
    if (shown && !m_onboardingShown) {
        m_onboardingShown = true;
        // A failed decision falls back to the welcome screen, because Pending would leave the
        // spinner up.
        if (!guarded("GateRouter.onboarding", [this] { decideOnboarding(); }))
            m_in.onboarding = Onboarding::NeedsWelcome;
    } else if (!shown && m_onboardingShown) {
        m_onboardingShown = false;
        m_in.onboarding = Onboarding::Pending;
    }
    // Handlers of this signal still read the previous route; it is replaced just below.
    emit inputsChanged();
    const Route next = routeFor(m_in);
    if (next != m_route) {
        m_route = next;
        emit routeChanged();
    }
}

} // namespace vorela

#include "moc_gate_router.cpp"
