#pragma once

// Which screen the window shows under the ring screens: the forced update, a spinner, the login, the profile
// form, the welcome screen or the main shell. A function of its inputs, which the update check, the session and
// the onboarding feed; QML binds to `route`.

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace vorela {

class LocalStore;
class PermissionService;

class GateRouter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Route route READ route NOTIFY routeChanged)
    Q_PROPERTY(bool updateRequired READ updateRequired WRITE setUpdateRequired NOTIFY inputsChanged)
    Q_PROPERTY(SessionStatus sessionStatus READ sessionStatus WRITE setSessionStatus NOTIFY inputsChanged)
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY inputsChanged)
    Q_PROPERTY(bool profileComplete READ profileComplete NOTIFY inputsChanged)
    Q_PROPERTY(Onboarding onboarding READ onboarding NOTIFY inputsChanged)

public:
    enum class Route { ForcedUpdate, Spinner, Login, Profile, Welcome, Shell };
    Q_ENUM(Route)
    enum class SessionStatus { Loading, LoggedOut, LoggedIn };
    Q_ENUM(SessionStatus)
    // The onboarding gate's one decision, made afresh after every sign-in.
    enum class Onboarding { Pending, NeedsWelcome, Done };
    Q_ENUM(Onboarding)

    struct Inputs
    {
        bool updateRequired = false;
        SessionStatus status = SessionStatus::Loading;
        bool hasProfile = false;      // the session holds a profile
        bool profileComplete = false; // ... whose required fields are filled
        Onboarding onboarding = Onboarding::Pending;
    };
    // The routing table.
    static Route routeFor(const Inputs &inputs);

    GateRouter(LocalStore &store, PermissionService &permissions, QObject *parent = nullptr);
    ~GateRouter() override;

    static void setInstance(GateRouter *router);
    static GateRouter *create(QQmlEngine *, QJSEngine *);

    Route route() const { return m_route; }
    bool updateRequired() const { return m_in.updateRequired; }
    SessionStatus sessionStatus() const { return m_in.status; }
    bool hasProfile() const { return m_in.hasProfile; }
    bool profileComplete() const { return m_in.profileComplete; }
    Onboarding onboarding() const { return m_in.onboarding; }

    void setUpdateRequired(bool required);
    void setSessionStatus(SessionStatus status);
    // The session's profile: none (hasProfile false), or one that is complete or not.
    void setProfile(bool hasProfile, bool complete);

    // The welcome screen is done: stores welcome_done and then shows the shell. A failed write keeps the
    // welcome screen and tells the user.
    Q_INVOKABLE void welcomeDone();

signals:
    void routeChanged();
    void inputsChanged();
    // The signed-in status changed from one value to another: every account-bound state (planner,
    // appearance, azan, space, background music) is to be dropped and built again on its next read.
    void sessionStatusSwitched(vorela::GateRouter::SessionStatus from, vorela::GateRouter::SessionStatus to);

private:
    void refresh();
    void decideOnboarding();

    LocalStore &m_store;
    PermissionService &m_permissions;
    Inputs m_in;
    Route m_route;
    bool m_onboardingShown = false;
};

} // namespace vorela
