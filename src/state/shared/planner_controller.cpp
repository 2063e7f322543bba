/*
 * Keeps the planner state in memory in step with the repository, and lets reminders and syncing
 * follow each change. A task edit notes whether the state matches the store's revision, writes
 * through the repository, then replaces that one task in the state or reloads everything;
 * stateChanged, reminder planning and a delayed sync come after. A sync reloads only when the
 * store's revision has moved, and arms a retry while changes remain unsent. Once beginSignOut has
 * run, edits are refused and new syncs and reminder planning do nothing.
 */
#include "state/shared/planner_controller.h"

#include "core/messages.h"
#include "core/utils/dates.h"
#include "data/repositories/planner_repository.h"
#include "state/shared/planner_reminders.h"
#include "state/shared/space_controller.h"
#include "state/shared/sync_revision.h"

#include <QDebug>
#include <QPromise>

namespace vorela {

namespace {

// Rethrows the failure only to learn its type: an Error is logged with message(), another standard
// exception with what(), and the rest without a reason.
void logFailure(const char *what, const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Error &e) {
        qInfo().noquote() << "PlannerController:" << what << "failed -" << e.message();
    } catch (const std::exception &e) {
        qInfo().noquote() << "PlannerController:" << what << "failed -" << e.what();
    } catch (...) {
        qInfo().noquote() << "PlannerController:" << what << "failed";
    }
}

// The same future with its failure logged and dropped.
QFuture<void> quietly(QFuture<void> future, const char *what)
{
    // The result counts as a success after a failure, so a continuation chained to it still runs;
    // sync needs this to finish its promise.
    return future.onFailed([what] { logFailure(what, std::current_exception()); });
}

} // namespace

PlannerController::PlannerController(PlannerRepository &repository, SpaceController &spaces, SyncRevision &revision,
                                     PlannerReminders &reminders, QObject *parent)
    : PlannerController(repository, spaces, revision, reminders, Options{}, parent)
{
}

PlannerController::PlannerController(PlannerRepository &repository, SpaceController &spaces, SyncRevision &revision,
                                     PlannerReminders &reminders, Options options, QObject *parent)
    : QObject(parent), m_repository(repository), m_spaces(spaces), m_revision(revision), m_reminders(reminders),
      m_clock(options.clock ? *options.clock : SystemClock::instance()), m_options(std::move(options))
{
    // Both timers end in the same sync: the debounce one runs it after an edit, the retry one
    // after a sync that left changes unsent.
    const OneShotTimerFactory make = m_options.makeTimer ? m_options.makeTimer : OneShotTimerFactory(&qtOneShotTimer);
    m_debounce = make(QStringLiteral("debounce"));
    m_retry = make(QStringLiteral("retry"));
    m_debounce->setCallback([this] { sync(); });
    m_retry->setCallback([this] { sync(); });

    // Derives the new state from the loaded one instead of reloading; m_change keeps its number,
    // since no record changed.
    connect(&m_spaces, &SpaceController::spaceChanged, this, [this] {
        m_state = m_state.withSpace(m_spaces.space());
        emit stateChanged();
    });
    m_storeRevision = m_repository.plannerRecordsRevision();
    m_state = PlannerState::load(m_repository, m_spaces.space());
}

// The first check in the methods that write records: true tells the caller to return before it
// touches the repository.
bool PlannerController::refuses(const char *what) const
{
    if (!m_signingOut)
        return false;
    // The account is leaving (or already gone): a record written now would be cleared with the store or, worse,
    // sent by the next account that signs in.
    qWarning().noquote() << "PlannerController: refused" << what << "- no account is signed in";
    return true;
}

PlannerController::~PlannerController()
{
    // The callbacks capture this, so neither timer may fire once destruction has begun.
    m_debounce->stop();
    m_retry->stop();
}

void PlannerController::reload()
{
    // Taken before the load. If the store moved from 7 to 8 while loading, m_storeRevision would
    // stay at 7, inStep would answer false and the next change would reload; read afterwards, 8
    // would hide that write.
    const quint64 revision = m_repository.plannerRecordsRevision();
    m_state = PlannerState::load(m_repository, m_spaces.space());
    m_storeRevision = revision;
    // Raised before stateChanged, so listeners find the new number. A whole reload is marked by
    // true and no ids, a single task by false and its id in takeTask.
    m_change = {m_change.revision + 1, true, {}};
    emit stateChanged();
}

bool PlannerController::inStep() const
{
    return m_repository.plannerRecordsRevision() == m_storeRevision;
}

