/*
 * Compares the Jalali calendar functions with ICU's Persian calendar, day by day and year by year,
 * then with fixed dates that do not depend on ICU. The remaining tests pin the limits: a date that
 * does not exist or lies outside the supported range comes back invalid rather than being moved to
 * a neighbouring day.
 */
#include "core/utils/jalali.h"
#include "icu_persian.h"

#include <QtTest>

using vorela::JalaliDate;
using vorela::testing::IcuPersianCalendar;

class TestJalali : public QObject
{
    Q_OBJECT
private slots:
    // Every day of the span the app can meet, both ways, against ICU's Persian calendar.
    void agreesWithIcuEveryDay()
    {
        IcuPersianCalendar icu;
        const QDate first(1921, 3, 21), last(2099, 12, 31);
        qint64 days = 0;
        for (QDate d = first; d <= last; d = d.addDays(1), ++days) {
            const JalaliDate ours = vorela::toJalali(d);
            const JalaliDate theirs = icu.toJalali(d);
            // QFAIL leaves the test at the first mismatch, naming the date and both answers.
            if (ours != theirs)
                QFAIL(qPrintable(QStringLiteral("%1: ours %2/%3/%4, ICU %5/%6/%7")
                                     .arg(d.toString(Qt::ISODate))
                                     .arg(ours.year).arg(ours.month).arg(ours.day)
                                     .arg(theirs.year).arg(theirs.month).arg(theirs.day)));
            // Converts ICU's date back; ours equals it by now, because a difference has already
            // ended the test.
            const QDate back = vorela::fromJalali(theirs);
            const QDate icuBack = icu.fromJalali(theirs.year, theirs.month, theirs.day);
            if (back != d || icuBack != d)
                QFAIL(qPrintable(QStringLiteral("%1/%2/%3: ours %4, ICU %5, expected %6")
                                     .arg(theirs.year).arg(theirs.month).arg(theirs.day)
                                     .arg(back.toString(Qt::ISODate), icuBack.toString(Qt::ISODate),
                                          d.toString(Qt::ISODate))));
        }
        // Guards against a loop that stopped early or skipped days, which would pass without
        // comparing everything.
        QCOMPARE(days, first.daysTo(last) + 1);
        QCOMPARE(vorela::toJalali(first), (JalaliDate{1300, 1, 1}));
        QCOMPARE(vorela::toJalali(last), (JalaliDate{1478, 10, 11}));
    }

    void monthLengthsAndLeapYearsAgreeWithIcu()
    {
        IcuPersianCalendar icu;
        // The daily loop ends at 1478/10/11, so the last months of that year are covered here
        // alone.
        for (int year = 1300; year <= 1478; ++year) {
            QCOMPARE(vorela::isJalaliLeapYear(year), icu.isLeapYear(year));
            for (int month = 1; month <= 12; ++month)
                QCOMPARE(vorela::jalaliMonthLength(year, month), icu.monthLength(year, month));
        }
    }

    // Fixed points of the official calendar, independent of ICU.
    void officialReferencePoints()
    {
        QList<int> leaps;
        for (int year = 1395; year <= 1420; ++year)
            if (vorela::isJalaliLeapYear(year))
                leaps << year;
        // The gap from 1403 to 1408 is five years, so a plain every-fourth-year rule fails this
        // list.
        QCOMPARE(leaps, (QList<int>{1395, 1399, 1403, 1408, 1412, 1416, 1420}));
        QCOMPARE(vorela::fromJalali(1404, 1, 1), QDate(2025, 3, 21));
        // 1403 is a leap year, so its month 12 has a day 30, directly before the new year checked
        // above.
        QCOMPARE(vorela::fromJalali(1403, 12, 30), QDate(2025, 3, 20));
        // A new year on which some tabular Jalali calendars (Qt 6.4's among them) are a day off.
        QCOMPARE(vorela::fromJalali(1437, 1, 1), QDate(2058, 3, 21));
    }

    void refusesDatesThatDoNotExist_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        // 1404 is not among the leap years listed above, so its month 12 ends at 29.
        QTest::newRow("esfand 30 of a common year") << 1404 << 12 << 30;
        QTest::newRow("mehr 31") << 1404 << 7 << 31;
        QTest::newRow("month 13") << 1404 << 13 << 1;
        QTest::newRow("month 0") << 1404 << 0 << 1;
        QTest::newRow("day 0") << 1404 << 1 << 0;
        QTest::newRow("before the table") << -62 << 1 << 1;
        QTest::newRow("after the table") << 3178 << 1 << 1;
    }
    void refusesDatesThatDoNotExist()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        // An invalid QDate is the refusal: 1404/12/30 must not roll over to 1405/1/1.
        QVERIFY(!vorela::fromJalali(year, month, day).isValid());
    }

    void outOfRangeGregorianGivesInvalid()
    {
        QVERIFY(!vorela::toJalali(QDate()).isValid());
        QVERIFY(!vorela::toJalali(QDate(500, 1, 1)).isValid());
        QVERIFY(!vorela::toJalali(QDate(4000, 1, 1)).isValid());
        // Shows that the upper limit lies somewhere between the years 3000 and 4000.
        QVERIFY(vorela::toJalali(QDate(3000, 1, 1)).isValid());
    }
};

QTEST_GUILESS_MAIN(TestJalali)
#include "tst_jalali.moc"
