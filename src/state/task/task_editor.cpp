/*
 * Turns each change made on a task page into an altered copy of one working task, and hands that
 * copy to the planner only when the page saves. The taskeditor functions compute the copies
 * without touching shared state. TaskEditorController holds the working copy in m_task and passes
 * every new version through update(), which tells QML to read the properties again. A page starts
 * with openNew or openTask, since saving is refused until one of them succeeds. For an existing
 * task m_opened keeps the copy from opening time, and save and remove compare against it to carry
 * over just the fields edited here.
 */
#include "state/task/task_editor.h"

#include "core/column_labels.h"
#include "core/messages.h"
#include "core/utils/dates.h"
#include "data/models/category.h"
#include "state/shared/planner_controller.h"
#include "state/shared/planner_state.h"
#include "state/shared/services.h"
#include "state/task/task_texts.h"

#include <QUuid>

#include <algorithm>

namespace vorela {

namespace taskeditor {

namespace {
// Pads with zeros to at least two characters, so 7 becomes "07"; larger numbers are not cut, which
// leaves the range to the caller.
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// QChar::isDigit would also accept Persian and other Unicode digits; stored clock texts count as
// readable only with 0 to 9.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
} // namespace

// Reads the hour as `now` expresses it, so the caller converts to local time first. An exact hour
// also moves on: 14:00 gives "15:00".
QString nextRoundHour(const QDateTime &now)
{
    return twoDigits((now.time().hour() + 1) % 24) + QStringLiteral(":00");
}

QString clockOf(int hour, int minute)
{
    return twoDigits(hour) + QLatin1Char(':') + twoDigits(minute);
}

std::optional<QTime> parseClock(const std::optional<QString> &text)
{
    if (!text || text->size() != 5 || text->at(2) != u':')
        return std::nullopt;
    // Position 2 was checked above as the colon. With the other four known to be digits, toInt
    // cannot fail below and only the upper bounds are left to test.
    for (int i : {0, 1, 3, 4}) {
        if (!isAsciiDigit(text->at(i)))
            return std::nullopt;
    }
    const int hour = text->left(2).toInt();
    const int minute = text->mid(3, 2).toInt();
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return QTime(hour, minute);
}

QTime pickerStart(const std::optional<QString> &stored, const QDateTime &now)
{
    if (const auto time = parseClock(stored))
        return *time;
    // Seconds are dropped, because the picker and the stored texts work in whole minutes.
    const QTime local = now.toLocalTime().time();
    return QTime(local.hour(), local.minute());
}

// The start time is settled before the column, because without a named column the column is looked
// up from that time. Opened at 14:20 with no column, the task starts at "15:00" and takes the
// column found for "15:00", if there is one. A named column without a start time still receives
// the task, at the next whole hour.
Task newTask(const PlannerState &state, QDate day, const QString &columnId, const QDateTime &now, const QString &id)
{
    const Category *named = columnId.isEmpty() ? nullptr : state.category(columnId);
    const QString start = named && named->startTime ? *named->startTime : nextRoundHour(now.toLocalTime());

    Task task;
    task.id = id;
    task.date = dateKey(day);
    task.space = state.space();
    if (named)
        task.categoryId = named->id;
    else if (const auto holding = state.columnForTime(start))
        task.categoryId = holding->id;
    task.startTime = start;
    task.repeat = TaskRepeat::none;
    task.checklistTotal = 1;
    task.reminderType = ReminderType::alarm;
    task.reminderOffsetMinutes = 0;
    task.notifyBeforeMinutes = earlyDefault;
    task.pinned = false;
    return task;
}

// The start time stays and the column is looked up again in the new space. When none is found the
// column is cleared, so the task does not go on pointing at the one it had before the switch.
Task selectSpace(const Task &task, Space space, const PlannerState &state)
{
    const auto column = state.columnForTime(task.startTime, space);
    if (column)
        return task.copyWith({.space = space, .categoryId = column->id});
    return task.copyWith({.space = space, .clearCategory = true});
}

Task selectColumn(const Task &task, const Category &column)
{
    // A start the column already holds is kept; otherwise it moves to the column's own start. For
    // a column from 08:00 to 12:00, a task at 09:30 stays put while one at 15:00 moves to 08:00.
    // The end time is not changed.
    const bool holds = task.startTime && column.contains(*task.startTime);
    if (holds || !column.startTime)
        return task.copyWith({.categoryId = column.id});
    return task.copyWith({.categoryId = column.id, .startTime = column.startTime});
}

Task setTime(const Task &task, bool isStart, int hour, int minute, const PlannerState &state)
{
    const QString time = clockOf(hour, minute);
    // Only the start decides the column, so a new end time leaves the column as it is.
    if (!isStart)
        return task.copyWith({.endTime = time});
    const auto column = state.columnForTime(time, task.space);
    if (column)
        return task.copyWith({.categoryId = column->id, .startTime = time});
    return task.copyWith({.clearCategory = true, .startTime = time});
}

// Choosing none also sets the early notice to 0, which is its off value. Going back to another
// type does not restore the earlier number of minutes.
Task setReminderType(const Task &task, ReminderType type)
{
    if (type == ReminderType::none)
        return task.copyWith({.reminderType = type, .notifyBeforeMinutes = 0});
    return task.copyWith({.reminderType = type});
}

// Switching on sets the default of 10 minutes whatever was there before, so 30 minutes switched
// off and on again comes back as 10.
Task setEarlyNotification(const Task &task, bool on)
{
    return task.copyWith({.notifyBeforeMinutes = on ? earlyDefault : 0});
}

Task setRepeat(const Task &task, TaskRepeat repeat)
{
    // A weekly rule needs a day to fall on, so an empty list receives the weekday of the task's
    // date. Days already chosen are kept, also under the other rules, so switching away from
    // weekly and back does not lose them.
    if (repeat == TaskRepeat::weekly && task.weekdays.isEmpty()) {
        if (const auto day = parseDateKey(task.date))
            return task.copyWith({.repeat = repeat, .weekdays = QList<int>{iranWeekday(*day)}});
    }
    return task.copyWith({.repeat = repeat});
}

Task toggleWeekday(const Task &task, int weekday)
{
    if (weekday < 0 || weekday > 6)
        return task;
    QList<int> days = task.weekdays;
    if (days.contains(weekday))
        days.removeAll(weekday);
    else
        days.append(weekday);
    // List comparison depends on order, and applyChangedFields compares these lists. Sorting
    // without duplicates makes a day switched on and off again equal to an opened list that was in
    // order. Toggling 2 in {4, 1} gives {1, 2, 4}.
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    return task.copyWith({.weekdays = days});
}

std::optional<Task> prepareSave(const Task &working, const QString &title, const QString &description)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return working.copyWith({.title = trimmed, .description = description.trimmed()});
}

namespace {
// Each field the page edits, once: applied to `out` from `edited` when `take` says so for that field.
template <typename Take> void eachEditorField(Task &out, const Task &edited, bool withTexts, Take take)
{
    // `member` is a pointer to a Task member, so one generic lambda serves fields of different
    // types, and `take` can use the same pointer to look at other tasks.
    auto field = [&](auto member) {
        if (take(member))
            out.*member = edited.*member;
    };
    if (withTexts) {
        field(&Task::title);
        field(&Task::description);
    }
    // A field missing from this list keeps the value `out` came with. A new editable field has to
    // be added here, or its edits are lost when an existing task is saved or the page is saved as
    // a new task.
    field(&Task::space);
    field(&Task::categoryId);
    field(&Task::date);
    field(&Task::repeat);
    field(&Task::weekdays);
    field(&Task::startTime);
    field(&Task::endTime);
    field(&Task::checklistTotal);
    field(&Task::reminderType);
    field(&Task::reminderOffsetMinutes);
    field(&Task::notifyBeforeMinutes);
}
} // namespace

Task applyEditorFields(const Task &current, const Task &edited, bool withTexts)
{
    Task out = current;
    eachEditorField(out, edited, withTexts, [](auto) { return true; });
    return out;
}

Task applyChangedFields(const Task &current, const Task &opened, const Task &edited, bool withTexts)
{
    Task out = current;
    // The test is against `opened`, not `current`. If the task opened at 09:00 and is now stored
    // at 10:00, a page still showing 09:00 leaves 10:00 in place, while a page changed to 11:00
    // stores 11:00.
    eachEditorField(out, edited, withTexts, [&](auto member) { return !(edited.*member == opened.*member); });
    return out;
}

Task asNewTask(const Task &edited, const QString &id)
{
    Task fresh;
    // The id is not among the fields copied next, so the edited task's id cannot replace it.
    fresh.id = id;
    return applyEditorFields(fresh, edited);
}

QString deleteQuestion(const Task &task)
{
    return task.repeat == TaskRepeat::none ? VORELA_TT(deleteOne) : VORELA_TT(deleteRepeating);
}

} // namespace taskeditor

