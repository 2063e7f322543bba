/*
 * Turns the planner's state into one week of seven day rows by column cells and serves it to QML
 * as a list model. The free functions in weekgrid do the work without any model: they choose the
 * columns, sort each day's tasks into cells and describe a cell as a map. WeekGridModel holds the
 * shown week and the selection, and its rebuild() runs those functions and stores the resulting
 * maps. The getters mostly read what the last rebuild() left, so a change of week, selection or
 * planner has to go through it before the view sees it.
 */
#include "state/week/week_grid_model.h"

#include "core/clock.h"
#include "core/column_labels.h"
#include "core/column_texts.h"
#include "core/display_text.h"
#include "core/utils/dates.h"
#include "state/shared/planner_controller.h"
#include "state/week/week_texts.h"
#include "state/shared/task_spoken.h"

#include <QSet>

#include <algorithm>

namespace vorela {

using namespace week_texts;

namespace weekgrid {

// Built on the first call and then shared, so the returned reference stays valid for later
// callers. It gets no start or end time, which is what makes rebuild() treat it as untimed. The
// title needs its namespace spelled out, because the bare name would find this function.
const Category &otherColumn()
{
    static const Category column = [] {
        Category c;
        c.id = kOtherColumnId;
        c.space = Space::daily;
        c.title = week_texts::otherColumn;
        return c;
    }();
    return column;
}

namespace detail {

// Collects the ids once so that sorting a whole week needs only set lookups instead of a walk over
// the columns for every task.
QSet<QString> timedIds(const PlannerState &state)
{
    QSet<QString> ids;
    for (const Category &column : state.columnsOf(state.space()))
        ids.insert(column.id);
    return ids;
}

// A task without a column id never equals a real column's id, so it fails the first test and is
// caught by the second. A task whose id is set but not in `timed` lands in the other column too,
// so it stays visible.
bool inColumn(const QSet<QString> &timed, const Task &task, const Category &column)
{
    if (column.id != kOtherColumnId)
        return task.categoryId == column.id;
    return !task.categoryId || !timed.contains(*task.categoryId);
}

} // namespace detail

// Gathers the id set anew on each call. Code that tests many tasks, such as build(), makes the set
// once and calls the detail version.
bool inColumn(const PlannerState &state, const Task &task, const Category &column)
{
    return detail::inColumn(detail::timedIds(state), task, column);
}

std::array<QDate, 7> weekDays(QDate weekStart)
{
    std::array<QDate, 7> days;
    for (int i = 0; i < 7; ++i)
        days[size_t(i)] = weekStart.addDays(i);
    return days;
}

namespace detail {

// The other column is decided for the whole week, not per day: one task on one day that needs it
// adds it to all seven rows, which keeps every row the same length. It goes last, after the
// state's own columns.
std::vector<Category> columnsFor(const PlannerState &state, const QSet<QString> &timed,
                                 const std::array<std::vector<Task>, 7> &dayTasks)
{
    std::vector<Category> columns = state.columns();
    const bool needsOther = std::any_of(dayTasks.begin(), dayTasks.end(), [&](const std::vector<Task> &tasks) {
        return std::any_of(tasks.begin(), tasks.end(),
                           [&](const Task &task) { return inColumn(timed, task, otherColumn()); });
    });
    if (needsOther)
        columns.push_back(otherColumn());
    return columns;
}

} // namespace detail

// Takes the same steps as build() up to the columns, without filling cells, so both give the same
// columns for the same state and days.
std::vector<Category> gridColumns(const PlannerState &state, const std::array<QDate, 7> &days)
{
    std::array<std::vector<Task>, 7> dayTasks;
    std::vector<std::vector<Task>> each = state.tasksOnEach(days);
    for (size_t d = 0; d < 7; ++d)
        dayTasks[d] = std::move(each[d]);
    return detail::columnsFor(state, detail::timedIds(state), dayTasks);
}

// With 1000 available and 4 columns the share is (1000 - 86) / 4 = 228.5. With 10 columns it would
// be 91.4, so 124 is returned and the columns together are wider than the space. A count of 0 is
// taken as 1 to avoid dividing by zero.
double cellWidth(double available, int count)
{
    return std::max(kMinCellWidth, (available - kDayLabelWidth) / std::max(count, 1));
}

// Days are compared by their date keys. For the week of 2024-03-16 to 2024-03-22, a selected
// 2024-03-25 is outside, so a today of 2024-03-18 is returned; if today were outside as well, the
// answer would be 2024-03-16.
QDate newTaskDay(const std::array<QDate, 7> &days, QDate selectedDay, QDate today)
{
    const auto holds = [&](QDate day) {
        const QString key = dateKey(day);
        return std::any_of(days.begin(), days.end(), [&](QDate d) { return dateKey(d) == key; });
    };
    if (holds(selectedDay))
        return selectedDay;
    if (holds(today))
        return today;
    return days[0];
}

Grid build(const PlannerState &state, QDate weekStart)
{
    Grid grid;
    grid.days = weekDays(weekStart);
    const QSet<QString> timed = detail::timedIds(state);
    std::array<std::vector<Task>, 7> dayTasks;
    std::vector<std::vector<Task>> each = state.tasksOnEach(grid.days);
    for (size_t d = 0; d < 7; ++d)
        dayTasks[d] = std::move(each[d]);
    grid.columns = detail::columnsFor(state, timed, dayTasks);
    for (size_t d = 0; d < 7; ++d) {
        auto &row = grid.cells[d];
        // Every column gets a cell, even an empty one, so a column index valid for `columns` is
        // valid in each row.
        row.assign(grid.columns.size(), {});
        for (const Task &task : dayTasks[d]) {
            for (size_t c = 0; c < grid.columns.size(); ++c) {
                // Tasks are appended in the order the state gave them, so a cell's front task is
                // the day's first in that column, the one cellData() shows.
                if (detail::inColumn(timed, task, grid.columns[c]))
                    row[c].push_back(task);
            }
        }
    }
    return grid;
}

QVariantMap cellData(const std::vector<Task> &tasks, const Category &column, QDate day, bool selected)
{
    QVariantMap cell{
        {QStringLiteral("columnId"), column.id},
        {QStringLiteral("count"), int(tasks.size())},
        {QStringLiteral("selected"), selected},
    };
    // What a screen reader says of the cell: its day, its column and how many tasks it holds.
    QString spoken = iranWeekdayName(iranWeekday(day)) + QLatin1Char(' ') + jalaliDayMonth(day) + countJoin
                     + columns::label(column.title, column.startTime, column.endTime) + countJoin
                     + (tasks.empty() ? cellNoTask : toPersianDigits(QString::number(tasks.size())) + week_texts::countSuffix);
    if (!tasks.empty()) {
        spoken += countJoin + isolated(tasks.front().title);
        if (const QString when = spoken::timeAndReminder(tasks.front()); !when.isEmpty())
            spoken += countJoin + when;
    }
    cell.insert(QStringLiteral("spoken"), spoken);
    // An empty cell's map ends here: it has columnId, count, selected and spoken, but no taskId or
    // other task keys, so a reader must check the count first.
    if (tasks.empty())
        return cell;
    const Task &first = tasks.front();
    // Status and ticks are asked for this day, so a task shown on several days can differ from row
    // to row.
    const DayProgress progress = first.progressOn(day);
    cell.insert(QStringLiteral("taskId"), first.id);
    cell.insert(QStringLiteral("title"), first.title);
    cell.insert(QStringLiteral("status"), taskStatusName(progress.status));
    cell.insert(QStringLiteral("checks"), progress.checks);
    cell.insert(QStringLiteral("total"), first.checklistTotal);
    cell.insert(QStringLiteral("reminder"),
                first.reminderType == ReminderType::none ? QString() : reminderTypeName(first.reminderType));
    cell.insert(QStringLiteral("time"), first.startTime ? toPersianDigits(*first.startTime) : QString());
    // One task: its ticks (none without a checklist); more: how many others hide behind it.
    const QString tally = tasks.size() > 1 ? QLatin1Char('+') + QString::number(qsizetype(tasks.size()) - 1)
                          : first.checklistTotal > 0
                              ? QString::number(progress.checks) + QLatin1Char('/') + QString::number(first.checklistTotal)
                              : QString();
    // Three tasks give "+2"; a single task with 2 of 5 items ticked gives "2/5". Digits are turned
    // Persian only here, after the text is put together.
    cell.insert(QStringLiteral("tally"), toPersianDigits(tally));
    return cell;
}

} // namespace weekgrid

WeekGridModel::WeekGridModel(QObject *parent) : WeekGridModel(screenClock(), parent) {}

// The grid is built from an empty state so that `days` is filled before any planner is set. It
// reads m_weekStart, which therefore has to stay declared before m_grid. The cell and column maps
// stay empty until the first rebuild().
WeekGridModel::WeekGridModel(const Clock &clock, QObject *parent)
    : QAbstractListModel(parent), m_clock(clock), m_weekStart(startOfIranWeek(clock.today())),
      m_selectedDay(clock.today()), m_grid(weekgrid::build(PlannerState(), m_weekStart))
{
}

WeekGridModel::~WeekGridModel() = default;

int WeekGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 7;
}