// Brings one written task into the state, falling back to a reload when the state was already
// behind or cannot apply it. wasInStep must be measured before the write: afterwards the revision
// cannot tell this write from an earlier one that was missed. False means everything was reloaded,
// so callers then plan the reminders for the whole list.
bool PlannerController::takeTask(const QString &taskId, bool wasInStep)
{
    const quint64 revision = m_repository.plannerRecordsRevision();
    if (!wasInStep || !m_state.applyTask(taskId, m_repository.task(taskId))) {
        reload();
        return false;
    }
    m_storeRevision = revision;
    m_change = {m_change.revision + 1, false, {taskId}};
    emit stateChanged();
    return true;
}

void PlannerController::afterTaskChange(const QString &taskId, bool wasInStep)
{
    if (takeTask(taskId, wasInStep))
        quietly(rescheduleChanged({taskId}), "planning reminders");
    else
        startReschedule();
    syncSoon();
}

QFuture<void> PlannerController::rescheduleChanged(const QStringList &taskIds)
{
    if (m_signingOut)
        return QtFuture::makeReadyFuture();
    // The reminders hear of single changes only after this controller handed them the whole list once.
    if (!m_remindersPlanned)
        return rescheduleReminders();
    // A throw becomes a failed future, so callers handle it the same way as a failure that comes
    // later.
    try {
        return m_reminders.rescheduleChanged(m_state.allTasks(), m_state.categoryTitles(), taskIds);
    } catch (...) {
        return QtFuture::makeExceptionalFuture(std::current_exception());
    }
}

void PlannerController::startReschedule()
{
    quietly(rescheduleReminders(), "planning reminders");
}

// Serves column changes, which can touch many tasks at once, so the state and the reminders are
// rebuilt whole.
void PlannerController::afterChange()
{
    reload();
    startReschedule();
    syncSoon();
}

QFuture<void> PlannerController::rescheduleReminders()
{
    if (m_signingOut) // the old account's alarms must not be set again
        return QtFuture::makeReadyFuture();
    try {
        m_remindersPlanned = true;
        return m_reminders.reschedule(m_state.allTasks(), m_state.categoryTitles());
    } catch (...) {
        return QtFuture::makeExceptionalFuture(std::current_exception());
    }
}

void PlannerController::syncSoon()
{
    if (m_signingOut)
        return;
    m_debounce->start(m_options.debounce);
}

// The returned future finishes after the reload and the reminder planning, not with the request. A
// failed request is logged and the remaining steps still run, so records it wrote before failing
// are taken up too.
QFuture<void> PlannerController::sync()
{
    if (m_signingOut)
        return QtFuture::makeReadyFuture();
    // This run replaces a waiting retry; a new one is armed below if changes are still unsent.
    m_retry->stop();

    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> done = promise->future();
    QFuture<void> synced;
    try {
        synced = m_repository.sync();
    } catch (...) {
        synced = QtFuture::makeExceptionalFuture(std::current_exception());
    }
    synced
        .then(this,
              [this, promise](QFuture<void> finished) {
                  try {
                      finished.waitForFinished();
                  } catch (...) {
                      logFailure("sync", std::current_exception());
                  }
                  if (m_signingOut) { // signing out began while the request ran: arm and plan nothing
                      promise->finish();
                      return;
                  }
                  // Asked after success and failure alike: a failed sync is repeated only while
                  // something waits to be sent.
                  if (m_repository.hasUnsentChanges())
                      m_retry->start(m_options.retry);
                  // A sync that wrote no task and no column (it only confirmed what was sent) leaves the
                  // state as it is: reading 100,000 tasks again would give the same list.
                  bool whole = true;
                  // If the reload throws, whole is already true, and the reminders are planned
                  // from the state still held.
                  try {
                      whole = !inStep();
                      if (whole)
                          reload();
                  } catch (...) {
                      logFailure("reloading after the sync", std::current_exception());
                  }
                  m_revision.bump();
                  // The empty list names no changed task, but rescheduleChanged still hands over
                  // the whole list if that has not happened yet.
                  QFuture<void> planned = whole ? rescheduleReminders() : rescheduleChanged({});
                  quietly(planned, "planning reminders").then(this, [promise] { promise->finish(); });
              })
        .onCanceled(this, [promise] { promise->finish(); });
    return done;
}

void PlannerController::saveTask(const Task &task)
{
    if (refuses("saving a task"))
        return;
    const bool wasInStep = inStep();
    m_repository.saveTask(task);
    afterTaskChange(task.id, wasInStep);
}

void PlannerController::deleteTask(const QString &taskId)
{
    // An edit that changes nothing, so the task is deleted as the store holds it.
    deleteTask(taskId, [](const Task &current) { return current; });
}

bool PlannerController::updateTask(const QString &taskId, const TaskEdit &edit)
{
    if (refuses("saving a task"))
        return false;
    // The edit is applied to the stored task, not to one the caller may have held for a while, so
    // newer changes to other fields survive.
    const auto current = liveTask(taskId);
    if (!current)
        return false;
    Task edited = edit(*current);
    // The edit may return a task with another id; restoring it keeps the save on the record that
    // was looked up.
    edited.id = current->id;
    saveTask(edited);
    return true;
}

