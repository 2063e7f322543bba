/*
 * These tests check the easing curve and the tween that moves a shown value towards a target along
 * it. The tween holds no clock: jumpTo() sets a value at once, retarget() takes the start time,
 * and valueAt() and isAnimating() take the time to look at. Times are therefore plain numbers
 * here, and no waiting or event loop is involved.
 */
#include "services/tree/growth_tween.h"

#include <QtTest>

using vorela::GrowthTween;

class TestGrowthTween : public QObject
{
    Q_OBJECT
private slots:
    // The cubic Bezier (0.215, 0.61), (0.355, 1), not the polynomial 1 - (1 - t)^3 that it resembles
    // (0.578 at t = 0.25).
    void easing_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("expected");
        QTest::newRow("start") << 0.0 << 0.0;
        // The polynomial would give 0.271 here and 0.875 at 0.5. Even that closest row differs by
        // about 0.0001, far more than the 1e-9 allowed, so each row between the ends tells the two
        // curves apart.
        QTest::newRow("0.1") << 0.1 << 0.27568687220569;
        QTest::newRow("0.25") << 0.25 << 0.60030005320220;
        QTest::newRow("0.5") << 0.5 << 0.87509411625709;
        QTest::newRow("0.9") << 0.9 << 0.99662653756866;
        QTest::newRow("end") << 1.0 << 1.0;
        QTest::newRow("before") << -0.5 << 0.0;
        QTest::newRow("after") << 1.5 << 1.0;
    }
    void easing()
    {
        QFETCH(double, t);
        QFETCH(double, expected);
        QVERIFY2(std::abs(vorela::easeOutCubic(t) - expected) < 1e-9, qPrintable(QString::number(vorela::easeOutCubic(t), 'g', 14)));
    }

    void followsTarget()
    {
        GrowthTween tween;
        tween.jumpTo(0.4);
        QCOMPARE(tween.valueAt(0), 0.4);
        QVERIFY(!tween.isAnimating(0));

        const qint64 start = 5'000'000;
        tween.retarget(0.8, start);
        QCOMPARE(tween.valueAt(start), 0.4);
        QVERIFY(tween.isAnimating(start));
        // Fast at first: past the straight line a quarter of the way in.
        const double quarter = tween.valueAt(start + GrowthTween::durationUs / 4);
        QVERIFY(std::abs(quarter - (0.4 + 0.4 * 0.6003000532022)) < 1e-9);
        // The run includes its last microsecond before durationUs but not durationUs itself, where
        // the value is exactly the target.
        QVERIFY(tween.isAnimating(start + GrowthTween::durationUs - 1));
        QCOMPARE(tween.valueAt(start + GrowthTween::durationUs), 0.8);
        QVERIFY(!tween.isAnimating(start + GrowthTween::durationUs));
        // A clock read before the start shows the start.
        QCOMPARE(tween.valueAt(start - 1000), 0.4);
    }

    void sameTargetDoesNotRestart()
    {
        GrowthTween tween;
        tween.jumpTo(0.2);
        tween.retarget(0.6, 0);
        const qint64 mid = GrowthTween::durationUs / 2;
        const double shown = tween.valueAt(mid);
        tween.retarget(0.6, mid);
        QCOMPARE(tween.valueAt(mid), shown);
        // This check catches a restart, since valueAt(mid) would be the same either way. A second
        // run begun at mid from 0.55 would only have reached about 0.594 here.
        QCOMPARE(tween.valueAt(GrowthTween::durationUs), 0.6);
    }

    void newTargetStartsFromShownValue()
    {
        GrowthTween tween;
        tween.jumpTo(0.0);
        tween.retarget(1.0, 0);
        const qint64 mid = GrowthTween::durationUs / 2;
        const double shown = tween.valueAt(mid);
        tween.retarget(0.2, mid);
        QCOMPARE(tween.valueAt(mid), shown);
        // The new run gets a whole duration from mid, not the half that was left, so it ends at
        // one and a half durations.
        QVERIFY(tween.isAnimating(mid + GrowthTween::durationUs - 1));
        QCOMPARE(tween.valueAt(mid + GrowthTween::durationUs), 0.2);
    }
};

QTEST_GUILESS_MAIN(TestGrowthTween)
#include "tst_growth_tween.moc"