namespace {
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
} // namespace

TaskEditorController::TaskEditorController(QObject *parent) : QObject(parent) {}

// Passing null is allowed: planner() then falls back to the registry's controller the next time it
// is needed.
void TaskEditorController::setPlanner(PlannerController *planner)
{
    if (m_planner == planner)
        return;
    // Must come before the new connection overwrites the handle; otherwise the former planner
    // would keep triggering columnsChanged.
    disconnect(m_stateConnection);
    m_planner = planner;
    if (planner)
        m_stateConnection = connect(planner, &PlannerController::stateChanged, this, &TaskEditorController::columnsChanged);
    emit plannerChanged();
    emit columnsChanged();
}

QObject *TaskEditorController::plannerObject() const
{
    return m_planner.data();
}

void TaskEditorController::setPlannerObject(QObject *planner)
{
    // An object of another type casts to null and so clears the planner.
    setPlanner(qobject_cast<PlannerController *>(planner));
}

// m_planner is a QPointer and turns null when its planner is destroyed, so the registry is asked
// again after that as well.
PlannerController *TaskEditorController::planner() const
{
    if (m_planner)
        return m_planner;
    // No planner was given: the registry's, followed from now on. A getter may run this, so nothing is emitted.
    if (Services *services = Services::instance()) {
        auto *self = const_cast<TaskEditorController *>(this);
        self->m_planner = &services->planner();
        self->m_stateConnection = connect(self->m_planner, &PlannerController::stateChanged, self,
                                          &TaskEditorController::columnsChanged);
        return m_planner;
    }
    return nullptr;
}

