/*
 * Checks a day watcher against a clock the test sets by hand, so no case waits for a real
 * midnight. One half computes the time left until the next local day under a chosen time zone. The
 * other moves the clock and calls check() directly, counting the signals that come out. start()
 * has to come before the first move, because it fixes the date that later checks compare against.
 */
#include "core/clock.h"
#include "scoped_zone.h"
#include "services/day_watcher.h"

#include <QtTest>

using namespace vorela;
using testing::ScopedTimeZone;

class TestDayWatcher : public QObject
{
    Q_OBJECT
private slots:
    // The midnight timer is armed for the first instant of the next local day: 23, 24 or 25 hours after the
    // first instant of this one.
    void msecsToNextDay_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QTime>("time"); // none: the day's first instant
        QTest::addColumn<qint64>("hours");
        const QByteArray berlin("Europe/Berlin"), tehran("Asia/Tehran");
        QTest::newRow("Berlin, an ordinary evening") << berlin << QDate(2025, 3, 20) << QTime(23, 0) << 1LL;
        QTest::newRow("Berlin, the 23-hour day") << berlin << QDate(2025, 3, 30) << QTime() << 23LL;
        QTest::newRow("Berlin, the 25-hour day") << berlin << QDate(2025, 10, 26) << QTime() << 25LL;
        // Midnight of 22 March does not exist there: 23:00 plus one hour is 01:00, so the answer
        // is 3,600,000 ms.
        QTest::newRow("Tehran, the evening before a skipped midnight")
            << tehran << QDate(2021, 3, 21) << QTime(23, 0) << 1LL;
        QTest::newRow("Tehran, the day that starts at 01:00") << tehran << QDate(2021, 3, 22) << QTime() << 23LL;
        QTest::newRow("Tehran, the 25-hour day") << tehran << QDate(2021, 9, 21) << QTime() << 25LL;
    }
    void msecsToNextDay()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, day);
        QFETCH(QTime, time);
        QFETCH(qint64, hours);
        // The zone must be in force before the clock's local QDateTime is built. startOfDay() then
        // finds the first instant that exists, 01:00 on the Tehran row.
        ScopedTimeZone scoped(zone);
        ManualClock clock(time.isValid() ? QDateTime(day, time) : day.startOfDay());
        DayWatcher days(clock);
        QCOMPARE(days.msecsToNextDay(), hours * 3'600'000);
    }

    void tellsEachChangeOfDateOnce()
    {
        ManualClock clock(QDateTime(QDate(2025, 3, 20), QTime(23, 59, 59)));
        DayWatcher days(clock);
        QSignalSpy changed(&days, &DayWatcher::dayChanged);
        days.start();
        QCOMPARE(changed.size(), 0);

        clock.set(QDateTime(QDate(2025, 3, 21), QTime(0, 0, 0, 50)));
        days.check();
        // The second check sees the same date and must stay silent.
        days.check();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toDate(), QDate(2025, 3, 21));

        // Woken after two days asleep, or the clock set back: one signal each time, with the new date.
        clock.set(QDateTime(QDate(2025, 3, 23), QTime(9, 0)));
        days.check();
        clock.set(QDateTime(QDate(2025, 3, 22), QTime(9, 0)));
        days.check();
        // One signal each for the 21st, the 23rd and the 22nd.
        QCOMPARE(changed.size(), 3);
        QCOMPARE(changed.at(2).at(0).toDate(), QDate(2025, 3, 22));
        QCOMPARE(days.today(), QDate(2025, 3, 22));
    }
};

QTEST_GUILESS_MAIN(TestDayWatcher)
#include "tst_day_watcher.moc"
