/*
 * Checks a Jalali month grid, its day selection and its holiday texts against dates worked out by
 * hand. Except in the day watcher test, a test builds a fresh Fixture, so the model opens on a
 * pinned today and nothing carries over from one test to the next. Tests then move the month, the
 * selection or the clock, and read the result back through the model's roles and getters. Slots
 * ending in _data fill the table that Qt Test feeds row by row to the slot of the same name. A
 * changed clock has no effect on what is checked until refreshToday() or the day watcher's check()
 * is called.
 */
#include "core/clock.h"
#include "services/day_watcher.h"
#include "state/calendar/calendar_month_model.h"
#include "state/calendar/calendar_texts.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace vorela;
namespace ct = vorela::calendar_texts;
using Model = CalendarMonthModel;

namespace {

// Builds the instant in local time, at midday, so it stays hours away from both midnights and the
// date is not in doubt.
QDateTime localNoon(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(12, 0));
}

// A model opened on 1404/1/1 (21 March 2025) and watched by the model tester.
struct Fixture
{
    // The order of these members matters: the model is built on the clock and the tester on the
    // model, and destruction runs the other way round.
    ManualClock clock{localNoon(2025, 3, 21)};
    Model model{clock};
    // In QtTest mode a broken model rule, such as a wrong row count or a missing reset signal,
    // fails the running test.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
};

// Turns a day of the shown month, counted from 1, into its row by skipping the blank cells. With 6
// blanks, day 13 is row 6 + 13 - 1 = 18, in column 18 % 7 = 4, a Wednesday. The day is not
// checked, so callers must pass one that the month has.
QVariant cell(const Model &model, int day, int role)
{
    return model.data(model.index(model.leadingBlanks() + day - 1), role);
}

} // namespace

class TestCalendarMonthModel : public QObject
{
    Q_OBJECT
private slots:
    // Nothing is called after construction: the month, the selection and the today mark must all
    // be in place from the start.
    void opensOnToday()
    {
        Fixture f;
        QCOMPARE(f.model.year(), 1404);
        QCOMPARE(f.model.month(), 1);
        QCOMPARE(f.model.selected(), (JalaliDay{1404, 1, 1}));
        QCOMPARE(f.model.monthTitle(), QStringLiteral("فروردین ۱۴۰۴"));
        QVERIFY(f.model.showsCurrentMonth());
        QVERIFY(cell(f.model, 1, Model::TodayRole).toBool());
        QVERIFY(cell(f.model, 1, Model::SelectedRole).toBool());
        QVERIFY(!cell(f.model, 2, Model::TodayRole).toBool());
    }

