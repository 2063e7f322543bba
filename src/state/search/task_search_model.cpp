#include "state/search/task_search_model.h"

#include "core/clock.h"
#include "core/display_text.h"
#include "core/utils/dates.h"
#include "services/search/search_texts.h"
#include "state/shared/planner_controller.h"
#include "state/shared/row_changes.h"
#include "state/shared/task_spoken.h"

namespace vorela {

using namespace search_texts;

namespace {

QString spaceIcon(Space space)
{
    return space == Space::study ? QStringLiteral("school") : QStringLiteral("wb_sunny");
}

} // namespace

TaskSearchModel::TaskSearchModel(QObject *parent) : TaskSearchModel(screenClock(), parent) {}

TaskSearchModel::TaskSearchModel(const Clock &clock, QObject *parent) : QAbstractListModel(parent), m_clock(clock) {}

TaskSearchModel::~TaskSearchModel() = default;

int TaskSearchModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TaskSearchModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &result = m_rows[size_t(index.row())];
    const Task &task = *result.task;
    const QDate today = m_clock.today();
    const PlannerController *planner = m_planner.get();
    const bool otherSpace = planner && planner->state().space() != task.space;
    switch (role) {
    case TaskIdRole:
        return task.id;
    case Qt::DisplayRole:
    case TitleRole:
        return displayText(task.title);
    case PinnedRole:
        return task.pinned;
    case SpaceTagRole:
        return otherSpace ? spaceShortLabel(task.space) : QString();
    case SpaceIconRole:
        return spaceIcon(task.space);
    case RepeatTagRole:
        return repeatText(task);
    case NextTextRole: {
        if (!result.next)
            return noNext;
        QString text = nextPrefix + searchDayName(*result.next, today);
        if (task.startTime)
            text += atTime + toPersianDigits(*task.startTime);
        return text;
    }
    case LastTextRole:
        if (!result.last)
            return QString();
        return lastPrefix + searchDayName(*result.last, today) + lastJoin
               + searchStatusText(task.progressOn(*result.last));
    case LastStatusRole:
        return result.last ? taskStatusName(task.progressOn(*result.last).status) : QString();
    case TodayTextRole:
    case TodayStatusRole: {
        const bool dueToday = result.next && dateKey(*result.next) == todayKey(m_clock);
        const DayProgress progress = dueToday ? task.progressOn(*result.next) : DayProgress{};
        if (!dueToday || progress.status == TaskStatus::none)
            return QString();
        return role == TodayTextRole ? todayPrefix + searchStatusText(progress) : taskStatusName(progress.status);
    }
    case SpokenWhenRole:
        return spoken::timeAndReminder(task);
    case RecordTextRole:
        if (result.pastCount < 2)
            return QString();
        return toPersianDigits(QString::number(result.doneCount)) + recordMiddle
               + toPersianDigits(QString::number(result.pastCount)) + recordSuffix;
    case OpenDayRole:
        return dateKey(result.next ? *result.next : result.last ? *result.last : today);
    default:
        return {};
    }
}

QHash<int, QByteArray> TaskSearchModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"},        {TaskIdRole, "taskId"},         {TitleRole, "title"},
            {PinnedRole, "pinned"},              {SpaceTagRole, "spaceTag"},     {SpaceIconRole, "spaceIcon"},
            {RepeatTagRole, "repeatTag"},        {NextTextRole, "nextText"},     {LastTextRole, "lastText"},
            {LastStatusRole, "lastStatus"},      {TodayTextRole, "todayText"},   {TodayStatusRole, "todayStatus"},
            {RecordTextRole, "recordText"},      {OpenDayRole, "openDay"},       {SpokenWhenRole, "spokenWhen"}};
}

void TaskSearchModel::setPlanner(PlannerController *planner)
{
    if (!m_planner.set(planner, this, [this] { followPlanner(); }))
        return;
    emit plannerChanged();
    // The rows let go of the old list before the index is made anew in its memory.
    beginResetModel();
    m_rows.clear();
    reindex();
    m_rows = searchRows();
    endResetModel();
    emit resultsChanged();
}

void TaskSearchModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    research();
}

QString TaskSearchModel::view() const
{
    if (m_query.trimmed().isEmpty())
        return QStringLiteral("hint");
    return m_rows.empty() ? QStringLiteral("none") : QStringLiteral("results");
}

QString TaskSearchModel::hintText() const
{
    const QString q = m_query.trimmed();
    if (q.isEmpty())
        return emptyQueryHint;
    return notFoundOpen + isolated(q) + notFoundClose;
}

QString TaskSearchModel::countText() const
{
    return toPersianDigits(QString::number(m_rows.size())) + countSuffix;
}

QVariantMap TaskSearchModel::texts() const
{
    return {{QStringLiteral("fieldHint"), fieldHint}, {QStringLiteral("clear"), clearTooltip}};
}