QVariant WeekGridModel::data(const QModelIndex &index, int role) const
{
    // Refuses invalid, out-of-range and child indexes, so the row can be used below as an array
    // index without another check.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QDate day = m_grid.days[size_t(index.row())];
    switch (role) {
    case DayRole:
        return day;
    case DayKeyRole:
        return dateKey(day);
    case Qt::DisplayRole:
    case WeekdayNameRole:
        return iranWeekdayName(iranWeekday(day));
    case DateTextRole:
        return QLatin1Char('(') + jalaliDayMonth(day) + QLatin1Char(')');
    case TodayRole:
        return dateKey(day) == todayKey(m_clock);
    case SelectedRole:
        return dateKey(day) == dateKey(m_selectedDay);
    case CellsRole:
        return m_cellMaps[size_t(index.row())];
    default:
        return {};
    }
}

QVariantMap WeekGridModel::cellAt(int dayIndex, int columnIndex, int) const
{
    // The column is checked against the stored maps rather than m_grid.columns, since the maps are
    // still empty before the first rebuild().
    if (dayIndex < 0 || dayIndex > 6 || columnIndex < 0 || columnIndex >= m_cellMaps[size_t(dayIndex)].size())
        return {};
    return m_cellMaps[size_t(dayIndex)].at(columnIndex).toMap();
}

