// The keyboard through the real application window (offscreen): the ten tabs opened by keys alone, each tab's
// screen walked by Tab from its first control to its last and back (every stop shown, named and met once), Enter
// on buttons, the focus scrolled into view and given back when a page or a sheet closes, and four tasks done
// with the keyboard alone: adding a task, playing a chosen song from its sheet, changing the theme and an azan
// prayer on the azan page. With VORELA_SCREENSHOT_DIR set (under Xvfb) it saves pictures of the focus frame on a
// button, a row and a cell.

#include "core/theme/fonts.h"
#include "core/theme/keyboard_focus.h"
#include "core/theme/quick_style.h"
#include "data/models/iran_city.h"
#include "state/azan_controller.h"
#include "state/music_library_controller.h"
#include "state/planner_controller.h"
#include "state/player_controller.h"
#include "state/theme_controller.h"

#include "app_window_rig.h"
#include "planner_records.h"
#include "quick_items.h"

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
        theme::useProjectStyle();
        fonts::load();
        QAccessible::setActive(true);
    }

    void tabsByKeyboard_data();
    void tabsByKeyboard();
    void tabWalk_data();
    void tabWalk();
    void addTaskByKeyboard();
    void themeByKeyboard();
    void sheetKeepsAndReturnsFocus();
    void playSongFromItsSheet();
    void azanPrayerByKeyboard();
};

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

// A task added with the keyboard alone: Tab to "کار جدید" on today, Enter, the title typed, Enter saves, and the
// focus is back on the button that opened the editor.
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
    app.press(Qt::Key_Return);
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
}

// The theme changed with the keyboard alone, from the settings tab opened by its shortcut.
void TestKeyboardFocus::themeByKeyboard()
{
    App app(QSize(1200, 700));
    QVERIFY(app.window);
    QTRY_VERIFY(app.shell());
    app.press(Qt::Key_0, Qt::ControlModifier);
    QQuickItem *screen = nullptr;
    QTRY_VERIFY((screen = app.screenOf(QStringLiteral("settings"))) && app.focusInside(screen));
    QQuickItem *light = app.find(QStringLiteral("theme_light"));
    for (int step = 0; step < 40 && app.focused() != light; ++step)
        app.press(Qt::Key_Tab);
    QCOMPARE(app.focused(), light);
    QCOMPARE(app.theme->choiceName(), QStringLiteral("dark"));
    app.press(Qt::Key_Return);
    QTRY_COMPARE(app.theme->choiceName(), QStringLiteral("light"));
    app.press(Qt::Key_Tab);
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

    // The folder button is gone with the scan, and the folder dialog with the answer: the tab's shortcut gives
    // the screen's first control the focus again. Rows are found by name at each step, as they may be made anew
    // while the scan settles.
    QTRY_VERIFY(!app.overlayShown());
    app.press(Qt::Key_5, Qt::ControlModifier);
    QTRY_VERIFY(app.focusInside(screen));
    for (int step = 0; step < 60 && app.focused()->objectName() != QLatin1String("songTile_1"); ++step)
        app.press(Qt::Key_Tab);
    QQuickItem *row = app.focused();
    QVERIFY2(row->objectName() == QLatin1String("songTile_1"), qPrintable(describe(row)));
    const QString title = row->property("title").toString();
    QVERIFY(accessibleName(row).contains(title));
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

QTEST_MAIN(TestKeyboardFocus)
#include "tst_keyboard_focus.moc"
