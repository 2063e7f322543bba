#include "state/shared/planner_actions.h"

#include "state/shared/planner_controller.h"

namespace vorela {

PlannerActions::PlannerActions(QObject *parent) : QObject(parent) {}

PlannerActions::~PlannerActions() = default;

PlannerController *PlannerActions::planner() const
{
    return m_planner.data();
}

void PlannerActions::setPlanner(PlannerController *planner)
{
    if (m_planner == planner)
        return;
    m_planner = planner;
    emit plannerChanged();
}

void PlannerActions::refresh()
{
    if (!m_planner)
        return;
    if (m_running++ == 0)
        emit refreshingChanged();
    // The sync never fails; a planner that goes away cancels it, which ends the refresh all the same.
    m_planner->sync().then(this, [this] {
        if (--m_running == 0)
            emit refreshingChanged();
        emit refreshed();
    }).onCanceled(this, [this] {
        if (--m_running == 0)
            emit refreshingChanged();
    });
}

} // namespace vorela

#include "moc_planner_actions.cpp"
