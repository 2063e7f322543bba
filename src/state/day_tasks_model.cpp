/*
 * Turns the planner state into the rows of one day. A new planner, a new day key or a stateChanged
 * signal leads to rebuild, which computes fresh rows with rowsOf, compares them with the current
 * ones and resets the list only when they differ. The planner may be set from outside or picked up
 * from the registry on first need.
 */
#include "state/day_tasks_model.h"

#include "core/utils/dates.h"
#include "state/planner_controller.h"
#include "state/planner_state.h"
#include "state/services.h"

namespace vorela {

DayTasksModel::DayTasksModel(QObject *parent) : QAbstractListModel(parent) {}

std::vector<DayTasksModel::Row> DayTasksModel::rowsOf(const PlannerState &state, QDate day, int *doneCount)
{
    const std::vector<Task> tasks = state.tasksOn(day);
    std::vector<Row> rows;
    rows.reserve(tasks.size());
    int done = 0;
    for (const Task &task : tasks) {
        if (task.progressOn(day).status == TaskStatus::done)
            ++done;
    }
    // Two passes instead of a sort keep the state's order within both halves. With b pinned, the
    // tasks a, b, c become b, a, c, labelled "pinned", "others" and empty.
    for (bool pinned : {true, false}) {
        for (const Task &task : tasks) {
            if (task.pinned == pinned)
                rows.push_back({task.id, pinned, QString()});
        }
    }
    // Pinned rows come first, so the front row tells whether there are any; without one, no row
    // gets a label.
    if (!rows.empty() && rows.front().pinned) {
        rows.front().group = QStringLiteral("pinned");
        for (Row &row : rows) {
            if (!row.pinned) {
                row.group = QStringLiteral("others");
                break;
            }
        }
    }
    if (doneCount)
        *doneCount = done;
    return rows;
}

void DayTasksModel::setPlanner(PlannerController *planner)
{
    if (m_planner == planner)
        return;
    // Without this the former planner would go on triggering rebuilds.
    disconnect(m_stateConnection);
    m_planner = planner;
    // With a null planner nothing is connected here; the rebuild below then falls back to the
    // registry's.
    if (planner)
        m_stateConnection = connect(planner, &PlannerController::stateChanged, this, &DayTasksModel::rebuild);
    emit plannerChanged();
    rebuild();
}

QObject *DayTasksModel::plannerObject() const
{
    return m_planner.data();
}

void DayTasksModel::setPlannerObject(QObject *planner)
{
    setPlanner(qobject_cast<PlannerController *>(planner));
}

// m_planner turns null when its planner is destroyed, so the next call adopts the registry's in
// the same way.
PlannerController *DayTasksModel::planner() const
{
    if (m_planner)
        return m_planner;
    // No planner was given: the registry's, followed from now on. Nothing is emitted here.
    if (Services *services = Services::instance()) {
        auto *self = const_cast<DayTasksModel *>(this);
        self->m_planner = &services->planner();
        self->m_stateConnection =
            connect(self->m_planner, &PlannerController::stateChanged, self, &DayTasksModel::rebuild);
        return m_planner;
    }
    return nullptr;
}

void DayTasksModel::setDayKey(const QString &key)
{
    if (key == m_dayKey)
        return;
    m_dayKey = key;
    // A key that does not parse gives an invalid date, for which rebuild produces no rows.
    m_day = parseDateKey(key).value_or(QDate());
    emit dayKeyChanged();
    rebuild();
}

void DayTasksModel::rebuild()
{
    PlannerController *p = planner();
    int done = 0;
    std::vector<Row> rows = p && m_day.isValid() ? rowsOf(p->state(), m_day, &done) : std::vector<Row>{};
    // Ticking a task off changes no row, only the count, say from 2 to 3. Then rowsChanged alone
    // is sent, and the view keeps its tiles and scroll position.
    if (rows == m_rows) {
        if (done != m_done) {
            m_done = done;
            emit rowsChanged();
        }
        return;
    }
    beginResetModel();
    m_rows = std::move(rows);
    // Set before the reset ends, so whoever reacts to it reads a count that fits the new rows.
    m_done = done;
    endResetModel();
    emit rowsChanged();
}

int DayTasksModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DayTasksModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || size_t(index.row()) >= m_rows.size())
        return {};
    const Row &row = m_rows[size_t(index.row())];
    switch (role) {
    case TaskIdRole:
        return row.taskId;
    case PinnedRole:
        return row.pinned;
    case GroupRole:
        return row.group;
    default:
        return {};
    }
}

QHash<int, QByteArray> DayTasksModel::roleNames() const
{
    return {{TaskIdRole, "taskId"}, {PinnedRole, "pinned"}, {GroupRole, "group"}};
}

} // namespace vorela
