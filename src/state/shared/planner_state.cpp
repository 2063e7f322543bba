/*
 * Answers the planner's questions from one shared, prepared block of lists and lookups. The
 * constructor sorts out once whether task ids ascend strictly. If they do, lookups halve the list
 * and day queries use the day index; if not, a hash finds ids and day queries scan every task.
 * Both roads must give the same answers. Changes go through applyTask(), which unshares the block
 * first and then keeps list, index and hash in step. The QML-facing getters at the end turn the
 * results of the typed queries into variants.
 */
#include "state/shared/planner_state.h"

#include "core/json.h"
#include "core/utils/dates.h"
#include "data/models/task_days.h"
#include "data/repositories/planner_repository.h"

#include <QJsonDocument>

#include <algorithm>

namespace vorela {

namespace {

QVariant toVariant(const Json &map)
{
    // The byte array below borrows this buffer without copying it, so the string has to stay alive
    // until the parse is over.
    const std::string text = map.dump();
    return QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), qsizetype(text.size()))).toVariant();
}

template<class Records>
QVariantList toVariantList(const Records &records)
{
    QVariantList out;
    out.reserve(qsizetype(records.size()));
    for (const auto &record : records)
        out.append(toVariant(record.toJson()));
    return out;
}

} // namespace

namespace {

// Equal neighbours count as out of order, so ids a, b, b give false and the hash is used, which
// can settle on the first b. An empty list or a single task gives true.
bool strictlyAscending(const std::vector<Task> &tasks)
{
    for (size_t i = 1; i < tasks.size(); ++i) {
        if (!(tasks[i - 1].id < tasks[i].id))
            return false;
    }
    return true;
}

QHash<QString, qsizetype> firstOfEachId(const std::vector<Task> &tasks)
{
    QHash<QString, qsizetype> index;
    index.reserve(qsizetype(tasks.size()));
    for (qsizetype i = 0; i < qsizetype(tasks.size()); ++i) {
        if (!index.contains(tasks[size_t(i)].id))
            index.insert(tasks[size_t(i)].id, i);
    }
    return index;
}

} // namespace

// An empty list counts as ascending, just as the other constructor would find, so tasks applied
// later go into the day index. m_data is never null, which the queries rely on.
PlannerState::PlannerState() : m_data(std::make_shared<Data>()) { m_data->byId = true; }

PlannerState::PlannerState(std::vector<Task> allTasks, std::vector<Category> categories, Space space)
    : m_space(space)
{
    auto data = std::make_shared<Data>();
    data->tasks = std::move(allTasks);
    data->categories = std::move(categories);
    data->byId = strictlyAscending(data->tasks);
    if (data->byId)
        data->days = TaskDayIndex(data->tasks);
    else
        data->taskIndex = firstOfEachId(data->tasks);
    const std::vector<Category> &columns = data->categories;
    data->categoryIndex.reserve(qsizetype(columns.size()));
    data->titles.reserve(qsizetype(columns.size()));
    for (qsizetype i = 0; i < qsizetype(columns.size()); ++i) {
        const Category &column = columns[size_t(i)];
        // The first column of an id keeps its place here, while the insert below overwrites: with
        // two columns of one id titled X and then Y, category() finds X but the titles give Y.
        if (!data->categoryIndex.contains(column.id))
            data->categoryIndex.insert(column.id, i);
        data->titles.insert(column.id, column.title);
        if (column.startTime && column.endTime)
            data->timed[size_t(column.space)].push_back(column);
    }
    for (std::vector<Category> &timed : data->timed) {
        // Both optionals can be read unchecked because only columns with a start and an end were
        // put in these lists. Columns with the same start stay in list order.
        std::stable_sort(timed.begin(), timed.end(),
                         [](const Category &a, const Category &b) { return *a.startTime < *b.startTime; });
    }
    m_data = std::move(data);
}

void PlannerState::detach()
{
    // A count of one means this state alone holds the block, so it may be changed in place.
    // Otherwise the whole block is copied, indexes included, and positions found before the call
    // still hold in the copy.
    if (m_data.use_count() != 1)
        m_data = std::make_shared<Data>(*m_data);
}

