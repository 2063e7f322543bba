/*
 * Keeps one tile's view in step with the planner and passes the tile's actions on to it. A change
 * of planner state, palette, clock, task id or day leads to refresh(), which rebuilds the whole
 * view, compares it with the last one and signals only when the tile needs redrawing. The chip is
 * not stored but computed at each read, so the ticker only has to announce it. Actions go through
 * act(), which checks that there is a planner and a valid day before it calls the controller.
 */
#include "state/task/task_tile_presenter.h"

#include "core/messages.h"
#include "core/theme/app_colors.h"
#include "core/utils/dates.h"
#include "state/shared/planner_controller.h"
#include "state/shared/services.h"

namespace vorela {

TaskTilePresenter::TaskTilePresenter(QObject *parent) : QObject(parent)
{
    m_ticker.setInterval(1000);
    // A tick signals the chip alone, so the bindings to the tile's other properties are not
    // evaluated again each second. The timer is started and stopped in refresh().
    connect(&m_ticker, &QTimer::timeout, this, &TaskTilePresenter::chipChanged);
    // The view stores finished colours, so a new palette means building it again.
    connect(&AppColors::instance(), &AppColors::paletteChanged, this, &TaskTilePresenter::refresh);
}

void TaskTilePresenter::setPlanner(PlannerController *planner)
{
    if (m_planner == planner)
        return;
    // The old planner has to be let go before the new one is followed, or its changes would go on
    // refreshing this tile.
    for (const auto &connection : m_plannerConnections)
        disconnect(connection);
    m_plannerConnections.clear();
    follow(planner);
    emit plannerChanged();
    refresh();
}

// Emits nothing, because planner() may call it in the middle of a property read; setPlanner() does
// the signalling itself.
void TaskTilePresenter::follow(PlannerController *planner)
{
    m_planner = planner;
    if (!planner)
        return;
    // Both connections are kept in the list so that setPlanner() can undo them.
    m_plannerConnections << connect(planner, &PlannerController::stateChanged, this, &TaskTilePresenter::refresh);
    m_plannerConnections << connect(planner, &PlannerController::dayTurnedDone, this,
                                    [this](const QString &taskId, const QString &dayKey) {
                                        // The controller reports done days by task and day, so
                                        // each tile has to pick out its own.
                                        if (taskId == m_taskId && dayKey == m_dayKey)
                                            emit done();
                                    });
}

void TaskTilePresenter::setClock(const Clock *clock)
{
    // Null is allowed and brings back the fallback in clock().
    m_clock = clock;
    refresh();
}

QObject *TaskTilePresenter::plannerObject() const
{
    // Answers the planner being followed, without falling back to the registry as planner() does.
    return m_planner.data();
}

void TaskTilePresenter::setPlannerObject(QObject *planner)
{
    // An object of another type casts to null, which has the same effect as setting no planner.
    setPlanner(qobject_cast<PlannerController *>(planner));
}

PlannerController *TaskTilePresenter::planner() const
{
    if (m_planner)
        return m_planner;
    // No planner was given: the registry's, followed from now on. A getter may run this, so nothing is emitted.
    if (Services *services = Services::instance()) {
        // The cast is needed because the fallback is stored on first use from a const method.
        // Storing it also connects its signals, so later calls return at the first test and do not
        // connect twice.
        const_cast<TaskTilePresenter *>(this)->follow(&services->planner());
        return m_planner;
    }
    return nullptr;
}

const Clock &TaskTilePresenter::clock() const
{
    if (m_clock)
        return *m_clock;
    if (const Services *services = Services::instance())
        return services->clock();
    return SystemClock::instance();
}

void TaskTilePresenter::setTaskId(const QString &id)
{
    if (id == m_taskId)
        return;
    m_taskId = id;
    emit taskIdChanged();
    refresh();
}

void TaskTilePresenter::setDayKey(const QString &key)
{
    if (key == m_dayKey)
        return;
    m_dayKey = key;
    // A key that does not parse leaves an invalid date. refresh() then finds no task and act()
    // refuses to run.
    m_day = parseDateKey(key).value_or(QDate());
    emit dayKeyChanged();
    refresh();
}

void TaskTilePresenter::refresh()
{
    PlannerController *p = planner();
    // The pointer is looked up anew on each refresh and not kept, since it points into state that
    // the planner may change.
    const Task *task = p && m_day.isValid() ? p->state().taskById(m_taskId) : nullptr;
    TaskTileView view = p ? TaskTileView::of(task, m_day, p->state(), clock().today(), AppColors::instance().palette())
                          : TaskTileView{};
    // Only a running stopwatch ticks.
    if (view.running && !m_ticker.isActive())
        m_ticker.start();
    else if (!view.running && m_ticker.isActive())
        m_ticker.stop();
    // A change elsewhere in the planner leaves most tiles as they were: those are not redrawn.
    if (view == m_view && !view.running && m_refreshed)
        return;
    // The first refresh gets here even if the view equals an empty one, so QML hears at least one
    // signal. A running tile also gets here with an equal view, because its elapsed time is not
    // part of the comparison.
    m_refreshed = true;
    m_view = std::move(view);
    // This signal also covers the ticking property, so the ticker has to be started or stopped
    // before it is sent.
    emit changed();
    emit chipChanged();
}

StopwatchChip TaskTilePresenter::chipView() const
{
    PlannerController *p = planner();
    // Time and progress are read at the moment of the call, which is what makes the clock advance
    // on each tick. Whether the day is today comes from the last refresh.
    const Task *task = p && m_day.isValid() ? p->state().taskById(m_taskId) : nullptr;
    const DayProgress progress = task ? task->progressOn(m_day) : DayProgress{};
    return StopwatchChip::of(progress, m_view.isToday, clock().now(), AppColors::instance().palette());
}

QVariantMap TaskTilePresenter::chip() const
{
    const StopwatchChip c = chipView();
    // An action of none becomes an empty string, which QML treats as false.
    const QString action = c.action == StopwatchChip::Action::start ? QStringLiteral("start")
        : c.action == StopwatchChip::Action::stop                    ? QStringLiteral("stop")
                                                                     : QString();
    return {{QStringLiteral("icon"), c.icon},
            {QStringLiteral("filled"), c.filled},
            {QStringLiteral("text"), c.text},
            {QStringLiteral("color"), c.color},
            {QStringLiteral("highlighted"), c.highlighted},
            {QStringLiteral("trailingIcon"), c.trailingIcon},
            {QStringLiteral("accessibleName"), c.accessibleName},
            {QStringLiteral("action"), action}};
}

// Common path of the actions: false means there was no planner, no valid day, or that guarded()
// answered false. The lambdas capture locals by reference, so they must have run by the time this
// returns. Pass track for actions that can turn the day done.
bool TaskTilePresenter::act(const char *what, const std::function<void(PlannerController &, QDate)> &action,
                            bool track)
{
    PlannerController *p = planner();
    if (!p || !m_day.isValid())
        return false;
    // Copies, so tracking names the task and day as they stood when the action began.
    const QString id = m_taskId;
    const QDate day = m_day;
    return guarded(what, [&] {
        if (track) // a tile that turns its day done hears it through dayTurnedDone
            p->tracksDone(id, day, [&] { action(*p, day); });
        else
            action(*p, day);
    });
}

void TaskTilePresenter::chooseStatus(const QString &status)
{
    const TaskStatus chosen = parseTaskStatus(status);
    // Tracked, since the chosen status may be done.
    act("setting a day's status", [&](PlannerController &p, QDate day) { p.setStatus(m_taskId, day, chosen); }, true);
}

void TaskTilePresenter::tapCheck(int index)
{
    // Tracked too, as ticking a box can complete the day.
    act("ticking a box", [&](PlannerController &p, QDate day) { p.toggleCheck(m_taskId, day, index); }, true);
}

void TaskTilePresenter::startTimer()
{
    act("starting the stopwatch", [&](PlannerController &p, QDate day) { p.startTimer(m_taskId, day); }, false);
}

QVariantMap TaskTilePresenter::stopTimer()
{
    // Filled in by the lambda below, and used only if the action succeeded.
    std::chrono::milliseconds spent{0};
    const bool stopped = act("stopping the stopwatch",
                             [&](PlannerController &p, QDate day) { spent = p.stopTimer(m_taskId, day); }, false);
    PlannerController *p = planner();
    // Looked up after the stop, so the status read below is the one the stop left behind, and a
    // task that has gone by then gives an empty answer.
    const Task *task = p ? p->state().taskById(m_taskId) : nullptr;
    if (!stopped || !task)
        return {};
    const bool done = task->progressOn(m_day).status == TaskStatus::done;
    return {{QStringLiteral("message"), tiletexts::stoppedMessage(task->title, spent)},
            {QStringLiteral("offerDone"), !done}};
}

void TaskTilePresenter::resetTimer()
{
    act("resetting the stopwatch", [&](PlannerController &p, QDate day) { p.resetTimer(m_taskId, day); }, false);
}

QString TaskTilePresenter::togglePin()
{
    PlannerController *p = planner();
    const Task *task = p ? p->state().taskById(m_taskId) : nullptr;
    if (!task)
        return {};
    // Both values are copied before the toggle, because the task pointer leads into the state the
    // toggle changes. Read afterwards, the flag could already be flipped and the message would say
    // the opposite.
    const bool wasPinned = task->pinned;
    const QString title = task->title;
    if (!act("pinning a task", [&](PlannerController &controller, QDate) { controller.togglePin(m_taskId); }, false))
        return {};
    return tiletexts::pinMessage(wasPinned, title);
}

} // namespace vorela

#include "moc_task_tile_presenter.cpp"