const Clock &TaskEditorController::clock() const
{
    if (m_clock)
        return *m_clock;
    if (const Services *services = Services::instance())
        return services->clock();
    return SystemClock::instance();
}

// The copy is assigned before the signals go out, because handlers read the properties at once.
// m_open, m_isNew and m_opened must be set before this call too, since isOpen and isNew are
// announced by the same taskChanged. The columns follow because their list depends on the task's
// space and their selection on its column.
void TaskEditorController::update(const Task &task)
{
    m_task = task;
    emit taskChanged();
    emit columnsChanged();
}

bool TaskEditorController::openNew(const QString &dayKey, const QString &columnId)
{
    PlannerController *p = planner();
    if (!p)
        return false;
    const QDate day = parseDateKey(dayKey).value_or(clock().today());
    m_isNew = true;
    m_open = true;
    // A new task has no stored version to compare with; save stores it whole and remove refuses
    // it.
    m_opened = Task();
    update(taskeditor::newTask(p->state(), day, columnId, clock().now(), newId()));
    return true;
}

bool TaskEditorController::openTask(const QString &taskId)
{
    PlannerController *p = planner();
    const Task *task = p ? p->state().taskById(taskId) : nullptr;
    // Returning before any member changes leaves the page on whatever it had open.
    if (!task || task->isDeleted())
        return false;
    m_isNew = false;
    m_open = true;
    // Kept unchanged while the page edits m_task, as the baseline that shows which fields the user
    // touched.
    m_opened = *task;
    update(*task);
    return true;
}

void TaskEditorController::selectSpace(const QString &space)
{
    if (PlannerController *p = planner())
        update(taskeditor::selectSpace(m_task, parseSpace(space), p->state()));
}

void TaskEditorController::selectColumn(const QString &columnId)
{
    PlannerController *p = planner();
    if (!p)
        return;
    if (const Category *column = p->state().category(columnId))
        update(taskeditor::selectColumn(m_task, *column));
}

void TaskEditorController::setDate(const QString &dateKey)
{
    // A key that does not parse is ignored. Weekdays already chosen do not follow the date.
    if (parseDateKey(dateKey))
        update(m_task.copyWith({.date = dateKey}));
}

