#pragma once

namespace vorela {

class GateRouter;
class Services;

// Feeds the gates from the services: the update gate from the installed version and the remote settings'
// `minVersion` (a cached value already counts at start, a refresh that changes it counts at once), the session
// gate and the onboarding gate from the session, and a change of the signed-in status drops the account's
// controllers. Both objects must outlive the connections (the router is their context).
void wireGates(GateRouter &router, Services &services);

} // namespace vorela
