/*
 * Checks how DayRange turns moments and calendar periods into inclusive runs of whole days, and
 * how those runs step backwards and forwards. Most tests come as a pair: Qt Test calls the slot
 * ending in _data first to fill a table, then runs the slot of the same name once per row, which
 * reads its columns with QFETCH. The expected weeks run from Saturday to Friday, while months and
 * years follow the Persian solar calendar, so they begin and end in the middle of Gregorian
 * months. The last two tests repeat the day arithmetic in time zones whose clocks change, where a
 * day is not 24 hours long.
 */
#include "scoped_zone.h"
#include "services/progress/day_range.h"

#include <QtTest>
#include <vector>

using vorela::DayRange;
using vorela::ProgressPeriod;

// Lets the enum travel inside a QVariant, which is how addColumn and QFETCH store and read test
// data.
Q_DECLARE_METATYPE(ProgressPeriod)

namespace {

// Copies the walk over days() into a vector, so one comparison covers the number of days, their
// order and any gap or repeat.
std::vector<QDate> daysOf(const DayRange &range)
{
    std::vector<QDate> days;
    for (const QDate day : range.days())
        days.push_back(day);
    return days;
}

} // namespace

class TestDayRange : public QObject
{
    Q_OBJECT
private slots:
    void oneInstantIsOneWholeDay_data()
    {
        // The rows take both edges of a day and a moment inside it, since rounding to whole days
        // would go wrong first at midnight or at the last millisecond.
        QTest::addColumn<QTime>("time");
        QTest::newRow("midnight") << QTime(0, 0);
        QTest::newRow("noon") << QTime(12, 30, 15);
        QTest::newRow("last millisecond") << QTime(23, 59, 59, 999);
    }
    void oneInstantIsOneWholeDay()
    {
        QFETCH(QTime, time);
        const QDate day(2025, 6, 15);
        // Both ends are the same instant, yet the range must widen to the full day instead of
        // having zero length.
        const DayRange range(QDateTime(day, time), QDateTime(day, time));
        QCOMPARE(range.firstDay(), day);
        QCOMPARE(range.lastDay(), day);
        QCOMPARE(range.start(), day.startOfDay());
        QCOMPARE(range.length(), 1);
        QCOMPARE(daysOf(range), std::vector<QDate>{day});
        QVERIFY(range.contains(QDateTime(day, QTime(0, 0))));
        QVERIFY(range.contains(QDateTime(day, QTime(23, 59, 59, 999))));
        // The nearest instants outside: the last millisecond of 14 June and the first of 16 June.
        QVERIFY(!range.contains(QDateTime(day.addDays(-1), QTime(23, 59, 59, 999))));
        QVERIFY(!range.contains(QDateTime(day.addDays(1), QTime(0, 0))));
    }

    void rangeOfPeriod_data()
    {
        QTest::addColumn<ProgressPeriod>("period");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::newRow("day") << ProgressPeriod::day << QDate(2025, 3, 25) << QDate(2025, 3, 25) << QDate(2025, 3, 25);
        // A custom period has no calendar bounds of its own, so of() gives just the day it was
        // asked about.
        QTest::newRow("custom is the day")
            << ProgressPeriod::custom << QDate(2025, 3, 25) << QDate(2025, 3, 25) << QDate(2025, 3, 25);
        // Friday closes the week and Saturday opens it. 28 and 22 March are the two ends of the
        // same week, so both rows expect 22 to 28 March.
        QTest::newRow("week of a Friday")
            << ProgressPeriod::week << QDate(2025, 3, 28) << QDate(2025, 3, 22) << QDate(2025, 3, 28);
        QTest::newRow("week of a Saturday")
            << ProgressPeriod::week << QDate(2025, 3, 22) << QDate(2025, 3, 22) << QDate(2025, 3, 28);
        // 21 to 31 March is 11 days and 1 to 20 April is 20, which makes 31.
        QTest::newRow("Farvardin 1404, 31 days")
            << ProgressPeriod::month << QDate(2025, 4, 4) << QDate(2025, 3, 21) << QDate(2025, 4, 20);
        QTest::newRow("Mehr 1404, 30 days")
            << ProgressPeriod::month << QDate(2025, 10, 1) << QDate(2025, 9, 23) << QDate(2025, 10, 22);
        QTest::newRow("Esfand of leap 1403, 30 days")
            << ProgressPeriod::month << QDate(2025, 3, 1) << QDate(2025, 2, 19) << QDate(2025, 3, 20);
        // The month before a new year has 29 days in a common year and 30 in a leap one: 20 to 29
        // February 2024 is 10 days, plus 19 in March.
        QTest::newRow("Esfand of common 1402, 29 days")
            << ProgressPeriod::month << QDate(2024, 3, 1) << QDate(2024, 2, 20) << QDate(2024, 3, 19);
        // 366 days, one more than the next row, so the following year starts on 21 March instead
        // of 20 March.
        QTest::newRow("leap year 1403") << ProgressPeriod::year << QDate(2024, 9, 1) << QDate(2024, 3, 20)
                                        << QDate(2025, 3, 20);
        QTest::newRow("common year 1404")
            << ProgressPeriod::year << QDate(2025, 3, 21) << QDate(2025, 3, 21) << QDate(2026, 3, 20);
    }
    void rangeOfPeriod()
    {
        QFETCH(ProgressPeriod, period);
        QFETCH(QDate, day);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        // The afternoon time must leave no trace in the result, because the expected range is
        // built from bare dates.
        const DayRange range = DayRange::of(period, QDateTime(day, QTime(17, 45)));
        QCOMPARE(range, DayRange(first, last));
        // daysTo() counts steps between dates, so the inclusive length is one more: 22 to 28 March
        // is 6 steps and 7 days.
        QCOMPARE(range.length(), int(first.daysTo(last)) + 1);
    }