QHash<int, QByteArray> WeekGridModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {DayRole, "day"}, {DayKeyRole, "dayKey"},           {WeekdayNameRole, "weekdayName"},
            {DateTextRole, "dateText"},   {TodayRole, "isToday"},     {SelectedRole, "isSelectedDay"},
            {CellsRole, "cells"}};
}

void WeekGridModel::setPlanner(PlannerController *planner)
{
    // The binding is handed rebuild() as its callback. When set() answers false, nothing is
    // signalled or rebuilt.
    if (!m_planner.set(planner, this, [this] { rebuild(); }))
        return;
    emit plannerChanged();
    rebuild();
}

QString WeekGridModel::title() const
{
    return week_texts::weekOpen + jalaliDayMonth(m_grid.days[0]) + weekJoin + jalaliDayMonth(m_grid.days[6]);
}

QVariantList WeekGridModel::columnList() const
{
    return m_columnMaps;
}

QVariantMap WeekGridModel::columnAt(int columnIndex, int) const
{
    return columnIndex >= 0 && columnIndex < m_columnMaps.size() ? m_columnMaps.at(columnIndex).toMap() : QVariantMap();
}

// Without a planner the general label is used, as for any space other than study.
QString WeekGridModel::newTaskLabel() const
{
    const PlannerController *planner = m_planner.get();
    return planner && planner->state().space() == Space::study ? week_texts::newStudyTask : week_texts::newTask;
}

QVariantMap WeekGridModel::texts() const
{
    return {{QStringLiteral("previousWeek"), week_texts::previousWeek}, {QStringLiteral("nextWeek"), week_texts::nextWeek},
            {QStringLiteral("hint"), hint},                 {QStringLiteral("columns"), columnsButton},
            {QStringLiteral("corner"), corner}};
}

std::vector<Task> WeekGridModel::cellTasks(int dayIndex, int columnIndex) const
{
    if (dayIndex < 0 || dayIndex > 6 || columnIndex < 0 || columnIndex >= int(m_grid.columns.size()))
        return {};
    return m_grid.cells[size_t(dayIndex)][size_t(columnIndex)];
}

