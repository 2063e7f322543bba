// The editor's carousels and minutes sheet: the minute tiles with their custom tile, the sheet's total and
// its limits, the thirty days on offer, and where a carousel scrolls.
#include "state/task/editor_parts.h"
#include "state/task/task_texts.h"

#include <QtTest>

using namespace vorela;
using namespace vorela::editorparts;

// The tests call the free functions behind the editor directly, with fixed options, dates and
// sizes, so no window is needed. The data tables hold the edge cases, and each test function below
// its table derives the tiles, lines or offsets once per row.
class TestEditorParts : public QObject
{
    Q_OBJECT
private slots:
    void minutesCarousel_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("lastLabel");
        QTest::addColumn<QString>("lastSublabel");
        QTest::addColumn<int>("sheetStart");
        QTest::newRow("0: on time") << 0 << 0 << VORELA_TT(customMinutes) << VORELA_TT(customMinutesHint) << 45;
        // The options are 0, 5, 10, 15, 30 and 60, so 30 sits at index 4. The custom tile keeps
        // its plain label, and the sheet would open at 45 because no custom value is set.
        QTest::newRow("30: an option") << 30 << 4 << VORELA_TT(customMinutes) << VORELA_TT(customMinutesHint) << 45;
        // 20 is not among the options, so the custom tile at index 6 is selected, shows the value
        // itself and makes the sheet open at 20.
        QTest::newRow("20: custom minutes") << 20 << 6 << "۲۰ دقیقه" << VORELA_TT(customMinutesSet) << 20;
        QTest::newRow("90: hours and minutes") << 90 << 6 << "۱:۳۰" << VORELA_TT(hoursBefore) << 90;
        // 125 is 2 hours and 5 minutes. The 5 is padded to two digits so that it does not read as
        // 50.
        QTest::newRow("125: minutes padded") << 125 << 6 << "۲:۰۵" << VORELA_TT(hoursBefore) << 125;
        QTest::newRow("120: whole hours") << 120 << 6 << "۲ ساعت" << VORELA_TT(customMinutesSet) << 120;
    }
    void minutesCarousel()
    {
        QFETCH(int, value);
        QFETCH(int, selected);
        const QList<int> options{0, 5, 10, 15, 30, 60};
        const auto tiles = minutesTiles(options, value);
        // Six options and the custom tile at the end.
        QCOMPARE(tiles.size(), size_t(7));
        // Compares the flag of every tile, so a second selected tile would fail the row too.
        for (size_t i = 0; i < tiles.size(); ++i)
            QCOMPARE(tiles[i].selected, int(i) == selected);
        QCOMPARE(tiles[0].label, QStringLiteral("سر وقت"));
        QCOMPARE(tiles[0].sublabel, VORELA_TT(atStart));
        QCOMPARE(tiles[1].sublabel, VORELA_TT(beforeStart));
        QVERIFY(tiles.back().custom);
        QTEST(tiles.back().label, "lastLabel");
        QTEST(tiles.back().sublabel, "lastSublabel");
        QTEST(customSheetStart(options, value), "sheetStart");
    }

    void minutesSheet_data()
    {
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("total");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("line");
        QTest::newRow("45 minutes") << 0 << 45 << 45 << true << "۴۵ دقیقه قبل";
        // A total of 0 is below the minimum, so the line is marked invalid and its text names that
        // minimum instead of a time.
        QTest::newRow("nothing: the minimum warning") << 0 << 0 << 0 << false << "حداقل ۱ دقیقه";
        QTest::newRow("24 hours") << 24 << 0 << 1440 << true << "۲۴ ساعت قبل";
        // 24 * 60 + 30 would be 1470; the total stops at 1440, and the text follows the total
        // rather than the two wheels.
        QTest::newRow("24 hours 30: held at 1440") << 24 << 30 << 1440 << true << "۲۴ ساعت قبل";
        QTest::newRow("1 hour 5") << 1 << 5 << 65 << true << "۱ ساعت و ۵ دقیقه قبل";
    }
    void minutesSheet()
    {
        QFETCH(int, hours);
        QFETCH(int, minutes);
        QFETCH(int, total);
        QCOMPARE(sheetTotal(hours, minutes), total);
        // The second argument is the smallest valid total, the 1 that appears in the warning text.
        const SheetLine line = sheetLine(total, 1);
        QTEST(line.valid, "valid");
        QTEST(line.text, "line");
    }

    void sheetOpensWithinItsLimits()
    {
        // The start is held within 1 to 1440: 0 rises to 1, 45 is kept and 2000 drops to 1440.
        QCOMPARE(sheetStart(0), 1);
        QCOMPARE(sheetStart(45), 45);
        QCOMPARE(sheetStart(2000), 1440);
        // Hours run from 0 to 24 inclusive, which makes 25 entries, while minutes run from 0 to 59
        // and make 60.
        QCOMPARE(sheetHourItems().size(), 25);
        QCOMPARE(sheetHourItems().constLast(), QStringLiteral("۲۴ ساعت"));
        QCOMPARE(sheetMinuteItems().size(), 60);
        QCOMPARE(sheetMinuteItems().constFirst(), QStringLiteral("۰ دقیقه"));
    }

    void dayCarousel_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("selectedIndex");
        QTest::addColumn<bool>("reachesToday");
        QTest::newRow("today") << "2025-03-26" << "2025-03-26" << 0 << true;
        QTest::newRow("in ten days") << "2025-04-05" << "2025-03-26" << 10 << true;
        // A past selection becomes the first tile. Thirty days from 14 February end on 15 March,
        // before the 26th, so no tile is today.
        QTest::newRow("40 days ago: from that day, short of today")
            << "2025-02-14" << "2025-02-14" << 0 << false;
        // Thirty days from 26 March end on 24 April, so 5 May lies outside and no tile is
        // selected.
        QTest::newRow("40 days ahead: from today, none selected") << "2025-05-05" << "2025-03-26" << -1 << true;
        // Month 13 does not parse as a date, so the list starts today with nothing selected.
        QTest::newRow("not a date: from today") << "1404-13-01" << "2025-03-26" << -1 << true;
    }
    void dayCarousel()
    {
        QFETCH(QString, selected);
        const QDate today(2025, 3, 26); // a Wednesday
        // Today is passed in as an argument, which keeps the expected dates and weekdays the same
        // whenever the test runs.
        const auto tiles = dayTiles(selected, today);
        QCOMPARE(tiles.size(), size_t(30));
        QTEST(tiles.front().key, "first");
        // Stays at -1 when no tile is selected, which is the value the table uses for that case.
        int index = -1;
        bool reaches = false;
        for (size_t i = 0; i < tiles.size(); ++i) {
            if (tiles[i].selected)
                index = int(i);
            if (tiles[i].sublabel == VORELA_TT(today))
                reaches = true;
        }
        QTEST(index, "selectedIndex");
        QTEST(reaches, "reachesToday");
        // Consecutive calendar days, whatever the zone's clock changes.
        QCOMPARE(tiles.back().key, QDate::fromString(tiles.front().key, Qt::ISODate).addDays(29).toString(Qt::ISODate));
        // These labels hold just for a list that starts on 26 March. Its first tile is a
        // Wednesday, so index 1 is a Thursday and index 6 the following Tuesday.
        if (tiles.front().key == "2025-03-26") {
            QCOMPARE(tiles[0].label, QStringLiteral("۶ فروردین"));
            QCOMPARE(tiles[1].sublabel, QStringLiteral("پنجشنبه"));
            QCOMPARE(tiles[6].sublabel, QStringLiteral("سه\u200cشنبه"));
        }
    }

    void revealCentresWhereTheListAllows_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("offset"); // -1: no scroll
        // 30 tiles 76 wide with 8 between: 30 * 84 - 8 = 2512 wide, in a 400-wide viewport.
        QTest::newRow("first: the start") << 0 << 0.0;
        // Tile 10 starts at 840, and centring it leaves (400 - 76) / 2 = 162 on either side, so
        // the offset is 678.
        QTest::newRow("middle: centred") << 10 << 10 * 84.0 - (400 - 76) / 2.0;
        // Centring the last tile would ask for 29 * 84 - 162 = 2274, past the largest possible
        // offset of 2512 - 400 = 2112, so it stops there. The first tile is held at 0 in the same
        // way.
        QTest::newRow("last: the end") << 29 << 2512.0 - 400;
        QTest::newRow("none") << -1 << -1.0;
    }
    void revealCentresWhereTheListAllows()
    {
        QFETCH(int, index);
        QFETCH(double, offset);
        // An index of -1 yields no offset at all, and value_or() turns that into the -1 of the
        // table. Real offsets are not negative, so the two cannot be confused.
        QCOMPARE(revealOffset(index, 76, 400, 2512).value_or(-1), offset);
    }
};

QTEST_GUILESS_MAIN(TestEditorParts)
#include "tst_editor_parts.moc"
