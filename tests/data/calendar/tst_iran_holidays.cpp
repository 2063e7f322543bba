/*
 * Checks Hijri date conversion and the holiday lists of solar years against tables written out
 * here and against Qt's tabular Islamic calendar. For 1404 and 1405 the official lists are
 * compared with literal days and titles; for other years the estimate is rebuilt day by day from
 * kSolar and kLunar and must match exactly. A last test ties the two together by measuring how far
 * estimated lunar holidays lie from official ones. The tests share only constant tables and small
 * lookup helpers, so they can run in any order.
 */
#include "data/calendar/holiday_texts.h"
#include "data/calendar/iran_holidays.h"

#include <QCalendar>
#include <QtTest>

using namespace vorela;
namespace cl = vorela::calendar_local;
namespace ht = vorela::holiday_texts;

namespace {

// A yearly occasion without a year. Month and day count in the solar calendar for kSolar and in
// the Hijri calendar for kLunar, so entries of the two tables can't be compared directly.
struct Occasion
{
    int month;
    int day;
    QString title;
};

// The solar and the lunar occasions, as an independent oracle for the estimate.
const QList<Occasion> kSolar{
    {1, 1, ht::kNowruz},        {1, 2, ht::kNowruz},       {1, 3, ht::kNowruz},
    {1, 4, ht::kNowruz},        {1, 12, ht::kRepublicDay}, {1, 13, ht::kNatureDay},
    {3, 14, ht::kFounderDeath}, {3, 15, ht::kKhordadUprising},
    {11, 22, ht::kRevolutionVictory},
    {12, 29, ht::kOilNationalisation},
};
// The entry on 2/30 is the only one on a day 30, which tabular month 2 does not have; the
// day-by-day oracle below needs a special rule for it.
const QList<Occasion> kLunar{
    {1, 9, ht::kTasua},           {1, 10, ht::kAshura},          {2, 20, ht::kArbaeen},
    {2, 28, ht::kProphetDeath},   {2, 30, ht::kRezaMartyrdom},   {3, 8, ht::kAskariMartyrdom},
    {3, 17, ht::kProphetBirthday}, {6, 3, ht::kFatimaMartyrdom}, {7, 13, ht::kAliBirthday},
    {7, 27, ht::kMabath},         {8, 15, ht::kMahdiBirthday},   {9, 21, ht::kAliMartyrdom},
    {10, 1, ht::kFitr},           {10, 2, ht::kFitrHoliday},     {10, 25, ht::kSadiqMartyrdom},
    {12, 10, ht::kQurban},        {12, 18, ht::kGhadir},
};

// Returns distinct titles in the order they first appear: the four Nowruz entries of kSolar give
// one title.
QStringList occasionTitles(const QList<Occasion> &table)
{
    QStringList titles;
    for (const Occasion &o : table)
        if (!titles.contains(o.title))
            titles.append(o.title);
    return titles;
}

// Month first, no leading zeros and no year, for example "1/11"; the expected strings in the data
// tables use the same form.
QString keyOf(const JalaliDay &d)
{
    return QStringLiteral("%1/%2").arg(d.month).arg(d.day);
}

// Ignores the year, so the list should cover a single one. The result points into the list and is
// valid only as long as the list is; null means no holiday on that day.
const Holiday *find(const QList<Holiday> &list, int month, int day)
{
    for (const Holiday &h : list)
        if (h.date.month == month && h.date.day == day)
            return &h;
    return nullptr;
}

} // namespace

class TestIranHolidays : public QObject
{
    Q_OBJECT
private slots:
    void hijriDayMatchesQtTabularCalendar()
    {
        const QCalendar civil(QCalendar::System::IslamicCivil);
        // 301 years cover the 30-year leap cycle of the tabular calendar ten times over, so each
        // leap position is tried.
        for (int y = 1300; y <= 1600; ++y) {
            for (int m = 1; m <= 12; ++m) {
                // Qt takes the month before the year here, but the year first in dateFromParts;
                // swapping them would still compile.
                for (int d = 1; d <= civil.daysInMonth(m, y); ++d) {
                    if (hijriDay(y, m, d) != civil.dateFromParts(y, m, d))
                        QFAIL(qPrintable(QStringLiteral("%1/%2/%3").arg(y).arg(m).arg(d)));
                }
            }
        }
        // A literal Gregorian date pins the result without relying on either calendar
        // implementation.
        QCOMPARE(hijriDay(1446, 10, 1), QDate(2025, 3, 31));
    }

