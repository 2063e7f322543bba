/*
 * Checks how UserProfile is turned into JSON and read back. Profiles are built directly or from
 * literal JSON texts, passed through fromJson, and then compared by field, by written text or by
 * isComplete. The two tests with a _data function run once per row, and no state is shared between
 * tests.
 */
#include "data/models/json_fields.h"
#include "data/models/user_profile.h"
#include "json_support.h"

#include <QtTest>

using vorela::UserProfile;
using vorela::testing::jsonDump;
using vorela::testing::jsonKeys;
using vorela::testing::parseJson;

class TestUserProfile : public QObject
{
    Q_OBJECT
private slots:
    void roundTripAndKeyOrder()
    {
        const UserProfile p{QStringLiteral("u1"), QStringLiteral("09120000000"), QString::fromUtf16(u"سارا"),
                            QStringLiteral("1999-05-01"), 25, QStringLiteral("bachelor"), QStringLiteral("https://x/a.jpg"),
                            QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)), QDateTime(QDate(2025, 3, 1), QTime(8, 0))};
        const vorela::Json written = p.toJson();
        // Comparing lists makes the order of the keys part of the contract, not just their
        // presence.
        QCOMPARE(jsonKeys(written), QStringList({"id", "phone", "name", "birthDate", "age", "education", "avatarUrl",
                                                  "createdAt", "previousVisitAt"}));
        QVERIFY(UserProfile::fromJson(written) == p);

        // id and phone are enough to read a profile. The absent members are written back as null
        // instead of being left out, so the output has the same nine keys.
        const UserProfile bare = UserProfile::fromJson(parseJson(R"({"id":"u","phone":"0912"})"));
        QCOMPARE(jsonDump(bare.toJson()), QStringLiteral(R"({"id":"u","phone":"0912","name":null,"birthDate":null,"age":null,)"
                                                         R"("education":null,"avatarUrl":null,"createdAt":null,"previousVisitAt":null})"));
    }

    void readsLeniently()
    {
        const UserProfile p = UserProfile::fromJson(parseJson(
            R"({"id":"u","phone":"0912","birthDate":"1999-05-01T00:00:00.000Z","age":25.8,
                "createdAt":12345,"previousVisitAt":"last week"})"));
        // A longer date text is cut to its date: 1999-05-01T00:00:00.000Z gives 1999-05-01.
        QCOMPARE(*p.birthDate, QStringLiteral("1999-05-01"));
        // The fraction is dropped, not rounded: 25.8 gives 25, where rounding would give 26.
        QCOMPARE(*p.age, 25);
        // An unreadable timestamp, whether a number or free text, leaves the field empty and the
        // rest of the profile usable.
        QVERIFY(!p.createdAt);
        QVERIFY(!p.previousVisitAt);

        const UserProfile q = UserProfile::fromJson(parseJson(R"({"id":"u","phone":"0912","createdAt":"2024-01-02T03:04:05Z"})"));
        QCOMPARE(q.createdAt->timeSpec(), Qt::LocalTime);
        // QDateTime equality compares instants, so this holds in whatever time zone the test runs,
        // although one side is local and the other UTC.
        QCOMPARE(*q.createdAt, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));
    }

    void refusesHostileMaps_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("no id") << QByteArray(R"({"phone":"0912"})");
        QTest::newRow("no phone") << QByteArray(R"({"id":"u"})");
        QTest::newRow("phone a number") << QByteArray(R"({"id":"u","phone":9120000000})");
        QTest::newRow("name a number") << QByteArray(R"({"id":"u","phone":"0912","name":1})");
        // Leniency about age covers fractions, not types: 25.8 is read, while the text "25" is
        // refused.
        QTest::newRow("age a text") << QByteArray(R"({"id":"u","phone":"0912","age":"25"})");
        // 1e12 lies far beyond the largest 32-bit int, about 2.1e9, so it must be refused before
        // any narrowing.
        QTest::newRow("age huge") << QByteArray(R"({"id":"u","phone":"0912","age":1e12})");
        QTest::newRow("short birth date") << QByteArray(R"({"id":"u","phone":"0912","birthDate":"1999"})");
        QTest::newRow("avatar a map") << QByteArray(R"({"id":"u","phone":"0912","avatarUrl":{}})");
    }
    void refusesHostileMaps()
    {
        QFETCH(QByteArray, map);
        QVERIFY_THROWS_EXCEPTION(vorela::FormatError, UserProfile::fromJson(parseJson(map)));
    }

    void isComplete_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<bool>("complete");
        // A name made of spaces counts as no name, so the age cannot complete this profile.
        QTest::newRow("blank name with age") << QByteArray(R"({"id":"u","phone":"p","name":"  ","age":20})") << false;
        QTest::newRow("name only") << QByteArray(R"({"id":"u","phone":"p","name":"Sara"})") << false;
        QTest::newRow("no name, birth date") << QByteArray(R"({"id":"u","phone":"p","birthDate":"2000-01-01"})") << false;
        QTest::newRow("name and age") << QByteArray(R"({"id":"u","phone":"p","name":"Sara","age":20})") << true;
        // Either an age or a birth date completes a named profile, and spaces around the name do
        // no harm.
        QTest::newRow("name and birth date") << QByteArray(R"({"id":"u","phone":"p","name":" Sara ","birthDate":"2000-01-01"})") << true;
    }
    void isComplete()
    {
        QFETCH(QByteArray, map);
        QFETCH(bool, complete);
        QCOMPARE(UserProfile::fromJson(parseJson(map)).isComplete(), complete);
    }
};

QTEST_GUILESS_MAIN(TestUserProfile)
#include "tst_user_profile.moc"
