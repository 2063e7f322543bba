/*
 * Turns a task's progress on one day into a score, a status and seconds, then adds them to running
 * sums. TaskDay::of does the scoring, so its result can go into several tallies without being
 * worked out again.
 */
#include "services/progress/tally.h"

#include <algorithm>

namespace vorela {
namespace {

// Three of four checks give 0.75; four of four are held at 0.99, as are more checks than the
// checklist has.
double scoreOf(const DayProgress &progress, int checklistTotal)
{
    switch (progress.status) {
    case TaskStatus::done:
        return 1.0;
    case TaskStatus::inProgress:
        // In progress is never a full score, not even with every check ticked.
        if (checklistTotal > 0)
            return std::clamp(double(progress.checks) / checklistTotal, 0.0, 0.99);
        return 0.5;
    case TaskStatus::failed:
    case TaskStatus::none:
        break;
    }
    return 0.0;
}

} // namespace

double taskScore(const Task &task, QDate day) { return scoreOf(task.progressOn(day), task.checklistTotal); }

TaskDay TaskDay::of(const Task &task, QDate day, const QDateTime &now)
{
    const DayProgress progress = task.progressOn(day);
    return of(&progress, task.checklistTotal, now);
}

TaskDay TaskDay::of(const DayProgress *progress, int checklistTotal, const QDateTime &now)
{
    // The default still counts once added: it raises count and none, and so lowers the percent.
    if (!progress)
        return TaskDay{};
    const auto elapsed = progress->elapsed(now);
    // The remainder is dropped per task-day, before any summing: a count of 1999 gives 1 second.
    return TaskDay{scoreOf(*progress, checklistTotal), progress->status, qint64(elapsed.count() / 1000)};
}

void Tally::add(const TaskDay &taskDay)
{
    ++count;
    score += taskDay.score;
    spentSeconds += taskDay.spentSeconds;
    switch (taskDay.status) {
    case TaskStatus::none:
        ++none;
        break;
    case TaskStatus::inProgress:
        ++inProgress;
        break;
    case TaskStatus::done:
        ++done;
        break;
    case TaskStatus::failed:
        ++failed;
        break;
    }
}

} // namespace vorela