QVariantMap TaskEditorController::pickerTime(bool isStart) const
{
    const QTime at = taskeditor::pickerStart(isStart ? m_task.startTime : m_task.endTime, clock().now());
    return {{QStringLiteral("hour"), at.hour()}, {QStringLiteral("minute"), at.minute()}};
}

void TaskEditorController::setTime(bool isStart, int hour, int minute)
{
    // clockOf does not check its range: hour 24 would be stored as "24:00", a text that parseClock
    // then rejects.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return;
    if (PlannerController *p = planner())
        update(taskeditor::setTime(m_task, isStart, hour, minute, p->state()));
}

void TaskEditorController::setReminderType(const QString &type)
{
    if (const auto kind = parseReminderType(type))
        update(taskeditor::setReminderType(m_task, *kind));
}

void TaskEditorController::setReminderOffset(int minutes)
{
    // Zero is a valid offset, and values outside reminderOffsets are accepted for the custom tile.
    if (minutes >= 0)
        update(m_task.copyWith({.reminderOffsetMinutes = minutes}));
}

void TaskEditorController::setEarlyNotification(bool on)
{
    update(taskeditor::setEarlyNotification(m_task, on));
}

void TaskEditorController::setNotifyBefore(int minutes)
{
    // Zero is accepted and switches the early notice off, since earlyOn tests for more than 0.
    if (minutes >= 0)
        update(m_task.copyWith({.notifyBeforeMinutes = minutes}));
}

void TaskEditorController::setRepeat(const QString &repeat)
{
    if (const auto rule = parseTaskRepeat(repeat))
        update(taskeditor::setRepeat(m_task, *rule));
}

void TaskEditorController::toggleWeekday(int weekday)
{
    update(taskeditor::toggleWeekday(m_task, weekday));
}

void TaskEditorController::setChecklistTotal(int total)
{
    if (total >= 1 && total <= taskeditor::maxChecklist)
        update(m_task.copyWith({.checklistTotal = total}));
}

// The two empty parts of the result mean different things: without a planner the save has failed,
// while a planner without a task means a blank title. The title is checked last, so its message
// appears only when saving was otherwise possible.
TaskEditorController::ToSave TaskEditorController::readyToSave(const QString &title, const QString &description)
{
    PlannerController *p = planner();
    if (!p || !m_open)
        return {};
    if (p->isSigningOut()) {
        qWarning("TaskEditorController: refused saving a task - no account is signed in");
        return {};
    }
    const auto prepared = taskeditor::prepareSave(m_task, title, description);
    if (!prepared)
        Messages::instance().showMessage(VORELA_TT(titleMissing));
    return {p, prepared};
}

int TaskEditorController::save(const QString &title, const QString &description)
{
    const ToSave ready = readyToSave(title, description);
    if (!ready.planner)
        return Failed;
    if (!ready.task)
        return TitleMissing;
    PlannerController *p = ready.planner;
    const auto &prepared = ready.task;
    // Becomes Saved or Gone only after the planner call returns, so a call that ends in an
    // exception leaves it at Failed.
    int result = Failed;
    guarded("saving a task", [&] {
        if (m_isNew) {
            p->saveTask(*prepared);
            result = Saved;
            return;
        }
        // The texts as opened, trimmed as the save trims them, so that untouched ones count as unchanged.
        const auto opened = taskeditor::prepareSave(m_opened, m_opened.title, m_opened.description)
                                .value_or(m_opened);
        // The merge runs on the task the planner passes in as current, not on the copy from
        // opening time. A false return is reported as Gone, after which the page can call
        // saveAsNew.
        const bool stored = p->updateTask(prepared->id, [&](const Task &current) {
            return taskeditor::applyChangedFields(current, opened, *prepared);
        });
        result = stored ? Saved : Gone;
    });
    return result;
}

bool TaskEditorController::saveAsNew(const QString &title, const QString &description)
{
    const ToSave ready = readyToSave(title, description);
    if (!ready.planner || !ready.task)
        return false;
    const Task fresh = taskeditor::asNewTask(*ready.task, newId());
    return guarded("saving a task as new", [&] { ready.planner->saveTask(fresh); });
}

