/*
 * Shows a controller's transactions as a flat list in which a heading row goes before each run of
 * equal dates. A state change of the controller or a change of day runs rebuild, which makes the
 * rows afresh, passes them to applyRowChanges and emits viewChanged. Balance, totals and unsent
 * count are not cached: their getters read the controller's state when called and give zero
 * without a controller. On the way back, add, edit and remove turn the sheet's values into
 * controller calls and leave the rows alone, which follow through stateChanged.
 */
#include "state/money/money_model.h"

#include "core/clock.h"
#include "core/utils/dates.h"
#include "core/utils/numbers.h"
#include "services/day_watcher.h"
#include "state/journal/journal_controllers.h"
#include "state/journal/journal_sheets.h"
#include "state/journal/journal_texts.h"
#include "state/shared/planner_binding.h"
#include "state/shared/row_changes.h"

namespace vorela {

// Either a heading or a transaction; data() tells them apart by whether record is set.
struct MoneyModel::Row
{
    QString heading;                      // a heading row when not empty
    std::optional<MoneyTransaction> record; // a transaction row
    bool unsent = false;                  // the record waits to be sent
    // Compares the unsent mark too, so a record that has just been sent counts as a changed row
    // although its own fields are the same.
    friend bool operator==(const Row &, const Row &) = default;
};

namespace {
// The sign comes from the kind, not from the number: a withdrawal of 5000 is held as 5000 and gets
// its minus here.
QString signedAmount(const MoneyTransaction &record)
{
    const QString sign = record.kind == MoneyKind::deposit ? QStringLiteral("+") : QStringLiteral("\u2212");
    return sign + groupedDigits(record.amount);
}
} // namespace

MoneyModel::MoneyModel(QObject *parent) : MoneyModel(screenClock(), parent) {}

MoneyModel::MoneyModel(const Clock &clock, QObject *parent) : QAbstractListModel(parent), m_clock(clock)
{
    // There may be no watcher; the today heading is then renewed only when something else causes a
    // rebuild.
    if (DayWatcher *days = DayWatcher::instance())
        connect(days, &DayWatcher::dayChanged, this, &MoneyModel::rebuild);
}

// Defined here because Row is incomplete in the header, and destroying the vector of rows needs
// the whole type.
MoneyModel::~MoneyModel() = default;

int MoneyModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MoneyModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[size_t(index.row())];
    if (role == KindRole)
        return row.record ? QStringLiteral("row") : QStringLiteral("heading");
    if (role == HeadingRole)
        return row.heading;
    if (!row.record && role == Qt::DisplayRole)
        return row.heading;
    // A heading row answers a row's roles with empty values of their types.
    static const MoneyTransaction none;
    const MoneyTransaction &record = row.record ? *row.record : none;
    switch (role) {
    case TransactionIdRole:
        return record.id;
    case Qt::DisplayRole:
    case TitleRole:
        return record.note.isEmpty() ? moneyKindLabel(record.kind) : record.note;
    case KindLabelRole:
        return moneyKindLabel(record.kind);
    case DepositRole:
        return record.kind == MoneyKind::deposit;
    case AmountTextRole:
        return row.record ? signedAmount(record) : QString();
    case UnsentRole:
        return row.unsent;
    default:
        return {};
    }
}

QHash<int, QByteArray> MoneyModel::roleNames() const
{
    return {{KindRole, "kind"},       {HeadingRole, "heading"},     {TransactionIdRole, "transactionId"},
            {TitleRole, "title"},     {KindLabelRole, "kindLabel"}, {DepositRole, "deposit"},
            {AmountTextRole, "amountText"}, {UnsentRole, "unsent"}};
}

MoneyController *MoneyModel::controller() const
{
    return m_controller.data();
}

void MoneyModel::setController(MoneyController *controller)
{
    // Setting the same controller again is a no-op, so it neither connects a second time nor
    // rebuilds.
    if (m_controller == controller)
        return;
    // The old controller must be let go first, or its changes would go on rebuilding a model that
    // now reads another one. On the first call the connection is empty and this does nothing.
    disconnect(m_connection);
    m_controller = controller;
    if (controller)
        m_connection = connect(controller, &MoneyController::stateChanged, this, &MoneyModel::rebuild);
    // Goes out before the rows are renewed: a handler that runs at once sees the new controller's
    // totals but still the old rows. viewChanged, from rebuild, marks the point where both agree.
    emit controllerChanged();
    rebuild();
}

QString MoneyModel::balanceText() const
{
    return groupedDigits(m_controller ? m_controller->state().balance() : 0);
}

bool MoneyModel::isNegative() const
{
    return m_controller && m_controller->state().balance() < 0;
}

QString MoneyModel::depositTotalText() const
{
    return groupedDigits(m_controller ? m_controller->state().total(MoneyKind::deposit) : 0);
}

QString MoneyModel::withdrawTotalText() const
{
    return groupedDigits(m_controller ? m_controller->state().total(MoneyKind::withdraw) : 0);
}

int MoneyModel::unsentCount() const
{
    return m_controller ? int(m_controller->state().unsent.size()) : 0;
}