// Only the shown week moves. The selected day stays where it was, so no row is selected while it
// is out of view and it shows again on return; meanwhile newTaskDay() falls back to today or the
// week's first day.
void WeekGridModel::previousWeek()
{
    m_weekStart = m_weekStart.addDays(-7);
    rebuild();
}

void WeekGridModel::nextWeek()
{
    m_weekStart = m_weekStart.addDays(7);
    rebuild();
}

// A key that can't be parsed is ignored and the old selection stays.
void WeekGridModel::selectCell(const QString &dayKey, const QString &columnId)
{
    if (const auto day = parseDateKey(dayKey))
        selectCell(*day, columnId);
}

// The column id is not checked here: rebuild() replaces it when the grid has no such column.
void WeekGridModel::selectCell(QDate day, const QString &columnId)
{
    if (!day.isValid())
        return;
    m_selectedDay = day;
    m_selectedColumnId = columnId;
    rebuild();
}

QDate WeekGridModel::newTaskDay() const
{
    return weekgrid::newTaskDay(m_grid.days, m_selectedDay, m_clock.today());
}

QString WeekGridModel::newTaskDayKey() const
{
    return dateKey(newTaskDay());
}

double WeekGridModel::cellWidth(double available, int count) const
{
    return weekgrid::cellWidth(available, count);
}

// The order matters: the grid comes first, then the selection is checked against its columns, then
// the maps are made from both, and the signals go out last so that listeners read finished data.
void WeekGridModel::rebuild()
{
    const PlannerController *planner = m_planner.get();
    const PlannerState state = planner ? planner->state() : PlannerState();
    m_grid = weekgrid::build(state, m_weekStart);

    // A selection whose column is gone (or none yet) falls back to the column of the current time.
    const bool selectionShown = m_selectedColumnId
                                && std::any_of(m_grid.columns.begin(), m_grid.columns.end(),
                                               [this](const Category &column) { return column.id == *m_selectedColumnId; });
    // This also covers a selected other column that vanishes, for example after a step to a week
    // that doesn't need it. If no column matches the current time the selection becomes empty, and
    // then no cell is marked selected.
    if (!selectionShown) {
        const QString now = m_clock.now().toLocalTime().toString(QStringLiteral("HH:mm"));
        const auto column = state.columnForTime(now);
        m_selectedColumnId = column ? std::optional<QString>(column->id) : std::nullopt;
    }
    m_columnMaps.clear();
    for (const Category &column : m_grid.columns) {
        // Both times are needed: a column with only one of them gets an empty range, and its title
        // is not flagged for showing beside a range.
        const bool timed = column.startTime && column.endTime;
        m_columnMaps.append(QVariantMap{
            {QStringLiteral("id"), column.id},
            {QStringLiteral("range"), timed ? toPersianDigits(*column.startTime + QString::fromUtf8(columntexts::rangeJoin) + *column.endTime) : QString()},
            {QStringLiteral("title"), column.title},
            {QStringLiteral("showTitle"), timed && !column.title.trimmed().isEmpty()},
            {QStringLiteral("timed"), timed},
        });
    }
    for (size_t d = 0; d < 7; ++d) {
        const QDate day = m_grid.days[d];
        const bool selectedDay = dateKey(day) == dateKey(m_selectedDay);
        QVariantList cells;
        cells.reserve(qsizetype(m_grid.columns.size()));
        for (size_t c = 0; c < m_grid.columns.size(); ++c) {
            const Category &column = m_grid.columns[c];
            cells.append(weekgrid::cellData(m_grid.cells[d][c], column, day,
                                            selectedDay && m_selectedColumnId == column.id));
        }
        m_cellMaps[d] = std::move(cells);
    }
    // Raised before the signals, so a binding woken by viewChanged already sees the new number.
    // The model always has seven rows, so dataChanged over rows 0 to 6 is enough and no reset is
    // needed.
    ++m_revision;
    emit dataChanged(index(0), index(6));
    emit viewChanged();
}

} // namespace vorela

#include "moc_week_grid_model.cpp"
