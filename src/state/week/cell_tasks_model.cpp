/*
 * Lists the tasks of one day in one column, both set separately from outside. Each setter that
 * changes something announces the new cell with its own signal and then calls rebuild(), which
 * filters the day's tasks by column and emits viewChanged. Until a planner, a valid day and a
 * column id are all present, the list stays empty.
 */
#include "state/week/cell_tasks_model.h"
#include "core/display_text.h"

#include "core/column_labels.h"
#include "core/utils/dates.h"
#include "state/shared/planner_controller.h"
#include "state/week/week_grid_model.h"
#include "state/week/week_texts.h"

namespace vorela {

using namespace week_texts;

CellTasksModel::CellTasksModel(QObject *parent) : QAbstractListModel(parent) {}

CellTasksModel::~CellTasksModel() = default;

int CellTasksModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_tasks.size());
}

QVariant CellTasksModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Task &task = m_tasks[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return displayText(task.title);
    case TaskIdRole:
        return task.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> CellTasksModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {TaskIdRole, "taskId"}};
}

void CellTasksModel::setPlanner(PlannerController *planner)
{
    if (!m_planner.set(planner, this, [this] { rebuild(); }))
        return;
    emit plannerChanged();
    rebuild();
}

void CellTasksModel::setDay(QDate day)
{
    if (day == m_day)
        return;
    m_day = day;
    // Comes before the rebuild, so a handler of this signal still finds the former title and
    // tasks; those are announced by viewChanged.
    emit cellChanged();
    rebuild();
}

QString CellTasksModel::dayKey() const
{
    return dateKey(m_day);
}

void CellTasksModel::setDayKey(const QString &key)
{
    // An unreadable key becomes the invalid date, which empties the list instead of leaving the
    // former day's tasks in it.
    setDay(parseDateKey(key).value_or(QDate()));
}

void CellTasksModel::setColumnId(const QString &id)
{
    if (id == m_columnId)
        return;
    m_columnId = id;
    emit cellChanged();
    rebuild();
}

bool CellTasksModel::isOtherColumn() const
{
    return m_columnId == weekgrid::kOtherColumnId;
}

QString CellTasksModel::editorColumnId() const
{
    return isOtherColumn() ? QString() : m_columnId;
}

QString CellTasksModel::subtitle() const
{
    if (!m_day.isValid())
        return {};
    QString text = iranWeekdayName(iranWeekday(m_day)) + QLatin1Char(' ') + jalaliDayMonth(m_day);
    // An empty cell shows only the weekday and date; with 3 tasks, countJoin, a Persian 3 and the
    // suffix follow.
    if (!m_tasks.empty())
        text += countJoin + toPersianDigits(QString::number(m_tasks.size())) + week_texts::countSuffix;
    return text;
}

QVariantMap CellTasksModel::texts() const
{
    return {{QStringLiteral("empty"), emptyCell}, {QStringLiteral("add"), addToCell}};
}

void CellTasksModel::rebuild()
{
    std::vector<Task> tasks;
    const PlannerController *planner = m_planner.get();
    // With the cell incomplete no task is collected, and m_title keeps its last value.
    if (planner && m_day.isValid() && !m_columnId.isEmpty()) {
        const PlannerState &state = planner->state();
        // The other column has its own fixed Category and is not looked up in the planner's state,
        // so a null here means a deleted column only when isOtherColumn() is false.
        const Category *stored = isOtherColumn() ? nullptr : state.category(m_columnId);
        if (isOtherColumn())
            m_title = weekgrid::otherColumn().title;
        else if (stored)
            m_title = columns::label(stored->title, stored->startTime, stored->endTime);
        // A column deleted while its sheet is open keeps its last title and holds no task any more.
        Category column = isOtherColumn() ? weekgrid::otherColumn() : (stored ? *stored : Category{});
        // The empty Category takes over the wanted id, so that inColumn() is asked about this
        // column and not about a Category's default id.
        if (!isOtherColumn() && !stored)
            column.id = m_columnId;
        for (const Task &task : state.tasksOn(m_day)) {
            if (weekgrid::inColumn(state, task, column))
                tasks.push_back(task);
        }
    }
    const bool sameRows = tasks.size() == m_tasks.size()
                          && std::equal(tasks.begin(), tasks.end(), m_tasks.begin(),
                                        [](const Task &a, const Task &b) { return a.id == b.id; });
    // Only ids were compared, so a task edited in place lands here and its row has to be announced
    // as changed. A task that came, left or moved within the order takes the reset below.
    if (sameRows) {
        m_tasks = std::move(tasks);
        if (!m_tasks.empty())
            emit dataChanged(index(0), index(int(m_tasks.size()) - 1));
    } else {
        beginResetModel();
        m_tasks = std::move(tasks);
        endResetModel();
    }
    // Needed even when the rows are the same, because the column's title may have changed.
    emit viewChanged();
}

} // namespace vorela

#include "moc_cell_tasks_model.cpp"
