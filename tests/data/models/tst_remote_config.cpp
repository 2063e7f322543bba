/*
 * Checks how RemoteConfig reads its settings map and how YearQuote reads the optional quote inside
 * it. Missing and null settings give the same defaults, unknown keys are ignored, and wrong types
 * raise FormatError. A quote exists only if its text is not blank after trimming, and a blank
 * title is replaced by a fixed one. The quote table is run twice, directly through YearQuote and
 * again through the whole configuration, so the two routes cannot drift apart.
 */
#include "data/models/json_fields.h"
#include "data/models/remote_config.h"
#include "json_support.h"

#include <QtTest>

using vorela::RemoteConfig;
using vorela::YearQuote;
using vorela::testing::parseJson;

class TestRemoteConfig : public QObject
{
    Q_OBJECT
private slots:
    void defaults()
    {
        const RemoteConfig empty = RemoteConfig::fromJson(vorela::Json::object());
        QVERIFY(empty == RemoteConfig{});
        QCOMPARE(empty.aiEnabled, true);
        QCOMPARE(empty.supportPhone, QString());
        QVERIFY(!empty.yearQuote);
        QCOMPARE(empty.minVersion, QStringLiteral("0.0.0"));
        // A null has to behave like an absent key. For aiEnabled that means true, not the false a
        // plain conversion might suggest.
        QVERIFY(RemoteConfig::fromJson(parseJson(R"({"aiEnabled":null,"supportPhone":null,"yearQuote":null,"minVersion":null})")) == RemoteConfig{});
    }

    void readsAll()
    {
        const RemoteConfig c = RemoteConfig::fromJson(parseJson(
            R"({"aiEnabled":false,"supportPhone":"021-123","minVersion":"1.4.0","extra":1,
                "yearQuote":{"text":" Q ","title":" T ","author":" A "}})"));
        QCOMPARE(c.aiEnabled, false);
        QCOMPARE(c.supportPhone, QStringLiteral("021-123"));
        QCOMPARE(c.minVersion, QStringLiteral("1.4.0"));
        // YearQuote's members run title, text, author, unlike the JSON above, where text comes
        // first. Outer spaces are trimmed from all three, so " Q " becomes "Q".
        QVERIFY(c.yearQuote == (YearQuote{QStringLiteral("T"), QStringLiteral("Q"), QStringLiteral("A")}));
    }

    void yearQuote_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("author");
        const QString fallback = QString::fromUtf16(u"جمله سال");
        // In rows without a quote the last three columns are fillers that the test does not
        // compare.
        QTest::newRow("text only spaces") << QByteArray(R"({"text":"   ","title":"T"})") << false << "" << "" << "";
        QTest::newRow("no text") << QByteArray(R"({"title":"T"})") << false << "" << "" << "";
        QTest::newRow("text null") << QByteArray(R"({"text":null})") << false << "" << "" << "";
        // A value that is no map at all counts as having no quote and does not throw.
        QTest::newRow("a text, not a map") << QByteArray(R"("quote")") << false << "" << "" << "";
        QTest::newRow("a list") << QByteArray(R"([{"text":"x"}])") << false << "" << "" << "";
        // An empty or blank title gives the fallback, so a quote that is present has a title to
        // show.
        QTest::newRow("empty title") << QByteArray(R"({"text":" x ","title":""})") << true << fallback << "x" << "";
        QTest::newRow("blank title, null author") << QByteArray(R"({"text":"x","title":"  ","author":null})") << true << fallback << "x" << "";
        // Only the outer whitespace goes, including the newline and the tab; the space inside "x
        // y" stays.
        QTest::newRow("all trimmed") << QByteArray("{\"text\":\"\\n x y \\t\",\"title\":\" t \",\"author\":\" a \"}") << true << "t" << "x y" << "a";
    }
    void yearQuote()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, present);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, author);
        const std::optional<YearQuote> quote = YearQuote::fromJson(parseJson(value));
        // Presence is compared first, because a failed QCOMPARE leaves the slot before the fields
        // of a quote are looked at.
        QCOMPARE(quote.has_value(), present);
        if (quote) {
            QCOMPARE(quote->title, title);
            QCOMPARE(quote->text, text);
            QCOMPARE(quote->author, author);
        }
        // The same value under the settings' key gives the same quote.
        vorela::Json config = vorela::Json::object();
        config["yearQuote"] = parseJson(value);
        QVERIFY(RemoteConfig::fromJson(config).yearQuote == quote);
    }

    void refusesHostileMaps_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::newRow("list") << QByteArray("[]");
        QTest::newRow("ai switch a text") << QByteArray(R"({"aiEnabled":"yes"})");
        // The number 1 is not taken as true: the switch accepts only a JSON boolean or null.
        QTest::newRow("ai switch a number") << QByteArray(R"({"aiEnabled":1})");
        QTest::newRow("phone a number") << QByteArray(R"({"supportPhone":21123})");
        QTest::newRow("version a number") << QByteArray(R"({"minVersion":1.4})");
        // Inside a quote map the types are strict again, and the error passes out through
        // RemoteConfig instead of merely dropping the quote.
        QTest::newRow("quote text a number") << QByteArray(R"({"yearQuote":{"text":5}})");
        QTest::newRow("quote title a list") << QByteArray(R"({"yearQuote":{"text":"x","title":[]}})");
    }
    void refusesHostileMaps()
    {
        QFETCH(QByteArray, map);
        QVERIFY_THROWS_EXCEPTION(vorela::FormatError, RemoteConfig::fromJson(parseJson(map)));
    }
};

QTEST_GUILESS_MAIN(TestRemoteConfig)
#include "tst_remote_config.moc"
