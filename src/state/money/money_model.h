#pragma once

// The money screen: the balance card (balance and the two totals), the unsent line, and every transaction
// under a heading per date, the latest date first. Headings of today follow the day watcher, and so does the
// date a new transaction starts on.
//
// Signed amounts are handed out as plain text (a sign and grouped Persian digits); the screen draws each in
// its own left-to-right run, so that the sign stays on the left of the digits inside right-to-left text.

#include <QAbstractListModel>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vorela {

class Clock;
class MoneyController;

class MoneyModel : public QAbstractListModel
{
    Q_OBJECT
    Q_MOC_INCLUDE("state/journal/journal_controllers.h")
    QML_ELEMENT
    Q_PROPERTY(vorela::MoneyController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(QString balanceText READ balanceText NOTIFY viewChanged)
    Q_PROPERTY(bool negative READ isNegative NOTIFY viewChanged)
    Q_PROPERTY(QString depositTotalText READ depositTotalText NOTIFY viewChanged)
    Q_PROPERTY(QString withdrawTotalText READ withdrawTotalText NOTIFY viewChanged)
    Q_PROPERTY(int unsentCount READ unsentCount NOTIFY viewChanged)
    Q_PROPERTY(QString unsentText READ unsentText NOTIFY viewChanged)
    Q_PROPERTY(bool empty READ isEmpty NOTIFY viewChanged)
    // The date key a new transaction starts on.
    Q_PROPERTY(QString todayKey READ todayKey NOTIFY viewChanged)

public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "heading" or "row"
        HeadingRole,
        TransactionIdRole,
        TitleRole,     // the note, or the kind's label when there is none
        KindLabelRole,
        DepositRole,
        AmountTextRole, // "+" or "−", then the grouped digits
        UnsentRole,
    };
    Q_ENUM(Role)

    explicit MoneyModel(QObject *parent = nullptr);
    // The clock must outlive the model.
    explicit MoneyModel(const Clock &clock, QObject *parent = nullptr);
    ~MoneyModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    MoneyController *controller() const;
    void setController(MoneyController *controller);

    QString balanceText() const;
    bool isNegative() const;
    QString depositTotalText() const;
    QString withdrawTotalText() const;
    int unsentCount() const;
    QString unsentText() const;
    bool isEmpty() const;
    QString todayKey() const;

    // A date key's heading: "امروز — " and the full Jalali date for today, the full Jalali date otherwise, and
    // the key itself when it names no real date.
    QString heading(const QString &key) const;

    // The stored transaction for the sheet: {kind: "deposit"|"withdraw", amount (Persian digits, ungrouped),
    // note, date}; empty when it is gone.
    Q_INVOKABLE QVariantMap record(const QString &transactionId) const;
    // True when the sheet may close (stored, or gone meanwhile and the user told); false when the amount cannot
    // be saved or the store refused.
    Q_INVOKABLE bool add(const QString &kind, const QString &amountText, const QString &dateKey, const QString &note);
    // `opened` is the record the sheet opened with: only the fields that differ from it are written, so an
    // amount the sheet cannot type (past 10^15, negative) stays as stored unless the user changed it.
    Q_INVOKABLE bool edit(const QString &transactionId, const QVariantMap &opened, const QString &kind,
                          const QString &amountText, const QString &dateKey, const QString &note);
    Q_INVOKABLE bool remove(const QString &transactionId);

signals:
    void controllerChanged();
    void viewChanged();

private:
    struct Row;
    void rebuild();

    const Clock &m_clock;
    QPointer<MoneyController> m_controller;
    QMetaObject::Connection m_connection;
    std::vector<Row> m_rows;
};

} // namespace vorela
