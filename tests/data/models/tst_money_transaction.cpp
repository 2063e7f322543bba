/*
 * Checks MoneyTransaction's JSON form, its copying with changes and the labels of its two kinds.
 * The amount gets the closest attention: it has to stay an exact 64-bit integer through reading
 * and writing, with fractions cut off and values out of range refused. An unknown kind or a null
 * note falls back quietly, whereas a missing amount, date or writtenAt raises FormatError. The
 * reads test merges each row into a shared base map, while the refusal rows are complete maps of
 * their own.
 */
#include "data/models/json_fields.h"
#include "data/models/money_transaction.h"
#include "json_support.h"

#include <QtTest>

using vorela::MoneyKind;
using vorela::MoneyTransaction;
using vorela::testing::jsonDump;
using vorela::testing::jsonKeys;
using vorela::testing::parseJson;

class TestMoneyTransaction : public QObject
{
    Q_OBJECT
private slots:
    void roundTripAndKeyOrder()
    {
        // writtenAt and deletedAt are a day apart, so swapping the two in toJson or fromJson would
        // break the equality below.
        const MoneyTransaction t{QStringLiteral("m1"), MoneyKind::withdraw, 250000, QString::fromUtf16(u"کتاب"),
                                 QStringLiteral("2025-03-01"), QDateTime(QDate(2025, 3, 1), QTime(9, 0)),
                                 QDateTime(QDate(2025, 3, 2), QTime(9, 0))};
        const vorela::Json out = t.toJson();
        QCOMPARE(jsonKeys(out), QStringList({"id", "kind", "amount", "note", "date", "writtenAt", "deletedAt"}));
        // A double holds whole numbers exactly only up to 2^53, so an amount written as a
        // floating-point number could lose its last digits.
        QVERIFY(out["amount"].is_number_integer());
        QVERIFY(MoneyTransaction::fromJson(out) == t);
    }

    void reads_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<QByteArray>("expected"); // written form of the fields that matter
        // The fraction is cut, not rounded: 1500.9 becomes 1500.
        QTest::newRow("truncated amount") << QByteArray(R"({"amount":1500.9})") << QByteArray(R"({"kind":"deposit","amount":1500,"note":""})");
        QTest::newRow("negative amount kept") << QByteArray(R"({"amount":-20})") << QByteArray(R"({"kind":"deposit","amount":-20,"note":""})");
        // This is 2^63 - 1, the largest signed 64-bit value. Passing it through a double would
        // round it up to 2^63, so integers need a path of their own.
        QTest::newRow("largest amount") << QByteArray(R"({"amount":9223372036854775807})") << QByteArray(R"({"kind":"deposit","amount":9223372036854775807,"note":""})");
        QTest::newRow("withdraw") << QByteArray(R"({"amount":5,"kind":"withdraw","note":"x"})") << QByteArray(R"({"kind":"withdraw","amount":5,"note":"x"})");
        // Kind names match exactly, including case: "Withdraw" is not recognised and reads as
        // deposit, as does a number.
        QTest::newRow("other kind") << QByteArray(R"({"amount":5,"kind":"Withdraw"})") << QByteArray(R"({"kind":"deposit","amount":5,"note":""})");
        QTest::newRow("kind a number") << QByteArray(R"({"amount":5,"kind":2})") << QByteArray(R"({"kind":"deposit","amount":5,"note":""})");
        QTest::newRow("note null") << QByteArray(R"({"amount":5,"note":null})") << QByteArray(R"({"kind":"deposit","amount":5,"note":""})");
    }
    void reads()
    {
        QFETCH(QByteArray, extra);
        QFETCH(QByteArray, expected);
        // The base map has no amount and would be refused by itself, so each row's extra map must
        // supply one.
        vorela::Json map = parseJson(R"({"id":"m","date":"2025-03-01","writtenAt":"2025-03-01T10:00:00Z"})");
        map.update(parseJson(extra));
        const vorela::Json out = MoneyTransaction::fromJson(map).toJson();
        vorela::Json picked = vorela::Json::object();
        // Keys are picked in the order the expected texts use, because the two sides are compared
        // as dumped text.
        for (const char *key : {"kind", "amount", "note"})
            picked[key] = out[key];
        QCOMPARE(jsonDump(picked), jsonDump(parseJson(expected)));
    }

    void refusesHostileMaps_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("no amount") << QByteArray(R"({"id":"m","date":"2025-03-01","writtenAt":"2025-03-01T10:00:00Z"})");
        QTest::newRow("amount a text") << QByteArray(R"({"id":"m","amount":"5","date":"2025-03-01","writtenAt":"2025-03-01T10:00:00Z"})");
        // One more than the largest accepted amount. It still parses as an unsigned JSON integer,
        // so the range has to be checked before it becomes signed.
        QTest::newRow("amount too large") << QByteArray(R"({"id":"m","amount":9223372036854775808,"date":"2025-03-01","writtenAt":"2025-03-01T10:00:00Z"})");
        QTest::newRow("amount 1e300") << QByteArray(R"({"id":"m","amount":1e300,"date":"2025-03-01","writtenAt":"2025-03-01T10:00:00Z"})");
        // A null note reads as empty text, but a note of another type is an error.
        QTest::newRow("note a number") << QByteArray(R"({"id":"m","amount":5,"note":1,"date":"2025-03-01","writtenAt":"2025-03-01T10:00:00Z"})");
        QTest::newRow("no date") << QByteArray(R"({"id":"m","amount":5,"writtenAt":"2025-03-01T10:00:00Z"})");
        QTest::newRow("no writtenAt") << QByteArray(R"({"id":"m","amount":5,"date":"2025-03-01"})");
    }
    void refusesHostileMaps()
    {
        QFETCH(QByteArray, map);
        QVERIFY_THROWS_EXCEPTION(vorela::FormatError, MoneyTransaction::fromJson(parseJson(map)));
    }

    void copyWithAndLabels()
    {
        const MoneyTransaction t = MoneyTransaction::fromJson(parseJson(R"({"id":"m","amount":5,"date":"2025-03-01","writtenAt":"2025-03-01T10:00:00Z"})"));
        // id and writtenAt are not named in the change, so they must come through from the source
        // unchanged.
        const MoneyTransaction c = t.copyWith({.kind = MoneyKind::withdraw, .amount = 7, .note = QStringLiteral("n"), .date = QStringLiteral("2025-03-02")});
        QCOMPARE(c.kind, MoneyKind::withdraw);
        QCOMPARE(c.amount, 7);
        QCOMPARE(c.note, QStringLiteral("n"));
        QCOMPARE(c.date, QStringLiteral("2025-03-02"));
        QCOMPARE(c.id, t.id);
        QCOMPARE(c.writtenAt, t.writtenAt);
        QCOMPARE(vorela::moneyKindLabel(MoneyKind::deposit), QString::fromUtf16(u"واریز"));
        QCOMPARE(vorela::moneyKindLabel(MoneyKind::withdraw), QString::fromUtf16(u"برداشت"));
    }
};

QTEST_GUILESS_MAIN(TestMoneyTransaction)
#include "tst_money_transaction.moc"
