/*
 * These tests pin down how growth progress from 0 to 1 turns into the amounts a tree is drawn
 * with: its scale, sprout, leaves, blossoms, cherries, falling petals and the growth of each
 * branch depth. A TreeAmounts is built from one progress value and then only asked for results, so
 * each table row stands alone. The rows sit at the points where a stage begins, ends or overlaps
 * another, and just outside the valid range.
 */
#include "services/tree/tree_stage.h"

#include <QtTest>

#include <limits>

using vorela::TreeAmounts;

namespace {

// The tolerance is absolute because many expected values are 0, where QCOMPARE's relative
// comparison would reject even a tiny rounding remainder.
bool near(double a, double b)
{
    return std::abs(a - b) < 1e-9;
}

} // namespace

class TestTreeAmounts : public QObject
{
    Q_OBJECT
private slots:
    void amounts_data()
    {
        QTest::addColumn<double>("p");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("sprout");
        QTest::addColumn<double>("leaves");
        QTest::addColumn<double>("blossoms");
        QTest::addColumn<double>("cherries");
        QTest::addColumn<double>("petals");
        QTest::newRow("seed") << 0.0 << 0.4 << 1.0 << 0.0 << 0.0 << 0.0 << 0.0;
        // The figures fit the curve 3u² - 2u³. For leaves, u runs from 0 at 0.1 to 1 at 0.6, so
        // 0.2 gives u = 0.2 and 0.12 - 0.016 = 0.104. For scale, u = 0.2 / 0.75 gives 0.1754, of
        // which 0.6 is added to the least size of 0.4.
        QTest::newRow("sprout still whole") << 0.2 << 0.4 + 0.6 * 0.1754074074 << 1.0 << 0.104 << 0.0 << 0.0 << 0.0;
        QTest::newRow("sprout gone") << 0.4 << 0.4 + 0.6 * 0.5499259259 << 0.0 << 0.648 << 0.0 << 0.0 << 0.0;
        QTest::newRow("half") << 0.5 << 0.4 + 0.6 * 0.7407407407 << 0.0 << 0.896 << 0.0 << 0.0 << 0.0;
        QTest::newRow("leaves full") << 0.6 << 0.4 + 0.6 * 0.896 << 0.0 << 1.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("full size, blossoms opening") << 0.75 << 1.0 << 0.0 << 1.0 << 0.36513899323817 << 0.0 << 0.36513899323817;
        // Falling petals are the blossoms times one minus half the cherries, so they thin out as
        // the fruit comes. At 0.75 there are no cherries yet and the two amounts are equal.
        QTest::newRow("blossoms full") << 0.88 << 1.0 << 0.0 << 1.0 << 1.0 << 0.05539358600583 << 1 - 0.5 * 0.05539358600583;
        QTest::newRow("cherries begin") << 0.9 << 1.0 << 0.0 << 1.0 << 1.0 << 0.19825072886297 << 1 - 0.5 * 0.19825072886297;
        QTest::newRow("blossoms fade from") << 0.92 << 1.0 << 0.0 << 1.0 << 1.0 << 0.39358600583090 << 1 - 0.5 * 0.39358600583090;
        // Blossoms fade to 0.45 and do not vanish. With cherries at 1, half of that remains as
        // petals: 0.225.
        QTest::newRow("done") << 1.0 << 1.0 << 0.0 << 1.0 << 0.45 << 1.0 << 0.225;
        QTest::newRow("above 1 clamps") << 3.0 << 1.0 << 0.0 << 1.0 << 0.45 << 1.0 << 0.225;
        QTest::newRow("below 0 clamps") << -1.0 << 0.4 << 1.0 << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("NaN is 0") << std::numeric_limits<double>::quiet_NaN() << 0.4 << 1.0 << 0.0 << 0.0 << 0.0 << 0.0;
    }
    void amounts()
    {
        QFETCH(double, p);
        const TreeAmounts a(p);
        QFETCH(double, scale);
        QFETCH(double, sprout);
        QFETCH(double, leaves);
        QFETCH(double, blossoms);
        QFETCH(double, cherries);
        QFETCH(double, petals);
        QVERIFY2(std::abs(a.scale() - scale) < 1e-6, qPrintable(QString::number(a.scale(), 'g', 12)));
        QVERIFY2(near(a.sprout(), sprout), qPrintable(QString::number(a.sprout(), 'g', 12)));
        QVERIFY2(near(a.leaves(), leaves), qPrintable(QString::number(a.leaves(), 'g', 12)));
        QVERIFY2(std::abs(a.blossoms() - blossoms) < 1e-9, qPrintable(QString::number(a.blossoms(), 'g', 12)));
        QVERIFY2(std::abs(a.cherries() - cherries) < 1e-9, qPrintable(QString::number(a.cherries(), 'g', 12)));
        QVERIFY2(std::abs(a.fallingPetals() - petals) < 1e-9, qPrintable(QString::number(a.fallingPetals(), 'g', 12)));
    }

