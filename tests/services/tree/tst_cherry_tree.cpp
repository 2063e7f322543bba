/*
 * These tests build CherryTree items from QML in one shared window and step them through growth
 * and wind on a clock moved by hand. A test sets a percent, adds microseconds to m_now and calls
 * advanceFrame(), which makes the tree read the clock; progress() and elapsed() then have exact
 * expected values. init() resets the clock and the motion setting before each test, so make() has
 * to be called after it. Only tickerDrivesFrames() leaves the frames to Qt's own timer.
 */
#include "services/motion/motion_preference.h"
#include "services/tree/cherry_tree.h"

#include "qml_warning_guard.h"
#include "screen_rig.h"

#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <limits>
#include <memory>

// The plugin is linked statically, so it must be named here; otherwise the "import Vorela" in
// make() would not find the module.
Q_IMPORT_QML_PLUGIN(VorelaPlugin)

using vorela::CherryTree;
using vorela::MotionPreference;

namespace {

// The clock counts microseconds: adding 2500 * 1000 to it makes elapsed() read 2.5.
constexpr qint64 second = 1'000'000;
const QString gnome = QStringLiteral("org.gnome.desktop.interface");
const QString gnomeKey = QStringLiteral("enable-animations");

double eased(double t)
{
    return vorela::easeOutCubic(t);
}

} // namespace

class TestCherryTree : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // The time source given to each tree captures this test object and reads this field on every
    // call, so changing it moves the time of trees already made.
    qint64 m_now = 0;
    // make() hands out the raw pointer, so the preference has to outlive the trees. Each tree is
    // local to its test function and is gone before init() replaces this object.
    std::unique_ptr<MotionPreference> m_motion;

    // Makes a tree from QML as a screen would, on the test's clock and motion setting, and shows it.
    std::unique_ptr<CherryTree> make(const QByteArray &properties)
    {
        QQmlComponent component(&m_engine);
        component.setData("import Vorela\nCherryTree { width: 320; height: 270; " + properties + " }", QUrl());
        // beginCreate() stops before the item is completed. The clock and motion setting can then
        // be put in place first, so the initial state already depends on them; completeCreate()
        // must follow.
        QObject *object = component.beginCreate(m_engine.rootContext());
        if (!object) {
            qWarning() << component.errors();
            return nullptr;
        }
        auto *tree = qobject_cast<CherryTree *>(object);
        tree->setTimeSource([this] { return m_now; });
        tree->setMotionPreference(m_motion.get());
        component.completeCreate();
        // The visual parent puts the tree in the window, which the visibility checks need, but
        // does not own it. The returned pointer does.
        tree->setParentItem(m_window->contentItem());
        return std::unique_ptr<CherryTree>(tree);
    }