std::size_t PlannerState::position(const QString &id, bool &found) const
{
    const std::vector<Task> &tasks = m_data->tasks;
    if (!m_data->byId) {
        const auto it = m_data->taskIndex.constFind(id);
        found = it != m_data->taskIndex.cend();
        if (found)
            return size_t(*it);
        // Where the store's order would put it, should the list be in that order; the end otherwise.
        const auto at = std::find_if(tasks.begin(), tasks.end(), [&](const Task &task) { return id < task.id; });
        return size_t(at - tasks.begin());
    }
    // Gives the first id not below the one sought, which is both the match and the insertion
    // place: for ids a, c, seeking b gives 1 with `found` false, and inserting there keeps the
    // order strict.
    const auto at = std::lower_bound(tasks.begin(), tasks.end(), id,
                                     [](const Task &task, const QString &key) { return task.id < key; });
    found = at != tasks.end() && at->id == id;
    return size_t(at - tasks.begin());
}

bool PlannerState::applyTask(const QString &id, const std::optional<Task> &stored)
{
    if (stored && stored->id != id)
        return false;
    const bool keep = stored && !stored->isDeleted();
    bool found = false;
    const size_t at = position(id, found);
    // Nothing to take out and nothing to add. Leaving before detach() spares a copy of shared
    // lists.
    if (!found && !keep)
        return true;
    detach();
    Data &data = *m_data;
    if (found && keep) {
        // The index is given the old record as well as the new one, so this has to run before the
        // list entry is overwritten. The same holds for the removal below.
        if (data.byId)
            data.days.replace(quint32(at), data.tasks[at], *stored);
        data.tasks[at] = *stored;
        return true;
    }
    if (found) {
        if (data.byId)
            data.days.erased(quint32(at), data.tasks[at]);
        data.tasks.erase(data.tasks.begin() + qsizetype(at));
    } else {
        data.tasks.insert(data.tasks.begin() + qsizetype(at), *stored);
        if (data.byId)
            data.days.inserted(quint32(at), *stored);
    }
    // With an id listed twice, taking out its first task makes the second one the task that
    // lookups find, so the hash is rebuilt rather than shifted.
    if (!data.byId)
        data.taskIndex = firstOfEachId(data.tasks); // positions after `at` moved
    return true;
}

PlannerState PlannerState::load(const PlannerRepository &repository, Space space)
{
    return PlannerState(repository.tasks(), repository.categories(), space);
}

std::vector<Task> PlannerState::tasks() const
{
    std::vector<Task> out;
    for (const Task &task : m_data->tasks) {
        if (task.space == m_space)
            out.push_back(task);
    }
    return out;
}

std::vector<Task> PlannerState::tasksOn(QDate day) const
{
    // One day in gives exactly one list out, so front() exists even for an invalid day, whose list
    // is empty.
    return std::move(tasksOnEach(std::span<const QDate>(&day, 1)).front());
}

std::vector<std::vector<Task>> PlannerState::tasksOnEach(std::span<const QDate> days) const
{
    std::vector<std::vector<Task>> out(days.size());
    // Each day's key once, not once per task; and the first and last of them, so that a task that begins after
    // the last day or ends before the first is passed over without looking at each day.
    std::vector<QString> keys(days.size());
    QString first, last;
    for (size_t d = 0; d < days.size(); ++d) {
        if (!days[d].isValid())
            continue;
        keys[d] = dateKey(days[d]);
        if (first.isEmpty() || keys[d] < first)
            first = keys[d];
        if (last.isEmpty() || last < keys[d])
            last = keys[d];
    }
    // No valid day was asked for; the caller still gets one empty list per day.
    if (first.isEmpty())
        return out;
    // Sorts after any clock text, which puts untimed tasks last.
    static const QString untimed = QStringLiteral("99:99");
    const auto byStart = [](const Task &a, const Task &b) {
        return a.startTime.value_or(untimed) < b.startTime.value_or(untimed);
    };
    const std::vector<Task> &tasks = m_data->tasks;
    if (m_data->byId) {
        // Each day's one-off tasks and the repeating tasks not ended before the first day, in list order.
        std::vector<std::vector<quint32>> places(days.size());
        for (size_t d = 0; d < days.size(); ++d) {
            if (keys[d].isEmpty())
                continue;
            for (const quint32 at : m_data->days.oneOffOn(keys[d])) {
                if (tasks[at].space == m_space && occursOnDay(tasks[at], days[d], keys[d]))
                    places[d].push_back(at);
            }
        }
        // One-off tasks were collected above, day by day; repeating ones can fall on several of
        // the days, so each is tested against all of them.
        for (const quint32 at : m_data->days.repeatingFrom(first)) {
            const Task &task = tasks[at];
            if (task.space != m_space || last < task.date)
                continue;
            for (size_t d = 0; d < days.size(); ++d) {
                if (occursOnDay(task, days[d], keys[d]))
                    places[d].push_back(at);
            }
        }
        for (size_t d = 0; d < days.size(); ++d) {
            // One-off and repeating places were appended in two runs, such as 2, 7 and then 4.
            // Sorting them to 2, 4, 7 restores list order, so that the stable sort by start breaks
            // ties exactly as the full scan below does.
            std::sort(places[d].begin(), places[d].end());
            out[d].reserve(places[d].size());
            for (const quint32 at : places[d])
                out[d].push_back(tasks[at]);
            std::stable_sort(out[d].begin(), out[d].end(), byStart);
        }
        return out;
    }
    for (const Task &task : tasks) {
        if (task.space != m_space || last < task.date)
            continue;
        // For a week from the 6th to the 12th, a one-off task of the 3rd is skipped here, while a
        // task repeating since the 3rd goes on to the day checks unless its last day is before the
        // 6th.
        if ((task.repeatUntil && *task.repeatUntil < first) || (task.repeat == TaskRepeat::none && task.date < first))
            continue;
        for (size_t d = 0; d < days.size(); ++d) {
            if (occursOnDay(task, days[d], keys[d]))
                out[d].push_back(task);
        }
    }
    for (std::vector<Task> &day : out)
        std::stable_sort(day.begin(), day.end(), byStart);
    return out;
}