bool PlannerController::deleteTask(const QString &taskId, const TaskEdit &edit)
{
    if (refuses("deleting a task"))
        return false;
    const auto current = liveTask(taskId);
    if (!current)
        return false;
    Task task = edit(*current);
    task.id = current->id;
    const bool wasInStep = inStep();
    m_repository.deleteTask(task);
    // Progress is kept per day, so every day is searched: a stopwatch still running on any of them
    // has to be hidden with the task.
    const bool running = std::any_of(task.progress.begin(), task.progress.end(),
                                     [](const ProgressMap::Entry &day) { return day.second.isRunning(); });
    if (running)
        m_reminders.hideStopwatch(task.id);
    afterTaskChange(task.id, wasInStep);
    return true;
}

// Runs the action between two reads of the task and reports only the step into done. From none to
// done it emits dayTurnedDone and answers true; a day that was already done answers false, and so
// does an action that was refused or left another status.
bool PlannerController::tracksDone(const QString &taskId, QDate day, const std::function<void()> &action)
{
    const auto before = liveTask(taskId);
    const bool wasDone = before && before->progressOn(day).status == TaskStatus::done;
    action();
    if (wasDone)
        return false;
    const auto after = liveTask(taskId);
    if (!after || after->progressOn(day).status != TaskStatus::done)
        return false;
    emit dayTurnedDone(taskId, dateKey(day));
    return true;
}

bool PlannerController::markDone(const QString &taskId, const QString &dayKey)
{
    const auto day = parseDateKey(dayKey);
    if (!day)
        return false;
    bool turned = false;
    guarded("marking a day done",
            [&] { turned = tracksDone(taskId, *day, [&] { setStatus(taskId, *day, TaskStatus::done); }); });
    return turned;
}

// Unlike a local save, this asks for no sync afterwards. The future follows the reminder planning
// and can carry its failure, as it does not pass through quietly.
QFuture<void> PlannerController::applyServerTask(const Task &task)
{
    if (refuses("storing a task from the service"))
        return QtFuture::makeReadyFuture();
    const bool wasInStep = inStep();
    m_repository.applyFromServer(task);
    if (!takeTask(task.id, wasInStep))
        return rescheduleReminders();
    return rescheduleChanged({task.id});
}

// Reads the repository rather than m_state, and treats a task marked deleted as absent, so edits
// cannot revive it.
std::optional<Task> PlannerController::liveTask(const QString &taskId) const
{
    auto task = m_repository.task(taskId);
    if (!task || task->isDeleted())
        return std::nullopt;
    return task;
}

void PlannerController::storeDay(const Task &task, QDate day, const DayProgress &progress)
{
    saveTask(task.withProgress(day, progress));
}

void PlannerController::setProgress(const QString &taskId, QDate day, const DayProgress &progress)
{
    if (refuses("changing a day"))
        return;
    if (const auto task = liveTask(taskId))
        storeDay(*task, day, progress);
}

// Closing a day as done or failed also ends its running stopwatch; a plain save would leave it
// counting on a closed day. Other statuses let it run on.
void PlannerController::setDay(const Task &task, QDate day, const DayProgress &progress)
{
    const bool closes = progress.status == TaskStatus::done || progress.status == TaskStatus::failed;
    if (closes && progress.isRunning())
        saveStopped(task, day, progress, m_clock.now());
    else
        storeDay(task, day, progress);
}

void PlannerController::saveStopped(const Task &task, QDate day, const DayProgress &progress, const QDateTime &now)
{
    // The elapsed time replaces the stored seconds rather than being added to them, and the cast
    // drops the fraction: 90,700 ms is stored as 90.
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(progress.elapsed(now)).count();
    storeDay(task, day, progress.copyWith({.spentSeconds = seconds, .stopTimer = true}));
    m_reminders.hideStopwatch(task.id);
}

void PlannerController::setStatus(const QString &taskId, QDate day, TaskStatus status)
{
    if (refuses("changing a day"))
        return;
    const auto task = liveTask(taskId);
    if (!task)
        return;
    const DayProgress current = task->progressOn(day);
    // The ticks follow the status. With 3 of 5 boxes ticked, done stores 5, failed or none stores
    // 0, and inProgress keeps 3.
    int checks = current.checks;
    if (status == TaskStatus::done)
        checks = task->checklistTotal;
    else if (status == TaskStatus::failed || status == TaskStatus::none)
        checks = 0;
    setDay(*task, day, current.copyWith({.status = status, .checks = checks}));
}

