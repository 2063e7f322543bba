/*
 * Passes refresh and done-toggle requests to the attached planner, and does nothing while none is
 * attached. A refresh counts itself in m_running until its sync finishes or is canceled, so
 * overlapping refreshes signal refreshingChanged only at the first start and the last end. A
 * toggle looks the task up in the planner's state and writes the opposite status through guarded.
 */
#include "state/planner_actions.h"

#include "core/messages.h"
#include "core/utils/dates.h"
#include "state/planner_controller.h"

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

bool PlannerActions::toggleDone(const QString &taskId, const QString &dayKey)
{
    const auto parsed = parseDateKey(dayKey);
    if (!m_planner || !parsed)
        return false;
    const QDate day = *parsed;
    const Task *task = m_planner->state().taskById(taskId);
    if (!task)
        return false;
    const bool wasDone = task->progressOn(day).status == TaskStatus::done;
    const bool stored = guarded("marking a task", [&] {
        m_planner->setStatus(taskId, day, wasDone ? TaskStatus::none : TaskStatus::done);
    });
    // False covers a failed write and also a successful un-marking: true means the task has just
    // become done.
    return stored && !wasDone;
}

} // namespace vorela
