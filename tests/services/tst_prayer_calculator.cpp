#include "core/errors.h"
#include "services/prayer_calculator.h"

#include <QtTest>
#include <ctime>

using namespace vorela;

namespace {

constexpr double kTehranLat = 35.6893;
constexpr double kTehranLng = 51.3896;

QDateTime utc(int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC); }

// Minutes of Iran's clock (UTC+03:30) past the Iran midnight of `day`.
int iranMinutes(const QDateTime &instant, const QDate &day)
{
    const QDateTime iranMidnight = QDateTime(day, QTime(0, 0), Qt::UTC).addSecs(-kIranOffsetSeconds);
    return int(iranMidnight.secsTo(instant) / 60);
}

QList<QDateTime> fields(const PrayerTimes &t) { return {t.fajr, t.sunrise, t.dhuhr, t.sunset, t.maghrib, t.midnight}; }

void setZone(const QByteArray &zone)
{
    qputenv("TZ", zone);
    tzset();
}

} // namespace

class TestPrayerCalculator : public QObject
{
    Q_OBJECT

    QByteArray m_zone;

private slots:
    void initTestCase() { m_zone = qgetenv("TZ"); }
    void cleanup() { setZone(m_zone); }

    void tehranReference_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("field"); // index into fajr, sunrise, dhuhr, sunset, maghrib, midnight
        QTest::addColumn<QDateTime>("expected");
        // Iran time 04:43, 06:07, 12:12, 18:17, 18:35, 23:30.
        QTest::newRow("03-21 fajr") << QDate(2025, 3, 21) << 0 << utc(2025, 3, 21, 1, 13);
        QTest::newRow("03-21 sunrise") << QDate(2025, 3, 21) << 1 << utc(2025, 3, 21, 2, 37);
        QTest::newRow("03-21 dhuhr") << QDate(2025, 3, 21) << 2 << utc(2025, 3, 21, 8, 42);
        QTest::newRow("03-21 sunset") << QDate(2025, 3, 21) << 3 << utc(2025, 3, 21, 14, 47);
        QTest::newRow("03-21 maghrib") << QDate(2025, 3, 21) << 4 << utc(2025, 3, 21, 15, 5);
        QTest::newRow("03-21 midnight") << QDate(2025, 3, 21) << 5 << utc(2025, 3, 21, 20, 0);
        // Summer dawn falls on the UTC date before: 03:02 in Iran.
        QTest::newRow("06-21 fajr on the day before") << QDate(2025, 6, 21) << 0 << utc(2025, 6, 20, 23, 32);
    }
    void tehranReference()
    {
        QFETCH(QDate, date);
        QFETCH(int, field);
        QFETCH(QDateTime, expected);
        const QDateTime got = fields(PrayerCalculator::forDay(date, kTehranLat, kTehranLng)).at(field);
        QCOMPARE(got, expected);
        QCOMPARE(got.timeSpec(), Qt::UTC);
    }

    // Only the calendar fields of the date given count: not its clock time, not its zone, not the machine's zone
    // (the far ends of the world's offsets put the local and the UTC date a day apart).
    void machineZoneDoesNotMatter_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<int>("offset");
        QTest::newRow("Tehran") << QByteArray("Asia/Tehran") << 12600;
        QTest::newRow("Kiritimati +14") << QByteArray("Pacific/Kiritimati") << 14 * 3600;
        QTest::newRow("Pago Pago -11") << QByteArray("Pacific/Pago_Pago") << -11 * 3600;
    }
    void machineZoneDoesNotMatter()
    {
        QFETCH(QByteArray, zone);
        QFETCH(int, offset);
        const QDate day(2025, 3, 21);
        const PrayerTimes expected{utc(2025, 3, 21, 1, 13), utc(2025, 3, 21, 2, 37), utc(2025, 3, 21, 8, 42),
                                   utc(2025, 3, 21, 14, 47), utc(2025, 3, 21, 15, 5), utc(2025, 3, 21, 20, 0)};
        setZone(zone);
        QCOMPARE(day.startOfDay().offsetFromUtc(), offset); // the zone switch took effect
        QCOMPARE(PrayerCalculator::forDay(day.startOfDay(), kTehranLat, kTehranLng), expected);
        QCOMPARE(PrayerCalculator::forDay(QDateTime(day, QTime(23, 59, 59)), kTehranLat, kTehranLng), expected);
        QCOMPARE(PrayerCalculator::forDay(QDateTime(day, QTime(23, 30), Qt::UTC), kTehranLat, kTehranLng), expected);
        QCOMPARE(PrayerCalculator::forDay(QDateTime(day, QTime(0, 30), Qt::OffsetFromUTC, -11 * 3600), kTehranLat,
                                          kTehranLng),
                 expected);
    }

    void roundToMinute_data()
    {
        QTest::addColumn<qint64>("msecs");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("on the minute") << qint64(120000) << qint64(120000);
        QTest::newRow("29.999 s down") << qint64(60000 + 29999) << qint64(60000);
        QTest::newRow("30 s up") << qint64(60000 + 30000) << qint64(120000);
        QTest::newRow("59.999 s up") << qint64(59999) << qint64(60000);
        QTest::newRow("before the epoch, half away from zero") << qint64(-90000) << qint64(-120000);
        QTest::newRow("before the epoch, under half") << qint64(-89999) << qint64(-60000);
        QTest::newRow("today's scale") << qint64(1742519429999) << qint64(1742519400000);
    }
    void roundToMinute()
    {
        QFETCH(qint64, msecs);
        QFETCH(qint64, expected);
        QCOMPARE(PrayerCalculator::roundToMinute(msecs), expected);
    }

    // Checks that do not come from the formulas: Tehran's mean noon on UTC+03:30 is 12:04:26, and the equation of
    // time peaks at +16.4 min in early November and -14.2 min in mid-February, so the earliest and latest noons of
    // the year are 11:48 and 12:19; Tehran's published timetables give sunrise 04:48 and sunset 19:24 at the
    // June solstice.
    void tehranKnownTimes_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("iranMinute");
        QTest::addColumn<int>("tolerance");
        QTest::newRow("earliest noon") << QDate(2025, 11, 3) << 2 << 11 * 60 + 48 << 1;
        QTest::newRow("latest noon") << QDate(2025, 2, 11) << 2 << 12 * 60 + 19 << 1;
        QTest::newRow("June sunrise") << QDate(2025, 6, 21) << 1 << 4 * 60 + 48 << 2;
        QTest::newRow("June sunset") << QDate(2025, 6, 21) << 3 << 19 * 60 + 24 << 2;
    }
    void tehranKnownTimes()
    {
        QFETCH(QDate, date);
        QFETCH(int, field);
        QFETCH(int, iranMinute);
        QFETCH(int, tolerance);
        const QDateTime got = fields(PrayerCalculator::forDay(date, kTehranLat, kTehranLng)).at(field);
        const int minute = iranMinutes(got, date);
        if (qAbs(minute - iranMinute) > tolerance)
            QFAIL(qPrintable(QStringLiteral("got %1:%2").arg(minute / 60).arg(minute % 60, 2, 10, QLatin1Char('0'))));
    }

    // Over a whole year, in the north and the south of the country: the six times keep their order, fall on whole
    // minutes, noon sits half way between sunrise and sunset and within the equation of time (under 17 min) of the
    // place's mean noon, and the gaps stay within what these angles give.
    void wholeYearIsSane_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lng");
        QTest::newRow("Tehran") << kTehranLat << kTehranLng;
        QTest::newRow("Chabahar") << 25.2919 << 60.6430;
        QTest::newRow("Maku") << 39.2953 << 44.5168;
    }
    void wholeYearIsSane()
    {
        QFETCH(double, lat);
        QFETCH(double, lng);
        PrayerTimes previous = PrayerCalculator::forDay(QDate(2024, 12, 31), lat, lng);
        for (QDate day(2025, 1, 1); day.year() == 2025; day = day.addDays(1)) {
            const PrayerTimes t = PrayerCalculator::forDay(day, lat, lng);
            const QList<QDateTime> all = fields(t);
            for (qsizetype i = 0; i < all.size(); ++i) {
                QVERIFY2(all[i].toMSecsSinceEpoch() % 60000 == 0, qPrintable(day.toString(Qt::ISODate)));
                if (i > 0)
                    QVERIFY2(all[i - 1] < all[i], qPrintable(day.toString(Qt::ISODate)));
            }
            QVERIFY(previous.midnight < t.fajr);
            QVERIFY(qAbs(t.sunrise.secsTo(t.dhuhr) - t.dhuhr.secsTo(t.sunset)) <= 180);
            QVERIFY(t.sunset.secsTo(t.maghrib) >= 14 * 60 && t.sunset.secsTo(t.maghrib) <= 25 * 60);
            QVERIFY(t.fajr.secsTo(t.sunrise) >= 70 * 60 && t.fajr.secsTo(t.sunrise) <= 120 * 60);
            const double meanNoon = 12 * 60 + (52.5 - lng) * 4; // Iran's clock keeps the time of 52.5° E
            QVERIFY(qAbs(iranMinutes(t.dhuhr, day) - meanNoon) <= 17);
            previous = t;
        }
    }

    // Where the sun never reaches an angle the cosine is clamped: in the midnight sun the day spans 24 hours,
    // in the polar night sunrise and sunset meet at noon. Nothing fails.
    void polarLatitudesClamp_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<qint64>("daySeconds");
        QTest::newRow("70 N midnight sun") << 70.0 << QDate(2025, 6, 21) << qint64(24 * 3600);
        QTest::newRow("70 N polar night") << 70.0 << QDate(2025, 12, 21) << qint64(0);
        QTest::newRow("near the south pole, its summer") << -89.9 << QDate(2025, 12, 21) << qint64(24 * 3600);
        QTest::newRow("near the north pole, its winter") << 89.9 << QDate(2025, 12, 21) << qint64(0);
    }
    void polarLatitudesClamp()
    {
        QFETCH(double, lat);
        QFETCH(QDate, date);
        QFETCH(qint64, daySeconds);
        const PrayerTimes t = PrayerCalculator::forDay(date, lat, 20.0);
        for (const QDateTime &instant : fields(t)) {
            QVERIFY(instant.isValid());
            QCOMPARE(instant.toMSecsSinceEpoch() % 60000, 0);
        }
        QVERIFY(qAbs(t.sunrise.secsTo(t.sunset) - daySeconds) <= 120);
    }

    void nonFiniteCoordinatesAreRefused()
    {
        QVERIFY_THROWS_EXCEPTION(Error, PrayerCalculator::forDay(QDate(2025, 3, 21), qQNaN(), kTehranLng));
        QVERIFY_THROWS_EXCEPTION(Error, PrayerCalculator::forDay(QDate(2025, 3, 21), kTehranLat, qInf()));
        QVERIFY_THROWS_EXCEPTION(Error, PrayerCalculator::forDay(QDate(), kTehranLat, kTehranLng));
    }

    void timesByPrayer()
    {
        const PrayerTimes t = PrayerCalculator::forDay(QDate(2025, 3, 21), kTehranLat, kTehranLng);
        QCOMPARE(t.at(Prayer::fajr), t.fajr);
        QCOMPARE(t.at(Prayer::dhuhr), t.dhuhr);
        QCOMPARE(t.at(Prayer::maghrib), t.maghrib);
    }

    void iranClock_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("today");
        QTest::newRow("UTC evening is the next Iran day")
            << utc(2025, 3, 20, 21, 0) << utc(2025, 3, 21, 0, 30) << QDate(2025, 3, 21);
        QTest::newRow("same instant at another offset")
            << QDateTime(QDate(2025, 3, 20), QTime(22, 0), Qt::OffsetFromUTC, 3600) << utc(2025, 3, 21, 0, 30)
            << QDate(2025, 3, 21);
        QTest::newRow("a minute before Iran midnight")
            << utc(2025, 3, 20, 20, 29) << utc(2025, 3, 20, 23, 59) << QDate(2025, 3, 20);
    }
    void iranClock()
    {
        QFETCH(QDateTime, at);
        QFETCH(QDateTime, now);
        QFETCH(QDate, today);
        QCOMPARE(iranNow(at).timeSpec(), Qt::UTC);
        QCOMPARE(iranNow(at).date(), now.date());
        QCOMPARE(iranNow(at).time(), now.time());
        const QDateTime midnight = iranToday(at);
        QCOMPARE(midnight.timeSpec(), Qt::LocalTime);
        QCOMPARE(midnight.date(), today);
        QCOMPARE(midnight, today.startOfDay());
    }

    void iranClockWithoutArgumentIsNow()
    {
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(kIranOffsetSeconds);
        const QDateTime got = iranNow();
        QVERIFY(qAbs(before.secsTo(got)) <= 2);
    }
};

QTEST_GUILESS_MAIN(TestPrayerCalculator)
#include "tst_prayer_calculator.moc"