    void branchGrowth_data()
    {
        QTest::addColumn<double>("p");
        QTest::addColumn<QList<double>>("growth"); // depth 0 to 5
        // The rows fit 7p + 0.5 - depth, held between 0 and 1. At p = 0 the trunk has 0.5; at p =
        // 0.5 the sum is 4 - depth, so depth 3 is complete and depth 4 is at 0.
        QTest::newRow("seed: half a trunk") << 0.0 << QList<double>{0.5, 0, 0, 0, 0, 0};
        QTest::newRow("trunk complete") << 1.0 / 14 << QList<double>{1, 0, 0, 0, 0, 0};
        QTest::newRow("half: depth 3 complete, 4 not begun") << 0.5 << QList<double>{1, 1, 1, 1, 0, 0};
        QTest::newRow("twigs complete") << 5.5 / 7 << QList<double>{1, 1, 1, 1, 1, 1};
        QTest::newRow("twigs half") << 5.0 / 7 << QList<double>{1, 1, 1, 1, 1, 0.5};
        QTest::newRow("done") << 1.0 << QList<double>{1, 1, 1, 1, 1, 1};
    }
    void branchGrowth()
    {
        QFETCH(double, p);
        QFETCH(QList<double>, growth);
        const TreeAmounts a(p);
        // Each row must list six values, one for each depth from 0 to 5.
        for (int d = 0; d < 6; ++d)
            QVERIFY2(near(a.branchGrowth(d), growth[d]),
                     qPrintable(QStringLiteral("depth %1: %2").arg(d).arg(a.branchGrowth(d))));
    }

    void smoothStaysInRange()
    {
        QCOMPARE(TreeAmounts::smooth(0.2, 0.4, 0.1), 0.0);
        QCOMPARE(TreeAmounts::smooth(0.2, 0.4, 0.2), 0.0);
        QCOMPARE(TreeAmounts::smooth(0.2, 0.4, 0.3), 0.5);
        QCOMPARE(TreeAmounts::smooth(0.2, 0.4, 0.4), 1.0);
        QCOMPARE(TreeAmounts::smooth(0.2, 0.4, 9.0), 1.0);
        // NaN has to be caught explicitly, as comparisons with it are false and it would otherwise
        // pass through the arithmetic.
        QCOMPARE(TreeAmounts::smooth(0.2, 0.4, std::numeric_limits<double>::quiet_NaN()), 0.0);
        double previous = 0;
        for (int i = 0; i <= 100; ++i) {
            const double s = TreeAmounts::smooth(0, 1, i / 100.0);
            // As previous starts at 0, this also checks that no value is negative.
            QVERIFY(s >= previous && s <= 1);
            previous = s;
        }
    }
};

QTEST_GUILESS_MAIN(TestTreeAmounts)
#include "tst_tree_amounts.moc"
