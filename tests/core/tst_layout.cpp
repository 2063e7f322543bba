/*
 * Pins the arithmetic of the adaptive layout: the width at which it turns wide, the cap on
 * readable text, the width of navigation items and the scroll offset that reveals one of them.
 */
#include "core/layout.h"

#include <QtTest>

using namespace vorela;

class TestLayout : public QObject
{
    Q_OBJECT
private slots:
    void breakpoint()
    {
        QVERIFY(!layout::isWide(899));
        // A fractional width is not rounded up to the breakpoint.
        QVERIFY(!layout::isWide(899.5));
        QVERIFY(layout::isWide(900));
        QVERIFY(layout::isWide(1280));
    }

    void readableWidth_data()
    {
        QTest::addColumn<double>("available");
        QTest::addColumn<double>("expected");
        QTest::newRow("narrower") << 600.0 << 600.0;
        QTest::newRow("exactly") << 820.0 << 820.0;
        QTest::newRow("wider") << 1068.0 << 820.0;
        // Negative space is clamped to zero.
        QTest::newRow("nothing") << -5.0 << 0.0;
    }
    void readableWidth()
    {
        QFETCH(double, available);
        QFETCH(double, expected);
        QCOMPARE(layout::readableWidth(available), expected);
    }

    void navItemWidth_data()
    {
        QTest::addColumn<double>("available");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("expected");
        // 550 / 5.5 = 100: the half item shows that the list scrolls.
        QTest::newRow("ten in 550 show five and a half") << 550.0 << 10 << 100.0;
        // In the wide layout all ten fit: 950 / 10 = 95.
        QTest::newRow("ten in 950 share") << 950.0 << 10 << 95.0;
        QTest::newRow("four in 300 never scroll") << 300.0 << 4 << 75.0;
        QTest::newRow("ten in 899") << 899.0 << 10 << 899.0 / 5.5;
        // No items must give zero, not a division by zero.
        QTest::newRow("none") << 500.0 << 0 << 0.0;
    }
    void navItemWidth()
    {
        QFETCH(double, available);
        QFETCH(int, count);
        QFETCH(double, expected);
        QCOMPARE(layout::navItemWidth(available, count), expected);
    }

    void revealOffset_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("expected");
        // Ten items of 100 in a 550 viewport: the list scrolls from 0 to 450.
        QTest::newRow("first") << 0 << 0.0;
        // Item 5 is centred at 550; less half the viewport, 275, that leaves 275.
        QTest::newRow("middle is centred") << 5 << 275.0;
        // Centring would need 950 - 275 = 675, but scrolling ends at 1000 - 550 = 450.
        QTest::newRow("last as far as the list goes") << 9 << 450.0;
    }
    void revealOffset()
    {
        QFETCH(int, index);
        QFETCH(double, expected);
        QCOMPARE(layout::navRevealOffset(index, 100, 550, 1000), expected);
    }
};

QTEST_GUILESS_MAIN(TestLayout)
#include "tst_layout.moc"
