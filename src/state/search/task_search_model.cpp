/*
 * Keeps one row per task matching the query and renders its texts by role. Rows do not own their
 * tasks: they point into the list held by the search index, so the index cannot change without
 * care for what the rows read. A new query or planner resets the model. A planner change updates
 * the index by the named task ids where it can, searches again and announces the differences row
 * by row, falling back to a reset. During such an update the affected rows read private copies,
 * which are dropped once the change is announced.
 */
#include "state/search/task_search_model.h"

#include "core/clock.h"
#include "core/display_text.h"
#include "core/utils/dates.h"
#include "services/search/search_texts.h"
#include "state/shared/planner_controller.h"
#include "state/shared/row_changes.h"
#include "state/shared/task_spoken.h"

#include <algorithm>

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
    // A flat list: a valid parent is itself a row and has no children.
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
    // Without a planner there is no active space to compare with, so no row gets a space tag.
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
        // Today's progress is shown only when the next occurrence is today itself. If it falls
        // tomorrow, or today's status is still none, both today roles are empty.
        const bool dueToday = result.next && dateKey(*result.next) == todayKey(m_clock);
        const DayProgress progress = dueToday ? task.progressOn(*result.next) : DayProgress{};
        if (!dueToday || progress.status == TaskStatus::none)
            return QString();
        return role == TodayTextRole ? todayPrefix + searchStatusText(progress) : taskStatusName(progress.status);
    }
    case SpokenWhenRole:
        return spoken::timeAndReminder(task);
    case RecordTextRole:
        // A record needs at least two past days to say anything: 1 of 1 stays empty, 3 of 5 is
        // shown.
        if (result.pastCount < 2)
            return QString();
        return toPersianDigits(QString::number(result.doneCount)) + recordMiddle
               + toPersianDigits(QString::number(result.pastCount)) + recordSuffix;
    case OpenDayRole:
        // The day to open falls back from the next occurrence to the last one, then to today, so
        // there is always a key.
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
    // Compared untrimmed: going from "a" to "a " still notifies and searches again, though the
    // search itself trims.
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    research();
}

QString TaskSearchModel::view() const
{
    // A query of blanks alone counts as empty, and this is decided before the rows are looked at.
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
    return toPersianDigits(QString::number(m_rows.size())) + search_texts::countSuffix;
}

QVariantMap TaskSearchModel::texts() const
{
    return {{QStringLiteral("fieldHint"), fieldHint}, {QStringLiteral("clear"), clearTooltip}};
}

