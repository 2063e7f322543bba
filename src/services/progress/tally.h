#pragma once

// Counting task-days: one task on one day on which it occurs, scored from 0 to 1 by that day's progress.

#include "data/models/task.h"

#include <QDate>
#include <QDateTime>
#include <optional>

namespace vorela {

// The score of the task's progress on the day: 1 when done; checks / checklistTotal, at most 0.99, while in
// progress with a checklist; 0.5 while in progress without one; 0 when failed or not started (also for a day
// without stored progress).
double taskScore(const Task &task, QDate day);

// What one task-day adds to every tally it falls into; worked out once and added to each.
struct TaskDay
{
    double score = 0;
    TaskStatus status = TaskStatus::none;
    qint64 spentSeconds = 0; // whole seconds, a running stopwatch counted up to `now`

    static TaskDay of(const Task &task, QDate day, const QDateTime &now);
    // The same from the day's stored progress (nullptr for a day without any).
    static TaskDay of(const DayProgress *progress, int checklistTotal, const QDateTime &now);
};

struct Tally
{
    int count = 0;    // task-days added
    double score = 0; // sum of their scores
    int done = 0;     // task-days by the day's status; the four add up to count
    int inProgress = 0;
    int failed = 0;
    int none = 0;
    qint64 spentSeconds = 0;

    // score / count × 100, unrounded; nothing while no task-day was added (a tally at 0 % has a value).
    std::optional<double> percent() const
    {
        if (count == 0)
            return std::nullopt;
        return score / count * 100.0;
    }

    void add(const TaskDay &taskDay);
    void add(const Task &task, QDate day, const QDateTime &now) { add(TaskDay::of(task, day, now)); }

    friend bool operator==(const Tally &, const Tally &) = default;
};

struct TaskTally
{
    Task task;
    Tally tally;
};

} // namespace vorela
