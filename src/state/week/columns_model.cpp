/*
 * Lists the time columns of the current space and holds the draft of one being created or edited.
 * The columnedit functions set the rules for clock texts, which both classes share. ColumnsModel
 * rebuilds its sorted rows from the planner. ColumnDraft is filled by startNew() or load(),
 * changed by setTitle() and pick(), and checked in result() before save() hands the column to the
 * planner.
 */
#include "state/week/columns_model.h"

#include "core/column_labels.h"
#include "core/column_texts.h"
#include "core/display_text.h"
#include "core/messages.h"
#include "core/utils/dates.h"
#include "state/shared/planner_controller.h"
#include "state/shared/row_changes.h"
#include "state/week/week_texts.h"

#include <QUuid>

#include <algorithm>

namespace vorela {

using namespace week_texts;

namespace columnedit {

namespace {

bool twoDigits(QStringView text, int &value)
{
    // isDigit() also accepts digits of other scripts, Persian ones among them; the comparison with
    // '9' leaves only ASCII, which the subtraction below needs. `value` is written only on
    // success.
    if (text.size() != 2 || !text[0].isDigit() || !text[1].isDigit() || text[0].unicode() > '9'
        || text[1].unicode() > '9')
        return false;
    value = (text[0].unicode() - '0') * 10 + (text[1].unicode() - '0');
    return true;
}

} // namespace

bool isClock(QStringView text, bool isEnd)
{
    // The width is fixed, so "9:05" is refused and "09:05" accepted. This check also guarantees
    // the lengths that first() and sliced() rely on.
    if (text.size() != 5 || text[2] != QLatin1Char(':'))
        return false;
    // Decided before the hour and minute limits, so an end may be kEndOfDay whatever those limits
    // say.
    if (isEnd && text == kEndOfDay)
        return true;
    int hour = 0;
    int minute = 0;
    return twoDigits(text.first(2), hour) && twoDigits(text.sliced(3), minute) && hour <= 23 && minute <= 59;
}

// Turns a stored time into the picker's numbers; the counterpart of pickedText(). The end of the
// day appears as 0:00, and a malformed text gives way to the default time, so the conversion to
// int meets digits only.
PickerTime pickerTime(QStringView stored, bool isStart)
{
    QStringView shown = stored;
    if (!isStart && stored == kEndOfDay)
        return {0, 0};
    if (!isClock(shown))
        shown = isStart ? kDefaultStart : kDefaultEnd;
    return {shown.first(2).toInt(), shown.sliced(3).toInt()};
}

QString pickedText(int hour, int minute, bool isStart)
{
    // Out-of-range picks are pulled to the nearest limit, 25 to 23 for an hour.
    hour = std::clamp(hour, 0, 23);
    minute = std::clamp(minute, 0, 59);
    // Midnight as an end means the end of the day, while as a start it stays "00:00". Other picks
    // are padded: 7 and 5 give "07:05".
    if (!isStart && hour == 0 && minute == 0)
        return kEndOfDay;
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

std::optional<QString> validate(QStringView start, QStringView end)
{
    // Clock texts have a fixed width and leading zeros, so comparing them as text orders them by
    // time: "09:30" < "10:00". Equal times are refused too.
    if (isClock(start) && isClock(end, true)) {
        if (end <= start)
            return endNotAfterStart;
        return std::nullopt;
    }
    // Other forms are compared in minutes if both can be read. If one cannot, nothing is refused,
    // so a column with a malformed stored time can still get a new title.
    const auto from = minutesOf(start);
    const auto to = minutesOf(end);
    if (from && to && *to <= *from)
        return endNotAfterStart;
    return std::nullopt;
}

QString sortKey(const std::optional<QString> &start)
{
    // "99:99" sorts after every valid clock text, which puts columns with a missing or malformed
    // start last.
    return start && isClock(*start) ? *start : QStringLiteral("99:99");
}

} // namespace columnedit

// ---- ColumnsModel

ColumnsModel::ColumnsModel(QObject *parent) : QAbstractListModel(parent) {}

ColumnsModel::~ColumnsModel() = default;

int ColumnsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ColumnsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Category &column = m_rows[size_t(index.row())].column;
    // A column without a title shows its time range as the title, and its subtitle stays empty so
    // the range does not appear twice.
    const bool blank = column.title.trimmed().isEmpty();
    const QString range = toPersianDigits(*column.startTime + QString::fromUtf8(columntexts::rangeJoin) + *column.endTime);
    switch (role) {
    case ColumnIdRole:
        return column.id;
    case Qt::DisplayRole:
    case TitleRole:
        return blank ? range : column.title;
    case SubtitleRole:
        return blank ? QString() : range;
    case CountTextRole:
        return toPersianDigits(QString::number(m_rows[size_t(index.row())].count)) + week_texts::countSuffix;
    case SpaceRole:
        return spaceName(column.space);
    default:
        return {};
    }
}

QHash<int, QByteArray> ColumnsModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"},    {ColumnIdRole, "columnId"},   {TitleRole, "title"},
            {SubtitleRole, "subtitle"},      {CountTextRole, "countText"}, {SpaceRole, "space"}};
}

