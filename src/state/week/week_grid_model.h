#pragma once

// The week screen's state: one Iran week (Saturday to Friday) of the current space as a table of days and
// columns. The columns are the space's timed columns by start, followed by "سایر ساعت‌ها" while a task of the
// shown week belongs to no timed column. A task's cell is decided by its days and its column, never by its
// start time. Weeks step by seven calendar days.
//
// Each row is one day; its cells (one per column) come as a list of maps, so a row can be laid out in QML
// without reaching into a second dimension.

#include "data/models/category.h"
#include "data/models/task.h"
#include "state/shared/planner_binding.h"

#include <QAbstractListModel>
#include <QDate>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>
#include <vector>

namespace vorela {

class Clock;
class PlannerController;
class PlannerState;

namespace weekgrid {

inline constexpr double kDayLabelWidth = 86;
inline constexpr double kMinCellWidth = 124;

// The column that gathers the tasks in no timed column of the current space. Never stored or synced.
const Category &otherColumn();
inline const QString kOtherColumnId = QStringLiteral("_other");

// Whether `task` belongs in `column` of the grid: by its column id, or, for the other column, when no timed
// column of the state's space has its column id (none, an untimed column, another space's, a deleted one).
bool inColumn(const PlannerState &state, const Task &task, const Category &column);

// The seven days of the week that opens on `weekStart`.
std::array<QDate, 7> weekDays(QDate weekStart);

// The grid's columns for those days: the timed columns, then the other column when some task needs it.
std::vector<Category> gridColumns(const PlannerState &state, const std::array<QDate, 7> &days);

// Every cell's width for `available` width inside the grid and `count` columns: an equal share, at least 124.
double cellWidth(double available, int count);

// The day a new task starts on: the selected day when it is in the week, else today when it is, else Saturday.
QDate newTaskDay(const std::array<QDate, 7> &days, QDate selectedDay, QDate today);

// One week of the grid: its days, its columns and each cell's tasks (by day, then column) in the day's order.
struct Grid
{
    std::array<QDate, 7> days;
    std::vector<Category> columns;
    std::array<std::vector<std::vector<Task>>, 7> cells;
};
Grid build(const PlannerState &state, QDate weekStart);

// What the grid shows of one cell: {columnId, count, selected}, and of its first task taskId, title, status,
// checks, total, reminder ("alarm", "notification" or ""), time and tally (its ticks, or "+" and the others).
QVariantMap cellData(const std::vector<Task> &tasks, const Category &column, QDate day, bool selected);

} // namespace weekgrid

class WeekGridModel : public QAbstractListModel
{
    Q_OBJECT
    Q_MOC_INCLUDE("state/shared/planner_controller.h")
    QML_ELEMENT
    Q_PROPERTY(vorela::PlannerController *planner READ planner WRITE setPlanner NOTIFY plannerChanged)
    Q_PROPERTY(QDate weekStart READ weekStart NOTIFY viewChanged)
    Q_PROPERTY(QString title READ title NOTIFY viewChanged)
    // One map per grid column: id, range (Persian digits, "" for an untimed column), title, timed.
    Q_PROPERTY(QVariantList columns READ columnList NOTIFY viewChanged)
    Q_PROPERTY(int columnCount READ gridColumnCount NOTIFY viewChanged)
    Q_PROPERTY(QDate selectedDay READ selectedDay NOTIFY viewChanged)
    Q_PROPERTY(QString newTaskDayKey READ newTaskDayKey NOTIFY viewChanged)
    Q_PROPERTY(QString selectedColumnId READ selectedColumnId NOTIFY viewChanged)
    Q_PROPERTY(QString newTaskLabel READ newTaskLabel NOTIFY viewChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    // Counts the grid's rebuilds: a binding on cellAt() passes it along to be evaluated again after each one.
    Q_PROPERTY(int revision READ revision NOTIFY viewChanged)

public:
    enum Role {
        DayRole = Qt::UserRole + 1,
        DayKeyRole,
        WeekdayNameRole,
        DateTextRole, // "(" + day and month + ")"
        TodayRole,
        SelectedRole, // the selected cell is on this day
        CellsRole,    // one map per column, see cellMap
    };
    Q_ENUM(Role)

    explicit WeekGridModel(QObject *parent = nullptr);
    // The clock must outlive the model.
    explicit WeekGridModel(const Clock &clock, QObject *parent = nullptr);
    ~WeekGridModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    PlannerController *planner() const { return m_planner.get(); }
    void setPlanner(PlannerController *planner);

    QDate weekStart() const { return m_weekStart; }
    const weekgrid::Grid &grid() const { return m_grid; }
    QString title() const;
    const std::vector<Category> &gridColumns() const { return m_grid.columns; }
    QVariantList columnList() const;
    int gridColumnCount() const { return int(m_grid.columns.size()); }
    QDate selectedDay() const { return m_selectedDay; }
    QString selectedColumnId() const { return m_selectedColumnId.value_or(QString()); }
    bool hasSelectedColumn() const { return m_selectedColumnId.has_value(); }
    QString newTaskLabel() const;
    QVariantMap texts() const;

    int revision() const { return m_revision; }
    // What one cell shows (see cellData): the map of CellsRole for day `dayIndex` and column `columnIndex`,
    // alone, so that a cell does not take the whole row's; an empty map outside the grid.
    Q_INVOKABLE QVariantMap cellAt(int dayIndex, int columnIndex, int revision = 0) const;
    // One map of `columns`, alone; an empty map outside the grid.
    Q_INVOKABLE QVariantMap columnAt(int columnIndex, int revision = 0) const;

    // The tasks of one cell, in the day's order.
    std::vector<Task> cellTasks(int dayIndex, int columnIndex) const;

    Q_INVOKABLE void previousWeek();
    Q_INVOKABLE void nextWeek();
    // Selects the cell of the day (a date key) and column; the sheet is opened by the screen.
    Q_INVOKABLE void selectCell(const QString &dayKey, const QString &columnId);
    void selectCell(QDate day, const QString &columnId);
    QDate newTaskDay() const;
    QString newTaskDayKey() const;
    // `count` is the grid's column count, passed so that a binding on it follows the columns too.
    Q_INVOKABLE double cellWidth(double available, int count) const;

signals:
    void plannerChanged();
    void viewChanged();

private:
    void rebuild();

    const Clock &m_clock;
    PlannerBinding m_planner;
    QDate m_weekStart;
    QDate m_selectedDay;
    std::optional<QString> m_selectedColumnId;
    weekgrid::Grid m_grid;
    // Each day's cell maps, made once per rebuild: every cell of a day reads them.
    std::array<QVariantList, 7> m_cellMaps;
    QVariantList m_columnMaps;
    int m_revision = 0;
};

} // namespace vorela
