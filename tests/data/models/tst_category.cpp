/*
 * Exercises Category in three areas: its JSON form, the test whether a clock time falls in its
 * time band, and copying with changes. Most columns are built by fromJson from short JSON texts,
 * so the reading rules checked first also carry the copy tests. Reading is lenient about an
 * unknown space or a fractional number, but a missing required key or a wrong type must raise
 * FormatError. The tables are filled by the _data slots, whose column names have to match the
 * QFETCH names in the slots they feed.
 */
#include "data/models/category.h"
#include "data/models/json_fields.h"
#include "json_support.h"

#include <QtTest>

using vorela::Category;
using vorela::testing::jsonDump;
using vorela::testing::jsonKeys;
using vorela::testing::parseJson;

class TestCategory : public QObject
{
    Q_OBJECT
private slots:
    void roundTripAndKeyOrder()
    {
        const Category column{QStringLiteral("c1"), vorela::Space::study, QString::fromUtf16(u"صبح"), QStringLiteral("sun"),
                              480, QStringLiteral("08:00"), QStringLiteral("12:00"),
                              QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC)};
        const vorela::Json written = column.toJson();
        QCOMPARE(jsonKeys(written), QStringList({"id", "space", "title", "icon", "sortOrder", "startTime", "endTime", "deletedAt"}));
        QVERIFY(Category::fromJson(written) == column);

        const Category bare = Category::fromJson(parseJson(R"({"id":"c2","title":"t"})"));
        // Unset optional fields are written as null instead of being left out, so a written column
        // has the same eight keys whatever it holds.
        QCOMPARE(jsonDump(bare.toJson()), QStringLiteral(R"({"id":"c2","space":"daily","title":"t","icon":null,"sortOrder":0,)"
                                                         R"("startTime":null,"endTime":null,"deletedAt":null})"));
        // Closes the loop for the nulls: what was just written has to read back as an equal
        // column.
        QVERIFY(Category::fromJson(bare.toJson()) == bare);
    }

    void readsLeniently()
    {
        // Three inputs that are tolerated: the unknown space "work" becomes daily, 7.9 is cut to 7
        // and not rounded to 8, and a null icon counts as no icon.
        const Category c = Category::fromJson(parseJson(R"({"id":"c","title":"t","space":"work","sortOrder":7.9,"icon":null})"));
        QCOMPARE(c.space, vorela::Space::daily);
        QCOMPARE(c.sortOrder, 7);
        QVERIFY(!c.icon);
    }

    void refusesHostileMaps_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::newRow("list") << QByteArray("[]");
        QTest::newRow("no id") << QByteArray(R"({"title":"t"})");
        QTest::newRow("no title") << QByteArray(R"({"id":"c"})");
        QTest::newRow("title a number") << QByteArray(R"({"id":"c","title":5})");
        QTest::newRow("icon a number") << QByteArray(R"({"id":"c","title":"t","icon":5})");
        QTest::newRow("sort order a text") << QByteArray(R"({"id":"c","title":"t","sortOrder":"1"})");
        // 1e20 is a valid JSON number but lies beyond the 64-bit integer range, so it has to be
        // refused before any conversion to an integer.
        QTest::newRow("sort order huge") << QByteArray(R"({"id":"c","title":"t","sortOrder":1e20})");
        QTest::newRow("start a number") << QByteArray(R"({"id":"c","title":"t","startTime":800})");
        QTest::newRow("end a list") << QByteArray(R"({"id":"c","title":"t","endTime":["12:00"]})");
        // Blank text is not treated as null: a deletedAt that is present must hold a readable
        // time.
        QTest::newRow("deletedAt not a time") << QByteArray(R"({"id":"c","title":"t","deletedAt":"  "})");
    }
    void refusesHostileMaps()
    {
        QFETCH(QByteArray, map);
        QVERIFY_THROWS_EXCEPTION(vorela::FormatError, Category::fromJson(parseJson(map)));
    }

    void contains_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("time");
        QTest::addColumn<bool>("inside");
        // QTime cannot represent 24:00, so code that parsed the end of the band with it would lose
        // this last stretch of the day.
        QTest::newRow("late band, last minute") << "22:00" << "24:00" << "23:59" << true;
        QTest::newRow("late band, before") << "22:00" << "24:00" << "21:59" << false;
        // The band is half open: with 08:00 to 12:00, 08:00 is inside and 12:00 is not, so
        // adjoining bands do not share a minute.
        QTest::newRow("start included") << "08:00" << "12:00" << "08:00" << true;
        QTest::newRow("end excluded") << "08:00" << "12:00" << "12:00" << false;
        QTest::newRow("no end") << "08:00" << "" << "09:00" << false;
        QTest::newRow("no start") << "" << "12:00" << "09:00" << false;
    }
    void contains()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, time);
        QFETCH(bool, inside);
        Category c;
        // Empty text in the table stands for an unset bound. A column lacking either bound
        // contains none of the tested times.
        if (!start.isEmpty())
            c.startTime = start;
        if (!end.isEmpty())
            c.endTime = end;
        QCOMPARE(c.contains(time), inside);
    }

    void copyWith()
    {
        const Category c = Category::fromJson(parseJson(R"({"id":"c","title":"t","space":"study","icon":"sun","sortOrder":1})"));
        const QDateTime gone(QDate(2025, 3, 1), QTime(9, 0));
        // Fields not named here keep their old value. Designated initializers must follow the
        // declaration order of the members, or the code does not compile.
        const Category changed = c.copyWith({.title = QStringLiteral("n"), .sortOrder = 600, .startTime = QStringLiteral("10:00"),
                                             .endTime = QStringLiteral("11:00"), .deletedAt = gone});
        QCOMPARE(changed.title, QStringLiteral("n"));
        QCOMPARE(changed.sortOrder, 600);
        QCOMPARE(*changed.startTime, QStringLiteral("10:00"));
        QCOMPARE(*changed.endTime, QStringLiteral("11:00"));
        QVERIFY(changed.isDeleted());
        QCOMPARE(changed.id, c.id);
        QCOMPARE(changed.space, c.space);
        QCOMPARE(changed.icon, c.icon);
        QVERIFY(c.copyWith({}) == c);
    }
};

QTEST_GUILESS_MAIN(TestCategory)
#include "tst_category.moc"