std::vector<TaskSearchResult> TaskSearchModel::results() const
{
    std::vector<TaskSearchResult> results;
    results.reserve(m_rows.size());
    // Between planner changes no row holds a copy, so these results refer to tasks in the index's
    // list and should be used before the next change.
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
        if (!changeRows(fresh, {}, true)) {
            beginResetModel();
            m_rows = std::move(fresh);
            endResetModel();
        } else if (!m_rows.empty()) {
            // The tag depends on the planner's space, which is not part of a row, so comparing
            // rows cannot notice it: the tags of all rows are announced as changed.
            emit dataChanged(index(0), index(int(m_rows.size()) - 1), {SpaceTagRole});
        }
        emit resultsChanged();
        return;
    }
    // The index changes its list in place (no row shares it), under the rows: those whose task it changes or
    // drops hold a copy of it until the list has the task again, so that the list can still read them while it
    // is changed row by row; when it adds or drops a task, the others move, and their ids are taken first.
    // Nothing reads the rows until the first row change is announced.
    const std::vector<Task> &tasks = planner->state().allTasks();
    // Updating by ids works only from the revision directly before. With 7 indexed and 9 arriving,
    // the ids changed in 8 are unknown, so everything is indexed again.
    const bool whole = change.whole || change.revision != m_indexed + 1;
    bool updated = false;
    bool samePlaces = true;
    std::vector<QString> ids;
    if (!whole) {
        // The binary searches below rely on both lists being sorted by id.
        const auto byId = [](const Task &task, const QString &id) { return task.id < id; };
        const std::vector<Task> &indexed = m_index.tasks();
        std::vector<const Task *> places;
        for (const QString &id : change.taskIds) {
            const auto had = std::lower_bound(indexed.begin(), indexed.end(), id, byId);
            const auto now = std::lower_bound(tasks.begin(), tasks.end(), id, byId);
            const bool kept = had != indexed.end() && had->id == id;
            if (kept)
                places.push_back(&*had);
            // Places hold only if each named task was indexed and is still there undeleted. One
            // added or removed task shifts those after it, and a row's pointer would then show a
            // neighbour.
            samePlaces = samePlaces && kept && now != tasks.end() && now->id == id && !now->isDeleted();
        }
        keepTasks(&places);
        if (!samePlaces) {
            ids.reserve(m_rows.size());
            for (const Row &row : m_rows)
                ids.push_back(row.task->id);
        }
        updated = m_index.update(tasks, change.taskIds);
    }
    if (!updated) {
        // Rows without a copy are still read from the index here, so a failed update() must have
        // left its list intact, and the copies must be made before reset() replaces it.
        keepTasks(nullptr);
        ids.clear(); // each row reads its copy
        samePlaces = false;
        m_index.reset(tasks);
    }
    m_indexed = change.revision;
    std::vector<Row> fresh = searchRows();
    if (!changeRows(fresh, ids, samePlaces)) {
        beginResetModel();
        m_rows = std::move(fresh);
        endResetModel();
    }
    emit resultsChanged();
}

// Gives rows their own copy of the task, so they keep showing the old values while the index
// changes. With `places` only rows whose slot is listed are copied, with null all of them; a row
// that already has a copy keeps it, since its slot may no longer hold the old task.
void TaskSearchModel::keepTasks(const std::vector<const Task *> *places)
{
    for (Row &row : m_rows) {
        if (row.kept || (places && std::find(places->begin(), places->end(), row.slot) == places->end()))
            continue;
        row.kept = std::make_shared<const Task>(*row.task);
        row.task = row.kept.get();
    }
}

