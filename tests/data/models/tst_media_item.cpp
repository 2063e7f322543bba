/*
 * Checks how MediaItem reads a JSON map, above all its optional size: a non-negative integer is
 * kept, while null and unusable numbers leave the item without a size. The required texts and a
 * size of another type are strict and raise FormatError. Both tests take their rows from the _data
 * slot that carries their name.
 */
#include "data/models/json_fields.h"
#include "data/models/media_item.h"
#include "json_support.h"

#include <QtTest>

using vorela::MediaItem;
using vorela::testing::parseJson;

class TestMediaItem : public QObject
{
    Q_OBJECT
private slots:
    void reads_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<qint64>("size"); // -1: none kept
        QTest::newRow("without size") << QByteArray(R"({"id":"m","title":"Rain","url":"media/r.mp3"})") << qint64(-1);
        QTest::newRow("with size") << QByteArray(R"({"id":"m","title":"Rain","url":"media/r.mp3","sizeBytes":1048576})")
                                   << qint64(1048576);
        QTest::newRow("size null") << QByteArray(R"({"id":"m","title":"Rain","url":"media/r.mp3","sizeBytes":null})")
                                   << qint64(-1);
        // A floating-point size is dropped and the item still reads. 1.5e30 would not fit a qint64
        // in any case.
        QTest::newRow("size a float") << QByteArray(R"({"id":"m","title":"Rain","url":"media/r.mp3","sizeBytes":1.5e30})")
                                      << qint64(-1);
        QTest::newRow("size negative") << QByteArray(R"({"id":"m","title":"Rain","url":"media/r.mp3","sizeBytes":-4})")
                                       << qint64(-1);
    }
    void reads()
    {
        QFETCH(QByteArray, map);
        QFETCH(qint64, size);
        MediaItem expected{QStringLiteral("m"), QStringLiteral("Rain"), QStringLiteral("media/r.mp3")};
        // The table's -1 is turned into an unset sizeBytes here, so the comparison tells no size
        // from a size of 0.
        if (size >= 0)
            expected.sizeBytes = size;
        QVERIFY(MediaItem::fromJson(parseJson(map)) == expected);
    }

    void refusesHostileMaps_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::newRow("list") << QByteArray("[]");
        // Text is refused outright, unlike the negative or floating-point numbers above, which
        // only cost the item its size.
        QTest::newRow("size a text") << QByteArray(R"({"id":"m","title":"t","url":"u","sizeBytes":"1 MB"})");
        QTest::newRow("no url") << QByteArray(R"({"id":"m","title":"t"})");
        QTest::newRow("title a number") << QByteArray(R"({"id":"m","title":3,"url":"u"})");
        QTest::newRow("id null") << QByteArray(R"({"id":null,"title":"t","url":"u"})");
    }
    void refusesHostileMaps()
    {
        QFETCH(QByteArray, map);
        QVERIFY_THROWS_EXCEPTION(vorela::FormatError, MediaItem::fromJson(parseJson(map)));
    }
};

QTEST_GUILESS_MAIN(TestMediaItem)
#include "tst_media_item.moc"