void ColumnsModel::setPlanner(PlannerController *planner)
{
    if (!m_planner.set(planner, this, [this] { rebuild(); }))
        return;
    emit plannerChanged();
    rebuild();
}

QString ColumnsModel::screenTitle() const
{
    return m_space == Space::study ? columnsStudyTitle : columnsTitle;
}

QVariantMap ColumnsModel::texts() const
{
    return {{QStringLiteral("explanation"), explanation}, {QStringLiteral("empty"), noColumns},
            {QStringLiteral("newColumn"), newColumn},     {QStringLiteral("deleteTitle"), deleteTitle},
            {QStringLiteral("cancel"), week_texts::cancel}, {QStringLiteral("remove"), week_texts::remove}};
}

QString ColumnsModel::deleteQuestion(const QString &columnId) const
{
    const auto found = std::find_if(m_rows.begin(), m_rows.end(),
                                    [&](const Row &row) { return row.column.id == columnId; });
    // An id not among the rows gives an empty question.
    if (found == m_rows.end())
        return {};
    const Category &column = found->column;
    return deleteOpen + isolated(columns::label(column.title, column.startTime, column.endTime)) + deleteClose;
}

void ColumnsModel::deleteColumn(const QString &columnId)
{
    PlannerController *planner = m_planner.get();
    if (!planner)
        return;
    // The rows are left alone here; they follow when the planner's change reaches rebuild().
    guarded("deleting a column", [&] { planner->deleteCategory(columnId); });
}

void ColumnsModel::rebuild()
{
    std::vector<Row> rows;
    const PlannerController *planner = m_planner.get();
    if (planner) {
        const PlannerState &state = planner->state();
        m_space = state.space();
        std::vector<Category> columns = state.columnsOf(m_space);
        // Stable, so columns with the same start keep the order columnsOf() gave them.
        std::stable_sort(columns.begin(), columns.end(), [](const Category &a, const Category &b) {
            return columnedit::sortKey(a.startTime) < columnedit::sortKey(b.startTime);
        });
        const std::vector<Task> tasks = state.tasks();
        for (Category &column : columns) {
            // Counts over all of state.tasks(), with no filter by day.
            const int count = int(std::count_if(tasks.begin(), tasks.end(),
                                                [&](const Task &task) { return task.categoryId == column.id; }));
            // The column is moved away only after the count, which still reads its id.
            rows.push_back({std::move(column), count});
        }
    }
    // Row by row, so that the list keeps its place and its cards (the one with the focus among them) across a
    // save or a sync.
    applyRowChanges(
        m_rows, std::move(rows), [](const Row &row) { return row.column.id; },
        [](const Row &a, const Row &b) { return a == b; }, VORELA_ROW_ANNOUNCE);
    emit viewChanged();
}

// ---- ColumnDraft

ColumnDraft::ColumnDraft(QObject *parent) : QObject(parent)
{
    // Gives m_base a value from the start, so result() can dereference it even if nothing was
    // loaded.
    startNew(QString());
}

PlannerController *ColumnDraft::planner() const
{
    return m_planner.data();
}

void ColumnDraft::setPlanner(PlannerController *planner)
{
    if (m_planner == planner)
        return;
    // The draft's contents stay as they are; only later calls of load(), result() and save() see
    // the new planner.
    m_planner = planner;
    emit plannerChanged();
}

QString ColumnDraft::dialogTitle() const
{
    return m_new ? newColumn : editColumn;
}