    // The blanks column counts the empty cells before day 1, so it is also the weekday of that
    // day: 0 for Saturday up to 6 for Friday. Neighbouring rows confirm each other: Esfand 1403
    // has 4 blanks and 30 days, and (4 + 30) % 7 = 6 is what Farvardin 1404 starts with.
    void grid_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("blanks");
        QTest::addColumn<int>("days");
        QTest::newRow("Farvardin 1404 starts on a Friday") << 1404 << 1 << 6 << 31;
        QTest::newRow("Farvardin 1405 starts on a Saturday") << 1405 << 1 << 0 << 31;
        QTest::newRow("Shahrivar 1404") << 1404 << 6 << 0 << 31;
        QTest::newRow("Mehr 1404") << 1404 << 7 << 3 << 30;
        QTest::newRow("Bahman 1405") << 1405 << 11 << 5 << 30;
        // The last month has 30 days in a leap year and 29 otherwise, so both lengths are covered,
        // including the change from 1407 to 1408.
        QTest::newRow("Esfand 1403, leap") << 1403 << 12 << 4 << 30;
        QTest::newRow("Esfand 1404") << 1404 << 12 << 6 << 29;
        QTest::newRow("Esfand 1407") << 1407 << 12 << 2 << 29;
        QTest::newRow("Esfand 1408, leap") << 1408 << 12 << 3 << 30;
    }
    void grid()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, blanks);
        QFETCH(int, days);
        Fixture f;
        QVERIFY(f.model.showMonth(year, month));
        QCOMPARE(f.model.leadingBlanks(), blanks);
        QCOMPARE(f.model.dayCount(), days);
        QCOMPARE(f.model.rowCount(), blanks + days);
        for (int row = 0; row < f.model.rowCount(); ++row) {
            const QModelIndex i = f.model.index(row);
            // The reverse of the sum in cell(): with 6 blanks, row 0 gives -5 and row 6 gives 1,
            // so values below 1 mark the blank cells.
            const int day = row - blanks + 1;
            QCOMPARE(i.data(Model::BlankRole).toBool(), day < 1);
            // Blank cells report day 0, not the negative number computed here.
            QCOMPARE(i.data(Model::DayRole).toInt(), qMax(day, 0));
            if (day < 1)
                continue;
            // Weeks start on Saturday, so the column is the weekday, and the seventh column is Friday.
            QCOMPARE(i.data(Model::WeekdayRole).toInt(), row % 7);
            const bool friday = row % 7 == 6;
            QCOMPARE(i.data(Model::FridayRole).toBool(), friday);
            // A title exists just for holidays from the table; a plain Friday has none, which is
            // how the two reasons for a day off are told apart.
            const bool table = !i.data(Model::HolidayTitleRole).toString().isEmpty();
            QCOMPARE(i.data(Model::HolidayRole).toBool(), friday || table);
        }
    }

    // Keeps two ideas of a holiday apart: HolidayRole covers Fridays as well, while
    // holidaysOfMonth() lists the days that have a title.
    void holidaysAndFridays()
    {
        Fixture f;
        QVERIFY(f.model.showMonth(1404, 1));
        QCOMPARE(cell(f.model, 13, Model::HolidayTitleRole).toString(), QStringLiteral("روز طبیعت"));
        QVERIFY(cell(f.model, 13, Model::HolidayRole).toBool());
        // 1404/1/8 is a Friday without a table holiday: red, but not in the month's list.
        QVERIFY(cell(f.model, 8, Model::FridayRole).toBool());
        QVERIFY(cell(f.model, 8, Model::HolidayRole).toBool());
        QVERIFY(cell(f.model, 8, Model::HolidayTitleRole).toString().isEmpty());
        QCOMPARE(cell(f.model, 8, Model::AccessibleNameRole).toString(),
                 QStringLiteral("جمعه ۸ فروردین") + ct::kCellFriday);
        QCOMPARE(cell(f.model, 13, Model::AccessibleNameRole).toString(),
                 QStringLiteral("چهارشنبه ۱۳ فروردین، تعطیل: روز طبیعت"));
        // Day 1 is a Friday too, but it is listed because it has a title; Fridays 8, 15, 22 and 29
        // are absent.
        QStringList days;
        for (const Holiday &h : f.model.holidaysOfMonth())
            days.append(QString::number(h.date.day));
        QCOMPARE(days.join(u','), QStringLiteral("1,2,3,4,11,12,13"));
        QCOMPARE(f.model.holidaysTitle(), QStringLiteral("تعطیلات فروردین"));

        QVERIFY(f.model.showMonth(1404, 8)); // Aban 1404: only Fridays
        QVERIFY(f.model.holidaysOfMonth().isEmpty());
        QVERIFY(f.model.monthHolidays().isEmpty());
    }

    // The holiday column says whether the day is off at all, and tableHoliday whether it has a
    // title of its own. The plain Friday is the row where they differ.
    void selectedDayDetail_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("holiday");
        QTest::addColumn<bool>("tableHoliday");
        // This day is both a Friday and a titled holiday; the title wins and the Friday wording is
        // not added.
        QTest::newRow("Nowruz") << 1404 << 1 << 1 << "جمعه ۱ فروردین ۱۴۰۴"
                                << "تعطیل: عید نوروز — ۲۱ مارس ۲۰۲۵" << true << true;
        QTest::newRow("a plain Friday") << 1404 << 1 << 8 << "جمعه ۸ فروردین ۱۴۰۴"
                                        << "تعطیل (جمعه) — ۲۸ مارس ۲۰۲۵" << true << false;
        QTest::newRow("a working day") << 1404 << 1 << 9 << "شنبه ۹ فروردین ۱۴۰۴" << "۲۹ مارس ۲۰۲۵" << false
                                       << false;
        QTest::newRow("an estimated holiday") << 1406 << 12 << 8 << "یکشنبه ۸ اسفند ۱۴۰۶"
                                              << "تعطیل: عید سعید فطر (تقریبی) — ۲۷ فوریه ۲۰۲۸" << true << true;
    }
    void selectedDayDetail()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        QFETCH(bool, holiday);
        QFETCH(bool, tableHoliday);
        Fixture f;
        // The month has to be shown first, because selectDay() takes a bare day number and applies
        // it to the month on screen.
        QVERIFY(f.model.showMonth(year, month));
        QVERIFY(f.model.selectDay(day));
        QCOMPARE(f.model.selectedTitle(), title);
        QCOMPARE(f.model.selectedDetail(), detail);
        QCOMPARE(f.model.selectedIsHoliday(), holiday);
        QCOMPARE(f.model.selectedHasHoliday(), tableHoliday);
    }

    // Shifting moves the month on screen and leaves the selection alone, even when the selected
    // day is in another month or year.
    void stepsAcrossTheYearEnd()
    {
        Fixture f;
        QVERIFY(f.model.showMonth(1403, 12));
        // Day 30 can be selected because 1403 is a leap year.
        QVERIFY(f.model.selectDay(30));
        QVERIFY(f.model.shift(+1));
        QCOMPARE(f.model.year(), 1404);
        QCOMPARE(f.model.month(), 1);
        QVERIFY(f.model.shift(-1));
        QVERIFY(f.model.shift(-1));
        QCOMPARE(f.model.year(), 1403);
        QCOMPARE(f.model.month(), 11);
        QCOMPARE(f.model.selected(), (JalaliDay{1403, 12, 30}));

        // A day of another year still shows its own holiday.
        QVERIFY(f.model.showMonth(1405, 1));
        QVERIFY(f.model.selectDay(1));
        QVERIFY(f.model.shift(-1));
        QCOMPARE(f.model.year(), 1404);
        QCOMPARE(f.model.selectedDetail(), QStringLiteral("تعطیل: عید نوروز و عید سعید فطر — ۲۱ مارس ۲۰۲۶"));
    }

    // The range runs from 1300/1 to 1478/12, both included. A step that would leave it is refused
    // as a whole, not cut short at the edge: 2000 months back from 1404/3 would land in 1237, so
    // the month stays where it was.
    void yearsStayInRange_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("delta");
        QTest::addColumn<bool>("moves");
        QTest::newRow("back from the first month") << 1300 << 1 << -1 << false;
        QTest::newRow("on from the first month") << 1300 << 1 << +1 << true;
        QTest::newRow("on from the last month") << 1478 << 12 << +1 << false;
        QTest::newRow("back from the last month") << 1478 << 12 << -1 << true;
        QTest::newRow("a whole year back") << 1404 << 3 << -12 << true;
        QTest::newRow("far back") << 1404 << 3 << -2000 << false;
    }
    void yearsStayInRange()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, delta);
        QFETCH(bool, moves);
        Fixture f;
        QVERIFY(f.model.showMonth(year, month));
        QCOMPARE(f.model.canGoBack(), !(year == 1300 && month == 1));
        QCOMPARE(f.model.canGoForward(), !(year == 1478 && month == 12));
        QCOMPARE(f.model.shift(delta), moves);
        // Months are counted in one running number so that a step can cross years. One year back
        // from 1404/3 is 1404 * 12 + 2 - 12 = 16838, which gives year 1403 and, with remainder 2,
        // month 3.
        const int n = year * 12 + month - 1 + (moves ? delta : 0);
        QCOMPARE(f.model.year(), n / 12);
        QCOMPARE(f.model.month(), n % 12 + 1);
    }

    // Uses the nearest values outside each limit. The last two checks make sure that the refused
    // calls left the month as it was.
    void refusesMonthsOutOfRange()
    {
        Fixture f;
        QVERIFY(!f.model.showMonth(1299, 12));
        QVERIFY(!f.model.showMonth(1479, 1));
        QVERIFY(!f.model.showMonth(1404, 13));
        QVERIFY(!f.model.selectDay(32));
        QVERIFY(!f.model.selectDay(0));
        QCOMPARE(f.model.year(), 1404);
        QCOMPARE(f.model.month(), 1);
    }

    // The speed must exceed 250 in either direction; exactly 250 does nothing. A positive speed
    // goes to the next month and a negative one to the previous, so from month 1 a fast left swipe
    // lands on month 12.
    void swipe_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<int>("month");
        QTest::newRow("fast right") << 600.0 << 2;
        QTest::newRow("just over to the right") << 250.5 << 2;
        QTest::newRow("exactly the limit") << 250.0 << 1;
        QTest::newRow("exactly the limit left") << -250.0 << 1;
        QTest::newRow("fast left") << -900.0 << 12;
        QTest::newRow("none") << 0.0 << 1;
    }
    void swipe()
    {
        QFETCH(double, speed);
        QFETCH(int, month);
        Fixture f;
        f.model.swipe(speed);
        QCOMPARE(f.model.month(), month);
    }

    // goToday() has to bring back both the month and the selection, so both are moved away first.
    void backToToday()
    {
        Fixture f;
        QVERIFY(f.model.showMonth(1406, 7));
        QVERIFY(f.model.selectDay(3));
        QVERIFY(!f.model.showsCurrentMonth());
        f.model.goToday();
        QVERIFY(f.model.showsCurrentMonth());
        QCOMPARE(f.model.year(), 1404);
        QCOMPARE(f.model.selected(), (JalaliDay{1404, 1, 1}));
    }

    // An empty note means that the year's dates are not marked as estimates; of these three years
    // just 1406 has one.
    void estimateNote_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("note");
        QTest::newRow("1404") << 1404 << QString();
        QTest::newRow("1405") << 1405 << QString();
        QTest::newRow("1406") << 1406
                              << QStringLiteral("تعطیلات قمری سال ۱۴۰۶ هنوز رسمی اعلام نشده و تقریبی است (ممکن است "
                                                "یک روز جابه\u200Cجا باشد).");
    }
    void estimateNote()
    {
        QFETCH(int, year);
        QFETCH(QString, note);
        Fixture f;
        QVERIFY(f.model.showMonth(year, 12));
        QCOMPARE(f.model.estimateNote(), note);
        if (year == 1406) {
            const QVariantList list = f.model.monthHolidays();
            // QVERIFY leaves the test when it fails, so first() below is not reached with an empty
            // list.
            QVERIFY(!list.isEmpty());
            QCOMPARE(list.first().toMap().value("label").toString(), QStringLiteral("عید سعید فطر (تقریبی)"));
        }
    }

    // The process's day watcher tells every calendar when the local day changed.
    void followsTheProcessDayWatcher()
    {
        ManualClock clock{localNoon(2025, 3, 21)};
        DayWatcher days(clock);
        // The watcher must be installed before the model is built. The instance is cleared right
        // after that, yet the model still hears check() below, so it is tied to the watcher at
        // construction.
        DayWatcher::setInstance(&days);
        Model model{clock};
        DayWatcher::setInstance(nullptr);
        clock.set(localNoon(2025, 3, 22));
        days.check();
        QCOMPARE(model.today(), (JalaliDay{1404, 1, 2}));
    }

    // A tray-resident app keeps running past midnight: today follows the clock when told the day changed.
    void todayFollowsTheDayChange()
    {
        Fixture f;
        QSignalSpy changed(&f.model, &Model::viewChanged);
        f.model.refreshToday();
        // A refresh on the same day must stay silent, so views are not redrawn for nothing.
        QCOMPARE(changed.count(), 0);

        // Untouched, the screen moves on with the day...
        f.clock.set(localNoon(2025, 3, 22));
        f.model.refreshToday();
        QCOMPARE(f.model.today(), (JalaliDay{1404, 1, 2}));
        QCOMPARE(f.model.selected(), (JalaliDay{1404, 1, 2}));
        QVERIFY(!cell(f.model, 1, Model::TodayRole).toBool());
        QVERIFY(cell(f.model, 2, Model::TodayRole).toBool());

        // ...but a day the user chose stays chosen, and so does the month shown.
        QVERIFY(f.model.selectDay(20));
        f.clock.set(localNoon(2025, 4, 21)); // 1404/2/1
        f.model.refreshToday();
        QCOMPARE(f.model.month(), 1);
        QCOMPARE(f.model.selected(), (JalaliDay{1404, 1, 20}));
        QVERIFY(!f.model.showsCurrentMonth());
        // The old mark has to go even though the new today, 1404/2/1, is not in the month shown.
        QVERIFY(!cell(f.model, 2, Model::TodayRole).toBool());
        QVERIFY(changed.count() > 0);
    }
};

QTEST_GUILESS_MAIN(TestCalendarMonthModel)
#include "tst_calendar_month_model.moc"
