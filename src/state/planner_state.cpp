/*
 * Answers queries on a read-only snapshot of tasks and categories, seen from one space. The
 * constructor fills the data and its id index once, then publishes them behind a pointer to const,
 * so copies share them and withSpace changes just the space. Task lists and columns are filtered
 * by space, while look-ups by id, category titles and the running timer search everything. The
 * QVariant forms are made by turning each record into JSON and parsing that.
 */
#include "state/planner_state.h"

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
    const std::string text = map.dump();
    // fromRawData does not copy the bytes, so `text` must stay alive until the parse is finished;
    // passing a temporary string here would leave it reading freed memory.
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

// A default state points at empty data, not at null, so the queries need no null check.
PlannerState::PlannerState() : m_data(std::make_shared<const Data>()) {}

PlannerState::PlannerState(std::vector<Task> allTasks, std::vector<Category> categories, Space space)
    : m_space(space)
{
    auto data = std::make_shared<Data>();
    data->tasks = std::move(allTasks);
    data->categories = std::move(categories);
    data->taskIndex.reserve(qsizetype(data->tasks.size()));
    for (qsizetype i = 0; i < qsizetype(data->tasks.size()); ++i) {
        const QString &id = data->tasks[size_t(i)].id;
        // With duplicate ids the first task keeps the index entry, so taskById gives the earliest
        // one. The entries are positions in the vector, which therefore must not be reordered once
        // indexed.
        if (!data->taskIndex.contains(id))
            data->taskIndex.insert(id, i);
    }
    m_data = std::move(data);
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
    std::vector<Task> out;
    const QString key = dateKey(day); // once, not once per task
    for (const Task &task : m_data->tasks) {
        if (task.space == m_space && occursOnDay(task, day, key))
            out.push_back(task);
    }
    // Times are compared as text, so "99:99" puts tasks without a start time last: "09:30", then
    // "14:00", then the untimed ones. The stable sort keeps the stored order among equal times.
    static const QString untimed = QStringLiteral("99:99");
    std::stable_sort(out.begin(), out.end(), [](const Task &a, const Task &b) {
        return a.startTime.value_or(untimed) < b.startTime.value_or(untimed);
    });
    return out;
}

std::vector<Category> PlannerState::columnsOf(Space space) const
{
    std::vector<Category> out;
    for (const Category &column : m_data->categories) {
        // Both times are required here; the sort below dereferences startTime without a check.
        if (column.space == space && column.startTime && column.endTime)
            out.push_back(column);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Category &a, const Category &b) { return *a.startTime < *b.startTime; });
    return out;
}

std::optional<Category> PlannerState::columnForTime(const std::optional<QString> &time,
                                                    std::optional<Space> inSpace) const
{
    if (!time)
        return std::nullopt;
    // Columns come in order of their start, so where two overlap the one that starts earlier wins.
    for (const Category &column : columnsOf(inSpace.value_or(m_space))) {
        if (column.contains(*time))
            return column;
    }
    return std::nullopt;
}

// The pointer leads into the shared snapshot and is valid only while some state still holds that
// data.
const Category *PlannerState::category(const QString &id) const
{
    for (const Category &column : m_data->categories) {
        if (column.id == id)
            return &column;
    }
    return nullptr;
}

const Task *PlannerState::taskById(const QString &id) const
{
    const auto found = m_data->taskIndex.constFind(id);
    return found == m_data->taskIndex.cend() ? nullptr : &m_data->tasks[size_t(*found)];
}

QHash<QString, QString> PlannerState::categoryTitles() const
{
    QHash<QString, QString> titles;
    for (const Category &column : m_data->categories)
        titles.insert(column.id, column.title);
    return titles;
}

std::optional<PlannerState::RunningTimer> PlannerState::runningTimer() const
{
    for (const Task &task : m_data->tasks) {
        for (const auto &[key, progress] : task.progress) {
            if (!progress.isRunning())
                continue;
            // A running entry whose key does not parse as a date is passed over and the search
            // goes on.
            if (const auto day = parseDateKey(key))
                return RunningTimer{task, *day};
        }
    }
    return std::nullopt;
}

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

QString PlannerState::runningTaskId() const
{
    const auto running = runningTimer();
    return running ? running->task.id : QString();
}

QDate PlannerState::runningDay() const
{
    const auto running = runningTimer();
    // A null date stands for no running timer, as the empty id does in runningTaskId.
    return running ? running->day : QDate();
}

QVariantMap PlannerState::taskMap(const QString &id) const
{
    const Task *task = taskById(id);
    return task ? toVariant(task->toJson()).toMap() : QVariantMap();
}

} // namespace vorela
