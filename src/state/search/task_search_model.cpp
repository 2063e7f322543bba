#include "state/search/task_search_model.h"

#include "core/clock.h"
#include "core/display_text.h"
#include "core/utils/dates.h"
#include "services/search/search_texts.h"
#include "state/shared/planner_controller.h"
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
    return parent.isValid() ? 0 : int(m_results.size());
}

QVariant TaskSearchModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TaskSearchResult &result = m_results[size_t(index.row())];
    const Task &task = result.task;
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
        return result.lastStatus() ? taskStatusName(*result.lastStatus()) : QString();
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
    reindex();
    research();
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
    return m_results.empty() ? QStringLiteral("none") : QStringLiteral("results");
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
    return toPersianDigits(QString::number(m_results.size())) + search_texts::countSuffix;
}

QVariantMap TaskSearchModel::texts() const
{
    return {{QStringLiteral("fieldHint"), fieldHint}, {QStringLiteral("clear"), clearTooltip}};
}

void TaskSearchModel::followPlanner()
{
    const PlannerController *planner = m_planner.get();
    if (!planner) {
        reindex();
        research();
        return;
    }
    const PlannerController::Change &change = planner->lastChange();
    if (change.revision == m_indexed) { // the space alone: the same tasks, other tags
        research();
        return;
    }
    beginResetModel();
    // The results share the index's list: let go of them first, so that the index changes it in place.
    m_results.clear();
    if (change.whole || change.revision != m_indexed + 1 || !m_index.update(planner->state().allTasks(), change.taskIds))
        reindex();
    m_indexed = change.revision;
    m_results = m_index.search(m_query.trimmed(), m_clock.today());
    endResetModel();
    emit resultsChanged();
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

void TaskSearchModel::research()
{
    beginResetModel();
    m_results = m_index.search(m_query.trimmed(), m_clock.today());
    endResetModel();
    emit resultsChanged();
}

} // namespace vorela

#include "moc_task_search_model.cpp"
