/*
 * Pins down the text and calendar helpers for Gregorian keys, Jalali dates, Saturday-first weeks,
 * durations and digits. Qt Test calls a `_data` slot before the slot of the same name and runs
 * that slot once per row, with QFETCH reading the columns by name and type. Expected texts are
 * written out in full, so a change of wording, padding or digit set fails here. Where the result
 * depends on the zone or the present moment, the test sets a ScopedTimeZone or passes a
 * ManualClock or a fixed time. The zone has to be in place before local times are built.
 */
#include "core/utils/dates.h"
#include "scoped_zone.h"

#include <QtTest>

using namespace std::chrono_literals;
using vorela::testing::ScopedTimeZone;

namespace {
// Turns "does this call compile" into a bool, so a new overload that accepts numbers stops the
// build rather than failing a test run. The QString case below shows that the concept can also be
// true.
template <class T>
concept PersianDigitsTakes = requires(T value) { vorela::toPersianDigits(value); };
// Numbers are formatted by the caller, never by a locale-dependent overload.
static_assert(!PersianDigitsTakes<double> && !PersianDigitsTakes<int> && PersianDigitsTakes<QString>);

// The escape is a zero-width non-joiner, invisible if typed directly. The weekday name and the
// full date must both carry it, so they share this constant.
const QString tuesday = QString::fromUtf16(u"سه\u200cشنبه");
} // namespace

class TestDates : public QObject
{
    Q_OBJECT
private slots:
    // Keys have a fixed width, with the year padded to four digits and month and day to two, so
    // year 999 gives "0999". An invalid date gives an empty string.
    void dateKeys()
    {
        QCOMPARE(vorela::dateKey(QDate(2025, 3, 9)), QStringLiteral("2025-03-09"));
        QCOMPARE(vorela::dateKey(QDate(999, 1, 1)), QStringLiteral("0999-01-01"));
        QCOMPARE(vorela::dateKey(QDate()), QString());
        // The value's own calendar date: no change of zone.
        QCOMPARE(vorela::dateKey(QDateTime(QDate(2025, 3, 9), QTime(23, 30), Qt::UTC)), QStringLiteral("2025-03-09"));
    }

    void parseDateKey_data()
    {
        // Accepted keys have three pieces of plain ASCII digits that form a real date. Padding is
        // optional on input although dateKey writes it.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QDate>("expected"); // invalid: no date
        QTest::newRow("key") << "2025-03-09" << QDate(2025, 3, 9);
        QTest::newRow("leap day") << "2024-02-29" << QDate(2024, 2, 29);
        QTest::newRow("unpadded pieces") << "2025-3-9" << QDate(2025, 3, 9);
        QTest::newRow("padded year") << "0999-01-01" << QDate(999, 1, 1);
        QTest::newRow("not a real day") << "2025-02-30" << QDate();
        QTest::newRow("no leap day") << "2025-02-29" << QDate();
        QTest::newRow("month 13") << "2025-13-01" << QDate();
        // QDate has no year 0, so this fails as a date although its shape is right.
        QTest::newRow("year zero") << "0000-01-01" << QDate();
        QTest::newRow("date-time text") << "2025-03-01T00:00:00.000Z" << QDate();
        QTest::newRow("two pieces") << "2025-03" << QDate();
        QTest::newRow("four pieces") << "2025-03-01-2" << QDate();
        QTest::newRow("empty") << "" << QDate();
        QTest::newRow("letters") << "abcd-ef-gh" << QDate();
        QTest::newRow("empty pieces") << "--" << QDate();
        // QString::toInt would read "+3" as 3, so number conversion alone is not enough to refuse
        // this row.
        QTest::newRow("signed piece") << "2025-+3-01" << QDate();
        QTest::newRow("space") << " 2025-03-01" << QDate();
        QTest::newRow("persian digits") << QString::fromUtf16(u"۲۰۲۵-۰۳-۰۱") << QDate();
        // The year does not fit in a 32-bit int; it must give no date rather than a wrapped
        // number.
        QTest::newRow("huge year") << "99999999999-01-01" << QDate();
    }
    void parseDateKey()
    {
        QFETCH(QString, key);
        QFETCH(QDate, expected);
        const std::optional<QDate> parsed = vorela::parseDateKey(key);
        // An invalid expected date stands for "no value". Comparing presence first also ends the
        // test on a mismatch, before the optional is read.
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (parsed) {
            QVERIFY(parsed->isValid());
            QCOMPARE(*parsed, expected);
        }
    }

