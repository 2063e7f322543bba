/*
 * Covers the number texts shown to and typed by the user: grouping with Persian digits, reading
 * grouped text back, and filtering what is typed into a digit field. Reading is more lenient than
 * typing: it takes three digit sets and skips separators and signs, while the field filter keeps
 * just ASCII and Persian digits.
 */
#include "core/utils/numbers.h"

#include <QtTest>
#include <limits>

class TestNumbers : public QObject
{
    Q_OBJECT
private slots:
    void groupedDigits_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << qint64(0) << QString::fromUtf16(u"۰");
        QTest::newRow("three digits") << qint64(999) << QString::fromUtf16(u"۹۹۹");
        QTest::newRow("four digits") << qint64(1000) << QString::fromUtf16(u"۱٬۰۰۰");
        QTest::newRow("six digits") << qint64(100000) << QString::fromUtf16(u"۱۰۰٬۰۰۰");
        QTest::newRow("seven digits") << qint64(1234567) << QString::fromUtf16(u"۱٬۲۳۴٬۵۶۷");
        // The sign is the true minus character, not the ASCII hyphen.
        QTest::newRow("minus one") << qint64(-1) << QString::fromUtf16(u"−۱");
        QTest::newRow("negative") << qint64(-5000) << QString::fromUtf16(u"−۵٬۰۰۰");
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << QString::fromUtf16(u"۹٬۲۲۳٬۳۷۲٬۰۳۶٬۸۵۴٬۷۷۵٬۸۰۷");
        // The magnitude is one more than the largest qint64, so a formatter that simply negates
        // the value would overflow.
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << QString::fromUtf16(u"−۹٬۲۲۳٬۳۷۲٬۰۳۶٬۸۵۴٬۷۷۵٬۸۰۸");
    }
    void groupedDigits()
    {
        QFETCH(qint64, value);
        QFETCH(QString, expected);
        QCOMPARE(vorela::groupedDigits(value), expected);
        QCOMPARE(vorela::tomanText(value), expected + QString::fromUtf16(u" تومان"));
    }

    void parseGroupedNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hasValue");
        QTest::addColumn<qint64>("value");
        QTest::newRow("persian grouped") << QString::fromUtf16(u"۱٬۲۵۰٬۰۰۰") << true << qint64(1250000);
        QTest::newRow("arabic-indic") << QString::fromUtf16(u"٣٤٥") << true << qint64(345);
        // Digits of different sets may stand in one number, each read by its own value.
        QTest::newRow("mixed sets") << QString::fromUtf16(u"۱2٣") << true << qint64(123);
        QTest::newRow("latin commas and spaces") << " 1,234 " << true << qint64(1234);
        // Signs are ignored, so a negative number does not survive a round trip; the round-trip
        // test therefore uses values from zero up.
        QTest::newRow("hyphen sign dropped") << "-50" << true << qint64(50);
        QTest::newRow("minus sign dropped") << QString::fromUtf16(u"−۵٬۰۰۰") << true << qint64(5000);
        QTest::newRow("leading zeros") << "00012" << true << qint64(12);
        QTest::newRow("largest") << "9223372036854775807" << true << std::numeric_limits<qint64>::max();
        // Overflow gives no value instead of wrapping or stopping at the maximum.
        QTest::newRow("one past largest") << "9223372036854775808" << false << qint64(0);
        QTest::newRow("far too long") << QString(40, u'9') << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        // Text without a digit is no value, which callers can tell apart from a typed zero.
        QTest::newRow("no digits") << QString::fromUtf16(u"تومان") << false << qint64(0);
    }
    void parseGroupedNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, hasValue);
        QFETCH(qint64, value);
        const std::optional<qint64> parsed = vorela::parseGroupedNumber(text);
        QCOMPARE(parsed.has_value(), hasValue);
        if (hasValue)
            QCOMPARE(*parsed, value);
    }

    void groupedRoundTrip()
    {
        for (qint64 v : {qint64(0), qint64(7), qint64(1000), qint64(987654321), std::numeric_limits<qint64>::max()})
            QCOMPARE(vorela::parseGroupedNumber(vorela::groupedDigits(v)), std::optional<qint64>(v));
    }

    void digitInput_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("maxDigits");
        QTest::addColumn<QString>("kept");
        QTest::newRow("ascii and persian kept") << QString::fromUtf16(u"12ab۳۴") << 15 << QString::fromUtf16(u"12۳۴");
        // The Arabic-Indic digits that parseGroupedNumber reads are refused here, leaving the
        // ASCII 4.
        QTest::newRow("arabic-indic dropped") << QString::fromUtf16(u"٣4٤") << 15 << "4";
        QTest::newRow("separators dropped") << QString::fromUtf16(u"۱٬۰۰۰") << 15 << QString::fromUtf16(u"۱۰۰۰");
        QTest::newRow("cut at the limit") << QString(20, u'7') << 15 << QString(15, u'7');
        // The limit applies after filtering: the hyphens use up none of the three places, and the
        // first three digits stay.
        QTest::newRow("limit counts kept digits") << "1-2-3-4" << 3 << "123";
        QTest::newRow("empty") << "" << 15 << "";
    }
    void digitInput()
    {
        QFETCH(QString, typed);
        QFETCH(int, maxDigits);
        QFETCH(QString, kept);
        QCOMPARE(vorela::filterDigitInput(typed, maxDigits), kept);
        // Filtered text must itself pass the check, the empty string included, or a field could
        // refuse its own content.
        QVERIFY(vorela::isDigitInput(kept, maxDigits));
        // The check accepts exactly those texts that the filter would leave unchanged.
        QCOMPARE(vorela::isDigitInput(typed, maxDigits), typed == kept);
    }
};

QTEST_GUILESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