    // The tabular calendar has no day 30 in even months (but month 12 of a leap year): it stands for the
    // day before the next month's first.
    void dayThirtyOfAnEvenMonth_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("Safar 1446") << 1446 << 2 << hijriDay(1446, 2, 29);
        QTest::newRow("Safar 1445") << 1445 << 2 << hijriDay(1445, 2, 29);
        QTest::newRow("month 6") << 1447 << 6 << hijriDay(1447, 6, 29);
        QTest::newRow("month 12, common year") << 1446 << 12 << hijriDay(1446, 12, 29);
        // In a leap year month 12 really has a day 30, so the expected date is taken from the next
        // year's first day; asking for day 29 would be one day early.
        QTest::newRow("month 12, leap year") << 1445 << 12 << hijriDay(1446, 1, 1).addDays(-1);
    }
    void dayThirtyOfAnEvenMonth()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QDate, expected);
        QCOMPARE(hijriDay(year, month, 30), expected);
        // Holds for both kinds of year: day 30 is the real last day in 1445, and falls back to day
        // 29, also the last day, in 1446.
        if (month == 12)
            QCOMPARE(hijriDay(year, 12, 30), hijriDay(year + 1, 1, 1).addDays(-1));
    }

    void officialYears_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<bool>("official");
        // The rows include the nearest year on each side of the two official ones, so a range that
        // is one too wide shows up.
        QTest::newRow("1403") << 1403 << false;
        QTest::newRow("1404") << 1404 << true;
        QTest::newRow("1405") << 1405 << true;
        QTest::newRow("1406") << 1406 << false;
    }
    void officialYears()
    {
        QFETCH(int, year);
        QFETCH(bool, official);
        QCOMPARE(hasOfficialHolidays(year), official);
        // Works both ways: outside the official years the two lists must be equal, and inside them
        // they must differ, or the official table would not be in use.
        QCOMPARE(holidaysOf(year) == estimatedHolidaysOf(year), !official);
    }

    void officialTables_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("days");
        // The complete list in date order, so a missing, extra or misplaced day fails. Both years
        // have 26 days.
        QTest::newRow("1404") << 1404
                              << "1/1 1/2 1/3 1/4 1/11 1/12 1/13 2/4 3/14 3/15 3/16 3/24 4/14 4/15 5/23 5/31 "
                                 "6/2 6/10 6/19 9/3 10/13 10/27 11/15 11/22 12/20 12/29";
        QTest::newRow("1405") << 1405
                              << "1/1 1/2 1/3 1/4 1/12 1/13 1/25 3/6 3/14 3/15 4/3 4/4 5/13 5/21 5/22 5/30 "
                                 "6/8 8/22 10/2 10/16 11/4 11/22 12/9 12/19 12/20 12/29";
    }
    void officialTables()
    {
        QFETCH(int, year);
        QFETCH(QString, days);
        // Every title is one occasion's wording, or two of them joined.
        QStringList allowed = occasionTitles(kSolar) + occasionTitles(kLunar);
        // A copy, because the loops append to allowed: walking that list while it grows would
        // invalidate the iterators. With n titles, allowed ends up holding n + n*n entries.
        const QStringList singles = allowed;
        for (const QString &a : singles)
            for (const QString &b : singles)
                allowed.append(a + ht::kJoin + b);

        const QList<Holiday> list = holidaysOf(year);
        QStringList keys;
        for (int i = 0; i < list.size(); ++i) {
            const Holiday &h = list[i];
            keys.append(keyOf(h.date));
            QCOMPARE(h.date.year, year);
            QVERIFY(cl::isValid(h.date));
            QVERIFY(!h.estimated);
            QVERIFY2(allowed.contains(h.title), qPrintable(keyOf(h.date)));
            // Strictly rising dates also rule out two entries for one day; occasions that meet
            // must be joined into one title, as on 1405/1/1.
            if (i > 0)
                QVERIFY(list[i - 1].date < h.date);
        }
        QCOMPARE(keys.join(u' '), days);
        // The solar holidays are on their fixed days with their fixed titles.
        for (const Occasion &o : kSolar) {
            const Holiday *h = find(list, o.month, o.day);
            QVERIFY(h);
            // Contains rather than equals, since a lunar occasion may share the day: 1404/1/12
            // carries a Fitr holiday beside the solar title.
            QVERIFY(h->title.contains(o.title));
        }
    }

    // Titles as they are written in the official calendar.
    void titles_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<bool>("estimateOnly");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("estimated");
        QTest::newRow("1404 1/1") << 1404 << false << "1/1" << "عید نوروز" << false;
        QTest::newRow("1404 1/11") << 1404 << false << "1/11" << "عید سعید فطر" << false;
        QTest::newRow("1404 1/12") << 1404 << false << "1/12" << "روز جمهوری اسلامی و تعطیل به مناسبت عید فطر" << false;
        QTest::newRow("1404 3/15") << 1404 << false << "3/15" << "قیام ۱۵ خرداد" << false;
        QTest::newRow("1404 3/24") << 1404 << false << "3/24" << "عید غدیر خم" << false;
        QTest::newRow("1404 11/22") << 1404 << false << "11/22" << "پیروزی انقلاب اسلامی" << false;
        QTest::newRow("1405 1/1") << 1405 << false << "1/1" << "عید نوروز و عید سعید فطر" << false;
        QTest::newRow("1405 1/2") << 1405 << false << "1/2" << "عید نوروز و تعطیل به مناسبت عید فطر" << false;
        QTest::newRow("1405 1/12") << 1405 << false << "1/12" << "روز جمهوری اسلامی" << false;
        QTest::newRow("1405 3/6") << 1405 << false << "3/6" << "عید سعید قربان" << false;
        // The lunar title stands first here, unlike in the estimate, where the solar one leads. An
        // official title can't be rebuilt by the estimate's joining rule.
        QTest::newRow("1405 3/14") << 1405 << false << "3/14" << ht::kGhadir + " و " + ht::kFounderDeath << false;
        QTest::newRow("1405 12/20") << 1405 << false << "12/20" << "تعطیل به مناسبت عید فطر" << false;
        // 1406 has no official table, so these rows come from the estimate. The flag is set per
        // day: fixed solar days stay false, and only days with a lunar occasion are true.
        QTest::newRow("1406 1/4") << 1406 << false << "1/4" << "عید نوروز" << false;
        QTest::newRow("1406 12/8") << 1406 << false << "12/8" << "عید سعید فطر" << true;
        QTest::newRow("1406 12/9") << 1406 << false << "12/9" << "تعطیل به مناسبت عید فطر" << true;
        QTest::newRow("1406 12/29") << 1406 << false << "12/29" << "ملی شدن صنعت نفت" << false;
        // The tabular 1 Shawwal 1447 is 20 March 2026, the last day of 1404: the solar title comes first.
        QTest::newRow("estimate 1404 12/29") << 1404 << true << "12/29" << "ملی شدن صنعت نفت و عید سعید فطر" << true;
        // 1 Shawwal 1446 is 31 March 2025 by the tabular calendar, which is 1404/1/11: same day
        // and title as the official row above, but flagged as estimated.
        QTest::newRow("estimate 1404 1/11") << 1404 << true << "1/11" << "عید سعید فطر" << true;
    }
    void titles()
    {
        QFETCH(int, year);
        QFETCH(bool, estimateOnly);
        QFETCH(QString, day);
        QFETCH(QString, title);
        QFETCH(bool, estimated);
        const QList<Holiday> list = estimateOnly ? estimatedHolidaysOf(year) : holidaysOf(year);
        const QStringList parts = day.split(u'/');
        const Holiday *h = find(list, parts[0].toInt(), parts[1].toInt());
        QVERIFY(h);
        QCOMPARE(h->title, title);
        QCOMPARE(h->estimated, estimated);
    }

    void estimateOf1406()
    {
        const QList<Holiday> list = holidaysOf(1406);
        // Ten solar days plus 17 lunar ones: in this year each lunar occasion falls once and none
        // shares a day with another holiday.
        QCOMPARE(list.size(), 27);
        QCOMPARE(keyOf(list.first().date), QStringLiteral("1/1"));
        QCOMPARE(keyOf(list.last().date), QStringLiteral("12/29"));
    }

    // Built day by day with Qt's tabular Hijri calendar: every year of the range gets all its lunar holidays
    // (a fixed window of Hijri years used to miss some outside 1315-1445), equal titles on one day appear once,
    // the solar title comes first and a day with a lunar holiday counts as estimated.
    void estimateMatchesDayByDayOracle()
    {
        const QCalendar civil(QCalendar::System::IslamicCivil);
        for (int year = 1300; year <= 1478; ++year) {
            QList<Holiday> expected;
            const QDate first = cl::toDate(JalaliDay{year, 1, 1});
            // Month 12 has 29 or 30 days, so its length is looked up; a fixed 29 would drop the
            // last day of leap years.
            const QDate last = cl::toDate(JalaliDay{year, 12, cl::monthLength(year, 12)});
            for (QDate d = first; d <= last; d = d.addDays(1)) {
                const JalaliDay j = cl::fromDate(d);
                const QCalendar::YearMonthDay h = civil.partsFromDate(d);
                QStringList titles;
                bool lunar = false;
                // The solar table is walked before the lunar one, which is what puts the solar
                // title first in the joined text.
                for (const Occasion &o : kSolar)
                    if (o.month == j.month && o.day == j.day && !titles.contains(o.title))
                        titles.append(o.title);
                for (const Occasion &o : kLunar) {
                    const bool same = o.month == h.month && o.day == h.day;
                    // Lets a day-30 entry count on day 29 when the month ends there. For 2/30 this
                    // means 2/29, since tabular month 2 has 29 days; in a 30-day month the plain
                    // comparison already matches.
                    const bool dayThirty = o.day == 30 && o.month == h.month && h.day == civil.daysInMonth(h.month, h.year)
                                           && h.day == 29;
                    if (same || dayThirty) {
                        // Set before the duplicate check, so a day counts as estimated even when
                        // the lunar title adds no new text.
                        lunar = true;
                        if (!titles.contains(o.title))
                            titles.append(o.title);
                    }
                }
                if (!titles.isEmpty())
                    expected.append(Holiday{j, titles.join(ht::kJoin), lunar});
            }
            const QList<Holiday> got = estimatedHolidaysOf(year);
            // The message gives only the counts; if they are equal, the difference lies in a date,
            // a title or a flag.
            if (got != expected)
                QFAIL(qPrintable(QStringLiteral("year %1: %2 holidays, expected %3")
                                     .arg(year).arg(got.size()).arg(expected.size())));
        }
    }

    // Lunar holidays follow the observed moon; the estimate is never more than a day away from the official
    // dates of 1404 and 1405.
    void estimateWithinADayOfOfficialDates()
    {
        // Days and titles are parallel lists: index i means the same holiday in both. Both years
        // go into one list so that a match may cross the year's end: Fitr is estimated on
        // 1404/12/29 and official on 1405/1/1, one day apart as Julian days but in different
        // years.
        QList<qint64> officialDays, estimatedDays;
        QList<QString> officialTitles, estimatedTitles;
        for (int year : {1404, 1405}) {
            for (const Holiday &h : holidaysOf(year)) {
                officialDays.append(cl::julianDayOf(h.date));
                officialTitles.append(h.title);
            }
            for (const Holiday &h : estimatedHolidaysOf(year)) {
                estimatedDays.append(cl::julianDayOf(h.date));
                estimatedTitles.append(h.title);
            }
        }
        const qint64 rangeFirst = cl::julianDayOf(JalaliDay{1404, 1, 1});
        const qint64 rangeLast = cl::julianDayOf(JalaliDay{1405, 12, 29});
        // Looks for the occasion inside the title, as it may be joined with another, and accepts
        // one day either way.
        auto near = [](const QString &occasion, qint64 day, const QList<qint64> &days, const QList<QString> &titles) {
            for (int i = 0; i < days.size(); ++i)
                if (titles[i].contains(occasion) && qAbs(days[i] - day) <= 1)
                    return true;
            return false;
        };
        for (const QString &occasion : occasionTitles(kLunar)) {
            int seen = 0;
            for (int i = 0; i < estimatedDays.size(); ++i) {
                if (!estimatedTitles[i].contains(occasion))
                    continue;
                ++seen;
                // The official list names only the solar occasion where a lunar one falls on Nowruz
                // (21 Ramadan 1446 on 1404/1/2).
                const JalaliDay day = cl::fromJulianDay(estimatedDays[i]);
                const bool onNowruz = day.month == 1 && day.day <= 4;
                QVERIFY2(onNowruz || near(occasion, estimatedDays[i], officialDays, officialTitles),
                         qPrintable(occasion));
            }
            // The reverse direction: an official lunar holiday must have an estimate nearby, which
            // the loop above would not notice if it were missing.
            for (int i = 0; i < officialDays.size(); ++i) {
                if (!officialTitles[i].contains(occasion))
                    continue;
                // The first and last day of the range are left out, because their estimate may
                // fall a day outside it and so not be in the lists.
                if (officialDays[i] > rangeFirst && officialDays[i] < rangeLast)
                    QVERIFY2(near(occasion, officialDays[i], estimatedDays, estimatedTitles), qPrintable(occasion));
            }
            // Two solar years, 730 days, are longer than two lunar years of about 354 days each,
            // so each occasion comes at least twice. Without this check, an occasion absent from
            // the estimate could pass the first loop unseen.
            QVERIFY(seen >= 2);
        }
    }
};

QTEST_GUILESS_MAIN(TestIranHolidays)
#include "tst_iran_holidays.moc"
