/*
 * Holds CatalogItem's JSON reading and writing to fixed rules: an item written with toJson reads
 * back equal, absent optional keys take defaults, and wrongly typed maps end in FormatError. Qt
 * Test runs the _data slot first and then calls the slot of the same name once per row.
 */
#include "data/models/catalog_item.h"
#include "data/models/json_fields.h"
#include "json_support.h"

#include <QtTest>

using vorela::CatalogItem;
using vorela::testing::jsonDump;
using vorela::testing::jsonKeys;
using vorela::testing::parseJson;

class TestCatalogItem : public QObject
{
    Q_OBJECT
private slots:
    void roundTripAndKeyOrder()
    {
        const CatalogItem item{QStringLiteral("k1"), QStringLiteral("k0"), QString::fromUtf16(u"ورزش"),
                               QString::fromUtf16(u"دویدن پیاده‌روی"), 3, vorela::Space::study};
        const vorela::Json written = item.toJson();
        // List comparison depends on order, so moving a key in toJson fails here as surely as
        // dropping one.
        QCOMPARE(jsonKeys(written), QStringList({"id", "parentId", "title", "keywords", "sortOrder", "space"}));
        QVERIFY(CatalogItem::fromJson(written) == item);
    }

    void defaults()
    {
        // A number as space is not an error: 7 reads as daily, while the absent keys become null,
        // empty text and 0.
        const CatalogItem item = CatalogItem::fromJson(parseJson(R"({"id":"k","title":"t","space":7})"));
        QCOMPARE(jsonDump(item.toJson()),
                 QStringLiteral(R"({"id":"k","parentId":null,"title":"t","keywords":"","sortOrder":0,"space":"daily"})"));
    }

    void refusesHostileMaps_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::newRow("text") << QByteArray(R"("k")");
        QTest::newRow("no id") << QByteArray(R"({"title":"t"})");
        QTest::newRow("title null") << QByteArray(R"({"id":"k","title":null})");
        // Optional means the key may be missing, not that its type is free: a parentId of 1
        // throws.
        QTest::newRow("parent a number") << QByteArray(R"({"id":"k","title":"t","parentId":1})");
        QTest::newRow("keywords a list") << QByteArray(R"({"id":"k","title":"t","keywords":["a"]})");
        QTest::newRow("sort order a boolean") << QByteArray(R"({"id":"k","title":"t","sortOrder":true})");
    }
    void refusesHostileMaps()
    {
        QFETCH(QByteArray, map);
        QVERIFY_THROWS_EXCEPTION(vorela::FormatError, CatalogItem::fromJson(parseJson(map)));
    }
};

QTEST_GUILESS_MAIN(TestCatalogItem)
#include "tst_catalog_item.moc"