    void previousAndShift_data()
    {
        QTest::addColumn<ProgressPeriod>("period");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<int>("steps"); // 0 stands for previous()
        QTest::addColumn<QDate>("wantFirst");
        QTest::addColumn<QDate>("wantLast");
        const QDate farvardinFirst(2025, 3, 21), farvardinLast(2025, 4, 20);
        QTest::newRow("previous day") << ProgressPeriod::day << QDate(2025, 3, 21) << QDate(2025, 3, 21) << 0
                                      << QDate(2025, 3, 20) << QDate(2025, 3, 20);
        QTest::newRow("previous week") << ProgressPeriod::week << QDate(2025, 3, 22) << QDate(2025, 3, 28) << 0
                                       << QDate(2025, 3, 15) << QDate(2025, 3, 21);
        // A custom range moves by its own length: 1 to 10 May goes back 10 days to 21 to 30 April.
        QTest::newRow("previous of 10 custom days") << ProgressPeriod::custom << QDate(2025, 5, 1) << QDate(2025, 5, 10)
                                                    << 0 << QDate(2025, 4, 21) << QDate(2025, 4, 30);
        QTest::newRow("previous of Farvardin is Esfand") << ProgressPeriod::month << farvardinFirst << farvardinLast
                                                         << 0 << QDate(2025, 2, 19) << QDate(2025, 3, 20);
        QTest::newRow("previous year") << ProgressPeriod::year << QDate(2025, 3, 21) << QDate(2026, 3, 20) << 0
                                       << QDate(2024, 3, 20) << QDate(2025, 3, 20);
        QTest::newRow("Farvardin back one") << ProgressPeriod::month << farvardinFirst << farvardinLast << -1
                                            << QDate(2025, 2, 19) << QDate(2025, 3, 20);
        // Calendar periods move by whole months, not by a number of days. The 31 days of 21 March
        // to 20 April become the 30 days of 20 January to 18 February.
        QTest::newRow("Farvardin back two: Bahman") << ProgressPeriod::month << farvardinFirst << farvardinLast << -2
                                                    << QDate(2025, 1, 20) << QDate(2025, 2, 18);
        QTest::newRow("Farvardin on three: Tir") << ProgressPeriod::month << farvardinFirst << farvardinLast << 3
                                                 << QDate(2025, 6, 22) << QDate(2025, 7, 22);
        QTest::newRow("year 1403 on one") << ProgressPeriod::year << QDate(2024, 3, 20) << QDate(2025, 3, 20) << 1
                                          << QDate(2025, 3, 21) << QDate(2026, 3, 20);
        QTest::newRow("week on one") << ProgressPeriod::week << QDate(2025, 3, 22) << QDate(2025, 3, 28) << 1
                                     << QDate(2025, 3, 29) << QDate(2025, 4, 4);
        // Two steps of 10 days are 20 days, so 1 May becomes 21 May.
        QTest::newRow("10 custom days on two") << ProgressPeriod::custom << QDate(2025, 5, 1) << QDate(2025, 5, 10) << 2
                                               << QDate(2025, 5, 21) << QDate(2025, 5, 30);
        QTest::newRow("10 custom days back one") << ProgressPeriod::custom << QDate(2025, 5, 1) << QDate(2025, 5, 10)
                                                 << -1 << QDate(2025, 4, 21) << QDate(2025, 4, 30);
    }
    void previousAndShift()
    {
        QFETCH(ProgressPeriod, period);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(int, steps);
        QFETCH(QDate, wantFirst);
        QFETCH(QDate, wantLast);
        const DayRange range(first, last);
        QCOMPARE(steps == 0 ? range.previous(period) : range.shift(period, steps), DayRange(wantFirst, wantLast));
        // Shifting by zero must give the range back for every period, which also leaves 0 free to
        // mark the previous() rows.
        QCOMPARE(range.shift(period, 0), range);
    }