private slots:
    void initTestCase()
    {
        vorela::testing::prepareQuickTests();
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(400, 400);
        m_window->show();
    }

    void init()
    {
        // With a start at 10 s instead of 0, an elapsed() of 0.0 shows that time is counted from
        // the tree's own start and is not the raw clock reading.
        m_now = 10 * second;
        m_motion = std::make_unique<MotionPreference>();
        // windFollowsClock() hides the shared window, and a failed check there returns before it
        // is shown again.
        m_window->show();
    }

    void firstValueShownAtOnce_data()
    {
        QTest::addColumn<QByteArray>("percent");
        QTest::addColumn<double>("progress");
        QTest::newRow("40") << QByteArray("40") << 0.4;
        QTest::newRow("0 draws the seedling") << QByteArray("0") << 0.0;
        QTest::newRow("100") << QByteArray("100") << 1.0;
        QTest::newRow("above 100") << QByteArray("180") << 1.0;
        QTest::newRow("negative") << QByteArray("-20") << 0.0;
        // The text is pasted into the QML source as an expression, so this is JavaScript's NaN and
        // not a string.
        QTest::newRow("NaN") << QByteArray("NaN") << 0.0;
    }
    void firstValueShownAtOnce()
    {
        QFETCH(QByteArray, percent);
        QFETCH(double, progress);
        auto tree = make("percent: " + percent);
        QVERIFY(tree);
        QCOMPARE(tree->progress(), progress);
        m_now += second / 2;
        tree->advanceFrame();
        QCOMPARE(tree->progress(), progress);
    }

    void growthAnimates()
    {
        auto tree = make("percent: 40");
        QSignalSpy progressed(tree.get(), &CherryTree::progressChanged);
        tree->setPercent(80);
        // The clock has not moved since setPercent(), so the animation is still at its starting
        // value.
        QCOMPARE(tree->progress(), 0.4);
        m_now += second * 45 / 100; // a quarter of 1.8 s
        tree->advanceFrame();
        // eased(0.25) is about 0.6003, which gives 0.4 + 0.4 * 0.6003, about 0.640.
        QVERIFY(std::abs(tree->progress() - (0.4 + 0.4 * eased(0.25))) < 1e-9);
        QVERIFY(progressed.count() > 0);

        // The same percent, or one that clamps to the same target, does not restart the animation.
        const double shown = tree->progress();
        tree->setPercent(80);
        tree->advanceFrame();
        QCOMPARE(tree->progress(), shown);

        // 0.45 s and 1.35 s add up to the full 1.8 s, where the target must be reached exactly.
        m_now += second * 135 / 100;
        tree->advanceFrame();
        QCOMPARE(tree->progress(), 0.8);
        tree->setPercent(100);
        m_now += 2 * second;
        tree->advanceFrame();
        tree->setPercent(150);
        QCOMPARE(tree->progress(), 1.0);
    }

    void newPercentMidwayStartsFromShownValue()
    {
        auto tree = make("percent: 0");
        tree->setPercent(100);
        m_now += second * 9 / 10;
        tree->advanceFrame();
        const double shown = tree->progress();
        QVERIFY(shown > 0.5 && shown < 1);
        tree->setPercent(20);
        QCOMPARE(tree->progress(), shown);
        m_now += second * 9 / 10;
        tree->advanceFrame();
        // At half time eased(0.5) is about 0.875, so shown is about 0.875 and this frame is near
        // 0.875 - 0.675 * 0.875, about 0.284. The second run takes its own full 1.8 s, counted
        // from the change.
        QVERIFY(std::abs(tree->progress() - (shown + (0.2 - shown) * eased(0.5))) < 1e-9);
        m_now += second * 9 / 10;
        tree->advanceFrame();
        QCOMPARE(tree->progress(), 0.2);
    }

    // The wind counts seconds from its start; frames stop while the tree is not shown and pick up the
    // same time line after.
    void windFollowsClock()
    {
        auto tree = make("percent: 60");
        QVERIFY(tree->windRunning());
        QVERIFY(tree->isTicking());
        QCOMPARE(tree->elapsed(), 0.0);
        m_now += 2500 * 1000;
        tree->advanceFrame();
        QCOMPARE(tree->elapsed(), 2.5);

        tree->setVisible(false);
        QVERIFY(tree->isMuted());
        QVERIFY(!tree->isTicking());
        // This second passes while the tree is hidden. elapsed() holds at 2.5 until the next frame
        // after showing, then jumps to 3.5 because the hidden time still counts.
        m_now += second;
        tree->advanceFrame();
        QCOMPARE(tree->elapsed(), 2.5);
        tree->setVisible(true);
        QVERIFY(tree->isTicking());
        tree->advanceFrame();
        QCOMPARE(tree->elapsed(), 3.5);

        m_window->hide();
        QVERIFY(tree->isMuted());
        QVERIFY(!tree->isTicking());
        m_window->show();
        QVERIFY(!tree->isMuted());
        QVERIFY(tree->isTicking());
    }

    // The frame ticker is driven by Qt's animation timer: one timer tick reads the clock.
    void tickerDrivesFrames()
    {
        auto tree = make("percent: 60");
        m_now += 4 * second;
        // QTRY_COMPARE runs the event loop, which lets the animation timer fire. The clock stands
        // still meanwhile, so extra ticks leave the value at 4.0.
        QTRY_COMPARE(tree->elapsed(), 4.0);
    }

    void twoTreesKeepTheirOwnWind()
    {
        auto first = make("percent: 30");
        m_now += second;
        // The trailing underscore matters: a local called second would hide the constant that the
        // next line adds.
        auto second_ = make("percent: 90");
        m_now += second;
        first->advanceFrame();
        second_->advanceFrame();
        QCOMPARE(first->elapsed(), 2.0);
        QCOMPARE(second_->elapsed(), 1.0);
    }

    void reducedMotion()
    {
        auto tree = make("percent: 40");
        m_now += 3 * second;
        tree->advanceFrame();
        QCOMPARE(tree->elapsed(), 3.0);

        m_motion->applySetting(gnome, gnomeKey, false);
        QVERIFY(tree->reducedMotion());
        QVERIFY(!tree->windRunning());
        QVERIFY(!tree->isTicking());
        m_now += second;
        tree->advanceFrame();
        QCOMPARE(tree->elapsed(), 3.0);
        // A new percent shows at once.
        tree->setPercent(90);
        QCOMPARE(tree->progress(), 0.9);

        m_motion->applySetting(gnome, gnomeKey, true);
        QVERIFY(tree->windRunning());
        QVERIFY(tree->isTicking());
        // Turning motion back on starts the wind again from zero, so the result is 0.25 and not
        // 3.25. This differs from hiding, which keeps the time line.
        m_now += second / 4;
        tree->advanceFrame();
        QCOMPARE(tree->elapsed(), 0.25);
    }

    void reducedMotionMidwayEndsTheGrowth()
    {
        auto tree = make("percent: 10");
        tree->setPercent(70);
        m_now += second / 2;
        tree->advanceFrame();
        QVERIFY(tree->progress() < 0.7);
        m_motion->applySetting(gnome, gnomeKey, false);
        // No frame is advanced after the setting changes; the change itself must bring the growth
        // to its target.
        QCOMPARE(tree->progress(), 0.7);
    }

    void reducedMotionFromTheStart()
    {
        m_motion->applySetting(gnome, gnomeKey, false);
        auto tree = make("percent: 50");
        QVERIFY(!tree->windRunning());
        QVERIFY(!tree->isTicking());
        m_now += 5 * second;
        tree->advanceFrame();
        QCOMPARE(tree->elapsed(), 0.0);
    }

    void paintsItsBox()
    {
        auto tree = make("percent: 100");
        QImage image(320, 270, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        tree->paint(&painter);
        painter.end();
        QVERIFY(image.pixel(160, 230) != 0); // the trunk
    }
};

QTEST_MAIN(TestCherryTree)
#include "tst_cherry_tree.moc"