QString MoneyModel::unsentText() const
{
    return toPersianDigits(QString::number(unsentCount())) + VORELA_JT(moneyUnsentSuffix);
}

bool MoneyModel::isEmpty() const
{
    return !m_controller || m_controller->state().transactions.empty();
}

QString MoneyModel::todayKey() const
{
    return vorela::todayKey(m_clock);
}

QString MoneyModel::heading(const QString &key) const
{
    const std::optional<QDate> date = parseDateKey(key);
    if (!date)
        return key;
    const QString full = jalaliFull(*date);
    return key == todayKey() ? VORELA_JT(todayHeadingPrefix) + full : full;
}

// The keys and formats here are what edit compares against when the map comes back as `opened`, so
// the two must change together.
QVariantMap MoneyModel::record(const QString &transactionId) const
{
    if (!m_controller)
        return {};
    for (const MoneyTransaction &record : m_controller->state().transactions) {
        if (record.id == transactionId) {
            return {{QStringLiteral("kind"), moneyKindName(record.kind)},
                    {QStringLiteral("amount"), toPersianDigits(QString::number(record.amount))},
                    {QStringLiteral("note"), record.note},
                    {QStringLiteral("date"), record.date}};
        }
    }
    return {};
}

namespace {
// Gives nothing when the amount cannot be saved, which is the one check made here. A kind other
// than "withdraw" is taken as a deposit.
std::optional<MoneyController::Fields> moneyFieldsOf(const QString &kind, const QString &amountText, const QString &dateKey,
                                                const QString &note)
{
    const std::optional<qint64> amount = journalsheets::savableAmount(amountText);
    if (!amount)
        return std::nullopt;
    MoneyController::Fields fields;
    fields.kind = kind == QLatin1String("withdraw") ? MoneyKind::withdraw : MoneyKind::deposit;
    fields.amount = *amount;
    fields.note = note;
    fields.date = dateKey;
    return fields;
}
} // namespace

bool MoneyModel::add(const QString &kind, const QString &amountText, const QString &dateKey, const QString &note)
{
    const auto fields = moneyFieldsOf(kind, amountText, dateKey, note);
    if (!fields || !m_controller)
        return false;
    return m_controller->add(*fields) != JournalController::Outcome::Failed;
}

bool MoneyModel::edit(const QString &transactionId, const QVariantMap &opened, const QString &kind,
                      const QString &amountText, const QString &dateKey, const QString &note)
{
    if (!m_controller)
        return false;
    MoneyTransaction::Changes changes;
    if (kind != opened.value(QStringLiteral("kind")).toString())
        changes.kind = kind == QLatin1String("withdraw") ? MoneyKind::withdraw : MoneyKind::deposit;
    // An amount with unchanged digits is not parsed or range-checked, so a record whose amount is
    // out of range can still have its note or date edited. A changed amount that cannot be saved
    // ends the whole edit before anything is written.
    if (!journalsheets::sameDigits(amountText, opened.value(QStringLiteral("amount")).toString())) {
        const std::optional<qint64> amount = journalsheets::savableAmount(amountText);
        if (!amount)
            return false;
        changes.amount = *amount;
    }
    // Spaces at either end do not count as a change, but when the note does differ it is passed on
    // as typed, untrimmed.
    if (note.trimmed() != opened.value(QStringLiteral("note")).toString().trimmed())
        changes.note = note;
    if (dateKey != opened.value(QStringLiteral("date")).toString())
        changes.date = dateKey;
    return m_controller->edit(transactionId, changes) != JournalController::Outcome::Failed;
}

bool MoneyModel::remove(const QString &transactionId)
{
    // Without a controller this answers true, unlike add and edit, which answer false.
    return !m_controller || m_controller->remove(transactionId) != JournalController::Outcome::Failed;
}

// Compares each date only with the one before it, so it relies on records of one date standing
// together; a date that came back later would get a second heading. Dates A, A, B give heading,
// row, row, heading, row. Rows are matched by a key that starts with t for a transaction and h for
// a heading, which keeps an id from matching a heading's text.
void MoneyModel::rebuild()
{
    std::vector<Row> rows;
    if (m_controller) {
        const std::vector<MoneyTransaction> &records = m_controller->state().transactions;
        for (size_t i = 0; i < records.size(); ++i) {
            if (i == 0 || records[i].date != records[i - 1].date)
                rows.push_back({heading(records[i].date), std::nullopt});
            rows.push_back({QString(), records[i], m_controller->state().isUnsent(records[i])});
        }
    }
    // Row by row, so that the list keeps its place across a save or a sync.
    applyRowChanges(
        m_rows, std::move(rows),
        [](const Row &row) { return row.record ? u't' + row.record->id : u'h' + row.heading; },
        [](const Row &a, const Row &b) { return a == b; }, VORELA_ROW_ANNOUNCE);
    // Sent even when no row changed, because the balance, totals, unsent count and today's key are
    // announced by this signal as well.
    emit viewChanged();
}

} // namespace vorela

#include "moc_money_model.cpp"
