/*
 * Checks the fixed table of growth stages and the two lookups built on it: from a percentage to
 * its stage, and from a stage to the next one. The table test pins the thresholds and texts, and
 * the lookup tests then use positions in that same table as their expected answers. Results are
 * compared by address where the table's own entry must come back.
 */
#include "services/tree/tree_stage.h"
#include "services/tree/tree_texts.h"

#include <QtTest>

#include <limits>

using vorela::TreeStage;

class TestTreeStage : public QObject
{
    Q_OBJECT
private slots:
    void table()
    {
        const auto stages = TreeStage::stages();
        // A failed comparison returns here, so the loop below cannot read past the six expected
        // minimums.
        QCOMPARE(stages.size(), std::size_t(6));
        const double mins[] = {0, 10, 30, 50, 70, 90};
        for (std::size_t i = 0; i < stages.size(); ++i) {
            QCOMPARE(stages[i].index, static_cast<int>(i));
            QCOMPARE(stages[i].minPercent, mins[i]);
            // The texts are matched by position, so both arrays must keep the same order.
            QCOMPARE(stages[i].name, QString::fromUtf8(vorela::treetexts::stages[i].name));
            QCOMPARE(stages[i].emoji, QString::fromUtf8(vorela::treetexts::stages[i].emoji));
            QCOMPARE(stages[i].message, QString::fromUtf8(vorela::treetexts::stages[i].message));
        }
        // Names as the screens print them, with their zero-width non-joiners.
        QCOMPARE(stages[0].name, QStringLiteral("دانه"));
        QCOMPARE(stages[4].name, QStringLiteral("شکوفه\u200Cباران"));
        QCOMPARE(stages[5].name, QStringLiteral("گیلاس\u200Cچین"));
        QCOMPARE(stages[5].emoji, QStringLiteral("🍒"));
    }

    void of_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<int>("stage");
        QTest::newRow("0") << 0.0 << 0;
        // Just under a threshold stays in the lower stage, with no rounding up; exactly 10 already
        // belongs to stage 1.
        QTest::newRow("9.99") << 9.99 << 0;
        QTest::newRow("10") << 10.0 << 1;
        QTest::newRow("29.99") << 29.99 << 1;
        QTest::newRow("30") << 30.0 << 2;
        QTest::newRow("50") << 50.0 << 3;
        QTest::newRow("69.99") << 69.99 << 3;
        QTest::newRow("70") << 70.0 << 4;
        QTest::newRow("89.9") << 89.9 << 4;
        QTest::newRow("90") << 90.0 << 5;
        QTest::newRow("100") << 100.0 << 5;
        // Out-of-range input gets the nearest end stage instead of failing.
        QTest::newRow("above 100") << 250.0 << 5;
        QTest::newRow("negative") << -5.0 << 0;
        // NaN compares false with every threshold, yet must still give the first stage.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0;
    }
    void of()
    {
        QFETCH(double, percent);
        QFETCH(int, stage);
        // The stages are the only instances: the lookup hands out the table's own entry.
        QCOMPARE(&TreeStage::of(percent), &TreeStage::stages()[static_cast<std::size_t>(stage)]);
    }

    void after()
    {
        const auto stages = TreeStage::stages();
        for (std::size_t i = 0; i + 1 < stages.size(); ++i)
            QCOMPARE(TreeStage::after(stages[i]), &stages[i + 1]);
        QCOMPARE(TreeStage::after(stages.back()), nullptr);
        // The copy lives at another address, so the next stage must be found from its contents and
        // not from where it is stored.
        const TreeStage copy = stages[2];
        QCOMPARE(TreeStage::after(copy), &stages[3]);
    }
};

QTEST_GUILESS_MAIN(TestTreeStage)
#include "tst_tree_stage.moc"
