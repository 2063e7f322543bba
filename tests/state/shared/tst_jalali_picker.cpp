// The Jalali date field's years and opening date, and the wheel sheet's day wheel following the month's length.
#include "state/shared/jalali_picker.h"

#include "core/utils/dates.h"

#include <QSignalSpy>
#include <QtTest>

using namespace vorela;
using namespace vorela::jalalipicker;

// Needed for the JalaliDate columns of fieldYearsAndStart_data().
Q_DECLARE_METATYPE(vorela::JalaliDate)

class TestJalaliPicker : public QObject
{
    Q_OBJECT
private slots:
    void monthLengths_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("length");
        // The first six months have 31 days, the next five 30, and Esfand 29, or 30 in a leap
        // year.
        QTest::newRow("Farvardin") << 1404 << 1 << 31;
        QTest::newRow("Shahrivar") << 1404 << 6 << 31;
        QTest::newRow("Mehr") << 1404 << 7 << 30;
        QTest::newRow("Bahman") << 1404 << 11 << 30;
        QTest::newRow("Esfand of a leap year (1403)") << 1403 << 12 << 30;
        QTest::newRow("Esfand of a common year (1404)") << 1404 << 12 << 29;
        QTest::newRow("Esfand of a leap year (1408)") << 1408 << 12 << 30;
    }
    void monthLengths()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, length);
        JalaliWheelModel wheel;
        // The month counts from 1 here, unlike the row numbers that the select calls take. The
        // list holds the years on the year wheel.
        wheel.start(year, month, 1, {year});
        QCOMPARE(wheel.monthLength(), length);
        QCOMPARE(wheel.dayItems().size(), length);
        // The items are display texts in Persian digits, counting up to the month's length.
        QCOMPARE(wheel.dayItems().constLast(), toPersianDigits(QString::number(length)));
    }

    void dayIsPulledBackToTheMonthsEnd()
    {
        JalaliWheelModel wheel;
        wheel.start(1403, 6, 31, {1402, 1403, 1404});
        QSignalSpy rebuilt(&wheel, &JalaliWheelModel::dayItemsChanged);
        // Wheel rows count from 0, so row 6 is month 7. Day 31 does not exist there and becomes
        // 30, and the shorter month rebuilds the day list once.
        wheel.selectMonth(6); // Mehr
        QCOMPARE(wheel.day(), 30);
        QCOMPARE(rebuilt.size(), 1);
        wheel.selectMonth(11); // Esfand 1403, leap: 30 days, same length, the day wheel stays
        QCOMPARE(wheel.day(), 30);
        QCOMPARE(rebuilt.size(), 1);
        // Row 2 of {1402, 1403, 1404}. Esfand has 29 days there, so day 30 is pulled back.
        wheel.selectYear(2); // 1404, common
        QCOMPARE(wheel.year(), 1404);
        QCOMPARE(wheel.day(), 29);
        QCOMPARE(wheel.dayItems().size(), 29);
        // The earlier 30 is not remembered; the 29 stays though 30 would fit again.
        wheel.selectYear(1); // back to the leap year: a day that fits is left alone
        QCOMPARE(wheel.day(), 29);
        QCOMPARE(wheel.title(), QStringLiteral("۲۹ اسفند ۱۴۰۳"));
        // The title is Jalali, the key the same day in the Gregorian calendar.
        QCOMPARE(wheel.dateKey(), QStringLiteral("2025-03-19"));
        // Row 40 is beyond the 30 rows of this month, so the last one is taken.
        wheel.selectDay(40); // past the end: its last day
        QCOMPARE(wheel.day(), 30);
        QCOMPARE(wheel.dateKey(), QStringLiteral("2025-03-20"));
    }

    void fieldYearsAndStart_data()
    {
        // The three "back" values are subtracted from today's year, 1404. With 5, 120 and 20 the
        // years run from 1404 - 120 = 1284 to 1404 - 5 = 1399, and an empty field opens on the
        // first day of 1384.
        QTest::addColumn<int>("minBack");
        QTest::addColumn<int>("maxBack");
        QTest::addColumn<int>("initialBack");
        // A default-made JalaliDate is invalid and stands for an empty field.
        QTest::addColumn<JalaliDate>("value"); // invalid for none
        QTest::addColumn<int>("firstYear");
        QTest::addColumn<int>("lastYear");
        QTest::addColumn<JalaliDate>("start");
        QTest::addColumn<JalaliDate>("sheet");
        const JalaliDate none;
        const JalaliDate today{1404, 9, 24};
        QTest::newRow("birth date, none chosen")
            << 5 << 120 << 20 << none << 1284 << 1399 << JalaliDate{1384, 1, 1} << JalaliDate{1384, 1, 1};
        QTest::newRow("birth date, chosen") << 5 << 120 << 20 << JalaliDate{1370, 6, 31} << 1284 << 1399
                                            << JalaliDate{1370, 6, 31} << JalaliDate{1370, 6, 31};
        // A negative value reaches forward: 1404 + 1 = 1405. An initialBack of 0 opens on today
        // itself, not on the year's first day.
        QTest::newRow("money record, none chosen: today, next year selectable")
            << -1 << 10 << 0 << none << 1394 << 1405 << today << today;
        // The field keeps the chosen 1403; the sheet, which can show listed years alone, moves to
        // 1399. That year is leap as well, so day 30 survives.
        QTest::newRow("a chosen year outside the range: the nearest year, the day held")
            << 5 << 120 << 20 << JalaliDate{1403, 12, 30} << 1284 << 1399 << JalaliDate{1403, 12, 30}
            << JalaliDate{1399, 12, 30};
        QTest::newRow("a year before the range: the first year")
            << -1 << 5 << 0 << JalaliDate{1395, 12, 30} << 1399 << 1405 << JalaliDate{1395, 12, 30}
            << JalaliDate{1399, 12, 30};
        // Both limits at -10 leave the single year 1414. Its Esfand has 29 days, so the year moves
        // first and the day is then cut.
        QTest::newRow("Esfand 30 moved to a common year")
            << -10 << -10 << 0 << JalaliDate{1403, 12, 30} << 1414 << 1414 << JalaliDate{1403, 12, 30}
            << JalaliDate{1414, 12, 29};
    }
    void fieldYearsAndStart()
    {
        QFETCH(int, minBack);
        QFETCH(int, maxBack);
        QFETCH(int, initialBack);
        QFETCH(JalaliDate, value);
        const JalaliDate today{1404, 9, 24};
        const QList<int> years = selectableYears(today.year, minBack, maxBack);
        QTEST(years.constFirst(), "firstYear");
        QTEST(years.constLast(), "lastYear");
        // Turns the table's invalid date into the empty optional that fieldStart() takes for "none
        // chosen".
        const JalaliDate start =
            fieldStart(value.isValid() ? std::optional(value) : std::nullopt, today, years, initialBack);
        QTEST(start, "start");
        // The sheet starts from the field's date, so the two steps are checked in the order they
        // are used.
        QTEST(sheetStart(start, years), "sheet");
    }

    void fieldText()
    {
        JalaliPicker picker;
        QCOMPARE(picker.fieldText("2025-03-21"), QStringLiteral("۱ فروردین ۱۴۰۴"));
        QCOMPARE(picker.fieldText(""), QString());
        // A day that does not exist gives the same empty text as an empty key.
        QCOMPARE(picker.fieldText("2025-02-30"), QString());
    }
};

QTEST_GUILESS_MAIN(TestJalaliPicker)
#include "tst_jalali_picker.moc"
