/*
 * Checks a seeded pseudo-random generator: its raw 64-bit outputs against fixed values, then its
 * derived draws against their ranges and their spread. Each test builds its own generator from a
 * constant seed, so a failure repeats on the next run.
 */
#include "services/tree/tree_random.h"

#include <QtTest>

using vorela::TreeRandom;

class TestTreeRandom : public QObject
{
    Q_OBJECT
private slots:
    // The generator is SplitMix64: its published outputs for seed 1234567 pin the arithmetic.
    void knownSequence()
    {
        TreeRandom random(1234567);
        QCOMPARE(random.nextBits(), quint64(6457827717110365317ULL));
        QCOMPARE(random.nextBits(), quint64(3203168211198807973ULL));
        QCOMPARE(random.nextBits(), quint64(9817491932198370423ULL));
    }

    void drawsStayInRange_data()
    {
        QTest::addColumn<int>("bound");
        QTest::newRow("1") << 1;
        QTest::newRow("2") << 2;
        QTest::newRow("4") << 4;
        QTest::newRow("5") << 5;
    }
    void drawsStayInRange()
    {
        QFETCH(int, bound);
        TreeRandom random(1404);
        QList<int> seen(bound, 0);
        // The three kinds of draw take turns on one generator. With bound 5 each value is due
        // about 1000 times and must come up more than 800 times.
        for (int i = 0; i < 5000; ++i) {
            const int value = random.nextInt(bound);
            // Must come before the count: a failed check returns, so a bad value never indexes the
            // list.
            QVERIFY2(value >= 0 && value < bound, qPrintable(QString::number(value)));
            ++seen[value];
            const double d = random.nextDouble();
            QVERIFY(d >= 0 && d < 1);
            const double b = random.between(-0.12, 0.12);
            QVERIFY(b >= -0.12 && b < 0.12);
        }
        // Every value below the bound turns up, in roughly equal shares.
        for (int count : seen)
            QVERIFY2(count > 5000 / bound * 0.8, qPrintable(QString::number(count)));
    }
};

QTEST_GUILESS_MAIN(TestTreeRandom)
#include "tst_tree_random.moc"