    void todayKeyUsesLocalDate()
    {
        // Must live until the end of the test. Tehran is 3:30 ahead here, so 22:00 UTC on 20 March
        // is 01:30 on the 21st, and the key has to name the later day.
        ScopedTimeZone zone("Asia/Tehran");
        const vorela::ManualClock clock(QDateTime(QDate(2025, 3, 20), QTime(22, 0), Qt::UTC));
        QCOMPARE(vorela::todayKey(clock), QStringLiteral("2025-03-21"));
    }

    // One week, Saturday to Friday, with the weekday numbers and the full Jalali texts.
    void weekdaysAndFullDates_data()
    {
        QTest::addColumn<QDate>("date");
        // Counted from Saturday as 0 to Friday as 6, unlike QDate::dayOfWeek, where Monday is 1.
        QTest::addColumn<int>("weekday");
        QTest::addColumn<QString>("full");
        QTest::newRow("saturday") << QDate(2025, 3, 15) << 0 << QString::fromUtf16(u"شنبه ۲۵ اسفند ۱۴۰۳");
        QTest::newRow("sunday") << QDate(2025, 3, 16) << 1 << QString::fromUtf16(u"یکشنبه ۲۶ اسفند ۱۴۰۳");
        QTest::newRow("monday") << QDate(2025, 3, 17) << 2 << QString::fromUtf16(u"دوشنبه ۲۷ اسفند ۱۴۰۳");
        QTest::newRow("tuesday") << QDate(2025, 3, 18) << 3 << tuesday + QString::fromUtf16(u" ۲۸ اسفند ۱۴۰۳");
        QTest::newRow("wednesday") << QDate(2025, 3, 19) << 4 << QString::fromUtf16(u"چهارشنبه ۲۹ اسفند ۱۴۰۳");
        QTest::newRow("thursday") << QDate(2025, 3, 20) << 5 << QString::fromUtf16(u"پنجشنبه ۳۰ اسفند ۱۴۰۳");
        // The Jalali year turns between this row and the one before: 1403 is a leap year, so
        // Esfand has a 30th day on 20 March and the new year starts on the 21st.
        QTest::newRow("friday") << QDate(2025, 3, 21) << 6 << QString::fromUtf16(u"جمعه ۱ فروردین ۱۴۰۴");
        QTest::newRow("after 2058") << QDate(2058, 3, 21) << 5 << QString::fromUtf16(u"پنجشنبه ۱ فروردین ۱۴۳۷");
    }
    void weekdaysAndFullDates()
    {
        QFETCH(QDate, date);
        QFETCH(int, weekday);
        QFETCH(QString, full);
        QCOMPARE(vorela::iranWeekday(date), weekday);
        QCOMPARE(vorela::jalaliFull(date), full);
        // The weekday number is also the distance back to Saturday: Wednesday 19 March has number
        // 4 and gives 15 March.
        QCOMPARE(vorela::startOfIranWeek(date), date.addDays(-weekday));
    }

    void weekdayNames()
    {
        QCOMPARE(vorela::iranWeekdayName(3), tuesday);
        QVERIFY(!vorela::iranWeekdayName(5).contains(QChar(0x200C)));
        // Names outside 0 to 6 are empty, so the -1 that iranWeekday returns for an invalid date
        // leads to an empty name, not a bad index.
        QCOMPARE(vorela::iranWeekdayName(7), QString());
        QCOMPARE(vorela::iranWeekdayName(-1), QString());
        QCOMPARE(vorela::iranWeekday(QDate()), -1);
        // Months count from 1 to 12, while weekdays count from 0; 0 and 13 are the first values
        // outside.
        QCOMPARE(vorela::jalaliMonthName(1), QString::fromUtf16(u"فروردین"));
        QCOMPARE(vorela::jalaliMonthName(12), QString::fromUtf16(u"اسفند"));
        QCOMPARE(vorela::jalaliMonthName(0), QString());
        QCOMPARE(vorela::jalaliMonthName(13), QString());
        QCOMPARE(vorela::jalaliFull(QDate()), QString());
    }

