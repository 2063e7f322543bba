// The application root in a real (offscreen) Qt Quick window: gates, breakpoint, palette, snack bar, ring
// screens and pushed pages. With VORELA_SCREENSHOT_DIR set (scripts/screenshots runs it under Xvfb), it also
// saves pictures of the shell in both palettes at a wide and a narrow size.

#include "app/alarm_listener.h"
#include "app/gate_router.h"
#include "core/messages.h"
#include "core/theme/app_colors.h"
#include "screen_rig.h"
#include "core/theme/system_color_scheme.h"
#include "data/local/local_store.h"
#include "data/local/store_texts.h"
#include "data/repositories/planner_repository.h"
#include "planner_records.h"
#include "services/alarm/alarm_engine.h"
#include "services/desktop_window.h"
#include "services/desktop_window_texts.h"
#include "services/permission_service.h"
#include "services/reminder_scheduler.h"
#include "services_rig.h"
#include "state/shared/services.h"
#include "state/shared/space_controller.h"
#include "state/shared/theme_controller.h"
#include "state/today/today_model.h"
#include "state/week/week_grid_model.h"

#include "app_root_rig.h"
#include "broken_box.h"
#include "fake_alarm_services.h"
#include "memory_secret_store.h"
#include "qml_warning_guard.h"
#include "quick_items.h"

#include <QQmlApplicationEngine>
#include <QtMath>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VorelaPlugin)

using namespace vorela;
using vorela::testing::collect;

namespace {

struct App
{
    test::ServicesRig rig;
    LocalStore *store = rig.store.get();
    FixedColorScheme system{false};
    std::unique_ptr<ThemeController> theme;
    PermissionService permissions;
    std::unique_ptr<GateRouter> router;
    AlarmListener alarms{nullptr};
    // The registry the planner's screens reach as App, signed out, as the start-up makes it.
    ManualClock clock{QDateTime(QDate(2025, 10, 15), QTime(10, 20))};
    std::unique_ptr<DesktopAlarmEngine> alarmEngine;
    std::unique_ptr<ReminderScheduler> reminders;
    std::unique_ptr<Services> services;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    explicit App(const char *themeChoice = "dark")
    {
        store->set(QStringLiteral("theme_choice"), themeChoice);
        store->set(QStringLiteral("welcome_done"), true);
        theme = std::make_unique<ThemeController>(*store, system, AppColors::instance());
        ThemeController::setInstance(theme.get());
        router = std::make_unique<GateRouter>(*store, permissions);
        GateRouter::setInstance(router.get());
        AlarmListener::setInstance(&alarms);
        alarmEngine = std::make_unique<DesktopAlarmEngine>(clock, std::make_unique<testing::FakeNotifier>(),
                                                           std::make_unique<testing::FakeRingPlayer>());
        reminders = std::make_unique<ReminderScheduler>(*store, *alarmEngine, clock);
        services = std::make_unique<Services>(*store, *reminders, *alarmEngine, clock);
        services->setSecretStoreForTesting(std::make_unique<test::MemorySecretStore>());
        Services::setInstance(services.get());
        window = testing::loadAppRoot(engine);
    }
    ~App()
    {
        engine.reset();
        Services::setInstance(nullptr);
        services.reset();
        ThemeController::setInstance(nullptr);
        GateRouter::setInstance(nullptr);
        AlarmListener::setInstance(nullptr);
    }

