// The bounded JSON reader: its limits, the repairs it makes to the service's answers (bad text, numbers past a
// double), what it refuses, and that a text full of hostile numbers costs time in step with its length. The
// cases' table is shared with the sanitizer run (json_parse_sanitized). Also the indexed maps it builds.
#include "core/json_parse.h"

#include "json_reader_cases.h"

#include <QtTest>

#include <ctime>

using namespace vorela;
using vorela::test::JsonReaderCase;

namespace {

JsonLimits serviceLimits()
{
    JsonLimits limits;
    limits.repairServiceText = true;
    return limits;
}

// The console lines written while `run` runs.
template<class Run>
QStringList consoleLinesOf(Run run)
{
    static QStringList *lines = nullptr;
    QStringList caught;
    lines = &caught;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
        *lines << m;
    });
    run();
    qInstallMessageHandler(previous);
    lines = nullptr;
    return caught;
}

std::string overflowingAnswer(int count)
{
    std::string text = R"({"tasks":[)";
    text.reserve(std::size_t(count) * 6 + 100);
    for (int i = 0; i < count; ++i)
        text += "1e999,";
    return text + R"({"id":"t","title":"x"}],"serverTime":"T2"})";
}

// The CPU time this thread spent reading `text`, the least of three reads (the others were disturbed).
double threadSecondsToRead(const std::string &text)
{
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        timespec from{}, to{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &from);
        const Json value = parseBoundedJson(text, serviceLimits());
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &to);
        if (value.is_discarded())
            return -1;
        best = std::min(best, double(to.tv_sec - from.tv_sec) + double(to.tv_nsec - from.tv_nsec) / 1e9);
    }
    return best;
}

} // namespace

class TestJsonParse : public QObject
{
    Q_OBJECT
private slots:
    void reads_data();
    void reads();
    void aSliceIsReadAsItsOwnText();
    void overflowingElementsAreDroppedInOnePass();
    void indexedMapsKeepOrderAndFindEveryKey();
};

void TestJsonParse::reads_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("serviceText");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QByteArray>("why");
    for (const JsonReaderCase &c : vorela::test::jsonReaderCases())
        QTest::newRow(c.name) << QByteArray::fromStdString(c.text) << c.serviceText << c.accepted
                              << QByteArray::fromStdString(c.why);
    QTest::newRow("10000 keys") << QByteArray::fromStdString(vorela::test::jsonManyKeys(10000)) << true << true
                                << QByteArray::fromStdString(vorela::test::jsonManyKeys(10000));
    QTest::newRow("long lists are not limited") << "[" + QByteArray("0,").repeated(50000) + "0]" << true << true
                                                << "[" + QByteArray("0,").repeated(50000) + "0]";
}

void TestJsonParse::reads()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, serviceText);
    QFETCH(bool, accepted);
    QFETCH(QByteArray, why);
    JsonLimits limits;
    limits.repairServiceText = serviceText;
    QString reason;
    const Json value = parseBoundedJson(text, limits, &reason);
    QVERIFY2(value.is_discarded() != accepted, qPrintable(reason));
    if (accepted)
        QCOMPARE(QByteArray::fromStdString(value.dump()), why);
    else
        QVERIFY2(reason.contains(QString::fromUtf8(why)), qPrintable(reason));
}

void TestJsonParse::aSliceIsReadAsItsOwnText()
{
    // Chat lines are read from slices of a larger buffer: what follows the slice is none of the reader's business,
    // whether it would complete the text or spoil it.
    const QByteArray buffer("[1e999,2][1e+5]");
    const char *first = buffer.constData();
    const Json whole = parseBoundedJson(first, first + 9, serviceLimits());
    QCOMPARE(QByteArray::fromStdString(whole.dump()), QByteArray("[2]"));
    QVERIFY(parseBoundedJson(first + 9, first + 12, serviceLimits()).is_discarded()); // "[1e", then "+5]"
    QVERIFY(parseBoundedJson(first, first + 5, serviceLimits()).is_discarded());      // "[1e99", then "9,2]"
}

void TestJsonParse::overflowingElementsAreDroppedInOnePass()
{
    // 100,000 numbers past a double in front of one record (600 KB): the record alone is kept, one console line
    // gives the count, and the read costs time in step with the text: four times the text, about four times the
    // time (a reader that moves the rest of the list for each dropped element takes sixteen).
    const std::string answer = overflowingAnswer(100000);
    Json value;
    const QStringList lines = consoleLinesOf([&] { value = parseBoundedJson(answer, serviceLimits()); });
    QVERIFY(!value.is_discarded());
    QCOMPARE(QByteArray::fromStdString(value.dump()),
             QByteArray(R"({"tasks":[{"id":"t","title":"x"}],"serverTime":"T2"})"));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(QLatin1String("100000")), qPrintable(lines.first()));

    consoleLinesOf([&] {
        const double small = threadSecondsToRead(overflowingAnswer(50000));
        const double large = threadSecondsToRead(overflowingAnswer(200000));
        QVERIFY(small > 0 && large > 0);
        QVERIFY2(large < 8 * small + 0.01, qPrintable(QStringLiteral("%1 s, then %2 s").arg(small).arg(large)));
    });
}

void TestJsonParse::indexedMapsKeepOrderAndFindEveryKey()
{
    // Past the size where the index starts, and through erasures, lookups agree with the entry order.
    Json map = parseBoundedJson(vorela::test::jsonManyKeys(5000));
    QCOMPARE(map.size(), size_t(5000));
    QCOMPARE(map.begin().key(), std::string("k0"));
    QCOMPARE((--map.end()).key(), std::string("k4999"));
    for (int i = 0; i < 5000; i += 7)
        QCOMPARE(map.at("k" + std::to_string(i)).get<int>(), i);
    QVERIFY(!map.contains("k5000"));
    for (int i = 0; i < 5000; i += 2)
        map.erase("k" + std::to_string(i));
    QCOMPARE(map.size(), size_t(2500));
    QCOMPARE(map.begin().key(), std::string("k1"));
    QVERIFY(!map.contains("k10"));
    QCOMPARE(map["k11"].get<int>(), 11);
    map["new"] = 1; // added at the end, found at once
    QCOMPARE((--map.end()).key(), std::string("new"));
    QVERIFY(map.contains("new"));
    Json copy = map;
    QVERIFY(copy == map);
    copy.erase("k1");
    QVERIFY(copy != map);
    QCOMPARE(copy.size(), size_t(2500));
    QVERIFY(!copy.contains("k1") && copy.contains("k3"));
    // Small maps keep the plain order too.
    Json small = Json::object();
    small["b"] = 1;
    small["a"] = 2;
    QCOMPARE(small.dump(), std::string(R"({"b":1,"a":2})"));
    // A 100,000-key text is refused long before it costs seconds.
    QElapsedTimer timer;
    timer.start();
    QVERIFY(parseBoundedJson(vorela::test::jsonManyKeys(100000)).is_discarded());
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
}

QTEST_GUILESS_MAIN(TestJsonParse)
#include "tst_json_parse.moc"
