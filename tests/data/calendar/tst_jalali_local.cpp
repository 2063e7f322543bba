#include "data/calendar/jalali_local.h"

#include <QtTest>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <memory>

using namespace vorela;
namespace cl = vorela::calendar_local;

class TestJalaliLocal : public QObject
{
    Q_OBJECT
private slots:
    // ICU's Persian calendar agrees with the official one over the years the calendar screen can show.
    void agreesWithIcuOverTheWholeRange()
    {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Calendar> icuCal(icu::Calendar::createInstance(
            icu::TimeZone::getGMT()->clone(), icu::Locale("en_US@calendar=persian"), status));
        QVERIFY(U_SUCCESS(status));

        const qint64 first = QDate(1921, 3, 21).toJulianDay(); // 1300/1/1
        const qint64 last = QDate(2100, 3, 20).toJulianDay();  // 1478/12/30 (a leap year)
        QCOMPARE(cl::fromJulianDay(first), (JalaliDay{1300, 1, 1}));
        QCOMPARE(cl::fromJulianDay(last), (JalaliDay{1478, 12, 30}));
        for (qint64 jd = first; jd <= last; ++jd) {
            const UDate noonUtc = (double(jd - 2440588) * 86400.0 + 43200.0) * 1000.0;
            icuCal->setTime(noonUtc, status);
            const JalaliDay expected{icuCal->get(UCAL_EXTENDED_YEAR, status), icuCal->get(UCAL_MONTH, status) + 1,
                                     icuCal->get(UCAL_DATE, status)};
            QVERIFY(U_SUCCESS(status));
            const JalaliDay got = cl::fromJulianDay(jd);
            if (got != expected || cl::julianDayOf(expected) != jd)
                QFAIL(qPrintable(QStringLiteral("Julian day %1: %2/%3/%4, ICU %5/%6/%7")
                                     .arg(jd).arg(got.year).arg(got.month).arg(got.day)
                                     .arg(expected.year).arg(expected.month).arg(expected.day)));
            QVERIFY(cl::isValid(got));
        }
    }

    void leapYearsAndMonthLengths_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<bool>("leap");
        for (int y : {1395, 1399, 1403, 1408, 1412, 1416, 1420})
            QTest::addRow("%d leap", y) << y << true;
        for (int y : {1396, 1400, 1402, 1404, 1405, 1407, 1409})
            QTest::addRow("%d common", y) << y << false;
    }
    void leapYearsAndMonthLengths()
    {
        QFETCH(int, year);
        QFETCH(bool, leap);
        QCOMPARE(cl::isLeapYear(year), leap);
        QCOMPARE(cl::monthLength(year, 12), leap ? 30 : 29);
        QCOMPARE(cl::monthLength(year, 1), 31);
        QCOMPARE(cl::monthLength(year, 6), 31);
        QCOMPARE(cl::monthLength(year, 7), 30);
        QCOMPARE(cl::monthLength(year, 11), 30);
        QCOMPARE(cl::isValid(JalaliDay{year, 12, 30}), leap);
    }

    void weekdayAndGregorian()
    {
        QCOMPARE(cl::toDate(JalaliDay{1404, 1, 1}), QDate(2025, 3, 21));
        QCOMPARE(cl::weekday(JalaliDay{1404, 1, 1}), 6); // a Friday
        QCOMPARE(cl::weekday(JalaliDay{1405, 1, 1}), 0); // a Saturday
        QCOMPARE(cl::fromDate(QDate(2026, 12, 15)), (JalaliDay{1405, 9, 24}));
    }

    void persianDigits_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("number") << "1404" << QStringLiteral("۱۴۰۴");
        QTest::newRow("all digits") << "0123456789" << QStringLiteral("۰۱۲۳۴۵۶۷۸۹");
        QTest::newRow("others kept") << "-1.5 a" << QStringLiteral("-۱.۵ a");
    }
    void persianDigits()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(cl::persianDigits(in), out);
    }
};

QTEST_GUILESS_MAIN(TestJalaliLocal)
#include "tst_jalali_local.moc"