// Turns the current rows into `fresh` and announces it. Returns false when the caller has to reset
// instead; `fresh` is then untouched and the old rows can still be read while the reset is
// announced. `ids` are the old rows' ids by position, empty when the rows can read their own.
bool TaskSearchModel::changeRows(std::vector<Row> &fresh, const std::vector<QString> &ids, bool samePlaces)
{
    const auto same = [](const Row &a, const Row &b) {
        return a.next == b.next && a.last == b.last && a.doneCount == b.doneCount && a.pastCount == b.pastCount
               && (a.task == b.task || *a.task == *b.task);
    };
    // The same tasks in the same places (a day ticked, a task edited): rows changed where they differ, in runs,
    // told apart by where the index keeps their tasks.
    if (samePlaces && fresh.size() == m_rows.size()
        && std::equal(fresh.begin(), fresh.end(), m_rows.begin(),
                      [](const Row &a, const Row &b) { return a.slot == b.slot; })) {
        for (size_t i = 0; i < fresh.size();) {
            if (same(m_rows[i], fresh[i])) {
                // An equal row is replaced too, without a signal: this swaps its copy for the task
                // in the index.
                m_rows[i] = std::move(fresh[i]);
                ++i;
                continue;
            }
            // Neighbouring differences share one signal: if only rows 2 and 3 of 5 differ, it
            // covers 2 to 3.
            size_t end = i;
            for (; end < fresh.size() && !same(m_rows[end], fresh[end]); ++end)
                m_rows[end] = std::move(fresh[end]);
            emit dataChanged(index(int(i)), index(int(end) - 1));
            i = end;
        }
        return true;
    }

    // Otherwise the rows at both ends that keep their ids and places find their tasks by place, those between
    // by id: from here on every row can be read, whether the rows change one by one or all at once.
    const auto idOf = [&](size_t i) -> const QString & { return ids.empty() ? m_rows[i].task->id : ids[i]; };
    size_t head = 0;
    while (head < m_rows.size() && head < fresh.size() && idOf(head) == fresh[head].task->id)
        ++head;
    size_t tail = 0;
    // Bounded by what the head left over, so no row is counted twice. Old A B C D against new A C
    // D gives head 1 and tail 2, leaving only B to look up.
    while (tail < m_rows.size() - head && tail < fresh.size() - head
           && idOf(m_rows.size() - 1 - tail) == fresh[fresh.size() - 1 - tail].task->id)
        ++tail;
    const auto place = [](Row &row, const Task *task) {
        row.slot = task;
        // A row with a copy goes on reading it: the old values are what `same` needs to see that
        // the task changed.
        if (!row.kept)
            row.task = task;
    };
    for (size_t i = 0; i < head; ++i)
        place(m_rows[i], fresh[i].task);
    for (size_t k = 1; k <= tail; ++k)
        place(m_rows[m_rows.size() - k], fresh[fresh.size() - k].task);
    QHash<QStringView, const Task *> found;
    found.reserve(qsizetype(fresh.size() - head - tail));
    for (size_t i = head; i < fresh.size() - tail; ++i)
        found.insert(fresh[i].task->id, fresh[i].task);
    // Stands in for a dropped task that has no copy. Static, because rows may point at it after
    // this returns false, until the caller has replaced them.
    static const Task unreadable;
    bool readable = true;
    qsizetype gone = 0;
    for (size_t i = head; i < m_rows.size() - tail; ++i) {
        Row &row = m_rows[i];
        const auto at = found.constFind(idOf(i));
        if (at == found.constEnd()) {
            ++gone;
            // Only a task the change named can stop matching, and its row holds a copy.
            readable = readable && row.kept;
            place(row, row.kept ? row.kept.get() : &unreadable);
        } else {
            place(row, at.value());
        }
    }
    // Row by row only while that is a few steps: a sync that brings hundreds of matches is shown anew.
    constexpr qsizetype kMostSteps = 64;
    // Survivors are the old rows less those gone. With 100 rows, 10 gone and 160 fresh, 70 are
    // added, which is over the limit.
    const qsizetype added = qsizetype(fresh.size()) - (qsizetype(m_rows.size()) - gone);
    if (!readable || gone > kMostSteps || added > kMostSteps)
        return false;
    applyRowChanges(
        m_rows, std::move(fresh), [](const Row &row) { return QStringView(row.task->id); }, same,
        VORELA_ROW_ANNOUNCE);
    // The rows now show what `fresh` shows, in its order: the copies that showed the same can go.
    for (Row &row : m_rows) {
        if (row.kept) {
            row.task = row.slot;
            row.kept.reset();
        }
    }
    return true;
}

void TaskSearchModel::reindex()
{
    const PlannerController *planner = m_planner.get();
    if (planner)
        m_index.reset(planner->state().allTasks());
    else
        m_index = TaskSearchIndex();
    // The revision is stored with the tasks it describes; followPlanner() compares against it to
    // tell a space change from a task change.
    m_indexed = planner ? planner->lastChange().revision : 0;
}

std::vector<TaskSearchModel::Row> TaskSearchModel::searchRows() const
{
    std::vector<Row> rows;
    const std::vector<TaskSearchResult> results = m_index.search(m_query.trimmed(), m_clock.today());
    rows.reserve(results.size());
    // Slot and task start out equal; they part only while a row reads a copy.
    for (const TaskSearchResult &result : results)
        rows.push_back({&result.task, &result.task, result.next, result.last, result.doneCount, result.pastCount, nullptr});
    return rows;
}

void TaskSearchModel::research()
{
    // The index does not change here, so the old rows stay readable until they are replaced.
    beginResetModel();
    m_rows = searchRows();
    endResetModel();
    emit resultsChanged();
}

} // namespace vorela

#include "moc_task_search_model.cpp"