void PlannerController::toggleCheck(const QString &taskId, QDate day, int index)
{
    if (refuses("ticking a checklist"))
        return;
    if (index < 0)
        return;
    const auto task = liveTask(taskId);
    if (!task)
        return;
    const DayProgress current = task->progressOn(day);
    // Tapping the last ticked box unticks it; any other box ticks every box up to and including it.
    const int checks = current.checks == index + 1 ? index : index + 1;
    // With 2 of 4 boxes ticked, index 1 leaves 1 and inProgress, while index 3 gives 4 and done.
    // With only the first ticked, index 0 gives 0 and none.
    const TaskStatus status = checks >= task->checklistTotal ? TaskStatus::done
        : checks > 0                                         ? TaskStatus::inProgress
                                                             : TaskStatus::none;
    setDay(*task, day, current.copyWith({.status = status, .checks = checks}));
}

void PlannerController::startTimer(const QString &taskId, QDate day)
{
    if (refuses("starting a stopwatch"))
        return;
    // Checked before anything is stopped, so a missing task does not end the stopwatch that is
    // running elsewhere.
    if (!liveTask(taskId))
        return;
    // A stopwatch running on another task, or on another day of this one, is stopped first so that
    // its time is saved. The same task and day is left alone and returns below as already running.
    if (const auto running = m_state.runningTimer(); running && (running->task.id != taskId || running->day != day))
        stopTimer(running->task.id, running->day);

    const auto task = liveTask(taskId); // again: stopping may have written it
    if (!task)
        return;
    const DayProgress current = task->progressOn(day);
    if (current.isRunning())
        return;
    const QDateTime now = m_clock.now();
    // A done day stays done while more time is recorded; any other status, failed included,
    // becomes inProgress.
    const TaskStatus status = current.status == TaskStatus::done ? TaskStatus::done : TaskStatus::inProgress;
    storeDay(*task, day, current.copyWith({.status = status, .timerStartedAt = now}));
    m_reminders.showStopwatch(*task, std::chrono::seconds(current.spentSeconds), now);
}

// Answers the day's total time: the stored whole seconds when nothing runs, otherwise the elapsed
// milliseconds, which can be slightly more than what was saved. A refused call or a missing task
// gives zero.
std::chrono::milliseconds PlannerController::stopTimer(const QString &taskId, QDate day)
{
    if (refuses("stopping a stopwatch"))
        return std::chrono::milliseconds(0);
    const auto task = liveTask(taskId);
    if (!task)
        return std::chrono::milliseconds(0);
    const DayProgress current = task->progressOn(day);
    if (!current.isRunning())
        return std::chrono::seconds(current.spentSeconds);
    // One reading of the clock serves both the save and the answer, so the two agree.
    const QDateTime now = m_clock.now();
    saveStopped(*task, day, current, now);
    return current.elapsed(now);
}

void PlannerController::resetTimer(const QString &taskId, QDate day)
{
    if (refuses("resetting a stopwatch"))
        return;
    const auto task = liveTask(taskId);
    if (!task)
        return;
    // Clears the seconds and the running start in one save; the day's status and ticks stay as
    // they are.
    storeDay(*task, day, task->progressOn(day).copyWith({.spentSeconds = 0, .stopTimer = true}));
    m_reminders.hideStopwatch(task->id);
}

void PlannerController::togglePin(const QString &taskId)
{
    if (refuses("pinning a task"))
        return;
    if (const auto task = liveTask(taskId))
        saveTask(task->copyWith({.pinned = !task->pinned}));
}

void PlannerController::saveCategory(const Category &column)
{
    if (refuses("saving a column"))
        return;
    Category stored = column;
    // A start time that converts to minutes overrides the given sortOrder, so such columns are
    // ordered by time; one that does not convert leaves the order as it came.
    if (column.startTime) {
        if (const auto minutes = minutesOf(*column.startTime))
            stored.sortOrder = *minutes;
    }
    m_repository.saveCategory(stored);
    afterChange();
}

void PlannerController::deleteCategory(const QString &columnId)
{
    if (refuses("deleting a column"))
        return;
    const auto column = m_repository.category(columnId);
    if (!column || column->isDeleted())
        return;
    // The tasks let go of the column before it is marked deleted, so none is left naming a deleted
    // one. They are written straight to the repository, which lets the single afterChange below do
    // one reload for all of them.
    for (const Task &task : m_repository.tasks()) {
        if (task.categoryId == columnId)
            m_repository.saveTask(task.copyWith({.clearCategory = true}));
    }
    m_repository.saveCategory(column->copyWith({.deletedAt = m_clock.now()}));
    afterChange();
}

// May be called again: the timers are stopped each time, but the flag is set and signalled once. A
// request already under way is not cancelled; its continuation in sync sees the flag and stops
// there.
void PlannerController::beginSignOut()
{
    m_debounce->stop();
    m_retry->stop();
    if (m_signingOut)
        return;
    m_signingOut = true;
    emit signingOutChanged();
}

} // namespace vorela

#include "moc_planner_controller.cpp"
