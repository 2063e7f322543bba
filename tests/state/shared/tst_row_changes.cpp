// A list model brought to its next rows step by step: whatever the rows before and after, the model ends with
// the next rows in their order, every step is told consistently (checked by Qt's model tester), rows that stay
// keep their persistent indexes, only rows whose value changed are told changed, and only lists with a key twice
// among the rows that differ are made anew.

#include "state/shared/row_changes.h"

#include <QAbstractItemModelTester>
#include <QAbstractListModel>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QtTest>

using namespace vorela;

namespace {

struct Entry
{
    QString key;
    int value = 0;
    friend bool operator==(const Entry &, const Entry &) = default;
};

// "a b=2 c": keys with an optional value (0 without one).
std::vector<Entry> entries(const QString &text)
{
    std::vector<Entry> out;
    for (const QString &token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = token.split(QLatin1Char('='));
        out.push_back({parts[0], parts.size() > 1 ? parts[1].toInt() : 0});
    }
    return out;
}

class Rows : public QAbstractListModel
{
public:
    std::vector<Entry> rows;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole)
            return {};
        const Entry &entry = rows[size_t(index.row())];
        return entry.key + QLatin1Char('=') + QString::number(entry.value);
    }
    void change(std::vector<Entry> next)
    {
        applyRowChanges(
            rows, std::move(next), [](const Entry &entry) { return entry.key; },
            [](const Entry &a, const Entry &b) { return a == b; }, VORELA_ROW_ANNOUNCE);
    }
};

} // namespace

class TestRowChanges : public QObject
{
    Q_OBJECT
private slots:
    void endsAtTheNextRows_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("changed"); // rows told changed
        QTest::addColumn<bool>("reset");
        QTest::newRow("one value in a long list") << "a b c d e f" << "a b c=1 d e f" << 1 << false;
        QTest::newRow("values at both ends") << "a b c" << "a=1 b c=1" << 2 << false;
        QTest::newRow("a value in the shared end") << "a b c d" << "a x c d=1" << 1 << false;
        QTest::newRow("nothing") << "a b c" << "a b c" << 0 << false;
        QTest::newRow("removed first") << "a b c" << "b c" << 0 << false;
        QTest::newRow("removed last") << "a b c" << "a b" << 0 << false;
        QTest::newRow("removed in runs") << "a b c d e f g" << "a d g" << 0 << false;
        QTest::newRow("inserted between") << "a b c" << "a x b y c" << 0 << false;
        QTest::newRow("moved down, changed") << "a b c d e" << "a c d b=1 e" << 1 << false;
        QTest::newRow("moved up") << "a b c d e" << "a d b c e" << 0 << false;
        QTest::newRow("ends swapped") << "a b c" << "c b a" << 0 << false;
        QTest::newRow("reversed") << "a b c d e" << "e d c b a" << 0 << false;
        QTest::newRow("all new") << "a b" << "x y z" << 0 << false;
        QTest::newRow("from none") << "" << "a b" << 0 << false;
        QTest::newRow("to none") << "a b" << "" << 0 << false;
        QTest::newRow("a key twice between") << "a b c" << "a x x c" << 0 << true;
        QTest::newRow("a key twice among the ends alone") << "a b a" << "a b=1 a" << 1 << false;
        QTest::newRow("a key at the end and between") << "a b c" << "a c x c" << 0 << false;
    }

    void endsAtTheNextRows()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, changed);
        QFETCH(bool, reset);
        Rows model;
        model.rows = entries(before);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<QPersistentModelIndex> kept;
        for (int i = 0; i < model.rowCount(); ++i)
            kept << QPersistentModelIndex(model.index(i));
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

        const std::vector<Entry> next = entries(after);
        model.change(next);

        QVERIFY(model.rows == next);
        QCOMPARE(resets.size(), reset ? 1 : 0);
        if (reset)
            return;
        QCOMPARE(changes.size(), changed);
        // A row that stays is followed to its new place; one that went is invalid.
        const std::vector<Entry> old = entries(before);
        for (int i = 0; i < kept.size(); ++i) {
            const QString key = old[size_t(i)].key;
            const bool stays = std::any_of(next.begin(), next.end(), [&](const Entry &e) { return e.key == key; });
            QCOMPARE(kept[i].isValid(), stays);
            if (stays)
                QVERIFY2(model.data(kept[i], Qt::DisplayRole).toString().startsWith(key + QLatin1Char('=')),
                         qPrintable(key));
        }
    }
};

QTEST_GUILESS_MAIN(TestRowChanges)
#include "tst_row_changes.moc"
