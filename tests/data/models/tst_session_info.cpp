/*
 * Checks how SessionInfo reads a session from JSON, how it forms its display title and which maps
 * it refuses. Both times are required and must parse, with their zone offset applied, while
 * device, ip and isCurrent may be null. A device that is null or blank gives a fixed title for an
 * unknown device.
 */
#include "data/models/session_info.h"
#include "json_support.h"

#include "core/errors.h"

#include <QtTest>

using vorela::SessionInfo;
using vorela::testing::parseJson;

class TestSessionInfo : public QObject
{
    Q_OBJECT
private slots:
    void reads()
    {
        const SessionInfo info = SessionInfo::fromJson(parseJson(
            R"({"id":"s1","device":"کامپیوتر لینوکس","platform":"Linux","appVersion":"1.0.0","ip":null,)"
            R"("createdAt":"2024-03-20T08:00:00.000Z","lastSeenAt":"2024-03-21T10:30:00+03:30","isCurrent":null})"));
        QCOMPARE(info.id, QStringLiteral("s1"));
        QCOMPARE(info.platform, std::optional<QString>("Linux"));
        QVERIFY(!info.ip);
        QVERIFY(!info.isCurrent);
        QCOMPARE(info.createdAt.toUTC(), QDateTime(QDate(2024, 3, 20), QTime(8, 0), Qt::UTC));
        // 10:30 at an offset of +03:30 is 07:00 UTC, so a reader that ignored the offset would be
        // three and a half hours out.
        QCOMPARE(info.lastSeenAt.toUTC(), QDateTime(QDate(2024, 3, 21), QTime(7, 0), Qt::UTC));
    }

    void title_data()
    {
        QTest::addColumn<QByteArray>("device");
        QTest::addColumn<QString>("title");
        const QString unknown = QStringLiteral("دستگاه نامشخص (نسخه قدیمی اپ)");
        QTest::newRow("named") << QByteArray(R"("لپ‌تاپ")") << QStringLiteral("لپ‌تاپ");
        // Trimming only decides whether the name is blank; the title returned keeps its outer
        // spaces.
        QTest::newRow("spaces around are kept") << QByteArray(R"("  لپ‌تاپ ")") << QStringLiteral("  لپ‌تاپ ");
        QTest::newRow("blank") << QByteArray(R"("   ")") << unknown;
        QTest::newRow("null") << QByteArray("null") << unknown;
    }
    void title()
    {
        QFETCH(QByteArray, device);
        QFETCH(QString, title);
        // The device column holds raw JSON, quotes included, so the null row can be spliced in as
        // well as the texts.
        const QByteArray map = R"({"id":"s","device":)" + device
            + R"(,"createdAt":"2024-01-01T00:00:00Z","lastSeenAt":"2024-01-01T00:00:00Z"})";
        QCOMPARE(SessionInfo::fromJson(parseJson(map)).title(), title);
    }

    void refuses_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::newRow("no id") << QByteArray(R"({"createdAt":"2024-01-01T00:00:00Z","lastSeenAt":"2024-01-01T00:00:00Z"})");
        QTest::newRow("id a number") << QByteArray(R"({"id":7,"createdAt":"2024-01-01T00:00:00Z","lastSeenAt":"2024-01-01T00:00:00Z"})");
        QTest::newRow("no lastSeenAt") << QByteArray(R"({"id":"s","createdAt":"2024-01-01T00:00:00Z"})");
        QTest::newRow("createdAt not a date") << QByteArray(R"({"id":"s","createdAt":"yesterday","lastSeenAt":"2024-01-01T00:00:00Z"})");
        // A null isCurrent is accepted above, but text is not converted to a boolean.
        QTest::newRow("isCurrent a text") << QByteArray(R"({"id":"s","createdAt":"2024-01-01T00:00:00Z","lastSeenAt":"2024-01-01T00:00:00Z","isCurrent":"yes"})");
    }
    void refuses()
    {
        QFETCH(QByteArray, map);
        QVERIFY_THROWS_EXCEPTION(vorela::FormatError, SessionInfo::fromJson(parseJson(map)));
    }
};

QTEST_GUILESS_MAIN(TestSessionInfo)
#include "tst_session_info.moc"
