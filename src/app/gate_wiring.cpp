#include "app/gate_wiring.h"

#include "app/gate_router.h"
#include "state/music/music_library_controller.h"
#include "state/shared/remote_config_controller.h"
#include "state/shared/services.h"
#include "state/shared/session_controller.h"
#include "state/update/update_gate.h"

namespace vorela {

void wireGates(GateRouter &router, Services &services)
{
    // Whatever belongs to one account is made again for the next one; while nobody is signed in, nothing of it
    // writes.
    services.setAccountOpen(router.sessionStatus() == GateRouter::SessionStatus::LoggedIn);
    QObject::connect(&router, &GateRouter::sessionStatusSwitched, &services,
                     [&services](GateRouter::SessionStatus from, GateRouter::SessionStatus to) {
                         services.setAccountOpen(to == GateRouter::SessionStatus::LoggedIn);
                         services.discardAccountState();
                         // The songs the account's last scan found leave with it (the store's own data does too).
                         if (from == GateRouter::SessionStatus::LoggedIn && to != GateRouter::SessionStatus::LoggedIn)
                             MusicLibraryController::forgetStoredLibrary(services.store());
                     });

    RemoteConfigController &config = services.remoteConfig();
    auto checkVersion = [&router, &config] {
        router.setUpdateRequired(version::updateRequired(UpdateGate::installedVersion(), config.minVersion()));
    };
    QObject::connect(&config, &RemoteConfigController::configChanged, &router, checkVersion);
    checkVersion();

    // Loading until the stored tokens are read, then signed in or out, with whether the profile is there and
    // complete.
    SessionController &session = services.session();
    auto followSession = [&router, &session] {
        router.setSessionStatus(session.isLoading()    ? GateRouter::SessionStatus::Loading
                                : session.isLoggedIn() ? GateRouter::SessionStatus::LoggedIn
                                                       : GateRouter::SessionStatus::LoggedOut);
        router.setProfile(session.hasProfile(), session.profileComplete());
    };
    QObject::connect(&session, &SessionController::stateChanged, &router, followSession);
    followSession();
}

} // namespace vorela