std::vector<Category> PlannerState::columnsOf(Space space) const
{
    // The array has two slots, so the numeric value of a space must be 0 or 1.
    return m_data->timed[size_t(space)];
}

std::optional<Category> PlannerState::columnForTime(const std::optional<QString> &time,
                                                    std::optional<Space> inSpace) const
{
    if (!time)
        return std::nullopt;
    // The columns come by start time, so where two overlap the one that starts earlier wins.
    for (const Category &column : columnsOf(inSpace.value_or(m_space))) {
        if (column.contains(*time))
            return column;
    }
    return std::nullopt;
}

const Category *PlannerState::category(const QString &id) const
{
    const auto it = m_data->categoryIndex.constFind(id);
    return it == m_data->categoryIndex.cend() ? nullptr : &m_data->categories[size_t(*it)];
}

// The pointer leads into the shared block: it must not be kept across an applyTask() on this state
// or beyond the life of the states that hold the block. Null when the id is not found.
const Task *PlannerState::taskById(const QString &id) const
{
    bool found = false;
    const size_t at = position(id, found);
    return found ? &m_data->tasks[at] : nullptr;
}

QHash<QString, QString> PlannerState::categoryTitles() const { return m_data->titles; }

std::optional<PlannerState::RunningTimer> PlannerState::runningTimer() const
{
    for (const Task &task : m_data->tasks) {
        for (const auto &[key, progress] : task.progress) {
            if (!progress.isRunning())
                continue;
            // A running entry whose key is not a date is passed over and the search goes on with
            // the next one.
            if (const auto day = parseDateKey(key))
                return RunningTimer{task, *day};
        }
    }
    return std::nullopt;
}

// Only the active space differs; the lists stay shared with this state until one of the two is
// changed.
PlannerState PlannerState::withSpace(Space space) const
{
    PlannerState copy = *this;
    copy.m_space = space;
    return copy;
}

QVariantList PlannerState::taskList() const { return toVariantList(tasks()); }
QVariantList PlannerState::columnList() const { return toVariantList(columns()); }
QVariantList PlannerState::tasksOnDay(QDate day) const { return toVariantList(tasksOn(day)); }

QVariantMap PlannerState::categoryTitleMap() const
{
    QVariantMap out;
    for (const Category &column : m_data->categories)
        out.insert(column.id, column.title);
    return out;
}

// Searches all tasks anew on each call, as runningDay() does. Both use the same search, so on an
// unchanged state they describe the same stopwatch.
QString PlannerState::runningTaskId() const
{
    const auto running = runningTimer();
    return running ? running->task.id : QString();
}

QDate PlannerState::runningDay() const
{
    const auto running = runningTimer();
    return running ? running->day : QDate();
}

QVariantMap PlannerState::taskMap(const QString &id) const
{
    const Task *task = taskById(id);
    return task ? toVariant(task->toJson()).toMap() : QVariantMap();
}

} // namespace vorela

#include "moc_planner_state.cpp"