    // The week's first instant is found by calendar steps, so clock changes in the week do not move it to
    // another day, and a Saturday whose midnight does not exist starts at its first valid instant.
    void weekStartAcrossClockChanges_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("saturday");
        QTest::addColumn<QTime>("firstInstant");
        // Sunday 30 March has 23 hours in Berlin. Going back a fixed 60 hours from Monday noon
        // would land at 23:00 on Friday the 28th, a day too early.
        QTest::newRow("berlin spring forward") << QByteArray("Europe/Berlin") << QDate(2025, 3, 31) << QDate(2025, 3, 29) << QTime(0, 0);
        QTest::newRow("berlin fall back") << QByteArray("Europe/Berlin") << QDate(2025, 10, 27) << QDate(2025, 10, 25) << QTime(0, 0);
        QTest::newRow("tehran change after saturday") << QByteArray("Asia/Tehran") << QDate(2021, 3, 22) << QDate(2021, 3, 20) << QTime(0, 0);
        // Clocks went from 00:00 straight to 01:00 on this Saturday, so 01:00 is the day's first
        // instant.
        QTest::newRow("tehran saturday without midnight") << QByteArray("Asia/Tehran") << QDate(2020, 3, 24) << QDate(2020, 3, 21) << QTime(1, 0);
        QTest::newRow("tehran fall back") << QByteArray("Asia/Tehran") << QDate(2021, 9, 23) << QDate(2021, 9, 18) << QTime(0, 0);
        QTest::newRow("saturday itself") << QByteArray("Europe/Berlin") << QDate(2025, 3, 29) << QDate(2025, 3, 29) << QTime(0, 0);
        QTest::newRow("friday") << QByteArray("Europe/Berlin") << QDate(2025, 4, 4) << QDate(2025, 3, 29) << QTime(0, 0);
    }
    void weekStartAcrossClockChanges()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, day);
        QFETCH(QDate, saturday);
        QFETCH(QTime, firstInstant);
        // Set before the QDateTime below, which is built in local time and takes its meaning from
        // the current zone.
        ScopedTimeZone pinned(zone);
        const QDateTime start = vorela::startOfIranWeek(QDateTime(day, QTime(12, 0)));
        QVERIFY(start.isValid());
        QCOMPARE(start.timeSpec(), Qt::LocalTime);
        QCOMPARE(start.date(), saturday);
        QCOMPARE(start.time(), firstInstant);
        // The date-only overload must agree with the date-time one, whatever the zone.
        QCOMPARE(vorela::startOfIranWeek(day), saturday);
    }

    void minutesOf_data()
    {
        QTest::addColumn<QString>("clock");
        QTest::addColumn<int>("minutes"); // -1: nothing
        QTest::newRow("morning") << "07:30" << 450;
        QTest::newRow("midnight") << "00:00" << 0;
        // 24:00 is accepted as 24 * 60 = 1440, one past the last minute of the day, so a range can
        // end at midnight.
        QTest::newRow("end of day") << "24:00" << 1440;
        QTest::newRow("unpadded") << "7:5" << 425;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("no colon") << "0730" << -1;
        QTest::newRow("seconds") << "07:30:00" << -1;
        QTest::newRow("letters") << "ab:cd" << -1;
        QTest::newRow("empty minute") << "07:" << -1;
        QTest::newRow("persian digits") << QString::fromUtf16(u"۰۷:۳۰") << -1;
        // 999999999 * 60 is far beyond a 32-bit int, so the hour has to be refused before the
        // product can overflow.
        QTest::newRow("overflow") << "999999999:00" << -1;
    }
    void minutesOf()
    {
        QFETCH(QString, clock);
        QFETCH(int, minutes);
        QCOMPARE(vorela::minutesOf(clock).value_or(-1), minutes);
    }

    // Which helpers move to local time first and which read the value's own date.
    void jalaliTextsAndZones()
    {
        ScopedTimeZone zone("Asia/Tehran");
        const QDateTime utc(QDate(2025, 3, 20), QTime(22, 0), Qt::UTC); // 01:30 on 21 March in Tehran
        // The day-month and full texts keep the UTC date, 20 March, which is 30 Esfand. The date
        // and moment texts convert first and get 1 Farvardin. Swapping one helper for another can
        // therefore shift the day shown.
        QCOMPARE(vorela::jalaliDayMonth(utc), QString::fromUtf16(u"۳۰ اسفند"));
        QCOMPARE(vorela::jalaliFull(utc), QString::fromUtf16(u"پنجشنبه ۳۰ اسفند ۱۴۰۳"));
        QCOMPARE(vorela::jalaliDate(utc), QString::fromUtf16(u"۱ فروردین ۱۴۰۴"));
        QCOMPARE(vorela::jalaliMoment(utc, utc), QString::fromUtf16(u"۱ فروردین، ساعت ۰۱:۳۰"));
    }

    void jalaliMoment_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("expected");
        // Both times are local, as the helper's output is, so the expected hours can be read
        // straight from the rows.
        const QDateTime now(QDate(2025, 12, 1), QTime(18, 0));
        QTest::newRow("this year") << QDateTime(QDate(2025, 10, 4), QTime(9, 5)) << now << QString::fromUtf16(u"۱۲ مهر، ساعت ۰۹:۰۵");
        QTest::newRow("last year") << QDateTime(QDate(2024, 10, 3), QTime(9, 5)) << now << QString::fromUtf16(u"۱۲ مهر ۱۴۰۳، ساعت ۰۹:۰۵");
        // Two minutes apart and both in Gregorian 2025, but in Jalali years 1403 and 1404. The
        // year is shown when the Jalali years differ, so comparing Gregorian years would drop it.
        QTest::newRow("next jalali year, same gregorian") << QDateTime(QDate(2025, 3, 20), QTime(23, 59)) << QDateTime(QDate(2025, 3, 21), QTime(0, 1))
                                                          << QString::fromUtf16(u"۳۰ اسفند ۱۴۰۳، ساعت ۲۳:۵۹");
        QTest::newRow("midnight") << QDateTime(QDate(2025, 10, 4), QTime(0, 0)) << now << QString::fromUtf16(u"۱۲ مهر، ساعت ۰۰:۰۰");
    }
    void jalaliMoment()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QDateTime, now);
        QFETCH(QString, expected);
        QCOMPARE(vorela::jalaliMoment(moment, vorela::ManualClock(now)), expected);
    }

    void timeAgo_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("expected");
        QTest::newRow("90 s") << qint64(90) << QString::fromUtf16(u"همین الان");
        QTest::newRow("2 min") << qint64(120) << QString::fromUtf16(u"۲ دقیقه پیش");
        // Units are cut, not rounded: 3599 / 60 gives 59 minutes, and the hour text starts at
        // exactly 3600.
        QTest::newRow("59 min 59 s") << qint64(3599) << QString::fromUtf16(u"۵۹ دقیقه پیش");
        QTest::newRow("60 min") << qint64(3600) << QString::fromUtf16(u"۱ ساعت پیش");
        QTest::newRow("23 h 59 min") << qint64(86399) << QString::fromUtf16(u"۲۳ ساعت پیش");
        QTest::newRow("24 h") << qint64(86400) << QString::fromUtf16(u"دیروز");
        // "Yesterday" means 24 to under 48 elapsed hours, not the calendar day: 47 hours before
        // noon on 11 October is 13:00 on the 9th.
        QTest::newRow("47 h") << qint64(47 * 3600) << QString::fromUtf16(u"دیروز");
        QTest::newRow("48 h") << qint64(48 * 3600) << QString::fromUtf16(u"۲ روز پیش");
        QTest::newRow("6 days") << qint64(6 * 86400) << QString::fromUtf16(u"۶ روز پیش");
        // From seven days on, the text becomes a date: 4 October 2025 is 12 Mehr.
        QTest::newRow("7 days") << qint64(7 * 86400) << QString::fromUtf16(u"۱۲ مهر");
        // A moment ahead of the clock gives a negative age and reads as "just now".
        QTest::newRow("future") << qint64(-3600) << QString::fromUtf16(u"همین الان");
    }
    void timeAgo()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, expected);
        const QDateTime now(QDate(2025, 10, 11), QTime(12, 0));
        QCOMPARE(vorela::timeAgo(now.addSecs(-secondsAgo), vorela::ManualClock(now)), expected);
    }

    void durations_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("clock");
        QTest::newRow("zero") << qint64(0) << QString::fromUtf16(u"۰ ثانیه") << QString::fromUtf16(u"۰۰:۰۰");
        QTest::newRow("59 s") << qint64(59) << QString::fromUtf16(u"۵۹ ثانیه") << QString::fromUtf16(u"۰۰:۵۹");
        // The two forms differ in detail: the duration drops seconds once there is a full minute,
        // while the clock keeps them as 01:05.
        QTest::newRow("65 s") << qint64(65) << QString::fromUtf16(u"۱ دقیقه") << QString::fromUtf16(u"۰۱:۰۵");
        QTest::newRow("45 min") << qint64(45 * 60) << QString::fromUtf16(u"۴۵ دقیقه") << QString::fromUtf16(u"۴۵:۰۰");
        QTest::newRow("59 min 59 s") << qint64(3599) << QString::fromUtf16(u"۵۹ دقیقه") << QString::fromUtf16(u"۵۹:۵۹");
        QTest::newRow("90 min") << qint64(90 * 60) << QString::fromUtf16(u"۱ ساعت و ۳۰ دقیقه") << QString::fromUtf16(u"۱:۳۰:۰۰");
        QTest::newRow("120 min") << qint64(120 * 60) << QString::fromUtf16(u"۲ ساعت") << QString::fromUtf16(u"۲:۰۰:۰۰");
        // 3725 = 3600 + 2 * 60 + 5. With an hour present the clock gains a third field, whose hour
        // is not padded.
        QTest::newRow("3725 s") << qint64(3725) << QString::fromUtf16(u"۱ ساعت و ۲ دقیقه") << QString::fromUtf16(u"۱:۰۲:۰۵");
        // Hours do not roll over into days.
        QTest::newRow("30 h") << qint64(30 * 3600) << QString::fromUtf16(u"۳۰ ساعت") << QString::fromUtf16(u"۳۰:۰۰:۰۰");
        QTest::newRow("negative") << qint64(-3725) << QString::fromUtf16(u"۰ ثانیه") << QString::fromUtf16(u"۰۰:۰۰");
    }
    void durations()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, duration);
        QFETCH(QString, clock);
        QCOMPARE(vorela::durationText(std::chrono::seconds(seconds)), duration);
        QCOMPARE(vorela::clockText(std::chrono::seconds(seconds)), clock);
    }

    void partialSecondsAreTruncated()
    {
        QCOMPARE(vorela::clockText(999ms), QString::fromUtf16(u"۰۰:۰۰"));
        // Rounding would make this 60 s and change the text to one minute; cutting keeps it at 59
        // seconds.
        QCOMPARE(vorela::durationText(59999ms), QString::fromUtf16(u"۵۹ ثانیه"));
        QCOMPARE(vorela::clockText(-1ms), QString::fromUtf16(u"۰۰:۰۰"));
    }

    void minutesBeforeLabel()
    {
        QCOMPARE(vorela::minutesBeforeLabel(0), QString::fromUtf16(u"سر وقت"));
        // Zero and negative leads share the "on time" label.
        QCOMPARE(vorela::minutesBeforeLabel(-5), QString::fromUtf16(u"سر وقت"));
        QCOMPARE(vorela::minutesBeforeLabel(10), QString::fromUtf16(u"۱۰ دقیقه"));
        QCOMPARE(vorela::minutesBeforeLabel(60), QString::fromUtf16(u"۱ ساعت"));
    }

    void digits_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("persian");
        QTest::addColumn<QString>("latin");
        QTest::newRow("ascii") << "a1 2025-03-09" << QString::fromUtf16(u"a۱ ۲۰۲۵-۰۳-۰۹") << "a1 2025-03-09";
        QTest::newRow("persian") << QString::fromUtf16(u"۰۱۲۳۴۵۶۷۸۹") << QString::fromUtf16(u"۰۱۲۳۴۵۶۷۸۹") << "0123456789";
        // The two directions are not mirror images: toPersianDigits replaces ASCII digits and
        // leaves Arabic-Indic ones alone, while toLatinDigits converts both Persian and
        // Arabic-Indic digits.
        QTest::newRow("arabic-indic") << QString::fromUtf16(u"٠١٢٣٤٥٦٧٨٩") << QString::fromUtf16(u"٠١٢٣٤٥٦٧٨٩") << "0123456789";
        QTest::newRow("mixed then letters") << QString::fromUtf16(u"۱۲٣٤abc") << QString::fromUtf16(u"۱۲٣٤abc") << "1234abc";
        QTest::newRow("decimal point stays") << "2.5" << QString::fromUtf16(u"۲.۵") << "2.5";
        // The emoji takes two UTF-16 units; both must come through unchanged while the digits on
        // either side are replaced.
        QTest::newRow("surrogate pair passes") << QString::fromUtf16(u"1😀2") << QString::fromUtf16(u"۱😀۲") << QString::fromUtf16(u"1😀2");
        QTest::newRow("empty") << "" << "" << "";
    }
    void digits()
    {
        QFETCH(QString, input);
        QFETCH(QString, persian);
        QFETCH(QString, latin);
        QCOMPARE(vorela::toPersianDigits(input), persian);
        QCOMPARE(vorela::toLatinDigits(input), latin);
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestDates)
#include "tst_dates.moc"