std::vector<TaskSearchResult> TaskSearchModel::results() const
{
    std::vector<TaskSearchResult> results;
    results.reserve(m_rows.size());
    for (const Row &row : m_rows)
        results.push_back({*row.task, row.next, row.last, row.doneCount, row.pastCount, nullptr});
    return results;
}

void TaskSearchModel::followPlanner()
{
    const PlannerController *planner = m_planner.get();
    if (!planner) {
        beginResetModel();
        m_rows.clear();
        reindex();
        endResetModel();
        emit resultsChanged();
        return;
    }
    const PlannerController::Change &change = planner->lastChange();
    if (change.revision == m_indexed) { // the same tasks (the space alone: other tags)
        std::vector<Row> fresh = searchRows();
        if (!changeRows(fresh)) {
            beginResetModel();
            m_rows = std::move(fresh);
            endResetModel();
        } else if (!m_rows.empty()) {
            emit dataChanged(index(0), index(int(m_rows.size()) - 1), {SpaceTagRole});
        }
        emit resultsChanged();
        return;
    }
    // The index changes its list in place (no result shares it), under the rows: those whose task may change
    // or go hold a copy of it until the list has the task again, so that the list can still read them while it
    // is changed row by row. Nothing reads the rows until the first row change is announced.
    const bool whole = change.whole || change.revision != m_indexed + 1;
    bool updated = false;
    if (!whole) {
        const QSet<QString> changed(change.taskIds.begin(), change.taskIds.end());
        keepTasks(&changed);
        updated = m_index.update(planner->state().allTasks(), change.taskIds);
    }
    if (!updated) {
        keepTasks(nullptr);
        m_index.reset(planner->state().allTasks());
    }
    m_indexed = change.revision;
    std::vector<Row> fresh = searchRows();
    if (!changeRows(fresh)) {
        beginResetModel();
        m_rows = std::move(fresh);
        endResetModel();
    }
    emit resultsChanged();
}

void TaskSearchModel::keepTasks(const QSet<QString> *ids)
{
    for (Row &row : m_rows) {
        if (row.kept || (ids && !ids->contains(row.id)))
            continue;
        row.kept = std::make_shared<const Task>(*row.task);
        row.task = row.kept.get();
    }
}

bool TaskSearchModel::changeRows(std::vector<Row> fresh)
{
    QHash<QString, const Task *> found;
    found.reserve(qsizetype(fresh.size()));
    for (const Row &row : fresh)
        found.insert(row.id, row.task);
    // A row whose task the model did not copy has it unchanged in the index's new list, and found again: from
    // here on every row can be read, whether the rows change one by one or all at once.
    static const Task unreadable;
    bool readable = true;
    qsizetype gone = 0;
    for (Row &row : m_rows) {
        const auto at = found.constFind(row.id);
        if (at == found.constEnd())
            ++gone;
        if (row.kept)
            continue;
        readable = readable && at != found.constEnd(); // only a changed task can stop matching
        row.task = at != found.constEnd() ? at.value() : &unreadable;
    }
    // Row by row only while that is a few steps: a sync that brings hundreds of matches is shown anew.
    constexpr qsizetype kMostSteps = 64;
    const qsizetype added = qsizetype(fresh.size()) - (qsizetype(m_rows.size()) - gone);
    if (!readable || gone > kMostSteps || added > kMostSteps)
        return false;
    const std::vector<Row> settled = fresh;
    applyRowChanges(
        m_rows, std::move(fresh), [](const Row &row) { return row.id; },
        [](const Row &a, const Row &b) {
            return a.next == b.next && a.last == b.last && a.doneCount == b.doneCount && a.pastCount == b.pastCount
                   && (a.task == b.task || *a.task == *b.task);
        },
        VORELA_ROW_ANNOUNCE);
    // The rows now show what `fresh` shows, in its order: the copies can go, the rows read the index's list.
    m_rows = settled;
    return true;
}

void TaskSearchModel::reindex()
{
    const PlannerController *planner = m_planner.get();
    if (planner)
        m_index.reset(planner->state().allTasks());
    else
        m_index = TaskSearchIndex();
    m_indexed = planner ? planner->lastChange().revision : 0;
}

std::vector<TaskSearchModel::Row> TaskSearchModel::searchRows() const
{
    std::vector<Row> rows;
    const std::vector<TaskSearchResult> results = m_index.search(m_query.trimmed(), m_clock.today());
    rows.reserve(results.size());
    for (const TaskSearchResult &result : results)
        rows.push_back({result.task.id, &result.task, result.next, result.last, result.doneCount, result.pastCount, nullptr});
    return rows;
}

void TaskSearchModel::research()
{
    beginResetModel();
    m_rows = searchRows();
    endResetModel();
    emit resultsChanged();
}

} // namespace vorela

#include "moc_task_search_model.cpp"