    void show(int width, int height)
    {
        window->resize(width, height);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    void signIn()
    {
        router->setSessionStatus(GateRouter::SessionStatus::LoggedIn);
        router->setProfile(true, true);
    }
    QQuickItem *find(const QString &name) const
    {
        QList<QQuickItem *> all;
        collect(window->contentItem(), name, all);
        return all.value(0);
    }
    QList<QQuickItem *> findAll(const QString &name) const
    {
        QList<QQuickItem *> all;
        collect(window->contentItem(), name, all);
        QList<QQuickItem *> visible;
        for (QQuickItem *item : all) {
            if (item->isVisible())
                visible << item;
        }
        return visible;
    }
};

} // namespace

// The shared widgets on the today tab, for the review pictures: the theme's controls first (fields, the three
// buttons, a tool tip, the segmented button, chips, switches, check boxes, radio buttons, progress and a
// slider), then cards with column labels and icons and a highlighted card, a snack bar and a confetti burst.
void showWidgets(App &app)
{
    QQmlComponent component(app.engine.get());
    component.setData(R"(
        import QtQuick
        import QtQuick.Controls
        import QtQuick.Layouts
        import Vorela
        Item {
            id: sheet
            // A tool tip shows only once its owner is in the window: set when the sheet is placed.
            property bool showTip: false
            anchors.fill: parent
            Column {
                anchors.fill: parent
                anchors.margins: 16
                spacing: 12
                // The controls of the theme, as every screen gets them.
                SectionCard {
                    width: parent.width
                    title: "کنترل‌ها"
                    icon: "tune"
                    Column {
                        width: parent.width
                        spacing: 10
                        Row {
                            width: parent.width
                            spacing: 8
                            TextField { width: (parent.width - 8) / 2; placeholderText: "عنوان کار" }
                            TextField { width: (parent.width - 8) / 2; text: "مرور فصل سوم"; focus: true }
                        }
                        Flow {
                            width: parent.width
                            spacing: 8
                            Button { text: "ذخیره"; highlighted: true }
                            Button { text: "ویرایش" }
                            Button { text: "انصراف"; flat: true }
                            Button {
                                text: "راهنما"
                                flat: true
                                ToolTip.visible: sheet.showTip
                                ToolTip.text: "راهنمای کوتاه"
                            }
                        }
                        SegmentedButton {
                            width: Math.min(parent.width, 420)
                            current: "dark"
                            segments: [{ value: "dark", label: "تیره", icon: "dark_mode" },
                                       { value: "light", label: "روشن", icon: "light_mode" },
                                       { value: "system", label: "خودکار", icon: "brightness_auto" }]
                        }
                        Flow {
                            width: parent.width
                            spacing: 8
                            Chip { text: "روز"; selected: true }
                            Chip { text: "هفته" }
                            Chip { text: "برنامه‌ی فردا"; iconName: "event" }
                            Chip { text: "با تیک"; selected: true; checkMark: true }
                        }
                        Flow {
                            width: parent.width
                            spacing: 4
                            Switch { checked: true; text: "روشن" }
                            Switch { text: "خاموش" }
                            CheckBox { checked: true; text: "انجام شد" }
                            CheckBox { text: "مانده" }
                            RadioButton { checked: true; text: "صبح" }
                            RadioButton { text: "عصر" }
                        }
                        ProgressBar { width: parent.width; value: 0.6 }
                        Slider { width: parent.width; value: 0.3 }
                    }
                }
                // The confetti falls over the cards, clear of the controls.
                ConfettiRain {
                    objectName: "widgetRain"
                    width: parent.width
                    height: cards.implicitHeight
                    Column {
                        id: cards
                        width: parent.width
                        spacing: 12
                        SectionCard {
                            width: parent.width
                            title: "ستون‌های امروز"
                            icon: "view_week"
                            trailing: Component { Label { text: "۳ ستون"; color: AppColors.muted } }
                            Column {
                                width: parent.width
                                spacing: 8
                                Repeater {
                                    model: [["صبح", "06:00", "09:00", "spa"], ["", "12:00", "14:30", "mosque"],
                                            ["مطالعه", null, null, "school"], ["کار خانه", "18:00", "24:00", "Home"]]
                                    delegate: Row {
                                        required property var modelData
                                        spacing: 8
                                        Icon {
                                            readonly property var ic: ColumnLabels.icon(modelData[3])
                                            name: ic.name
                                            filled: ic.filled
                                            color: AppColors.primaryLight
                                        }
                                        Label {
                                            text: ColumnLabels.label(modelData[0], modelData[1], modelData[2])
                                            color: AppColors.textSoft
                                        }
                                    }
                                }
                            }
                        }
                        SectionCard {
                            width: parent.width
                            highlighted: true
                            title: "کار انجام شد"
                            icon: "celebration"
                            Label { text: "سه‌شنبه، ۲۵ آذر ۱۴۰۵"; color: AppColors.muted }
                        }
                        SectionCard {
                            width: parent.width
                            padding: 12
                            Label { text: "کارتی بی‌عنوان"; color: AppColors.textSoft }
                        }
                    }
                }
            }
            Component.onCompleted: Messages.showMessage("یادآوری ساعت ۰۸:۳۰ تنظیم شد")
        }
    )", QUrl(QStringLiteral("qrc:/Vorela/tests/Widgets.qml")));
    QQuickItem *tab = app.find("tabFrame_today");
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    auto *item = qobject_cast<QQuickItem *>(component.create(qmlContext(tab)));
    QVERIFY(item);
    // In place of the today screen, which would show through.
    for (QQuickItem *screen : tab->childItems())
        screen->setVisible(false);
    item->setParentItem(tab);
    item->setParent(tab);
    item->setProperty("showTip", true);
    QObject *rain = item->findChild<QObject *>(QStringLiteral("widgetRain"));
    QVERIFY(rain);
    QMetaObject::invokeMethod(rain, "celebrate", Q_ARG(QVariant, false));
    QTest::qWait(500); // into the burst
}

// Whether the bar button stands wholly inside the bar's list.
bool wholeInList(QQuickItem *button, QQuickItem *list)
{
    if (!button)
        return false;
    const QPointF left = button->mapToItem(list, QPointF(0, 0));
    return left.x() >= -0.5 && left.x() + button->width() <= list->width() + 0.5;
}

class TestAppView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testing::prepareQuickTests();
    }

    void gatesShowTheirScreens()
    {
        App app;
        QVERIFY(app.window);
        app.show(1280, 800);
        QVERIFY(!app.find("mainShell"));
        app.router->setSessionStatus(GateRouter::SessionStatus::LoggedOut);
        QTRY_VERIFY(app.find("loginScreen"));
        QCOMPARE(app.find("loginTitle")->property("text").toString(), QString::fromUtf8("ورود به Vorela"));
        app.router->setProfile(true, false); // a profile without a name: the form comes first
        app.router->setSessionStatus(GateRouter::SessionStatus::LoggedIn);
        QTRY_VERIFY(app.find("profileScreen"));
        app.signIn();
        QTRY_VERIFY(app.find("mainShell"));
        app.router->setUpdateRequired(true);
        QTRY_VERIFY(!app.find("mainShell"));
        QVERIFY(app.find("forceUpdateScreen"));
        QVERIFY(!app.find("profileScreen"));
    }

    void breakpoint_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("899: bottom bar") << 899 << false;
        QTest::newRow("900: side navigation") << 900 << true;
        QTest::newRow("1280: side navigation") << 1280 << true;
    }
    void breakpoint()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        App app;
        app.signIn();
        app.show(width, 800);
        QTRY_VERIFY(app.find("mainShell"));
        // The navigation a width shows is made for it; the other one only once a width needs it (the shell is
        // built in the window's first size, wide, so a wide window never makes the bottom bar).
        QTRY_VERIFY(app.find(wide ? "sideNav" : "bottomBar") && app.find(wide ? "sideNav" : "bottomBar")->isVisible());
        QQuickItem *side = app.find("sideNav");
        QQuickItem *bottom = app.find("bottomBar");
        if (wide)
            QVERIFY(!bottom);
        else
            QVERIFY(!side || !side->isVisible());
        const double content = wide ? width - 212 : width;
        QTRY_COMPARE(app.find("tabFrame_today")->width(), std::min(content, wide ? 820.0 : content));
        QObject *shell = app.find("mainShell")->property("controller").value<QObject *>();
        QMetaObject::invokeMethod(shell, "open", Q_ARG(int, 1));
        QTRY_COMPARE(app.find("tabFrame_week")->width(), content);
        if (wide) // the side navigation stands at the start edge, the right in right-to-left
            QCOMPARE(side->mapToScene(QPointF(side->width(), 0)).x(), double(width));
        else
            QCOMPARE(bottom->height(), 72.0);
    }

    void choosingAThemeRepaintsAtOnce()
    {
        App app;
        app.signIn();
        app.show(1280, 800);
        QTRY_VERIFY(app.find("sideNav"));
        QCOMPARE(app.window->color(), AppPalette::dark().background);
        QVERIFY(app.theme->choose(QStringLiteral("light")));
        QCOMPARE(app.window->color(), AppPalette::lightPalette().background);
        QCOMPARE(app.find("sideNav")->property("color").value<QColor>(), AppPalette::lightPalette().panel);
        app.theme->choose(QStringLiteral("system"));
        app.system.setPrefersDark(true);
        QCOMPARE(app.window->color(), AppPalette::dark().background);
    }

    void snackBarKeepsOnlyTheLastMessage()
    {
        App app;
        app.show(800, 700);
        Messages::instance().showMessage(QStringLiteral("<b>first</b>"));
        Messages::instance().showMessage(QStringLiteral("<b>second</b>"));
        QQuickItem *box = app.find("snackBarBox");
        QVERIFY(box->isVisible());
        QQuickItem *text = app.find("snackBarText");
        QCOMPARE(text->property("text").toString(), QStringLiteral("<b>second</b>"));
        QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
    }

    // The space switch over a store that refuses the write: the new space is in force for this run, and the
    // store's own message is on the window's snack bar.
    void refusedSpaceWriteIsShown()
    {
        App app;
        app.signIn();
        app.show(1280, 800);
        QQuickItem *study = nullptr;
        QTRY_VERIFY((study = app.find("spaceOption_study")));
        QVERIFY(testing::breakWritesOf(app.store->meta()));
        QVERIFY(QMetaObject::invokeMethod(study, "clicked"));
        QCOMPARE(app.services->space().space(), Space::study);
        QTRY_VERIFY(app.find("snackBarBox")->isVisible());
        QCOMPARE(app.find("snackBarText")->property("text").toString(), QString::fromUtf8(storetexts::ioFailure));
    }

    void ringScreensComeOneAfterAnother()
    {
        App app;
        app.signIn();
        app.show(1280, 800);
        QVERIFY(app.alarms.presenterReady());
        app.alarms.onRinging({{1, QString(), {{"title", QStringLiteral("ورزش")}}}, {2, R"({"type":"azan"})", {}}});
        QTRY_COMPARE(app.findAll("alarmRingScreen").size(), 1);
        QCOMPARE(app.findAll("azanRingScreen").size(), 0);
        QMetaObject::invokeMethod(app.findAll("alarmRingScreen").constFirst(), "closeRequested");
        QTRY_COMPARE(app.findAll("azanRingScreen").size(), 1);
        QCOMPARE(app.findAll("alarmRingScreen").size(), 0);
        QCOMPARE(app.find("azanRingPrayer")->property("text").toString(), QString::fromUtf8("اذان ظهر"));
        app.alarms.onRinging({{2, R"({"type":"azan"})", {}}, {3, R"({"type":"birthday"})", {}}});
        QTRY_COMPARE(app.findAll("birthdayScreen").size(), 1);
        // The azan's page stays open under it, hidden: only the top page is shown.
        QCOMPARE(app.findAll("azanRingScreen").size(), 0);
        QList<QQuickItem *> made;
        collect(app.window->contentItem(), QStringLiteral("azanRingScreen"), made);
        QCOMPARE(made.size(), 1);
        QCOMPARE(app.alarms.openPages(), 2);
    }

    void pushedPageHasTheReadableWidth()
    {
        App app;
        app.signIn();
        app.show(1280, 800);
        QTRY_VERIFY(app.find("searchButton"));
        QMetaObject::invokeMethod(app.find("searchButton"), "clicked");
        QQuickItem *navigator = app.find("navigator");
        QTRY_COMPARE(navigator->property("depth").toInt(), 2);
        QQuickItem *page = navigator->property("currentItem").value<QQuickItem *>();
        QVERIFY(page);
        QQuickItem *content = page->property("page").value<QQuickItem *>();
        QVERIFY(content);
        QTRY_COMPARE(content->width(), 820.0);
        // The search takes the first keys typed, over the app's background picture across the whole frame.
        QQuickItem *field = app.find("searchField");
        app.window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(app.window));
        QTRY_VERIFY(field->hasActiveFocus());
        for (const char key : {'a', 'b', 'c'})
            QTest::keyClick(app.window, key);
        QCOMPARE(field->property("text").toString(), QStringLiteral("abc"));
        QQuickItem *background = page->findChild<QQuickItem *>(QStringLiteral("pageBackground"));
        QVERIFY(background && background->isVisible());
        QCOMPARE(background->width(), page->width());
        // Escape in its field closes the search.
        QTest::keyClick(app.window, Qt::Key_Escape);
        QTRY_COMPARE(navigator->property("depth").toInt(), 1);
    }

    // A window that narrows after a tab was opened makes its bottom bar then, showing that tab; widened again it
    // shows the side navigation it kept, and the bar stays made for the next narrowing.
    void navigationOfALaterWidth()
    {
        App app;
        app.signIn();
        app.show(1280, 800);
        QTRY_VERIFY(app.find("sideNav") && app.find("sideNav")->isVisible());
        QObject *shell = app.find("mainShell")->property("controller").value<QObject *>();
        QMetaObject::invokeMethod(shell, "open", Q_ARG(int, 9));
        app.window->resize(480, 800);
        QTRY_VERIFY(app.find("bottomBar") && app.find("bottomBar")->isVisible());
        QVERIFY(!app.find("sideNav")->isVisible());
        QQuickItem *list = app.find("navBarList");
        auto inView = [&](const char *name) { return wholeInList(app.find(name), list); };
        QTRY_VERIFY(inView("navBarButton9"));
        QVERIFY(app.find("navBarButton9")->property("current").toBool());
        QQuickItem *bar = app.find("bottomBar");
        app.window->resize(1280, 800);
        QTRY_VERIFY(app.find("sideNav")->isVisible());
        QVERIFY(!bar->isVisible());
        QCOMPARE(app.find("bottomBar"), bar);
        QVERIFY(app.find("sideNavEntry9")->property("current").toBool());
        // A tab opened while the bar is hidden (which it does not follow then) is the one it shows when the
        // window narrows again.
        QMetaObject::invokeMethod(shell, "open", Q_ARG(int, 2));
        QVERIFY(app.find("sideNavEntry2")->property("current").toBool());
        app.window->resize(480, 800);
        QTRY_VERIFY(bar->isVisible());
        QTRY_VERIFY(app.find("navBarButton2") && app.find("navBarButton2")->property("current").toBool());
        QTRY_VERIFY(inView("navBarButton2"));
        // The buttons beyond the view are the list's cache, which it makes again while idle after the widths
        // changed: under load 8 and 9 were not there yet, even seconds later. Made or not, 9 is not current.
        QCOMPARE(bar->property("currentIndex").toInt(), 2);
        if (QQuickItem *nine = app.find("navBarButton9"))
            QVERIFY(!nine->property("current").toBool());
    }

    void bottomBarBringsTheSelectionIntoView()
    {
        App app;
        app.signIn();
        app.show(480, 800);
        QTRY_VERIFY(app.find("bottomBar") && app.find("bottomBar")->isVisible());
        QObject *shell = app.find("mainShell")->property("controller").value<QObject *>();
        QQuickItem *list = app.find("navBarList");
        QTRY_COMPARE(app.find("navBarButton0")->width(), 480 / 5.5);
        auto inView = [&](const char *name) { return wholeInList(app.find(name), list); };
        QVERIFY(inView("navBarButton0"));
        QVERIFY(!inView("navBarButton9"));
        QMetaObject::invokeMethod(shell, "open", Q_ARG(int, 9));
        QTRY_VERIFY(inView("navBarButton9"));
        QMetaObject::invokeMethod(shell, "open", Q_ARG(int, 0));
        QTRY_VERIFY(inView("navBarButton0"));
    }

    // The space switch in the app bar: the study option turns the titles, today's list and the week to the
    // study space at once, before the store holds the choice; a rebuilt registry reads it back, and signing
    // out starts the next account in daily.
    void spaceSwitchTurnsTheShellAtOnce()
    {
        App app;
        Task run = testing::makeTask(QStringLiteral("d1"), QStringLiteral("دویدن"));
        Task physics = testing::makeTask(QStringLiteral("s1"), QStringLiteral("فیزیک"), std::nullopt, Space::study);
        run.date = physics.date = QStringLiteral("2025-10-15");
        app.services->plannerRepository().saveTask(run);
        app.services->plannerRepository().saveTask(physics);
        app.signIn();
        app.show(1280, 800);
        QTRY_VERIFY(app.find("spaceSwitch") && app.find("spaceSwitch")->isVisible());
        QQuickItem *bar = app.find("appBar");
        QCOMPARE(bar->property("title").toString(), QString::fromUtf8("برنامه امروز"));
        QTRY_VERIFY(app.find("taskRow_d1"));
        QVERIFY(!app.find("taskRow_s1"));
        const auto screenModel = [&](const char *frame) {
            QQuickItem *screen = app.find(frame)->childItems().constFirst()->property("item").value<QQuickItem *>();
            return screen ? screen->property("model").value<QObject *>() : nullptr;
        };
        auto *today = qobject_cast<TodayModel *>(screenModel("tabFrame_today"));
        QVERIFY(today);
        const QString dailyLabel = today->newTaskLabel();

        // Seen from inside the change: everything is in the study space and the store does not know yet.
        QString titleSeen, labelSeen;
        int todaySeen = -1;
        bool storedSeen = true;
        SpaceController &space = app.services->space();
        QSignalSpy changes(&space, &SpaceController::spaceChanged);
        connect(&space, &SpaceController::spaceChanged, this, [&] {
            titleSeen = bar->property("title").toString();
            labelSeen = today->newTaskLabel();
            todaySeen = today->taskCount();
            storedSeen = app.store->get(QStringLiteral("active_space")).is_string();
        });
        QQuickItem *study = app.find("spaceOption_study");
        QVERIFY(study);
        // A double click on the option's edge (its transparent part) selects once and writes once.
        QTest::mouseDClick(app.window, Qt::LeftButton, {}, study->mapToScene(QPointF(2, 2)).toPoint());
        QCOMPARE(changes.count(), 1);
        QCOMPARE(titleSeen, QString::fromUtf8("برنامه درسی امروز"));
        QVERIFY(labelSeen != dailyLabel);
        QCOMPARE(todaySeen, 1);
        QVERIFY(!storedSeen);
        QCOMPARE(QString::fromStdString(app.store->get(QStringLiteral("active_space")).get<std::string>()), QStringLiteral("study"));
        QTRY_VERIFY(app.find("taskRow_s1"));
        QVERIFY(!app.find("taskRow_d1"));
        QVERIFY(app.find("spaceOption_study")->property("checked").toBool());

        QObject *shell = app.find("mainShell")->property("controller").value<QObject *>();
        QMetaObject::invokeMethod(shell, "open", Q_ARG(int, 1));
        QTRY_COMPARE(bar->property("title").toString(), QString::fromUtf8("جدول درسی هفته"));
        WeekGridModel *week = nullptr;
        QTRY_VERIFY((week = qobject_cast<WeekGridModel *>(screenModel("tabFrame_week"))));
        QStringList shown;
        for (int day = 0; day < 7; ++day) {
            for (int column = 0; column < week->gridColumnCount(); ++column) {
                for (const Task &t : week->cellTasks(day, column))
                    shown << t.id;
            }
        }
        QCOMPARE(shown, QStringList{QStringLiteral("s1")});

        // The next start reads the choice back; the next account starts in daily.
        disconnect(&space, nullptr, this, nullptr);
        app.services->discardAccountState();
        QVERIFY(app.services->space().space() == Space::study);
        QCOMPARE(bar->property("title").toString(), QString::fromUtf8("جدول درسی هفته"));
        app.store->clearAll();
        app.services->discardAccountState();
        QVERIFY(app.services->space().space() == Space::daily);
        QTRY_COMPARE(bar->property("title").toString(), QString::fromUtf8("جدول هفته"));
        QVERIFY(app.find("spaceOption_daily")->property("checked").toBool());
    }

    // The real window with its desktop behaviour, on a desktop without a tray (as offscreen and Xvfb are):
    // closing minimises and keeps the interface as it was.
    void closingTheWindowKeepsTheAppRunning()
    {
        App app;
        app.signIn();
        DesktopWindow desktop(app.window);
        desktop.setTrayProbe([] { return false; });
        QStringList notices;
        desktop.setNoticeSink([&](const QString &title, const QString &) { notices << title; });
        int quits = 0;
        desktop.setQuitHandler([&] { ++quits; });
        desktop.init(false, AppColors::instance().background());
        QVERIFY(QTest::qWaitForWindowExposed(app.window));
        QTRY_VERIFY(app.find("mainShell"));
        QVERIFY(!app.window->close());
        QVERIFY(app.window->windowStates() & Qt::WindowMinimized);
        QCOMPARE(notices, QStringList{QString::fromUtf8(desktoptexts::minimisedNoticeTitle)});
        QVERIFY(app.find("mainShell"));
        desktop.bringForward();
        QVERIFY(!(app.window->windowStates() & Qt::WindowMinimized));
        QCOMPARE(quits, 0);
    }

    // Only the today screen is made with the shell; every other tab's screen (the music library among them) is
    // made when the tab is first opened, and from then on stays the same screen, with its state.
    void tabScreensAreMadeOnFirstOpen()
    {
        App app;
        app.signIn();
        app.show(1280, 800);
        QTRY_VERIFY(app.find("mainShell"));
        QObject *shell = app.find("mainShell")->property("controller").value<QObject *>();
        const QVariantList tabs = shell->property("tabs").toList();
        QCOMPARE(tabs.size(), 10);
        const auto screenOf = [&](int tab) {
            const QString key = tabs.at(tab).toMap().value(QStringLiteral("key")).toString();
            QQuickItem *frame = app.find(QStringLiteral("tabFrame_") + key);
            return frame ? frame->childItems().constFirst()->property("item").value<QQuickItem *>() : nullptr;
        };
        QTRY_VERIFY(screenOf(0));
        QQuickItem *today = screenOf(0);
        for (int tab = 1; tab < tabs.size(); ++tab)
            QVERIFY2(!screenOf(tab), qPrintable(tabs.at(tab).toMap().value(QStringLiteral("key")).toString()));

        QList<QQuickItem *> made{today};
        for (int tab = 1; tab < tabs.size(); ++tab) {
            QMetaObject::invokeMethod(shell, "open", Q_ARG(int, tab));
            QTRY_VERIFY(screenOf(tab));
            QVERIFY(screenOf(tab)->isVisible());
            made << screenOf(tab);
        }
        // The music tab has no app bar; the screen made there is the embedded one.
        QMetaObject::invokeMethod(shell, "open", Q_ARG(int, 4));
        QTRY_VERIFY(!app.find("appBar")->isVisible());
        QVERIFY(screenOf(4)->property("embedded").toBool());
        QMetaObject::invokeMethod(shell, "open", Q_ARG(int, 0));
        QTRY_VERIFY(app.find("appBar")->isVisible());
        for (int tab = 0; tab < tabs.size(); ++tab)
            QCOMPARE(screenOf(tab), made.at(tab));

        // The today screen's way to the progress tab works as a navigation tap does.
        QVERIFY(QMetaObject::invokeMethod(today, "openProgress"));
        QCOMPARE(shell->property("currentTab").toInt(), 3);
        QCOMPARE(screenOf(3), made.at(3));
    }

    // The background picture is decoded at the size it is shown, and again at the new size once a resize has
    // settled.
    void backgroundIsDecodedAtItsShownSize()
    {
        App app;
        app.signIn();
        app.show(1280, 800);
        QTRY_VERIFY(app.find("mainShell"));
        QQuickItem *picture = nullptr;
        for (QQuickItem *item : app.findAll("backgroundPicture")) {
            if (app.find("mainShell")->isAncestorOf(item))
                picture = item;
        }
        QVERIFY(picture);
        const qreal ratio = app.window->devicePixelRatio();
        QTRY_COMPARE(picture->property("status").toInt(), 1); // Image.Ready
        QCOMPARE(picture->property("decodedFor").toSize(), QSize(qCeil(1280 * ratio), qCeil(800 * ratio)));
        const QSize decoded = picture->property("implicitWidth").toInt() > 0
                                  ? QSize(picture->property("implicitWidth").toInt(), picture->property("implicitHeight").toInt())
                                  : QSize();
        // Cropped to cover: as large as the window in one direction, no larger than needed in the other.
        QVERIFY(decoded.width() >= 1280 * ratio - 1 && decoded.height() >= 800 * ratio - 1);
        QVERIFY(decoded.width() <= 1280 * ratio + 1 || decoded.height() <= 800 * ratio + 1);

        app.window->resize(900, 1000);
        QTRY_COMPARE(picture->property("decodedFor").toSize(), QSize(qCeil(900 * ratio), qCeil(1000 * ratio)));
        QTRY_COMPARE(picture->property("status").toInt(), 1);
        // The built-in picture (1600 by 1000) covers 900 by 1000 at its own size.
        QTRY_COMPARE(QSize(picture->property("implicitWidth").toInt(), picture->property("implicitHeight").toInt()),
                     QSize(qRound(1600 * ratio), qRound(1000 * ratio)));
    }

    // The journal tabs show their own screens in place of the stand-in.
    void journalTabsShowTheirScreens()
    {
        App app;
        app.signIn();
        app.show(1280, 800);
        QTRY_VERIFY(app.find("mainShell"));
        for (const auto &[key, marker] : {std::pair{"notes", "newNoteButton"}, std::pair{"money", "balanceCard"},
                                          std::pair{"books", "newBookButton"}}) {
            QVERIFY(QMetaObject::invokeMethod(app.find("mainShell"), "openTab", Q_ARG(QVariant, QString::fromLatin1(key))));
            QTRY_VERIFY2(app.find(marker) && app.find(marker)->isVisible(), key);
        }
    }

    void screenshots_data()
    {
        QTest::addColumn<bool>("withWidgets");
        QTest::addColumn<bool>("study");
        QTest::addColumn<QString>("tab"); // another tab of the shell, wide only
        QTest::newRow("shell") << false << false << QString();
        QTest::newRow("widgets") << true << false << QString();
        QTest::newRow("study space") << false << true << QString();
        QTest::newRow("calendar") << false << false << QStringLiteral("calendar");
    }
    void screenshots()
    {
        QFETCH(bool, withWidgets);
        QFETCH(bool, study);
        QFETCH(QString, tab);
        const QString folder = qEnvironmentVariable("VORELA_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("set VORELA_SCREENSHOT_DIR to save screenshots");
        QDir().mkpath(folder);
        for (const char *theme : {"dark", "light"}) {
            for (const auto &[name, size] : {std::pair{"wide", QSize(1280, 800)}, std::pair{"narrow", QSize(480, 800)}}) {
                if ((study || !tab.isEmpty()) && QLatin1String(name) == QLatin1String("narrow"))
                    continue;
                App app(theme);
                if (study) {
                    Task physics = testing::makeTask(QStringLiteral("s1"), QString::fromUtf8("فیزیک: فصل سوم"),
                                                     QStringLiteral("16:00"), Space::study);
                    physics.date = QStringLiteral("2025-10-15");
                    app.services->plannerRepository().saveTask(physics);
                }
                app.signIn();
                app.show(size.width(), size.height());
                QTRY_VERIFY(app.find("mainShell"));
                if (study) {
                    QTest::mouseClick(app.window, Qt::LeftButton, {},
                                      app.find("spaceOption_study")->mapToScene(QPointF(10, 10)).toPoint());
                    // The switch's colours animate; the first window under Xvfb draws slowly, so wait for the
                    // daily option's fill to have gone rather than for a fixed time.
                    auto *dailyFill = app.find("spaceOption_daily")->property("background").value<QQuickItem *>();
                    QVERIFY(dailyFill);
                    QTRY_COMPARE(dailyFill->property("color").value<QColor>().alpha(), 0);
                    QTest::qWait(200);
                    QVERIFY(app.window->grabWindow().save(
                        QStringLiteral("%1/today-study-%2.png").arg(folder, QLatin1String(theme))));
                    QObject *shell = app.find("mainShell")->property("controller").value<QObject *>();
                    QMetaObject::invokeMethod(shell, "open", Q_ARG(int, 1));
                    QTest::qWait(400);
                    QVERIFY(app.window->grabWindow().save(
                        QStringLiteral("%1/week-study-%2.png").arg(folder, QLatin1String(theme))));
                    continue;
                }
                if (!tab.isEmpty()) {
                    QVERIFY(QMetaObject::invokeMethod(app.find("mainShell"), "openTab", Q_ARG(QVariant, tab)));
                    QTest::qWait(600);
                    QVERIFY(app.window->grabWindow().save(QStringLiteral("%1/%2-tab-%3.png").arg(folder, tab, QLatin1String(theme))));
                    continue;
                }
                if (withWidgets)
                    showWidgets(app);
                QTest::qWait(400); // let the first frames settle (software GL under Xvfb)
                const QImage shot = app.window->grabWindow();
                const QString file = QStringLiteral("%1/%2-%3-%4.png")
                                         .arg(folder, withWidgets ? "widgets" : "shell", QLatin1String(theme),
                                              QLatin1String(name));
                QVERIFY(shot.save(file));
            }
        }
    }
};

QTEST_MAIN(TestAppView)
#include "tst_app_view.moc"
