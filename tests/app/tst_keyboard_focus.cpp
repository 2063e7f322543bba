// The keyboard through the real application window (offscreen): the ten tabs opened by keys alone, each tab's
// screen walked by Tab from its first control to its last and back (every stop shown, named and met once), Enter
// on buttons, the focus scrolled into view and given back when a page or a sheet closes, the arrows on the week
// table and the calendar's month, a queue row moved by keys, the focus kept on the screen when its control goes
// away, and four tasks done with the keyboard alone: adding a task, playing a chosen song from its sheet,
// changing the theme and an azan prayer on the azan page. With VORELA_SCREENSHOT_DIR set (under Xvfb) it saves pictures of the focus frame on a
// button, a row and a cell.

#include "core/theme/keyboard_focus.h"
#include "screen_rig.h"
#include "core/utils/dates.h"
#include "data/models/iran_city.h"
#include "state/azan/azan_controller.h"
#include "state/music/music_library_controller.h"
#include "state/player/player_controller.h"
#include "state/shared/planner_controller.h"
#include "state/shared/theme_controller.h"

#include "services/music/song.h"

#include "app_window_rig.h"
#include "planner_records.h"
#include "quick_items.h"
#include "wave_file.h"

#include <QAccessible>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VorelaPlugin)

using namespace vorela;
using namespace vorela::testing;

namespace {

const QDate kToday(2025, 3, 26);
const QStringList kTabs = {QStringLiteral("today"), QStringLiteral("week"),  QStringLiteral("calendar"),
                           QStringLiteral("progress"), QStringLiteral("music"), QStringLiteral("notes"),
                           QStringLiteral("assistant"), QStringLiteral("books"), QStringLiteral("money"),
                           QStringLiteral("settings")};

struct App : AppWindowRig
{
    explicit App(QSize size = QSize(1200, 800)) : AppWindowRig(QDateTime(kToday, QTime(9, 0)), "dark", size)
    {
        // The window's shortcuts answer only in the active window (under a real X server too).
        if (window) {
            window->requestActivate();
            if (!QTest::qWaitForWindowActive(window))
                qWarning("the window did not become active");
        }
    }

    QQuickItem *focused() const { return window->activeFocusItem(); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::keyClick(window, key, modifiers);
    }
    QQuickItem *shell() const { return find(QStringLiteral("mainShell")); }
    int currentTab() const { return shell()->property("controller").value<QObject *>()->property("currentTab").toInt(); }
    QQuickItem *screenOf(const QString &key) const
    {
        QQuickItem *page = find(QStringLiteral("tab_") + key);
        return page ? page->property("screen").value<QQuickItem *>() : nullptr;
    }
    // Whether a popup (a sheet, a dialog) stands in the window's overlay.
    bool overlayShown() const
    {
        for (QQuickItem *child : window->contentItem()->childItems()) {
            if (!child->inherits("QQuickOverlay"))
                continue;
            for (QQuickItem *layer : child->childItems()) {
                if (layer->inherits("QQuickPopupItem") && layer->isVisible())
                    return true;
            }
        }
        return false;
    }
    bool focusInside(const QQuickItem *scope) const
    {
        const QQuickItem *item = focused();
        return item && scope && (item == scope || scope->isAncestorOf(item));
    }
};

// What a screen reader is told an item is called.
QString accessibleName(QQuickItem *item)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item);
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}

// Whether the item can be seen: shown, and its top and bottom (its top alone when it is taller than the window)
// inside the window and inside every clipping view that holds it (a list scrolled away from it hides it).
bool onScreen(QQuickItem *item)
{
    if (!item || !item->isVisible() || !item->window())
        return false;
    const qreal bottom = item->height() < item->window()->height() ? item->height() - 1 : 1;
    for (const qreal y : {qreal(1), bottom}) {
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, y));
        if (!QRectF(QPointF(0, 0), item->window()->size()).contains(at))
            return false;
        for (QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
            if (up->clip() && !up->contains(up->mapFromScene(at)))
                return false;
        }
    }
    return true;
}

// Whether the item is a control the focus can rest on: a stop of the Tab chain, shown and enabled.
bool isStop(const QQuickItem *item)
{
    return item && item->activeFocusOnTab() && item->isVisible() && item->isEnabled();
}

QString describe(QQuickItem *item)
{
    if (!item)
        return QStringLiteral("<nothing>");
    QStringList path;
    for (QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
        if (!up->objectName().isEmpty())
            path.prepend(up->objectName());
    }
    return QStringLiteral("%1 %2 «%3» in %4")
        .arg(QString::fromLatin1(item->metaObject()->className()), item->objectName(), accessibleName(item),
             path.join(QLatin1Char('/')));
}

} // namespace

class TestKeyboardFocus : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testing::useShippedLook();
        QAccessible::setActive(true);
    }

    void tabsByKeyboard_data();
    void tabsByKeyboard();
    void tabWalk_data();
    void tabWalk();
    void addTaskByKeyboard();
    void themeByKeyboard();
    void ringPageOwnsTheKeys();
    void tileGroupsByArrows();
    void segmentsByArrows_data();
    void segmentsByArrows();
    void focusAfterAction_data();
    void focusAfterAction();
    void escapeClosesPushedPages_data();
    void escapeClosesPushedPages();
    void sheetKeepsAndReturnsFocus();
    void playSongFromItsSheet();
    void azanPrayerByKeyboard();
    void weekTableByArrows();
    void calendarByArrows();
    void queueRowMovedByKeyboard();
    void focusKeptOnScreen_data();
    void focusKeptOnScreen();
    void sharedFocusFrame_data();
    void sharedFocusFrame();
    void focusFrameStandsOut_data();
    void focusFrameStandsOut();
};

