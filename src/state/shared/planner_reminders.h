#pragma once

// What the planner asks of the reminder scheduler. The program hands the planner controller an adapter over the
// scheduler; tests hand it a recorder.

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <vector>

namespace vorela {

struct Task;

class PlannerReminders
{
public:
    virtual ~PlannerReminders() = default;

    // Plans the reminders of every task (both spaces) again; `columnTitles` maps column ids to titles. Overlapping
    // calls are the scheduler's to order.
    virtual QFuture<void> reschedule(const std::vector<Task> &tasks, const QHash<QString, QString> &columnTitles) = 0;
    // The same after a change of the tasks named in `changedIds` alone (edited, new, deleted or gone): `tasks` is
    // the whole new list, which differs from the one given last only in those. An implementation may plan just
    // what they touch; this one plans everything again.
    virtual QFuture<void> rescheduleChanged(const std::vector<Task> &tasks, const QHash<QString, QString> &columnTitles,
                                            const QStringList &changedIds)
    {
        Q_UNUSED(changedIds);
        return reschedule(tasks, columnTitles);
    }
    // A task's stopwatch started (with the time spent that day before) or stopped, was reset or its task deleted.
    virtual void showStopwatch(const Task &task, std::chrono::seconds spentBefore, const QDateTime &startedAt) = 0;
    virtual void hideStopwatch(const QString &taskId) = 0;
};

} // namespace vorela