QString ColumnDraft::startButton() const
{
    return fromPrefix + toPersianDigits(m_start);
}

QString ColumnDraft::endButton() const
{
    return toPrefix + toPersianDigits(m_end);
}

void ColumnDraft::setTitle(const QString &title)
{
    // Cut before the comparison, so typing past the limit of a full title changes nothing and
    // sends no signal. The limit counts UTF-16 units, as does titleCounter().
    const QString limited = title.left(kTitleLimit);
    if (limited == m_title)
        return;
    m_title = limited;
    emit draftChanged();
}

QString ColumnDraft::titleCounter() const
{
    return toPersianDigits(QString::number(m_title.size()) + QLatin1Char('/') + QString::number(kTitleLimit));
}

QVariantMap ColumnDraft::texts() const
{
    return {{QStringLiteral("titleLabel"), titleLabel}, {QStringLiteral("titleHint"), titleHint},
            {QStringLiteral("cancel"), week_texts::cancel}, {QStringLiteral("save"), week_texts::save},
            {QStringLiteral("pickTime"), pickTime}};
}

void ColumnDraft::startNew(const QString &space)
{
    Category base;
    // The id is fixed when the draft begins, so a repeated save of the same draft uses the same
    // id.
    base.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    base.space = parseSpace(space);
    m_base = base;
    m_new = true;
    m_start = columnedit::kDefaultStart;
    m_end = columnedit::kDefaultEnd;
    m_title.clear();
    emit draftChanged();
}

bool ColumnDraft::load(const QString &columnId)
{
    const Category *column = m_planner ? m_planner->state().category(columnId) : nullptr;
    // An unknown id or a missing planner leaves a fresh new draft, not the remains of the column
    // edited before.
    if (!column) {
        startNew(QString());
        return false;
    }
    load(*column);
    return true;
}

void ColumnDraft::load(const Category &column)
{
    m_base = column;
    m_new = false;
    // As stored, even when malformed: only a pick replaces it.
    m_start = column.startTime.value_or(QString());
    m_end = column.endTime.value_or(QString());
    m_title = column.title;
    emit draftChanged();
}

int ColumnDraft::pickerHour(bool isStart) const
{
    // Goes through pickerTime(), so a malformed time shows a default in the picker while the draft
    // keeps the stored text.
    return columnedit::pickerTime(isStart ? m_start : m_end, isStart).hour;
}

int ColumnDraft::pickerMinute(bool isStart) const
{
    return columnedit::pickerTime(isStart ? m_start : m_end, isStart).minute;
}

void ColumnDraft::pick(bool isStart, int hour, int minute)
{
    (isStart ? m_start : m_end) = columnedit::pickedText(hour, minute, isStart);
    emit draftChanged();
}

std::optional<Category> ColumnDraft::result(QString *refusal) const
{
    // Has to come first: past this point a loaded column is known to have a planner and a stored
    // category, which the dereferences below need.
    if (gone()) {
        if (refusal)
            *refusal = week_texts::columnGone;
        return std::nullopt;
    }
    if (const auto refused = columnedit::validate(m_start, m_end)) {
        if (refusal)
            *refusal = *refused;
        return std::nullopt;
    }
    // An existing column is read again from the planner, so fields changed there since load()
    // survive and only the title and the two times are overwritten.
    Category column = m_new ? *m_base : *m_planner->state().category(m_base->id);
    column.title = m_title.trimmed();
    column.startTime = m_start;
    column.endTime = m_end;
    return column;
}

bool ColumnDraft::gone() const
{
    // A new draft is never gone; a loaded one is when its category has been deleted or the planner
    // is missing.
    return !m_new && m_base && (!m_planner || !m_planner->state().category(m_base->id));
}

bool ColumnDraft::save()
{
    QString refusal;
    const auto column = result(&refusal);
    if (!column) {
        Messages::instance().showMessage(refusal);
        // True here means the column no longer exists, not that it was saved; a refused time range
        // gives false and keeps the draft.
        return gone();
    }
    // A new draft passes result() without a planner, so the check is needed here.
    if (!m_planner)
        return false;
    return guarded("saving a column", [&] { m_planner->saveCategory(*column); });
}

} // namespace vorela

#include "moc_columns_model.cpp"
