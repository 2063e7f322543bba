/*
 * Checks the two directions of the ISO time conversion: what the writer produces in UTC, which
 * texts the reader takes or refuses, and that a written time reads back as the same instant.
 * Expected instants are given in UTC, while the tests of local readings first pin the process to
 * Tehran, since a text without an offset depends on the zone.
 */
#include "core/utils/iso_time.h"
#include "scoped_zone.h"

#include <QtTest>

using vorela::testing::ScopedTimeZone;

class TestIsoTime : public QObject
{
    Q_OBJECT
private slots:
    void writesUtcWithMilliseconds()
    {
        ScopedTimeZone zone("Asia/Tehran");
        // A QDateTime built without a spec is local, so 10:00:05.007 in Tehran less 3:30 is
        // written as 06:30:05.007Z.
        QCOMPARE(vorela::toIsoUtc(QDateTime(QDate(2025, 3, 1), QTime(10, 0, 5, 7))), QStringLiteral("2025-03-01T06:30:05.007Z"));
        // The year is padded to four digits, and zero seconds and milliseconds are still written.
        QCOMPARE(vorela::toIsoUtc(QDateTime(QDate(999, 1, 2), QTime(3, 4), Qt::UTC)), QStringLiteral("0999-01-02T03:04:00.000Z"));
        QCOMPARE(vorela::toIsoUtc(QDateTime()), QString());
    }

    void reads_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("instant"); // invalid: refused
        QTest::addColumn<int>("timeSpec");
        const QDateTime utc10(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC);
        QTest::newRow("utc") << "2025-03-01T10:00:00.000Z" << utc10 << int(Qt::UTC);
        QTest::newRow("no fraction") << "2025-03-01T10:00:00Z" << utc10 << int(Qt::UTC);
        // Digits past the millisecond are dropped: .123456 keeps 123 ms.
        QTest::newRow("microseconds") << "2025-03-01T10:00:00.123456Z" << utc10.addMSecs(123) << int(Qt::UTC);
        QTest::newRow("offset") << "2025-03-01T13:30:00+03:30" << utc10 << int(Qt::OffsetFromUTC);
        // Tehran is +03:30 on that day.
        QTest::newRow("local") << "2025-03-01T13:30:00" << utc10 << int(Qt::LocalTime);
        QTest::newRow("space separator") << "2025-03-01 13:30:00" << utc10 << int(Qt::LocalTime);
        // A bare date means local midnight, which in Tehran is 20:30 UTC of the day before.
        QTest::newRow("date only") << "2025-03-01" << QDateTime(QDate(2025, 2, 28), QTime(20, 30), Qt::UTC) << int(Qt::LocalTime);
        // Clocks went from 00:00 to 01:00 that night: 00:30 reads as 01:30 summer time (21:00 UTC).
        QTest::newRow("local time in a gap") << "2021-03-22T00:30:00" << QDateTime(QDate(2021, 3, 21), QTime(21, 0), Qt::UTC) << int(Qt::LocalTime);
        // Midnight was skipped, so the date starts at 01:00 summer time (+04:30), which is 20:30
        // UTC.
        QTest::newRow("date in a gap") << "2021-03-22" << QDateTime(QDate(2021, 3, 21), QTime(20, 30), Qt::UTC) << int(Qt::LocalTime);
        QTest::newRow("no such day") << "2025-02-30T00:00:00Z" << QDateTime() << 0;
        QTest::newRow("garbage") << "soon" << QDateTime() << 0;
        QTest::newRow("empty") << "" << QDateTime() << 0;
        QTest::newRow("leading space") << " 2025-03-01T10:00:00Z" << QDateTime() << 0;
        QTest::newRow("short garbage") << "2025-13-01" << QDateTime() << 0;
        QTest::newRow("persian digits") << QString::fromUtf16(u"۲۰۲۵-۰۳-۰۱") << QDateTime() << 0;
    }
    void reads()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, instant);
        QFETCH(int, timeSpec);
        ScopedTimeZone zone("Asia/Tehran");
        const std::optional<QDateTime> parsed = vorela::parseIsoDateTime(text);
        QCOMPARE(parsed.has_value(), instant.isValid());
        if (parsed) {
            QVERIFY(parsed->isValid());
            // Equal instants say nothing of how the time is held, so the spec is compared
            // separately below.
            QCOMPARE(parsed->toMSecsSinceEpoch(), instant.toMSecsSinceEpoch());
            QCOMPARE(int(parsed->timeSpec()), timeSpec);
        }
    }

    void roundTrip()
    {
        const QDateTime local(QDate(2024, 10, 27), QTime(2, 30, 0, 999)); // inside Berlin's repeated hour
        const std::optional<QDateTime> back = vorela::parseIsoDateTime(vorela::toIsoUtc(local));
        QVERIFY(back);
        QCOMPARE(*back, local);
    }
};

QTEST_GUILESS_MAIN(TestIsoTime)
#include "tst_iso_time.moc"
