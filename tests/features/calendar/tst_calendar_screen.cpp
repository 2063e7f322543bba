/*
 * Hosts one CalendarScreen in a window built from inline QML and checks how input on it moves the
 * CalendarMonthModel behind it. Setup runs once and keeps the window, the screen and the model for
 * the test functions, so the shown month and the selection carry over from one function to the
 * next. That is why each of them first calls showMonth to set its own starting point. Input
 * arrives as key clicks, mouse events or directly invoked "clicked" signals, and results are
 * mostly read back from the model.
 */
#include "screen_rig.h"
#include "state/calendar/calendar_month_model.h"

#include "qml_warning_guard.h"

#include <QFontDatabase>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(VorelaPlugin)

using vorela::CalendarMonthModel;

namespace {

// Depth-first search that returns the first match, or null for a null root or an unknown name. It
// walks childItems, the visual tree, because items created by QML views and repeaters need not be
// QObject children, where findChild would miss them.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

} // namespace

// The calendar screen in a right-to-left window, driven by keys, the mouse and its buttons.
class TestCalendarScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        vorela::testing::prepareQuickTests();
        // Lets the engine resolve "import Vorela" from the resources built into the binary.
        m_engine.addImportPath(QStringLiteral("qrc:/"));

        QQmlComponent component(&m_engine);
        component.setData(R"(
            import QtQuick
            import QtQuick.Controls
            import Vorela
            ApplicationWindow {
                width: 560
                height: 1000
                visible: true
                CalendarScreen {
                    objectName: "screen"
                    anchors.fill: parent
                    LayoutMirroring.enabled: true
                    LayoutMirroring.childrenInherit: true
                }
            })", QUrl(QStringLiteral("qrc:/calendar_host.qml")));
        // A QML error makes create() return null, which the cast passes on, so the next check can
        // print the component's errors.
        m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
        QVERIFY2(m_window, qPrintable(component.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_screen = findItem(m_window->contentItem(), QStringLiteral("screen"));
        QVERIFY(m_screen);
        m_model = m_screen->property("calendar").value<CalendarMonthModel *>();
        QVERIFY(m_model);
        // Key events go to the window's active focus item, so the page keys need this.
        m_screen->forceActiveFocus();
    }

    void pageKeysStepMonthsAcrossTheYearEnd()
    {
        QVERIFY(m_model->showMonth(1403, 12));
        QTest::keyClick(m_window.get(), Qt::Key_PageDown);
        QCOMPARE(m_model->year(), 1404);
        QCOMPARE(m_model->month(), 1);
        QTest::keyClick(m_window.get(), Qt::Key_PageUp);
        QTest::keyClick(m_window.get(), Qt::Key_PageUp);
        QCOMPARE(m_model->year(), 1403);
        QCOMPARE(m_model->month(), 11);
    }

    void mouseSwipe_data()
    {
        QTest::addColumn<int>("step");    // pixels per move, negative to the left
        QTest::addColumn<int>("delay");   // milliseconds per move
        QTest::addColumn<int>("expected"); // months moved
        // Ten moves of 20 px at 10 ms each make 200 px in about 0.1 s; the slow row covers 100 px
        // in about 1 s and must not turn the month.
        QTest::newRow("quick to the right") << 20 << 10 << 1;
        QTest::newRow("quick to the left") << -20 << 10 << -1;
        QTest::newRow("slow") << 10 << 100 << 0;
    }
    void mouseSwipe()
    {
        QFETCH(int, step);
        QFETCH(int, delay);
        QFETCH(int, expected);
        QVERIFY(m_model->showMonth(1404, 6));
        // Day 10 differs from the pressed day 15, so a drag mistaken for a tap would show up in
        // the selection.
        QVERIFY(m_model->selectDay(10));
        // Start on a day of the grid: the drag must not select it.
        QQuickItem *day = findItem(m_window->contentItem(), QStringLiteral("day15"));
        QVERIFY(day);
        QPoint pos = day->mapToScene(QPointF(day->width() / 2, day->height() / 2)).toPoint();
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, pos);
        for (int i = 0; i < 10; ++i) {
            pos.rx() += step;
            QTest::mouseMove(m_window.get(), pos, delay);
        }
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, pos, 1);
        // Counting in months keeps the difference right across a year end: 1404/7 gives 16855,
        // less 16854 for 1404/6, is 1.
        QCOMPARE(m_model->year() * 12 + m_model->month() - (1404 * 12 + 6), expected);
        QCOMPARE(m_model->selected(), (vorela::JalaliDay{1404, 6, 10}));
    }

    void monthPicker()
    {
        QVERIFY(m_model->showMonth(1404, 7));
        QQuickItem *title = findItem(m_window->contentItem(), QStringLiteral("monthTitle"));
        QVERIFY(title);
        QVERIFY(QMetaObject::invokeMethod(title, "clicked"));
        QQuickItem *mehr = findItem(m_window->contentItem(), QStringLiteral("month7"));
        QVERIFY(mehr);
        QVERIFY(mehr->property("current").toBool());
        QQuickItem *nextYear = findItem(m_window->contentItem(), QStringLiteral("nextYear"));
        // Steps the picker's year to 1405, so month 7 is no longer the current one; picking month
        // 4 then lands on 1405/4.
        QVERIFY(QMetaObject::invokeMethod(nextYear, "clicked"));
        QVERIFY(!mehr->property("current").toBool());
        QQuickItem *tir = findItem(m_window->contentItem(), QStringLiteral("month4"));
        QVERIFY(QMetaObject::invokeMethod(tir, "clicked"));
        QCOMPARE(m_model->year(), 1405);
        QCOMPARE(m_model->month(), 4);

        // Closed without a month, nothing changes; the year cannot go past the range.
        QVERIFY(m_model->showMonth(1478, 2));
        // The title and nextYear pointers from the first opening are used again, so these items
        // must outlive the picker's closing.
        QVERIFY(QMetaObject::invokeMethod(title, "clicked"));
        QVERIFY(!nextYear->isEnabled());
        QVERIFY(QMetaObject::invokeMethod(findItem(m_window->contentItem(), QStringLiteral("closePicker")), "clicked"));
        QCOMPARE(m_model->year(), 1478);
        QCOMPARE(m_model->month(), 2);
    }

    // Set VORELA_CALENDAR_SHOT to a file path to keep a picture of Farvardin 1404.
    void screenshot()
    {
        const QString path = qEnvironmentVariable("VORELA_CALENDAR_SHOT");
        if (path.isEmpty())
            QSKIP("VORELA_CALENDAR_SHOT not set");
        QVERIFY(m_model->showMonth(1404, 1));
        QVERIFY(m_model->selectDay(13));
        // Grabs and saves again until a save succeeds or the wait times out; the path's suffix
        // selects the image format.
        QTRY_VERIFY(m_window->grabWindow().save(path));
    }

private:
    // Declared before the window so that it is destroyed after it: QML objects must not outlive
    // their engine.
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // Borrowed pointers, set once in initTestCase and never deleted here.
    QQuickItem *m_screen = nullptr;
    CalendarMonthModel *m_model = nullptr;
};

QTEST_MAIN(TestCalendarScreen)
#include "tst_calendar_screen.moc"