    // Days of 23 and 25 hours: the Berlin clock changes of 2025 and Tehran's last start of summer time, when the
    // clocks went from 00:00 to 01:00 on 2 Farvardin 1401 (2022-03-22), so that day had no midnight.
    void weeksAcrossClockChanges_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("changeDay");
        QTest::addColumn<QDate>("saturday");
        QTest::newRow("Berlin, spring") << QByteArray("Europe/Berlin") << QDate(2025, 3, 30) << QDate(2025, 3, 29);
        QTest::newRow("Berlin, autumn") << QByteArray("Europe/Berlin") << QDate(2025, 10, 26) << QDate(2025, 10, 25);
        QTest::newRow("Tehran, Farvardin 1401")
            << QByteArray("Asia/Tehran") << QDate(2022, 3, 22) << QDate(2022, 3, 19);
    }
    void weeksAcrossClockChanges()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, changeDay);
        QFETCH(QDate, saturday);
        // Must come before the first startOfDay() or endOfDay(), since those resolve a date in the
        // local time zone.
        const vorela::testing::ScopedTimeZone scoped(zone);
        const QDate friday = saturday.addDays(6);

        const DayRange week = DayRange::of(ProgressPeriod::week, changeDay.startOfDay());
        QCOMPARE(week, DayRange(saturday, friday));
        QCOMPARE(week.length(), 7);
        std::vector<QDate> want;
        for (int i = 0; i < 7; ++i)
            want.push_back(saturday.addDays(i));
        // Stepping by 24 hours instead of by date could repeat or skip a day here, and the full
        // list would show it.
        QCOMPARE(daysOf(week), want);
        // Every instant of the changing day belongs to it, from its first to its last.
        const DayRange day(changeDay.startOfDay(), changeDay.startOfDay());
        QCOMPARE(day.firstDay(), changeDay);
        QVERIFY(day.contains(changeDay.startOfDay()));
        QVERIFY(day.contains(changeDay.endOfDay()));
        // The neighbouring days are reached through their own first instant and through one
        // millisecond before this day's start, so the test assumes no day length.
        QVERIFY(!day.contains(changeDay.addDays(1).startOfDay()));
        QVERIFY(!day.contains(changeDay.startOfDay().addMSecs(-1)));

        QCOMPARE(week.shift(ProgressPeriod::week, 1), DayRange(saturday.addDays(7), friday.addDays(7)));
        QCOMPARE(week.shift(ProgressPeriod::week, -1), DayRange(saturday.addDays(-7), friday.addDays(-7)));
        QCOMPARE(week.previous(ProgressPeriod::week), DayRange(saturday.addDays(-7), friday.addDays(-7)));
        // The last instant of Friday still belongs to the week that began six days earlier.
        QCOMPARE(DayRange::of(ProgressPeriod::week, friday.endOfDay()), week);
        // Ten days that end in the change week are compared with the ten days before them.
        const DayRange tenDays(friday.addDays(-9), friday);
        QCOMPARE(tenDays.length(), 10);
        // For the Berlin spring row the ten days are 26 March to 4 April, and those before them 16
        // to 25 March.
        QCOMPARE(tenDays.previous(ProgressPeriod::custom), DayRange(friday.addDays(-19), friday.addDays(-10)));
    }

    void dayWithoutMidnightStartsAtItsFirstInstant()
    {
        const vorela::testing::ScopedTimeZone tehran("Asia/Tehran");
        const QDate noMidnight(2022, 3, 22);
        // 01:30 exists on this day, so the input is a real local time and the missing midnight
        // matters only for the computed start.
        const DayRange day = DayRange::of(ProgressPeriod::day, QDateTime(noMidnight, QTime(1, 30)));
        QCOMPARE(day.start(), QDateTime(noMidnight, QTime(1, 0)));
        QVERIFY(day.start().isValid());
        // Farvardin 1401 still has its 31 days.
        const DayRange farvardin = DayRange::of(ProgressPeriod::month, noMidnight);
        QCOMPARE(farvardin, DayRange(QDate(2022, 3, 21), QDate(2022, 4, 20)));
        QCOMPARE(farvardin.length(), 31);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDayRange)
#include "tst_day_range.moc"
