/*
 * Swaps the followed planner together with its one signal connection, and looks up the screens'
 * clock anew on each call.
 */
#include "state/shared/planner_binding.h"

#include "core/clock.h"
#include "state/shared/planner_controller.h"
#include "state/shared/services.h"

namespace vorela {

PlannerController *PlannerBinding::get() const
{
    return m_planner.data();
}

bool PlannerBinding::set(PlannerController *planner, QObject *context, std::function<void()> changed)
{
    if (m_planner == planner)
        return false;
    // The old planner may still be alive; left connected, its state changes would go on running
    // the previous callback.
    QObject::disconnect(m_connection);
    m_connection = {};
    m_planner = planner;
    if (planner)
        m_connection = QObject::connect(planner, &PlannerController::stateChanged, context, std::move(changed));
    return true;
}

const Clock &screenClock()
{
    if (Services *services = Services::instance())
        return services->clock();
    return SystemClock::instance();
}

} // namespace vorela