int TaskEditorController::remove()
{
    PlannerController *p = planner();
    if (!p || !m_open || m_isNew)
        return Failed;
    int result = Failed;
    guarded("deleting a task", [&] {
        // Edits made on the page are merged into the task being deleted. The texts are left out
        // because typed ones reach the controller only as arguments of save and saveAsNew; m_task
        // still holds those from opening.
        const bool deleted = p->deleteTask(m_task.id, [&](const Task &current) {
            return taskeditor::applyChangedFields(current, m_opened, m_task, false);
        });
        result = deleted ? Saved : Gone;
    });
    return result;
}

QVariantList TaskEditorController::spaces() const
{
    QVariantList out;
    for (Space space : kAllSpaces) {
        out.append(QVariantMap{{QStringLiteral("name"), spaceName(space)},
                               {QStringLiteral("label"), spaceLabel(space)},
                               {QStringLiteral("icon"), space == Space::study ? QStringLiteral("school")
                                                                              : QStringLiteral("wb_sunny")}});
    }
    return out;
}

QVariantList TaskEditorController::columns() const
{
    QVariantList out;
    PlannerController *p = planner();
    if (!p)
        return out;
    for (const Category &column : p->state().columnsOf(m_task.space)) {
        const QString range = columns::range(column.startTime, column.endTime);
        // A column with a blank title shows its time range as the label and leaves the sublabel
        // empty, so the range does not appear twice.
        const bool titled = !column.title.trimmed().isEmpty();
        const columns::Icon icon = columns::icon(column.icon);
        out.append(QVariantMap{{QStringLiteral("id"), column.id},
                               {QStringLiteral("label"), titled ? column.title : range},
                               {QStringLiteral("sublabel"), titled ? range : QString()},
                               {QStringLiteral("icon"), icon.name},
                               {QStringLiteral("filled"), icon.filled},
                               {QStringLiteral("selected"), m_task.categoryId == column.id}});
    }
    return out;
}

// Walks the same columnsOf list as columns(), so the index fits that list. It is -1 without a
// planner, without a column, or when the task's column is not in its space.
int TaskEditorController::columnIndex() const
{
    PlannerController *p = planner();
    if (!p || !m_task.categoryId)
        return -1;
    const auto list = p->state().columnsOf(m_task.space);
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].id == *m_task.categoryId)
            return int(i);
    }
    return -1;
}

// An empty text counts as no time, just like an unset one.
bool TaskEditorController::hasStart() const
{
    return m_task.startTime && !m_task.startTime->isEmpty();
}

bool TaskEditorController::hasEnd() const
{
    return m_task.endTime && !m_task.endTime->isEmpty();
}

// Only the label gets Persian digits; the stored text keeps ASCII ones, which parseClock requires.
QString TaskEditorController::startLabel() const
{
    return hasStart() ? toPersianDigits(*m_task.startTime) : VORELA_TT(pickTime);
}

QString TaskEditorController::endLabel() const
{
    return hasEnd() ? toPersianDigits(*m_task.endTime) : VORELA_TT(optionalTime);
}

QString TaskEditorController::earlySubtitle() const
{
    if (!earlyOn())
        return VORELA_TT(earlyOff);
    return minutesBeforeLabel(m_task.notifyBeforeMinutes) + VORELA_TT(earlyOnSuffix);
}

namespace {
// QML receives these properties as a QVariantList, so each int is wrapped separately.
QVariantList variants(const QList<int> &values)
{
    QVariantList out;
    for (int value : values)
        out << value;
    return out;
}
} // namespace

QVariantList TaskEditorController::reminderOffsets() const
{
    return variants(taskeditor::reminderOffsets);
}

QVariantList TaskEditorController::earlyOffsets() const
{
    return variants(taskeditor::earlyOffsets);
}

QVariantList TaskEditorController::weekdayTiles() const
{
    QVariantList out;
    // Days run from 0 to 6, the range toggleWeekday accepts, so a tile's `day` can be passed
    // straight back to it.
    for (int day = 0; day < 7; ++day) {
        const QString name = iranWeekdayName(day);
        out.append(QVariantMap{{QStringLiteral("day"), day},
                               {QStringLiteral("letter"), name.left(1)},
                               {QStringLiteral("name"), name},
                               {QStringLiteral("selected"), m_task.weekdays.contains(day)}});
    }
    return out;
}

} // namespace vorela

#include "moc_task_editor.cpp"
