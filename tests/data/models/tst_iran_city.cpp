/*
 * Checks IranCity's JSON form in both directions: four keys in fixed order, coordinates read as
 * doubles from any JSON number tested, and FormatError for a missing or wrongly typed field.
 */
#include "core/errors.h"
#include "core/json.h"
#include "data/models/iran_city.h"

#include <QtTest>

using namespace vorela;

class TestIranCity : public QObject
{
    Q_OBJECT
private slots:
    void writesFourKeysInOrder()
    {
        const IranCity city{QStringLiteral("تهران"), QStringLiteral("تهران"), 35.6893, 51.3896};
        // Comparing the dumped text fixes the key order, the unescaped Persian letters and the
        // digits of the coordinates all at once.
        QCOMPARE(QString::fromStdString(city.toJson().dump()),
                 QStringLiteral(R"({"name":"تهران","province":"تهران","lat":35.6893,"lng":51.3896})"));
        QCOMPARE(IranCity::fromJson(city.toJson()), city);
    }

    void readsIntegerCoordinatesAsDoubles()
    {
        // Coordinates without a fraction parse as JSON integers, so a reader that accepted only
        // floating-point values would refuse 35 and -51.
        const IranCity city = IranCity::fromJson(Json::parse(R"({"name":"a","province":"b","lat":35,"lng":-51})"));
        QCOMPARE(city.lat, 35.0);
        QCOMPARE(city.lng, -51.0);
    }

    void refuses_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not a map") << QByteArray(R"(["a","b",1,2])");
        QTest::newRow("no name") << QByteArray(R"({"province":"b","lat":1,"lng":2})");
        QTest::newRow("null province") << QByteArray(R"({"name":"a","province":null,"lat":1,"lng":2})");
        QTest::newRow("province a number") << QByteArray(R"({"name":"a","province":3,"lat":1,"lng":2})");
        QTest::newRow("lat a text") << QByteArray(R"({"name":"a","province":"b","lat":"35.6","lng":2})");
        QTest::newRow("no lng") << QByteArray(R"({"name":"a","province":"b","lat":1})");
        // C++ would turn true into 1.0, so the refusal has to look at the JSON type before
        // converting.
        QTest::newRow("lng a bool") << QByteArray(R"({"name":"a","province":"b","lat":1,"lng":true})");
    }
    void refuses()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(FormatError, IranCity::fromJson(Json::parse(json.toStdString())));
    }
};

QTEST_GUILESS_MAIN(TestIranCity)
#include "tst_iran_city.moc"
