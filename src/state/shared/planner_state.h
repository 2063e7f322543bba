#pragma once

// One picture of the planner: the live tasks and columns of both spaces and the active space. Copies share the
// lists; a change to one copy (applyTask) leaves the others as they were, and changes the lists in place when
// no other copy shares them. The queries marked "active space" look at that space only, the others at both.

#include "data/models/category.h"
#include "data/models/space.h"
#include "data/models/task.h"
#include "state/shared/task_day_index.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace vorela {

class PlannerRepository;

class PlannerState
{
    Q_GADGET
    // For QML: the records as their JSON maps.
    Q_PROPERTY(QString space READ spaceText)
    Q_PROPERTY(QVariantList tasks READ taskList)
    Q_PROPERTY(QVariantList columns READ columnList)
    Q_PROPERTY(QVariantMap categoryTitles READ categoryTitleMap)
    Q_PROPERTY(QString runningTaskId READ runningTaskId)
    Q_PROPERTY(QDate runningDay READ runningDay)
public:
    struct RunningTimer
    {
        Task task;
        QDate day;
    };

    PlannerState();
    PlannerState(std::vector<Task> allTasks, std::vector<Category> categories, Space space);
    // The state of what the repository lists now.
    static PlannerState load(const PlannerRepository &repository, Space space);

    // One task as the store holds it now, put in place of the state's task of that id: replaced where it stands,
    // added where ascending id order puts it (the order load() gives), or taken out when it is gone (nothing) or
    // deleted. The same list as a load() would give when the state came from one and nothing else changed.
    // False, with nothing changed, for a stored task that names another id (only a reload reads that as the
    // store lists it).
    bool applyTask(const QString &id, const std::optional<Task> &stored);

    const std::vector<Task> &allTasks() const { return m_data->tasks; }
    const std::vector<Category> &categories() const { return m_data->categories; }
    Space space() const { return m_space; }

    // Active space, in list order.
    std::vector<Task> tasks() const;
    // Active space: the tasks occurring on `day`, by start time, untimed ones last.
    std::vector<Task> tasksOn(QDate day) const;
    // The same for each of `days` (a week), in one pass over the tasks.
    std::vector<std::vector<Task>> tasksOnEach(std::span<const QDate> days) const;
    // The columns of `space` with both a start and an end, by start time.
    std::vector<Category> columnsOf(Space space) const;
    std::vector<Category> columns() const { return columnsOf(m_space); }
    // The first column of `inSpace` (the active space when none) holding the clock text; nothing without a time.
    std::optional<Category> columnForTime(const std::optional<QString> &time,
                                          std::optional<Space> inSpace = std::nullopt) const;
    const Category *category(const QString &id) const;
    const Task *taskById(const QString &id) const;
    QHash<QString, QString> categoryTitles() const;
    // The first running stopwatch over all tasks in list order and each task's days in stored order.
    std::optional<RunningTimer> runningTimer() const;

    PlannerState withSpace(Space space) const;

    QString spaceText() const { return spaceName(m_space); }
    QVariantList taskList() const;
    QVariantList columnList() const;
    QVariantMap categoryTitleMap() const;
    QString runningTaskId() const;
    QDate runningDay() const;
    Q_INVOKABLE QVariantList tasksOnDay(QDate day) const;
    Q_INVOKABLE QVariantMap taskMap(const QString &id) const;

private:
    struct Data
    {
        std::vector<Task> tasks;
        std::vector<Category> categories;
        // Ids strictly ascending (as the store lists them): found by halving, and no index is kept.
        bool byId = false;
        QHash<QString, qsizetype> taskIndex; // otherwise: the first task of each id
        // The tasks' days, kept with ascending ids only (a list in another order is read whole, as it always was).
        TaskDayIndex days;
        // What the columns are asked for most, worked out once (columns change only with a new state): the first
        // column of each id, the titles by id (the last column of an id gives its title) and each space's timed
        // columns by start.
        QHash<QString, qsizetype> categoryIndex;
        QHash<QString, QString> titles;
        std::array<std::vector<Category>, 2> timed;
    };
    // Where the task of `id` is, or where it would go; `found` tells which.
    std::size_t position(const QString &id, bool &found) const;
    void detach();

    std::shared_ptr<Data> m_data; // never changed while shared
    Space m_space = Space::daily;
};

} // namespace vorela
