#pragma once

// The only way screens change planner data, and the owner of the planner's state.
//
// Every change goes the same road: the record is stored through the repository, the state follows the store, the
// reminders are planned again (not waited for) and a sync is scheduled 2 seconds after the last change. A change
// of one task takes just that task from the store into the state and hands only it to the reminders; a sync, a
// column change and anything else that may touch many records reads the whole state again. lastChange() tells
// the state's followers which of the two it was, so that they too can redo only what a task touches.
// A sync that leaves changes unsent is tried again 30 seconds later. Both delays are one restartable timer each.
//
// Day operations (status, checklist, progress, stopwatch, pin) take the task's id and read the task from the
// store at that moment, never a caller's copy: the store sees every write at once, while the state is rebuilt only
// after a write. They do nothing when the task is gone or deleted.
//
// Signing out: beginSignOut() stops both timers and from then on nothing is written, schedules a sync or plans
// reminders (planning would set the old account's alarms again). The last send of unsent work is the
// repository's sendUnsent(). A controller made while no account is signed in starts that way.

#include "core/clock.h"
#include "core/one_shot_timer.h"
#include "state/shared/planner_state.h"

#include <QFuture>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace vorela {

class PlannerRepository;
class PlannerReminders;
class SpaceController;
class SyncRevision;

class PlannerController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(vorela::PlannerState state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool signingOut READ isSigningOut NOTIFY signingOutChanged)
public:
    struct Options
    {
        const Clock *clock = nullptr;      // the system clock when none
        OneShotTimerFactory makeTimer;     // event-loop timers when none
        std::chrono::milliseconds debounce{2000};
        std::chrono::milliseconds retry{30000};
    };

    // Builds the first state from the repository and the active space; does not sync and plans nothing.
    // Everything passed in must outlive the controller. Follows `spaces` from then on.
    PlannerController(PlannerRepository &repository, SpaceController &spaces, SyncRevision &revision,
                      PlannerReminders &reminders, Options options, QObject *parent = nullptr);
    PlannerController(PlannerRepository &repository, SpaceController &spaces, SyncRevision &revision,
                      PlannerReminders &reminders, QObject *parent = nullptr);
    ~PlannerController() override;

    const PlannerState &state() const { return m_state; }

    // What the records' last change was. `revision` rises with every change of the records (a change of space
    // alone keeps it): a follower that saw the revision before this one can take just `taskIds` when `whole` is
    // false; one that missed a change, or a whole change, reads everything again.
    struct Change
    {
        quint64 revision = 0;
        bool whole = true;
        QStringList taskIds;
    };
    const Change &lastChange() const { return m_change; }

    // Runs the repository's sync (a sync already under way sends nothing), then arms the retry when changes are
    // unsent, rebuilds the state (when the sync wrote any task or column), raises the sync revision and plans the
    // reminders, waiting for that. Never fails.
    QFuture<void> sync();
    // Restarts the 2-second debounce that runs sync().
    void syncSoon();
    // Plans every task's reminders from the current state (nothing while signing out). Fails as the scheduler fails.
    QFuture<void> rescheduleReminders();

    // Store failures (StoreError) reach the caller of every operation below.
    void saveTask(const Task &task);
    void deleteTask(const QString &taskId);
    // A page's changes to a task it showed: `edit` is applied to the task as stored at this moment (looked up by
    // id), so that what changed elsewhere meanwhile (a day's progress, the pin, a sync) is kept, and the result
    // is stored (updateTask) or stored deleted (deleteTask). False, with nothing written, when the task is gone
    // or already deleted.
    using TaskEdit = std::function<Task(const Task &current)>;
    bool updateTask(const QString &taskId, const TaskEdit &edit);
    bool deleteTask(const QString &taskId, const TaskEdit &edit);
    // A task from the service (the assistant): stored unless its id is dirty, state rebuilt, reminders planned
    // (waited for); no sync is scheduled.
    QFuture<void> applyServerTask(const Task &task);

    void setStatus(const QString &taskId, QDate day, TaskStatus status);
    void toggleCheck(const QString &taskId, QDate day, int index);
    void setProgress(const QString &taskId, QDate day, const DayProgress &progress);
    // At most one stopwatch runs over all tasks and days: starting one stops any other first.
    void startTimer(const QString &taskId, QDate day);
    // The full time spent that day (nothing is written when the stopwatch did not run).
    std::chrono::milliseconds stopTimer(const QString &taskId, QDate day);
    void resetTimer(const QString &taskId, QDate day);
    void togglePin(const QString &taskId);

    // Runs a day operation on a task and tells whether it turned the task's status on `day` into done: not done
    // before, done afterwards, the task still there. dayTurnedDone is emitted then.
    bool tracksDone(const QString &taskId, QDate day, const std::function<void()> &action);
    // Marks the day done by the task's id, as the snack bar's action after a stop does; tracked as above.
    // Nothing for an invalid date key.
    Q_INVOKABLE bool markDone(const QString &taskId, const QString &dayKey);

    // Stores a column with its sort order taken from its start time (minutes since midnight).
    void saveCategory(const Category &column);
    // Takes every task (both spaces) out of the column, then soft-deletes it. Nothing when it is gone or deleted.
    void deleteCategory(const QString &columnId);

    // From now on nothing is written, synced or planned: every write above is refused with one console line
    // (updateTask and deleteTask answer false), so that no record, reminder or sync is made without an account.
    void beginSignOut();
    bool isSigningOut() const { return m_signingOut; }

signals:
    void stateChanged();
    void dayTurnedDone(const QString &taskId, const QString &dayKey);
    void signingOutChanged();

private:
    // True, with one console line, when the account is leaving or gone.
    bool refuses(const char *what) const;
    void reload();
    void afterChange();
    // Whether the state holds what the store holds (no task or column was written since it was read, by this
    // controller or by anyone else); asked before a write of one task.
    bool inStep() const;
    // After a write of the task of `taskId` (made when the state was `wasInStep`): the state takes that task
    // from the store and the reminders of that task alone are planned again.
    void afterTaskChange(const QString &taskId, bool wasInStep);
    // True when the state could take just that task (else it was read whole).
    bool takeTask(const QString &taskId, bool wasInStep);
    std::optional<Task> liveTask(const QString &taskId) const;
    void storeDay(const Task &task, QDate day, const DayProgress &progress);
    void setDay(const Task &task, QDate day, const DayProgress &progress);
    void saveStopped(const Task &task, QDate day, const DayProgress &progress, const QDateTime &now);
    void startReschedule();
    // The reminders of the tasks named planned again (none: the same tasks, the time has moved on).
    QFuture<void> rescheduleChanged(const QStringList &taskIds);

    PlannerRepository &m_repository;
    SpaceController &m_spaces;
    SyncRevision &m_revision;
    PlannerReminders &m_reminders;
    const Clock &m_clock;
    Options m_options;
    std::unique_ptr<OneShotTimer> m_debounce;
    std::unique_ptr<OneShotTimer> m_retry;
    PlannerState m_state;
    Change m_change;
    quint64 m_storeRevision = 0; // the store's planner records revision the state holds
    bool m_remindersPlanned = false; // the whole list went to the reminders once
    bool m_signingOut = false;
};

} // namespace vorela
