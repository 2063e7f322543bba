/*
 * Turns one day's tasks into a flat list of label and task rows, with the day's totals cached
 * beside it. A planner change or a move to another day ends in rebuild(), which replaces rows,
 * counts and percent together and then emits viewChanged. The text getters format those cached
 * values. isToday() and title() instead ask the clock at the moment of the call, so their answer
 * can change at midnight without a signal.
 */
#include "state/today/today_model.h"

#include "core/clock.h"
#include "core/display_text.h"
#include "core/utils/dates.h"
#include "services/progress/percent.h"
#include "services/progress/progress_analytics.h"
#include "services/progress/progress_texts.h"
#include "services/tree/tree_stage.h"
#include "state/shared/planner_controller.h"
#include "state/today/today_texts.h"

namespace vorela {

using namespace today_texts;

// Either a task or a group label: an empty `task` marks a label, and `label` is filled only then.
struct TodayModel::Row
{
    QString kind;
    QString label;
    std::optional<Task> task;

    // Identity of a row across rebuilds. A label can use its kind because each label kind occurs
    // at most once in the list.
    QString key() const { return task ? task->id : kind; }
};

TodayModel::TodayModel(QObject *parent) : TodayModel(screenClock(), parent) {}

TodayModel::TodayModel(const Clock &clock, QObject *parent)
    : QAbstractListModel(parent), m_clock(clock), m_day(clock.today())
{
}

TodayModel::~TodayModel() = default;

int TodayModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TodayModel::data(const QModelIndex &index, int role) const
{
    // The list is flat, so an index with a parent is refused along with one out of range; the
    // unchecked access to m_rows below relies on this.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[size_t(index.row())];
    switch (role) {
    case KindRole:
        return row.kind;
    case LabelRole:
        return row.label;
    case Qt::DisplayRole:
        return row.task ? row.task->title : row.label;
    case TaskIdRole:
        return row.task ? row.task->id : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> TodayModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {KindRole, "kind"}, {LabelRole, "label"}, {TaskIdRole, "taskId"}};
}

void TodayModel::setPlanner(PlannerController *planner)
{
    // The binding receives rebuild() as its callback, so later planner changes take the same path
    // as this call. When set() returns false, neither the signal nor a rebuild follows.
    if (!m_planner.set(planner, this, [this] { rebuild(); }))
        return;
    emit plannerChanged();
    rebuild();
}

void TodayModel::setUserName(const QString &name)
{
    if (m_userName == name)
        return;
    m_userName = name;
    // The name enters only title(), so the rows need no rebuild.
    emit viewChanged();
}

QString TodayModel::shownDayKey() const
{
    return dateKey(m_day);
}

bool TodayModel::isToday() const
{
    return dateKey(m_day) == todayKey(m_clock);
}

QString TodayModel::title() const
{
    if (isToday())
        return greetingOpen + (m_userName.isEmpty() ? QString() : isolated(m_userName)) + greetingClose;
    return iranWeekdayName(iranWeekday(m_day));
}

QString TodayModel::subtitle() const
{
    return jalaliFull(m_day);
}

QString TodayModel::percentText() const
{
    return toPersianDigits(QString::number(percent::rounded(m_percent))) + progress_texts::percentSign;
}

QString TodayModel::countText() const
{
    // With 2 of 5 tasks done this reads 2, countMiddle, 5, countSuffix, both numbers in Persian
    // digits.
    return toPersianDigits(QString::number(m_doneCount)) + countMiddle + toPersianDigits(QString::number(m_taskCount))
           + today_texts::countSuffix;
}

QString TodayModel::stageLine() const
{
    const TreeStage &stage = TreeStage::of(m_percent);
    return stage.emoji + stageMiddle + stage.name;
}

QString TodayModel::newTaskLabel() const { return m_study ? newStudyTask : newTask; }
QString TodayModel::emptyTitle() const { return m_study ? emptyStudyTitle : emptyDailyTitle; }
QString TodayModel::emptyHint() const { return m_study ? emptyStudyHint : emptyDailyHint; }

QVariantMap TodayModel::texts() const
{
    return {{QStringLiteral("avatar"), avatarLabel}, {QStringLiteral("refresh"), refresh},
            {QStringLiteral("pinned"), pinnedGroup},  {QStringLiteral("others"), otherGroup}};
}

void TodayModel::previousDay() { showDay(m_day.addDays(-1)); }
void TodayModel::nextDay() { showDay(m_day.addDays(1)); }
void TodayModel::goToday() { showDay(m_clock.today()); }

void TodayModel::showDay(QDate day)
{
    // An invalid date never replaces the shown day, and asking for the day already shown costs no
    // rebuild and sends no signal.
    if (!day.isValid() || day == m_day)
        return;
    m_day = day;
    rebuild();
}

void TodayModel::rebuild()
{
    // Built aside, because the old rows are still needed for the comparison further down.
    std::vector<Row> rows;
    std::vector<Task> tasks;
    const PlannerController *planner = m_planner.get();
    // Without a planner the list empties and the totals fall to 0, while m_study keeps its last
    // value.
    if (planner) {
        tasks = planner->state().tasksOn(m_day);
        m_study = planner->state().space() == Space::study;
    }
    m_taskCount = int(tasks.size());
    m_doneCount = int(std::count_if(tasks.begin(), tasks.end(),
                                    [this](const Task &t) { return t.progressOn(m_day).status == TaskStatus::done; }));
    m_percent = tasks.empty() ? 0.0 : ProgressAnalytics::dayPercent(tasks, m_day, m_clock);

    // Of 5 tasks with 2 pinned, 7 rows result: the pinned label, 2 tasks, the other label, 3
    // tasks. With all 5 pinned there are 6 rows and no second label; with none pinned, 5 rows and
    // no label. Within a group the order of tasksOn() is kept.
    const auto pinnedCount = std::count_if(tasks.begin(), tasks.end(), [](const Task &t) { return t.pinned; });
    if (pinnedCount > 0) {
        rows.push_back({QStringLiteral("pinnedLabel"), pinnedGroup, std::nullopt});
        for (const Task &task : tasks) {
            if (task.pinned)
                rows.push_back({QStringLiteral("task"), {}, task});
        }
        if (pinnedCount < qsizetype(tasks.size()))
            rows.push_back({QStringLiteral("otherLabel"), otherGroup, std::nullopt});
    }
    for (const Task &task : tasks) {
        if (!task.pinned)
            rows.push_back({QStringLiteral("task"), {}, task});
    }

    // The same rows in the same order keep their delegates; anything else starts the list afresh.
    const bool sameRows = rows.size() == m_rows.size()
                          && std::equal(rows.begin(), rows.end(), m_rows.begin(),
                                        [](const Row &a, const Row &b) { return a.key() == b.key(); });
    // Equal keys say nothing about a task's title or state, so the whole range is announced as
    // changed. An empty list is skipped because it has no first or last index.
    if (sameRows) {
        m_rows = std::move(rows);
        if (!m_rows.empty())
            emit dataChanged(index(0), index(int(m_rows.size()) - 1));
    } else {
        // The swap has to lie between these two calls, since views may ask for the row count as
        // soon as the reset ends.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    // Sent last, when all cached values are new, and also for unchanged rows, as the done count or
    // percent may still have moved.
    emit viewChanged();
}

} // namespace vorela

#include "moc_today_model.cpp"