namespace {

// Writes the generated songs' folder, opens the music tab and has it scan that folder, as a user picks it.
bool openMusicFolder(App &app)
{
    QProcess script;
    const QString folder = app.rig.dir.filePath(QStringLiteral("Music"));
    script.start(QStringLiteral("python3"), {QStringLiteral(VORELA_SOURCE_DIR "/scripts/make_music_folder.py"), folder});
    if (!script.waitForFinished(60'000) || script.exitCode() != 0)
        return false;
    app.press(Qt::Key_5, Qt::ControlModifier);
    MusicLibraryController &library = app.rig.services->musicLibrary();
    QQuickItem *pick = nullptr;
    if (!QTest::qWaitFor([&] { return (pick = app.find(QStringLiteral("musicPickFolder"))) && pick->isVisible(); }))
        return false;
    QMetaObject::invokeMethod(pick, "clicked");
    if (!QTest::qWaitFor([&] { return library.picking(); }))
        return false;
    library.answerFolderPick(QUrl::fromLocalFile(folder));
    return QTest::qWaitFor([&] { return library.status() == MusicLibraryController::Ready && library.songCount() > 0; },
                           20'000);
}

} // namespace

void TestKeyboardFocus::tabsByKeyboard_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("side navigation") << QSize(1200, 800);
    QTest::newRow("bottom bar") << QSize(700, 800);
}

// Ctrl+1 … Ctrl+0 open the ten tabs and Ctrl+PageDown/PageUp step round them; each opened screen has the focus.
// The navigation is one stop of the Tab chain: the arrows move along it and Enter opens the entry reached.
void TestKeyboardFocus::tabsByKeyboard()
{
    QFETCH(QSize, size);
    App app(size);
    QVERIFY(app.window);
    QTRY_VERIFY(app.shell());
    const bool wide = size.width() >= 900;

    for (int i = 0; i < 10; ++i) {
        const int tab = (i + 1) % 10; // from Ctrl+2 round to Ctrl+1
        app.press(Qt::Key(Qt::Key_0 + (tab + 1) % 10), Qt::ControlModifier);
        QTRY_COMPARE(app.currentTab(), tab);
        QQuickItem *screen = app.screenOf(kTabs[tab]);
        QVERIFY(screen);
        QTRY_VERIFY2(app.focusInside(screen), qPrintable(kTabs[tab] + QLatin1String(": ") + describe(app.focused())));
    }
    QCOMPARE(app.currentTab(), 0);
    app.press(Qt::Key_PageUp, Qt::ControlModifier);
    QTRY_COMPARE(app.currentTab(), 9);
    app.press(Qt::Key_PageDown, Qt::ControlModifier);
    QTRY_COMPARE(app.currentTab(), 0);
    app.press(Qt::Key_PageDown, Qt::ControlModifier);
    QTRY_COMPARE(app.currentTab(), 1);

    // Into the navigation: Shift+Tab from the screen's first control goes back until an entry has the focus,
    // which is the current tab's.
    const QString entryPrefix = wide ? QStringLiteral("sideNavEntry") : QStringLiteral("navBarButton");
    for (int step = 0; step < 40 && !app.focused()->objectName().startsWith(entryPrefix); ++step)
        app.press(wide ? Qt::Key_Backtab : Qt::Key_Tab, wide ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(app.focused()->objectName(), entryPrefix + QLatin1Char('1'));
    QTRY_VERIFY(onScreen(app.focused())); // the bar may still be scrolling to it
    QCOMPARE(accessibleName(app.focused()), QString::fromUtf8("هفته"));
    QVERIFY(app.focused()->findChild<QQuickItem *>(QStringLiteral("focusFrame"))->isVisible());
    // Forward along the bar is leftwards in the right-to-left window; down the side navigation.
    const Qt::Key forward = wide ? Qt::Key_Down : Qt::Key_Left;
    const Qt::Key backward = wide ? Qt::Key_Up : Qt::Key_Right;
    for (int i = 0; i < 8; ++i)
        app.press(forward);
    QCOMPARE(app.focused()->objectName(), entryPrefix + QLatin1Char('9'));
    QTRY_VERIFY(onScreen(app.focused()));
    QCOMPARE(app.currentTab(), 1); // the arrows only move the focus
    app.press(Qt::Key_Return);
    QTRY_COMPARE(app.currentTab(), 9);
    QTRY_VERIFY(app.focusInside(app.screenOf(QStringLiteral("settings"))));
    // Back in the navigation, Home and End reach the ends, Space opens.
    for (int step = 0; step < 80 && !app.focused()->objectName().startsWith(entryPrefix); ++step)
        app.press(wide ? Qt::Key_Backtab : Qt::Key_Tab, wide ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(app.focused()->objectName(), entryPrefix + QLatin1Char('9'));
    app.press(forward);
    QCOMPARE(app.focused()->objectName(), entryPrefix + QLatin1Char('0')); // round the end
    app.press(backward);
    app.press(Qt::Key_Home);
    QCOMPARE(app.focused()->objectName(), entryPrefix + QLatin1Char('0'));
    app.press(Qt::Key_End);
    QCOMPARE(app.focused()->objectName(), entryPrefix + QLatin1Char('9'));
    app.press(backward);
    app.press(Qt::Key_Space);
    QTRY_COMPARE(app.currentTab(), 8);
    QTRY_VERIFY(app.focusInside(app.screenOf(QStringLiteral("money"))));
}

void TestKeyboardFocus::tabWalk_data()
{
    QTest::addColumn<QString>("tab");
    for (const QString &tab : kTabs)
        QTest::newRow(qPrintable(tab)) << tab;
}

// From the first control of a tab's screen Tab walks to its last one and Shift+Tab walks back the same way: each
// stop is on screen (scrolled to when below the fold), has a name and is met once.
void TestKeyboardFocus::tabWalk()
{
    QFETCH(QString, tab);
    App app(QSize(1200, 700));
    QVERIFY(app.window);
    QTRY_VERIFY(app.shell());
    // A day with tasks, so that the today and week screens have tiles and cells with something in them.
    Task morning = makeTask(QStringLiteral("t-morning"), QString::fromUtf8("ورزش صبح"), QStringLiteral("07:00"));
    morning.date = kToday.toString(Qt::ISODate);
    morning.checklistTotal = 2;
    Task reading = makeTask(QStringLiteral("t-reading"), QString::fromUtf8("مطالعه"), QStringLiteral("20:00"));
    reading.date = kToday.toString(Qt::ISODate);
    app.planner().saveTask(morning);
    app.planner().saveTask(reading);

    const int index = int(kTabs.indexOf(tab));
    app.press(Qt::Key(Qt::Key_0 + (index + 1) % 10), Qt::ControlModifier);
    QTRY_COMPARE(app.currentTab(), index);
    QQuickItem *screen = app.screenOf(tab);
    QVERIFY(screen);
    QTRY_VERIFY(app.focusInside(screen));
    app.window->grabWindow();

    QList<QQuickItem *> stops;
    for (int step = 0; step < 300 && app.focusInside(screen); ++step) {
        QQuickItem *stop = app.focused();
        QVERIFY2(!stops.contains(stop), qPrintable(QLatin1String("met twice: ") + describe(stop)));
        stops << stop;
        QTRY_VERIFY2(onScreen(stop), qPrintable(QLatin1String("not on screen: ") + describe(stop)));
        QVERIFY2(!accessibleName(stop).isEmpty(),
                 qPrintable(QStringLiteral("no name at stop %1: ").arg(stops.size()) + describe(stop)));
        app.press(Qt::Key_Tab);
    }
    QVERIFY(!stops.isEmpty());
    QVERIFY2(!app.focusInside(screen), "Tab never left the screen");

    // Back from the first stop after the screen, through the same stops in the other order.
    for (qsizetype i = stops.size() - 1; i >= 0; --i) {
        app.press(Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY2(app.focused() == stops.at(i), qPrintable(QStringLiteral("back at %1: %2 instead of %3")
                                                               .arg(i)
                                                               .arg(describe(app.focused()), describe(stops.at(i)))));
        QTRY_VERIFY2(onScreen(app.focused()), qPrintable(QLatin1String("not on screen: ") + describe(app.focused())));
    }
}

// A task added with the keyboard alone: Tab to "کار جدید" on today, Enter, the title typed; Enter in the title
// only moves on to the next control (nothing saved, the page stays), Ctrl+Enter saves, and the focus is back on
// the button that opened the editor; then another by Ctrl+N and Ctrl+Enter.
void TestKeyboardFocus::addTaskByKeyboard()
{
    App app;
    QVERIFY(app.window);
    QTRY_VERIFY(app.shell());
    QQuickItem *screen = app.screenOf(QStringLiteral("today"));
    QTRY_VERIFY(screen && app.focusInside(screen));
    QQuickItem *add = app.find(QStringLiteral("newTaskButton"));
    for (int step = 0; step < 20 && app.focused() != add; ++step)
        app.press(Qt::Key_Tab);
    QCOMPARE(app.focused(), add);
    QVERIFY(add->findChild<QQuickItem *>(QStringLiteral("focusFrame"))->isVisible());
    app.shoot(QStringLiteral("keyboard-today-new-task"));
    app.press(Qt::Key_Return);
    QTRY_COMPARE(app.depth(), 2);
    QTRY_COMPARE(app.focused() ? app.focused()->objectName() : QString(), QStringLiteral("titleField"));
    app.type(QString::fromUtf8("خرید نان"));
    QQuickItem *title = app.focused();
    app.press(Qt::Key_Return);
    QTest::qWait(100);
    QCOMPARE(app.depth(), 2);
    QVERIFY(app.planner().state().allTasks().empty());
    QVERIFY2(isStop(app.focused()) && app.focused() != title, qPrintable(describe(app.focused())));
    QCOMPARE(app.focused(), title->nextItemInFocusChain(true));
    app.press(Qt::Key_Return, Qt::ControlModifier);
    QTRY_COMPARE(app.depth(), 1);
    const auto tasks = app.planner().state().allTasks();
    QCOMPARE(tasks.size(), size_t(1));
    QCOMPARE(tasks.front().title, QString::fromUtf8("خرید نان"));
    QTRY_COMPARE(app.focused(), add);

    // The new tile is a stop of its own before its tick boxes and menu, and Enter opens it in the editor.
    QQuickItem *tile = nullptr;
    QTRY_VERIFY((tile = app.find(QStringLiteral("taskRow_") + tasks.front().id)));
    app.press(Qt::Key_Backtab, Qt::ShiftModifier);
    for (int step = 0; step < 20 && app.focused() != tile; ++step)
        app.press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(app.focused(), tile);
    QVERIFY(!accessibleName(tile).isEmpty());
    // The menu button, the tile's last stop, had the focus on the way back; Tab from the tile still goes on to
    // its tick box rather than jumping to that button.
    app.press(Qt::Key_Tab);
    QCOMPARE(app.focused()->objectName(), QStringLiteral("checkBox0"));
    app.press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(app.focused(), tile);
    app.press(Qt::Key_Space);
    QTRY_COMPARE(app.depth(), 2);
    app.press(Qt::Key_Escape);
    QTRY_COMPARE(app.depth(), 1);
    QTRY_COMPARE(app.focused(), tile);

    // Without the Tab stops: Ctrl+N, which the button tells a screen reader of, opens a new task from wherever
    // the focus is on the screen, and Ctrl+Enter saves it.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(add);
    QVERIFY(face && face->text(QAccessible::Description).contains(QLatin1String("Ctrl+N")));
    app.press(Qt::Key_N, Qt::ControlModifier);
    QTRY_COMPARE(app.depth(), 2);
    QTRY_COMPARE(app.focused() ? app.focused()->objectName() : QString(), QStringLiteral("titleField"));
    app.type(QString::fromUtf8("شیر"));
    app.press(Qt::Key_Return, Qt::ControlModifier);
    QTRY_COMPARE(app.depth(), 1);
    QCOMPARE(app.planner().state().allTasks().size(), size_t(2));
    QTRY_VERIFY2(isStop(app.focused()) && !accessibleName(app.focused()).isEmpty(), qPrintable(describe(app.focused())));
}

// The theme changed with the keyboard alone, from the settings tab opened by its shortcut.
// A ring page over the settings screen, its focus on the light theme's tile: the page takes the focus on its first
// button, Tab and Shift+Tab go round its buttons only, Enter presses only them, the screen under it is hidden from
// a screen reader, and when the page closes the focus is back on the tile.
void TestKeyboardFocus::ringPageOwnsTheKeys()
{
    App app(QSize(1200, 700));
    QVERIFY(app.window);
    QTRY_VERIFY(app.shell());
    app.press(Qt::Key_0, Qt::ControlModifier);
    QQuickItem *screen = nullptr;
    QTRY_VERIFY((screen = app.screenOf(QStringLiteral("settings"))) && app.focusInside(screen));
    QQuickItem *dark = app.find(QStringLiteral("theme_dark"));
    QQuickItem *light = app.find(QStringLiteral("theme_light"));
    for (int step = 0; step < 40 && app.focused() != dark; ++step)
        app.press(Qt::Key_Tab);
    app.press(Qt::Key_Left);
    QCOMPARE(app.focused(), light);

    const QVariantMap alarm{{QStringLiteral("id"), 5}, {QStringLiteral("title"), QStringLiteral("⏰ ورزش")},
                            {QStringLiteral("body"), QStringLiteral("الان وقتشه")}};
    QVariant pageId;
    const QVariantMap properties{{QStringLiteral("alarm"), alarm}};
    QVERIFY(QMetaObject::invokeMethod(app.window, "pushFullScreen", Q_RETURN_ARG(QVariant, pageId),
                                      Q_ARG(QVariant, QStringLiteral("task")), Q_ARG(QVariant, properties),
                                      Q_ARG(QVariant, QVariant())));
    QQuickItem *ring = nullptr;
    QTRY_VERIFY((ring = app.find(QStringLiteral("alarmRingScreen"))) && ring->isVisible());
    QQuickItem *snooze = app.find(QStringLiteral("alarmRingSnooze"));
    QQuickItem *stop = app.find(QStringLiteral("alarmRingStop"));
    QTRY_COMPARE(app.focused(), snooze);

    // The screen under the page is neither shown to a screen reader nor reached by Tab.
    QAccessibleInterface *tile = QAccessible::queryAccessibleInterface(light);
    QVERIFY(tile);
    QVERIFY(tile->state().invisible);
    QList<QQuickItem *> met;
    for (int step = 0; step < 6; ++step) {
        app.press(Qt::Key_Tab);
        QVERIFY2(app.focusInside(ring), qPrintable(describe(app.focused())));
        met << app.focused();
    }
    QCOMPARE(met.mid(0, 2), (QList<QQuickItem *>{stop, snooze}));
    app.press(Qt::Key_Backtab);
    QCOMPARE(app.focused(), stop);
    app.press(Qt::Key_Backtab);
    QCOMPARE(app.focused(), snooze);

    // Enter presses the page's own button, never the tile under it, and the window's shortcuts are dead.
    app.press(Qt::Key_5, Qt::ControlModifier);
    QCOMPARE(app.currentTab(), 9);
    app.press(Qt::Key_Tab);
    QCOMPARE(app.focused(), stop);
    app.press(Qt::Key_Return);
    QTRY_VERIFY(!app.find(QStringLiteral("alarmRingScreen")));
    QCOMPARE(app.theme->choiceName(), QStringLiteral("dark"));
    QTRY_COMPARE(app.focused(), light);
    QVERIFY(!QAccessible::queryAccessibleInterface(light)->state().invisible);
}

// The editor's tile rows and carousels are one Tab stop each, on the chosen tile: the arrows move along the
// group in the reading direction (Left on, in a right-to-left row) without choosing, and stop at its ends; Tab
// leaves the group.
void TestKeyboardFocus::tileGroupsByArrows()
{
    App app(QSize(1200, 800));
    QVERIFY(app.window);
    QTRY_VERIFY(app.shell());
    QTRY_VERIFY(app.focusInside(app.screenOf(QStringLiteral("today"))));
    app.press(Qt::Key_N, Qt::ControlModifier);
    QTRY_COMPARE(app.depth(), 2);
    QQuickItem *once = nullptr;
    QTRY_VERIFY((once = app.find(QStringLiteral("repeat_none"))) && once->isVisible());
    QQuickItem *daily = app.find(QStringLiteral("repeat_daily"));
    QQuickItem *weekly = app.find(QStringLiteral("repeat_weekly"));
    QVERIFY(once->activeFocusOnTab());
    QVERIFY(!daily->activeFocusOnTab() && !weekly->activeFocusOnTab());
    for (int step = 0; step < 80 && app.focused() != once; ++step)
        app.press(Qt::Key_Tab);
    QCOMPARE(app.focused(), once);

    app.press(Qt::Key_Left);
    QCOMPARE(app.focused(), daily);
    app.press(Qt::Key_Left);
    QCOMPARE(app.focused(), weekly);
    app.press(Qt::Key_Left);
    QCOMPARE(app.focused(), weekly);
    app.press(Qt::Key_Right);
    QCOMPARE(app.focused(), daily);
    QVERIFY(once->property("selected").toBool());
    QVERIFY(!daily->property("selected").toBool());
    app.press(Qt::Key_Space);
    QTRY_VERIFY(daily->property("selected").toBool());
    QVERIFY(!once->activeFocusOnTab());
    app.press(Qt::Key_Tab);
    QVERIFY2(!app.focused()->objectName().startsWith(QLatin1String("repeat_")), qPrintable(describe(app.focused())));

    // A carousel the same way: today's tile, then the days after it.
    QQuickItem *today = app.find(QStringLiteral("dayTile0"));
    QVERIFY(today && today->activeFocusOnTab());
    QVERIFY(!app.find(QStringLiteral("dayTile1"))->activeFocusOnTab());
    QVERIFY(theme::KeyboardFocus::instance().focusItem(today));
    app.press(Qt::Key_Left);
    QCOMPARE(app.focused()->objectName(), QStringLiteral("dayTile1"));
    app.press(Qt::Key_Right);
    QCOMPARE(app.focused(), today);
}

void TestKeyboardFocus::segmentsByArrows_data()
{
    QTest::addColumn<int>("tab"); // the tab opened first, by its Ctrl+digit
    QTest::addColumn<QStringList>("group"); // in reading order, the chosen one first
    QTest::newRow("segmented button") << int(Qt::Key_0) << QStringList{"theme_dark", "theme_light", "theme_system"};
    QTest::newRow("space switch") << int(Qt::Key_1) << QStringList{"spaceOption_daily", "spaceOption_study"};
}

// A segmented button and the space switch are one Tab stop, on the chosen option: the arrows move along them in
// the reading direction (Left on, right to left) without choosing and stop at the ends; Space chooses the focused
// one, which then is the group's stop; Tab leaves the group.
void TestKeyboardFocus::segmentsByArrows()
{
    QFETCH(int, tab);
    QFETCH(QStringList, group);
    App app(QSize(1200, 700));
    QVERIFY(app.window);
    QTRY_VERIFY(app.shell());
    app.press(Qt::Key(tab), Qt::ControlModifier);
    QList<QQuickItem *> items;
    for (const QString &name : group) {
        QQuickItem *item = nullptr;
        QTRY_VERIFY2((item = app.find(name)) && item->isVisible(), qPrintable(name));
        items << item;
    }
    QVERIFY(items.front()->property("checked").toBool());
    QVERIFY(items.front()->activeFocusOnTab());
    for (QQuickItem *other : items.mid(1))
        QVERIFY2(!other->activeFocusOnTab(), qPrintable(other->objectName()));
    QVERIFY(theme::KeyboardFocus::instance().focusItem(items.front()));

    for (int i = 1; i < items.size(); ++i) {
        const qreal before = app.focused()->mapToScene(QPointF(0, 0)).x();
        app.press(Qt::Key_Left);
        QCOMPARE(app.focused(), items[i]);
        QVERIFY(items[i]->mapToScene(QPointF(0, 0)).x() < before); // on, to the left
    }
    app.press(Qt::Key_Left);
    QCOMPARE(app.focused(), items.back());
    app.press(Qt::Key_Right);
    QCOMPARE(app.focused(), items[items.size() - 2]);
    app.press(Qt::Key_Left);
    QQuickItem *chosen = items.back();
    QCOMPARE(app.focused(), chosen);
    QVERIFY(items.front()->property("checked").toBool()); // the arrows chose nothing
    QVERIFY(!chosen->property("checked").toBool());

    app.press(Qt::Key_Space);
    QTRY_VERIFY(chosen->property("checked").toBool());
    QVERIFY(!items.front()->property("checked").toBool());
    QVERIFY(!items.front()->activeFocusOnTab());
    app.press(Qt::Key_Tab);
    QVERIFY2(!items.contains(app.focused()), qPrintable(describe(app.focused())));
    QVERIFY(chosen->activeFocusOnTab());
}

void TestKeyboardFocus::focusAfterAction_data()
{
    QTest::addColumn<QString>("action");
    // "page": the focus is on the first control of the page opened; else the object named.
    QTest::addColumn<QString>("expected");
    QTest::newRow("columns page opened") << QStringLiteral("columns") << QStringLiteral("page");
    QTest::newRow("column saved") << QStringLiteral("column") << QStringLiteral("column_");
    QTest::newRow("page opened from a settings row") << QStringLiteral("settingsRow") << QStringLiteral("page");
    QTest::newRow("now playing opened from the mini player") << QStringLiteral("nowPlaying") << QStringLiteral("nowPlaying");
    QTest::newRow("book deletion confirmed") << QStringLiteral("book") << QStringLiteral("book_");
    QTest::newRow("money record saved with Enter") << QStringLiteral("money") << QStringLiteral("depositButton");
    QTest::newRow("cell sheet closed by Escape after a change") << QStringLiteral("cell") << QStringLiteral("cell_4_0");
}

// After each of these actions, done with the keys alone, the focus is on the natural next control: the opened
// page's first control, the row that was edited, the list after a deletion, the button that opened a sheet.
void TestKeyboardFocus::focusAfterAction()
{
    QFETCH(QString, action);
    QFETCH(QString, expected);
    App app(QSize(1200, 800));
    QVERIFY(app.window);
    QTRY_VERIFY(app.shell());
    QTRY_VERIFY(app.focusInside(app.screenOf(QStringLiteral("today"))));
    auto &focus = theme::KeyboardFocus::instance();
    const auto pressOn = [&](const QString &name) {
        QQuickItem *item = nullptr;
        QTRY_VERIFY((item = app.find(name)) && item->isVisible());
        QVERIFY(focus.focusItem(item));
        app.press(Qt::Key_Return);
    };
    QString rowName = expected;
    if (action == QLatin1String("columns") || action == QLatin1String("column")) {
        app.press(Qt::Key_2, Qt::ControlModifier);
        pressOn(QStringLiteral("columnsButton"));
        QTRY_COMPARE(app.depth(), 2);
        if (action == QLatin1String("column")) {
            app.planner().saveCategory(makeColumn(QStringLiteral("c-morning"), QString::fromUtf8("صبح"),
                                                  QStringLiteral("06:00"), QStringLiteral("09:00")));
            const auto columns = app.planner().state().columnsOf(app.planner().state().space());
            QVERIFY(!columns.empty());
            rowName = QStringLiteral("column_") + columns.front().id;
            QQuickItem *card = nullptr;
            QTRY_VERIFY((card = app.find(rowName)) && card->isVisible());
            QVERIFY(focus.focusFirst(card));
            app.press(Qt::Key_Return);
            QQuickItem *title = nullptr;
            QTRY_VERIFY((title = app.findAnywhere(QStringLiteral("columnTitle"))) && app.overlayShown());
            QTRY_VERIFY(app.focusInside(title->parentItem()));
            title->forceActiveFocus(Qt::TabFocusReason);
            app.type(QStringLiteral("x"));
            app.press(Qt::Key_Return);
            QTRY_VERIFY(!app.overlayShown());
        }
    } else if (action == QLatin1String("settingsRow")) {
        app.press(Qt::Key_0, Qt::ControlModifier);
        pressOn(QStringLiteral("azanRow"));
        QTRY_COMPARE(app.depth(), 2);
    } else if (action == QLatin1String("nowPlaying")) {
        const QString path = app.rig.dir.filePath(QStringLiteral("silence.wav"));
        QVERIFY(writeWaveFile(path, waveFile(500, 8000)));
        Song song;
        song.id = 1;
        song.title = QString::fromUtf8("سکوت");
        song.uri = QUrl::fromLocalFile(path).toString();
        song.durationMs = 500;
        app.rig.services->player().playList({song});
        QTRY_VERIFY(app.rig.services->player().hasSong());
        app.rig.services->player().pause();
        pressOn(QStringLiteral("miniOpen"));
        QTRY_COMPARE(app.depth(), 2);
    } else if (action == QLatin1String("book")) {
        app.press(Qt::Key_8, Qt::ControlModifier);
        QObject *books = nullptr;
        QTRY_VERIFY(app.screenOf(QStringLiteral("books"))
                    && (books = app.screenOf(QStringLiteral("books"))->findChild<QObject *>(QStringLiteral("booksModel"))));
        for (const char *title : {"کتاب اول", "کتاب دوم"}) {
            bool added = false;
            QVERIFY(QMetaObject::invokeMethod(books, "add", Q_RETURN_ARG(bool, added),
                                              Q_ARG(QString, QString::fromUtf8(title)), Q_ARG(QString, QString()),
                                              Q_ARG(QString, QStringLiteral("100")), Q_ARG(QString, QStringLiteral("10"))));
            QVERIFY(added);
        }
        QQuickItem *menuButton = nullptr;
        QTRY_VERIFY((menuButton = app.find(QStringLiteral("bookMenuButton"))) && menuButton->isVisible());
        QVERIFY(focus.focusItem(menuButton));
        app.press(Qt::Key_Space);
        QQuickItem *remove = nullptr;
        QTRY_VERIFY((remove = app.findAnywhere(QStringLiteral("bookMenuDelete"))));
        QVERIFY(!app.findAnywhere(QStringLiteral("bookMenuAgain")));
        QMetaObject::invokeMethod(remove, "triggered");
        QObject *dialog = nullptr;
        QTRY_VERIFY((dialog = app.screenOf(QStringLiteral("books"))->findChild<QObject *>(QStringLiteral("deleteBookDialog")))
                    && dialog->property("opened").toBool());
        QVERIFY(isStop(app.focused()));
        app.press(Qt::Key_Return);
        QTRY_VERIFY(!app.overlayShown());
    } else if (action == QLatin1String("cell")) {
        app.planner().saveCategory(makeColumn(QStringLiteral("c-morning"), QString::fromUtf8("صبح"),
                                              QStringLiteral("06:00"), QStringLiteral("09:00")));
        app.press(Qt::Key_2, Qt::ControlModifier);
        pressOn(expected);
        QTRY_VERIFY(app.overlayShown());
        Task task = makeTask(QStringLiteral("t-later"), QString::fromUtf8("کار تازه"), QStringLiteral("21:00"));
        task.date = kToday.toString(Qt::ISODate);
        app.planner().saveTask(task);
        // The change reaches the grid under the sheet before the sheet is left.
        QQuickItem *later = nullptr;
        QTRY_VERIFY((later = app.find(QStringLiteral("cell_4_1")))
                    && accessibleName(later).contains(QString::fromUtf8("کار تازه")));
        app.press(Qt::Key_Escape);
        QTRY_VERIFY(!app.overlayShown());
    } else if (action == QLatin1String("money")) {
        app.press(Qt::Key_9, Qt::ControlModifier);
        pressOn(QStringLiteral("depositButton"));
        QQuickItem *amount = nullptr;
        QTRY_VERIFY((amount = app.findAnywhere(QStringLiteral("amountField"))) && amount->hasActiveFocus());
        app.type(QStringLiteral("5000"));
        app.press(Qt::Key_Return);
        QTRY_VERIFY(!app.overlayShown());
    }
    QTRY_VERIFY2(isStop(app.focused()), qPrintable(describe(app.focused())));
    if (expected == QLatin1String("page")) {
        QQuickItem *frame = app.find(QStringLiteral("navigator"))->property("currentItem").value<QQuickItem *>();
        QTRY_COMPARE(app.focused(), focus.firstIn(frame));
    } else if (expected == QLatin1String("nowPlaying")) {
        QQuickItem *screen = app.find(QStringLiteral("nowPlayingScreen"));
        QTRY_COMPARE(app.focused(), focus.firstIn(screen));
        // While the keyboard is in use, Space presses the focused button (shuffle here) rather than playing.
        PlayerController &player = app.rig.services->player();
        QQuickItem *shuffle = app.find(QStringLiteral("shuffleToggle"))->childItems().value(0); // its button
        QVERIFY(isStop(shuffle) && focus.focusItem(shuffle));
        const bool shuffled = player.shuffled();
        app.press(Qt::Key_Space);
        QTRY_COMPARE(player.shuffled(), !shuffled);
        QVERIFY(!player.playing());
    } else {
        // The focus may pass through another stop on its way back (a sheet's close gives it back to the
        // window before its opener takes it): what counts is where it comes to rest.
        const auto focusedRow = [&] {
            QQuickItem *row = app.focused();
            while (row && !row->objectName().startsWith(rowName))
                row = row->parentItem();
            return row;
        };
        QTRY_VERIFY2(focusedRow(), qPrintable(describe(app.focused())));
    }
}

void TestKeyboardFocus::escapeClosesPushedPages_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("columns") << QStringLiteral("columns");
    QTest::newRow("profile editor") << QStringLiteral("profile");
    QTest::newRow("music player from settings") << QStringLiteral("musicPlayer");
}

// Escape leaves a page pushed over the shell, as its back button does, and the focus goes back to its opener.
void TestKeyboardFocus::escapeClosesPushedPages()
{
    QFETCH(QString, page);
    App app(QSize(1200, 800));
    QVERIFY(app.window);
    QTRY_VERIFY(app.shell());
    QTRY_VERIFY(app.focusInside(app.screenOf(QStringLiteral("today"))));
    if (page == QLatin1String("columns")) {
        app.press(Qt::Key_2, Qt::ControlModifier);
        QQuickItem *button = nullptr;
        QTRY_VERIFY((button = app.find(QStringLiteral("columnsButton"))) && button->isVisible());
        QVERIFY(theme::KeyboardFocus::instance().focusItem(button));
        app.press(Qt::Key_Return);
    } else if (page == QLatin1String("profile")) {
        QVERIFY(QMetaObject::invokeMethod(app.window, "openProfileEditor"));
    } else {
        const QVariantMap ownPage{{QStringLiteral("embedded"), false}};
        QVERIFY(QMetaObject::invokeMethod(
            app.window, "pushPageAt", Q_ARG(QVariant, QUrl(QStringLiteral("qrc:/Vorela/features/music/MusicPlayerScreen.qml"))),
            Q_ARG(QVariant, ownPage)));
    }
    QTRY_COMPARE(app.depth(), 2);
    QTRY_VERIFY(isStop(app.focused()));
    app.press(Qt::Key_Escape);
    QTRY_COMPARE(app.depth(), 1);
    QTRY_VERIFY2(isStop(app.focused()), qPrintable(describe(app.focused())));
    if (page == QLatin1String("columns"))
        QCOMPARE(app.focused()->objectName(), QStringLiteral("columnsButton"));
}

void TestKeyboardFocus::themeByKeyboard()
{
    App app(QSize(1200, 700));
    QVERIFY(app.window);
    QTRY_VERIFY(app.shell());
    app.press(Qt::Key_0, Qt::ControlModifier);
    QQuickItem *screen = nullptr;
    QTRY_VERIFY((screen = app.screenOf(QStringLiteral("settings"))) && app.focusInside(screen));
    QQuickItem *dark = app.find(QStringLiteral("theme_dark"));
    QQuickItem *light = app.find(QStringLiteral("theme_light"));
    for (int step = 0; step < 40 && app.focused() != dark; ++step)
        app.press(Qt::Key_Tab);
    QCOMPARE(app.focused(), dark);
    app.press(Qt::Key_Left);
    QCOMPARE(app.focused(), light);
    QCOMPARE(app.theme->choiceName(), QStringLiteral("dark"));
    app.press(Qt::Key_Return);
    QTRY_COMPARE(app.theme->choiceName(), QStringLiteral("light"));
    app.press(Qt::Key_Left);
    app.press(Qt::Key_Space);
    QTRY_COMPARE(app.theme->choiceName(), QStringLiteral("system"));

    // Rows below the fold are scrolled to as Tab reaches them; Enter on one opens its page, and closing the page
    // gives the focus back to the row.
    QQuickItem *privacy = app.find(QStringLiteral("privacyRow"));
    for (int step = 0; step < 40 && app.focused() != privacy; ++step)
        app.press(Qt::Key_Tab);
    QCOMPARE(app.focused(), privacy);
    QTRY_VERIFY(onScreen(privacy));
    QVERIFY(privacy->findChild<QQuickItem *>(QStringLiteral("focusFrame"))->isVisible());
    app.shoot(QStringLiteral("keyboard-settings-row"));
    app.press(Qt::Key_Return);
    QTRY_COMPARE(app.depth(), 2);
    QMetaObject::invokeMethod(app.window, "popPage");
    QTRY_COMPARE(app.depth(), 1);
    QTRY_COMPARE(app.focused(), privacy);
}

// A sheet keeps the focus while it is open (Tab goes round its controls) and gives it back to the cell that
// opened it when Escape closes it.
void TestKeyboardFocus::sheetKeepsAndReturnsFocus()
{
    App app(QSize(1200, 800));
    QVERIFY(app.window);
    QTRY_VERIFY(app.shell());
    Task task = makeTask(QStringLiteral("t-run"), QString::fromUtf8("دویدن"), QStringLiteral("07:00"));
    task.date = kToday.toString(Qt::ISODate);
    app.planner().saveTask(task);
    app.press(Qt::Key_2, Qt::ControlModifier);
    QQuickItem *screen = nullptr;
    QTRY_VERIFY((screen = app.screenOf(QStringLiteral("week"))) && app.focusInside(screen));
    QQuickItem *cell = nullptr;
    QTRY_VERIFY((cell = app.find(QStringLiteral("cell_4_0"))));
    for (int step = 0; step < 40 && app.focused() != cell; ++step)
        app.press(Qt::Key_Tab);
    QCOMPARE(app.focused(), cell);
    // The cell says its day, its column and how many tasks it holds.
    const QString cellName = accessibleName(cell);
    for (const char *part : {"چهارشنبه", "فروردین", "سایر ساعت\u200cها", "۱ کار", "دویدن"})
        QVERIFY2(cellName.contains(QString::fromUtf8(part)), qPrintable(cellName));
    QVERIFY(cell->findChild<QQuickItem *>(QStringLiteral("focusFrame"))->isVisible());
    app.shoot(QStringLiteral("keyboard-week-cell"));
    app.press(Qt::Key_Return);
    auto *sheet = screen->property("sheet").value<QObject *>();
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->property("opened").toBool());
    QQuickItem *inside = sheet->property("contentItem").value<QQuickItem *>()->parentItem();
    QTRY_VERIFY(app.focused() && inside->isAncestorOf(app.focused()));
    QSet<QQuickItem *> met;
    for (int step = 0; step < 12; ++step) {
        app.press(Qt::Key_Tab);
        QVERIFY2(app.focused() && inside->isAncestorOf(app.focused()), qPrintable(describe(app.focused())));
        met << app.focused();
    }
    QVERIFY(met.size() >= 1 && met.size() < 12); // round and round the sheet's own controls
    app.press(Qt::Key_Escape);
    QTRY_VERIFY(!sheet->property("visible").toBool());
    QTRY_COMPARE(app.focused(), cell);
}

// A song chosen and played with the keyboard alone: the music tab by its shortcut, the folder button by Tab and
// Enter, a song's actions by the menu key, and "play next" from its sheet, through the real song player.
void TestKeyboardFocus::playSongFromItsSheet()
{
    App app(QSize(1200, 800));
    QVERIFY(app.window);
    QTRY_VERIFY(app.shell());
    QProcess script;
    const QString folder = app.rig.dir.filePath(QStringLiteral("Music"));
    script.start(QStringLiteral("python3"), {QStringLiteral(VORELA_SOURCE_DIR "/scripts/make_music_folder.py"), folder});
    QVERIFY(script.waitForFinished(60'000) && script.exitCode() == 0);

    app.press(Qt::Key_5, Qt::ControlModifier);
    QQuickItem *screen = nullptr;
    QTRY_VERIFY((screen = app.screenOf(QStringLiteral("music"))) && app.focusInside(screen));
    QQuickItem *pick = nullptr;
    QTRY_VERIFY((pick = app.find(QStringLiteral("musicPickFolder"))) && pick->isVisible());
    for (int step = 0; step < 30 && app.focused() != pick; ++step)
        app.press(Qt::Key_Tab);
    QCOMPARE(app.focused(), pick);
    MusicLibraryController &library = app.rig.services->musicLibrary();
    app.press(Qt::Key_Return);
    QTRY_VERIFY(library.picking());
    library.answerFolderPick(QUrl::fromLocalFile(folder));
    QTRY_VERIFY_WITH_TIMEOUT(library.status() == MusicLibraryController::Ready && app.find(QStringLiteral("songTile_1")),
                             20'000);

    // The folder button is gone with the scan: the focus has moved on to a control of the screen by itself. Rows
    // are found by name at each step, as they may be made anew while the scan settles.
    QTRY_VERIFY(!app.overlayShown());
    QTRY_VERIFY2(app.focusInside(screen) && isStop(app.focused()) && !accessibleName(app.focused()).isEmpty(),
                 qPrintable(describe(app.focused())));
    for (int step = 0; step < 60 && app.focused()->objectName() != QLatin1String("songTile_1"); ++step)
        app.press(Qt::Key_Tab);
    QQuickItem *row = app.focused();
    QVERIFY2(row->objectName() == QLatin1String("songTile_1"), qPrintable(describe(row)));
    const QString title = row->property("title").toString();
    QVERIFY(accessibleName(row).contains(title));
    // Down and Up go from row to row, never into a row's own buttons.
    app.press(Qt::Key_Down);
    QVERIFY2(app.focused()->objectName() == QLatin1String("songTile_2"), qPrintable(describe(app.focused())));
    app.press(Qt::Key_Up);
    QCOMPARE(app.focused(), row);
    app.press(Qt::Key_Menu);
    QQuickItem *first = nullptr;
    QTRY_VERIFY((first = app.findAnywhere(QStringLiteral("actionPlayNext"))) && first->hasActiveFocus());
    app.press(Qt::Key_Return);
    PlayerController &player = app.rig.services->player();
    QTRY_VERIFY(player.hasSong());
    QCOMPARE(player.currentVariant().value(QStringLiteral("title")).toString(), title);
    QTRY_VERIFY_WITH_TIMEOUT(player.playing(), 10'000);
    // The closed sheet leaves the focus on the songs' screen, not on nothing (the rows may be made anew for the
    // song that now plays).
    QTRY_VERIFY(app.focusInside(screen) && onScreen(app.focused()));
    player.togglePlay();
}

// A setting on a page pushed from settings changed with the keyboard alone: the azan row by Tab and Enter, a
// prayer on the azan page by Space on its row and on its tick (off and on again, the focus kept on the same
// control as the table is made anew), and Escape back to the settings row.
void TestKeyboardFocus::azanPrayerByKeyboard()
{
    App app(QSize(1200, 800));
    QVERIFY(app.window);
    QTRY_VERIFY(app.shell());
    AzanController &azan = app.rig.services->azan();
    QVERIFY(azan.setCity(IranCity{QString::fromUtf8("مشهد"), QString::fromUtf8("خراسان رضوی"), 36.2605, 59.6168}));
    QVERIFY(azan.prayers().contains(QStringLiteral("dhuhr")));

    app.press(Qt::Key_0, Qt::ControlModifier);
    QQuickItem *screen = nullptr;
    QTRY_VERIFY((screen = app.screenOf(QStringLiteral("settings"))) && app.focusInside(screen));
    QQuickItem *row = app.find(QStringLiteral("azanRow"));
    for (int step = 0; step < 40 && app.focused() != row; ++step)
        app.press(Qt::Key_Tab);
    QCOMPARE(app.focused(), row);
    app.press(Qt::Key_Return);
    QTRY_COMPARE(app.depth(), 2);
    QQuickItem *page = nullptr;
    QTRY_VERIFY((page = app.find(QStringLiteral("azanSettingsScreen"))) && app.focusInside(page));

    for (int step = 0; step < 30 && app.focused()->objectName() != QLatin1String("azanRow_dhuhr"); ++step)
        app.press(Qt::Key_Tab);
    QQuickItem *dhuhr = app.focused();
    QVERIFY2(dhuhr->objectName() == QLatin1String("azanRow_dhuhr"), qPrintable(describe(dhuhr)));
    QTRY_VERIFY(onScreen(dhuhr));
    QVERIFY(!accessibleName(dhuhr).isEmpty());
    app.press(Qt::Key_Space);
    QTRY_VERIFY(!azan.prayers().contains(QStringLiteral("dhuhr")));
    QTRY_VERIFY(app.focusInside(page));
    // The rows are made anew with the change; the focus stays on the same prayer.
    QTRY_COMPARE(app.focused()->objectName(), QStringLiteral("azanRow_dhuhr"));
    app.press(Qt::Key_Space);
    QTRY_VERIFY(azan.prayers().contains(QStringLiteral("dhuhr")));
    // The same by the row's tick, the next stop, which keeps the focus too.
    QTRY_COMPARE(app.focused()->objectName(), QStringLiteral("azanRow_dhuhr"));
    app.press(Qt::Key_Tab);
    QCOMPARE(app.focused()->objectName(), QStringLiteral("azanTick_dhuhr"));
    QCOMPARE(accessibleName(app.focused()), QString::fromUtf8("اذان ظهر"));
    app.press(Qt::Key_Space);
    QTRY_VERIFY(!azan.prayers().contains(QStringLiteral("dhuhr")));
    QTRY_COMPARE(app.focused()->objectName(), QStringLiteral("azanTick_dhuhr"));
    app.press(Qt::Key_Space);
    QTRY_VERIFY(azan.prayers().contains(QStringLiteral("dhuhr")));

    app.press(Qt::Key_Escape);
    QTRY_COMPARE(app.depth(), 1);
    QTRY_COMPARE(app.focused(), app.find(QStringLiteral("azanRow")));
}

// On the week table the arrows move the focus from cell to cell: Left to the next column in the right-to-left
// window and Right back, Up and Down a day, Home and End to the row's ends; the table scrolls sideways to the cell
// reached, its frame shows, and at the table's edges the focus stays.
void TestKeyboardFocus::weekTableByArrows()
{
    // Narrow, so that five columns do not fit and the table scrolls.
    App app(QSize(700, 800));
    QVERIFY(app.window);
    QTRY_VERIFY(app.shell());
    for (int i = 0; i < 5; ++i) {
        const QString start = QStringLiteral("%1:00").arg(6 + 3 * i, 2, 10, QLatin1Char('0'));
        const QString end = QStringLiteral("%1:00").arg(9 + 3 * i, 2, 10, QLatin1Char('0'));
        app.planner().saveCategory(makeColumn(QStringLiteral("c-%1").arg(i), QString(), start, end));
    }
    app.press(Qt::Key_2, Qt::ControlModifier);
    QQuickItem *screen = nullptr;
    QTRY_VERIFY((screen = app.screenOf(QStringLiteral("week"))) && app.focusInside(screen));
    auto *week = screen->property("model").value<QObject *>();
    QTRY_COMPARE(week->property("columnCount").toInt(), 5);
    const int last = 4;
    QQuickItem *first = nullptr;
    QTRY_VERIFY((first = app.find(QStringLiteral("cell_0_0"))));
    for (int step = 0; step < 30 && app.focused() != first; ++step)
        app.press(Qt::Key_Tab);
    QCOMPARE(app.focused(), first);
    const qreal firstX = first->mapToScene(QPointF(0, 0)).x();

    struct Step
    {
        Qt::Key key;
        int day;
        int column;
    };
    const Step steps[] = {
        {Qt::Key_Left, 0, 1},  {Qt::Key_Down, 1, 1},  {Qt::Key_Down, 2, 1}, {Qt::Key_Right, 2, 0},
        {Qt::Key_Right, 2, 0}, {Qt::Key_Up, 1, 0},    {Qt::Key_Up, 0, 0},   {Qt::Key_Up, 0, 0},
        {Qt::Key_End, 0, last}, {Qt::Key_Left, 0, last}, {Qt::Key_Right, 0, last - 1}, {Qt::Key_End, 0, last},
    };
    for (const Step &step : steps) {
        app.press(step.key);
        const QString expected = QStringLiteral("cell_%1_%2").arg(step.day).arg(step.column);
        QQuickItem *cell = app.focused();
        QVERIFY2(cell && cell->objectName() == expected, qPrintable(expected + QLatin1String(": ") + describe(cell)));
        QTRY_VERIFY2(onScreen(cell), qPrintable(QLatin1String("not on screen: ") + describe(cell)));
        QVERIFY(cell->findChild<QQuickItem *>(QStringLiteral("focusFrame"))->isVisible());
        if (step.column == 1)
            QVERIFY(cell->mapToScene(QPointF(0, 0)).x() < firstX); // forward is to the left
    }
    for (int day = 1; day < 7; ++day)
        app.press(Qt::Key_Down);
    app.press(Qt::Key_Down);
    QCOMPARE(app.focused()->objectName(), QStringLiteral("cell_6_%1").arg(last));
    app.press(Qt::Key_Home);
    QCOMPARE(app.focused()->objectName(), QStringLiteral("cell_6_0"));
    QTRY_VERIFY(onScreen(app.focused()));
    app.shoot(QStringLiteral("keyboard-week-arrows"));
    // Enter still opens the cell reached.
    app.press(Qt::Key_Return);
    auto *sheet = screen->property("sheet").value<QObject *>();
    QTRY_VERIFY(sheet->property("opened").toBool());
    app.press(Qt::Key_Escape);
    QTRY_VERIFY(!sheet->property("visible").toBool());
    QTRY_COMPARE(app.focused()->objectName(), QStringLiteral("cell_6_0"));
}

// On the calendar's month the keys walk the days as a desktop date grid does: Left the next day (right to left),
// Right the one before, Up and Down a week, Home and End the month's ends, Page Up and Page Down a month, each
// on into the month before or after; Enter chooses the day reached.
void TestKeyboardFocus::calendarByArrows()
{
    App app(QSize(1200, 800));
    QVERIFY(app.window);
    QTRY_VERIFY(app.shell());
    app.press(Qt::Key_3, Qt::ControlModifier);
    QQuickItem *screen = nullptr;
    QTRY_VERIFY((screen = app.screenOf(QStringLiteral("calendar"))) && app.focusInside(screen));
    auto *calendar = screen->property("calendar").value<QObject *>();
    // The calendar reads the system's clock: its month is set here.
    QVERIFY(QMetaObject::invokeMethod(calendar, "showMonth", Q_ARG(int, 1404), Q_ARG(int, 1)));
    const QVariant selected = calendar->property("selectedDay");
    QQuickItem *today = app.find(QStringLiteral("day6")); // 6 Farvardin 1404, a Wednesday
    for (int step = 0; step < 40 && app.focused() != today; ++step)
        app.press(Qt::Key_Tab);
    QCOMPARE(app.focused(), today);
    const qreal todayX = today->mapToScene(QPointF(0, 0)).x();

    struct Step
    {
        Qt::Key key;
        int year;
        int month;
        int day;
    };
    const Step steps[] = {
        {Qt::Key_Left, 1404, 1, 7},       {Qt::Key_Right, 1404, 1, 6},  {Qt::Key_Down, 1404, 1, 13},
        {Qt::Key_Up, 1404, 1, 6},         {Qt::Key_Home, 1404, 1, 1},
        {Qt::Key_Right, 1403, 12, 30},    // the day before the first: the last of Esfand in a leap year
        {Qt::Key_PageDown, 1404, 1, 30},  {Qt::Key_End, 1404, 1, 31},   {Qt::Key_Left, 1404, 2, 1},
        {Qt::Key_Up, 1404, 1, 25},        {Qt::Key_PageUp, 1403, 12, 25}, {Qt::Key_Down, 1404, 1, 2},
    };
    for (const Step &step : steps) {
        app.press(step.key);
        const QString expected = QStringLiteral("day%1").arg(step.day);
        QCOMPARE(calendar->property("year").toInt(), step.year);
        QCOMPARE(calendar->property("month").toInt(), step.month);
        QQuickItem *day = app.focused();
        QVERIFY2(day && day->objectName() == expected && day->isVisible(),
                 qPrintable(expected + QLatin1String(": ") + describe(day)));
        QVERIFY(!accessibleName(day).isEmpty());
        if (step.month == 1 && step.day == 7)
            QVERIFY(day->mapToScene(QPointF(0, 0)).x() < todayX); // the next day is to the left
    }
    QCOMPARE(calendar->property("selectedDay"), selected); // the arrows only move the focus
    app.shoot(QStringLiteral("keyboard-calendar-day"));
    app.press(Qt::Key_Return);
    QCOMPARE(calendar->property("selectedYear").toInt(), 1404);
    QCOMPARE(calendar->property("selectedMonth").toInt(), 1);
    QCOMPARE(calendar->property("selectedDay").toInt(), 2);
}

// In the queue sheet Ctrl+Down and Ctrl+Up move the focused row a place down or up in the player's queue; the
// focus stays on the moved row, which says its new place.
void TestKeyboardFocus::queueRowMovedByKeyboard()
{
    App app(QSize(1200, 800));
    QVERIFY(app.window);
    QTRY_VERIFY(app.shell());
    QVERIFY(openMusicFolder(app));
    MusicLibraryController &library = app.rig.services->musicLibrary();
    PlayerController &player = app.rig.services->player();
    const int n = library.songCount();
    QVERIFY(n >= 4);
    // The first song, paused, so that no song ends and moves the queue on between a key and its check.
    player.playList(library.sortedSongList(), 0, false);
    QTRY_VERIFY_WITH_TIMEOUT(player.playing(), 10'000);
    player.pause();
    QTRY_VERIFY(!player.playing() && !player.loading());
    const auto queueIds = [&] {
        QList<qint64> ids;
        for (const QVariant &song : player.queueSongs())
            ids << song.toMap().value(QStringLiteral("id")).toLongLong();
        return ids;
    };
    const QList<qint64> before = queueIds();

    QQuickItem *mini = nullptr;
    QTRY_VERIFY((mini = app.find(QStringLiteral("miniPlayer"))) && mini->isVisible());
    QMetaObject::invokeMethod(mini, "openNowPlaying");
    QTRY_COMPARE(app.depth(), 2);
    QQuickItem *queueButton = nullptr;
    QTRY_VERIFY((queueButton = app.find(QStringLiteral("queueAction"))) && queueButton->isVisible());
    queueButton->forceActiveFocus(Qt::TabFocusReason);
    app.press(Qt::Key_Return);
    QQuickItem *list = nullptr;
    QTRY_VERIFY((list = app.findAnywhere(QStringLiteral("queueList"))) && app.focusInside(list));
    QTRY_COMPARE(list->property("count").toInt(), n);
    const auto focusedRow = [&]() -> QQuickItem * {
        QQuickItem *item = app.focused();
        return item && item->objectName().startsWith(QLatin1String("queueRow_")) ? item : nullptr;
    };
    QTRY_VERIFY(focusedRow());
    app.press(Qt::Key_Down); // the second song
    QQuickItem *row = focusedRow();
    QVERIFY2(row && row->objectName() == QLatin1String("queueRow_1"), qPrintable(describe(app.focused())));
    const auto place = [&](int at) {
        return vorela::toPersianDigits(QStringLiteral("%1 از %2").arg(at).arg(n));
    };
    QVERIFY2(accessibleName(row).contains(place(2)), qPrintable(accessibleName(row)));
    QVERIFY(row->findChild<QQuickItem *>(QStringLiteral("focusFrame"))->isVisible());

    app.press(Qt::Key_Down, Qt::ControlModifier);
    QTRY_COMPARE(queueIds().at(2), before.at(1));
    QCOMPARE(queueIds().at(1), before.at(2));
    QCOMPARE(focusedRow(), row);
    QTRY_COMPARE(row->objectName(), QStringLiteral("queueRow_2"));
    QVERIFY2(accessibleName(row).contains(place(3)), qPrintable(accessibleName(row)));
    // Up past the playing song to the top, where it stays.
    for (int i = 0; i < 3; ++i)
        app.press(Qt::Key_Up, Qt::ControlModifier);
    QTRY_COMPARE(queueIds().at(0), before.at(1));
    QCOMPARE(queueIds().mid(1, 2), before.mid(0, 1) + before.mid(2, 1));
    QCOMPARE(focusedRow(), row);
    QTRY_COMPARE(row->objectName(), QStringLiteral("queueRow_0"));
    QCOMPARE(player.currentVariant().value(QStringLiteral("id")).toLongLong(), before.at(0)); // still the one
    QVERIFY(accessibleName(row).contains(place(1)));
    app.shoot(QStringLiteral("keyboard-queue-row"));
    // Plain Up and Down still only move the focus.
    app.press(Qt::Key_Down);
    QCOMPARE(focusedRow()->objectName(), QStringLiteral("queueRow_1"));
    QCOMPARE(queueIds().at(0), before.at(1));
    app.press(Qt::Key_Escape);
    QTRY_VERIFY(!app.findAnywhere(QStringLiteral("queueList")));
}

void TestKeyboardFocus::focusKeptOnScreen_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("hidden: back to today, pressed") << QStringLiteral("hidden");
    QTest::newRow("disabled: the calendar's last month reached") << QStringLiteral("disabled");
    QTest::newRow("removed: a task deleted under its tile") << QStringLiteral("removed");
}

// When the control with the focus goes away while its screen stays (hidden, disabled, destroyed with its row),
// the focus moves on to a neighbour on that screen: a control that is shown, named and framed, never nothing.
void TestKeyboardFocus::focusKeptOnScreen()
{
    QFETCH(QString, how);
    App app(QSize(1200, 800));
    QVERIFY(app.window);
    QTRY_VERIFY(app.shell());
    const auto reach = [&](QQuickItem *target, Qt::Key key) {
        for (int step = 0; step < 40 && app.focused() != target; ++step)
            app.press(key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        return app.focused() == target;
    };
    QQuickItem *screen = nullptr;
    QQuickItem *lost = nullptr;
    QString expected; // the neighbour, where it is plain which one it is
    if (how == QLatin1String("hidden")) {
        // On tomorrow, "back to today" shows; pressed, it hides itself.
        QTRY_VERIFY((screen = app.screenOf(QStringLiteral("today"))) && app.focusInside(screen));
        expected = QStringLiteral("nextDay");
        QVERIFY(reach(app.find(expected), Qt::Key_Tab));
        app.press(Qt::Key_Return);
        lost = app.find(QStringLiteral("backToToday"));
        QTRY_VERIFY(lost->isVisible());
        QVERIFY(reach(lost, Qt::Key_Backtab));
        app.press(Qt::Key_Return);
        QTRY_VERIFY(!lost->isVisible());
    } else if (how == QLatin1String("disabled")) {
        // The month before the last of the calendar's range; "next month" goes to the last and is disabled.
        app.press(Qt::Key_3, Qt::ControlModifier);
        QTRY_VERIFY((screen = app.screenOf(QStringLiteral("calendar"))) && app.focusInside(screen));
        auto *calendar = screen->property("calendar").value<QObject *>();
        QVERIFY(QMetaObject::invokeMethod(calendar, "showMonth", Q_ARG(int, 1478), Q_ARG(int, 11)));
        lost = app.find(QStringLiteral("nextMonth"));
        QVERIFY(reach(lost, Qt::Key_Tab));
        app.press(Qt::Key_Return);
        QTRY_VERIFY(!lost->isEnabled());
    } else {
        // Two tasks on today; the first is deleted (by a sync, say) while its tile has the focus.
        for (const char *id : {"t-morning", "t-evening"}) {
            Task task = makeTask(QString::fromLatin1(id), QString::fromLatin1(id), QStringLiteral("07:00"));
            task.date = kToday.toString(Qt::ISODate);
            app.planner().saveTask(task);
        }
        QTRY_VERIFY((screen = app.screenOf(QStringLiteral("today"))) && app.focusInside(screen));
        QTRY_VERIFY((lost = app.find(QStringLiteral("taskRow_t-morning"))));
        QTRY_VERIFY(app.find(QStringLiteral("taskRow_t-evening")));
        // The list is made anew without the task: the tile left stands where the deleted one stood.
        expected = QStringLiteral("taskRow_t-evening");
        QVERIFY(reach(lost, Qt::Key_Tab));
        app.planner().deleteTask(QStringLiteral("t-morning"));
    }
    // (The lost control may be destroyed: only its address is compared.)
    QTRY_VERIFY2(static_cast<void *>(app.focused()) != static_cast<void *>(lost) && app.focusInside(screen)
                     && isStop(app.focused()),
                 qPrintable(describe(app.focused())));
    if (!expected.isEmpty())
        QCOMPARE(app.focused()->objectName(), expected);
    QVERIFY(onScreen(app.focused()));
    QVERIFY2(!accessibleName(app.focused()).isEmpty(), qPrintable(describe(app.focused())));
    if (auto *frame = app.focused()->findChild<QQuickItem *>(QStringLiteral("focusFrame")))
        QVERIFY(frame->isVisible());
    // The keys go on from there.
    app.press(Qt::Key_Tab);
    QVERIFY(isStop(app.focused()));
}

void TestKeyboardFocus::sharedFocusFrame_data()
{
    QTest::addColumn<QString>("page"); // "" for today, else the page pushed
    QTest::addColumn<QString>("control");
    QTest::newRow("space switch") << QString() << QStringLiteral("spaceOption_daily");
    QTest::newRow("stopwatch chip") << QString() << QStringLiteral("stopwatchChip");
    QTest::newRow("option tile") << QStringLiteral("editor") << QStringLiteral("dayTile0");
    QTest::newRow("date field") << QStringLiteral("profile") << QStringLiteral("birthDateInput");
}

// The controls that drew focus marks of their own show the style's one frame when Tab reaches them, and none
// after a click.
void TestKeyboardFocus::sharedFocusFrame()
{
    QFETCH(QString, page);
    QFETCH(QString, control);
    App app(QSize(1200, 800));
    QVERIFY(app.window);
    QTRY_VERIFY(app.shell());
    Task task = makeTask(QStringLiteral("t-run"), QString::fromUtf8("دویدن"), QStringLiteral("07:00"));
    task.date = kToday.toString(Qt::ISODate);
    app.planner().saveTask(task);
    QTRY_VERIFY(app.focusInside(app.screenOf(QStringLiteral("today"))));
    if (page == QLatin1String("editor")) {
        app.press(Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE(app.depth(), 2);
    } else if (page == QLatin1String("profile")) {
        QVERIFY(QMetaObject::invokeMethod(app.window, "openProfileEditor"));
        QTRY_COMPARE(app.depth(), 2);
    }
    QQuickItem *target = nullptr;
    QTRY_VERIFY((target = app.find(control)) && target->isVisible());
    for (int step = 0; step < 80 && app.focused() != target; ++step)
        app.press(Qt::Key_Tab);
    QVERIFY2(app.focused() == target, qPrintable(describe(app.focused())));
    auto *frame = target->findChild<QQuickItem *>(QStringLiteral("focusFrame"));
    QVERIFY(frame);
    QTRY_VERIFY(onScreen(target));
    QVERIFY(frame->isVisible());
    app.shoot(QStringLiteral("keyboard-frame-") + QString(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    QTest::mouseClick(app.window, Qt::LeftButton, {}, QPoint(app.window->width() / 2, 2));
    QTRY_VERIFY(!frame->isVisible());
}

void TestKeyboardFocus::focusFrameStandsOut_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("task tile") << QStringLiteral("taskRow_t-run");
    QTest::newRow("today's progress card") << QStringLiteral("progressCardTarget");
}

// The focus frame changes as much of a card's picture along its edge on the highlighted progress card, whose own
// border is the accent already, as on a task tile: pixels that differ between the card focused and not, per
// pixel of its outline.
void TestKeyboardFocus::focusFrameStandsOut()
{
    QFETCH(QString, control);
    App app(QSize(1200, 800));
    QVERIFY(app.window);
    QTRY_VERIFY(app.shell());
    Task task = makeTask(QStringLiteral("t-run"), QString::fromUtf8("دویدن"), QStringLiteral("07:00"));
    task.date = kToday.toString(Qt::ISODate);
    app.planner().saveTask(task);
    QTRY_VERIFY(app.focusInside(app.screenOf(QStringLiteral("today"))));
    QQuickItem *target = nullptr;
    QTRY_VERIFY((target = app.find(control)) && target->isVisible() && target->width() > 0);
    for (int step = 0; step < 40 && app.focused() != target; ++step)
        app.press(Qt::Key_Tab);
    QVERIFY2(app.focused() == target, qPrintable(describe(app.focused())));
    QTRY_VERIFY(onScreen(target));
    QTest::qWait(100);
    const QRect box = target->mapRectToScene(QRectF(0, 0, target->width(), target->height())).toAlignedRect();
    const qreal dpr = app.window->devicePixelRatio();
    const QImage focused = app.window->grabWindow();
    app.shoot(QStringLiteral("keyboard-frame-") + control, 0);
    app.press(Qt::Key_Tab);
    QVERIFY(app.focused() != target);
    QTest::qWait(100);
    const QImage plain = app.window->grabWindow();
    int changed = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor a = focused.pixelColor(QPoint(int(x * dpr), int(y * dpr)));
            const QColor b = plain.pixelColor(QPoint(int(x * dpr), int(y * dpr)));
            if (qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) > 60)
                ++changed;
        }
    }
    const qreal perOutlinePixel = changed / qreal(2 * (box.width() + box.height()));
    qInfo() << control << "changed pixels per outline pixel" << perOutlinePixel;
    QVERIFY2(perOutlinePixel >= 1.6, qPrintable(QString::number(perOutlinePixel)));
}

QTEST_MAIN(TestKeyboardFocus)
#include "tst_keyboard_focus.moc"
