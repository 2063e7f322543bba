// The task alarm's ring screen in the real application root, rung by the real engine on a pinned clock: what it
// offers, that only its buttons close it, and what each button leaves behind. With VORELA_SCREENSHOT_DIR set
// (scripts/screenshots runs it under Xvfb) it also saves pictures of the page in both palettes.

#include "app/alarm_listener.h"
#include "app/engine_ringing_source.h"
#include "app/gate_router.h"
#include "core/clock.h"
#include "core/theme/app_colors.h"
#include "screen_rig.h"
#include "core/theme/system_color_scheme.h"
#include "data/local/local_store.h"
#include "data/repositories/planner_repository.h"
#include "services/alarm/alarm_engine.h"
#include "services/alarm/alarm_payload.h"
#include "services/alarm/stable_id.h"
#include "services/desktop_window.h"
#include "services/permission_service.h"
#include "services/reminder_scheduler.h"
#include "state/alarm/task_alarm_texts.h"
#include "state/shared/services.h"
#include "state/shared/theme_controller.h"

#include "app_root_rig.h"
#include "fake_alarm_services.h"
#include "memory_secret_store.h"
#include "planner_records.h"
#include "qml_warning_guard.h"
#include "quick_items.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VorelaPlugin)

using namespace vorela;
using namespace vorela::testing;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const QDate kToday(2025, 3, 21);

// The application root over a real engine, reminder scheduler and registry on a pinned clock.
struct App : AppRootRig
{
    explicit App(const char *themeChoice = "dark", QDateTime now = QDateTime(kToday, QTime(7, 59)))
        : AppRootRig(std::move(now))
    {
        open(themeChoice);
    }

    void show()
    {
        window->resize(1000, 760);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    QList<QQuickItem *> findAll(const QString &name) const
    {
        QList<QQuickItem *> all;
        collect(window->contentItem(), name, all);
        return all;
    }
    QQuickItem *find(const QString &name) const { return findAll(name).value(0); }
    // Rings a task alarm with this payload at once.
    int ring(const std::optional<QString> &payload, const QString &title = QStringLiteral("⏰ ورزش صبح"), int id = 77)
    {
        AlarmRequest request;
        request.id = id;
        request.at = clock.now();
        request.notice = {title, QStringLiteral("الان وقتشه، ساعت ۰۸:۰۰")};
        request.loop = true;
        request.soundPath = QStringLiteral("assets/sounds/default_alarm.wav");
        request.payload = payload;
        alarms.set(request);
        alarms.check();
        return request.id;
    }
    void click(const QString &name)
    {
        QQuickItem *item = find(name);
        QVERIFY(item && item->isVisible());
        QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
};

Task morningRun(QTime start)
{
    Task task = makeTask(QStringLiteral("run"), QStringLiteral("دویدن <b>صبح</b>"), start.toString(QStringLiteral("HH:mm")));
    task.repeat = TaskRepeat::daily;
    task.date = QStringLiteral("2025-01-01");
    task.reminderType = ReminderType::alarm;
    task.categoryId = QStringLiteral("c1");
    return task;
}

} // namespace

class TestAlarmRingScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testing::prepareQuickTests();
    }

    void doneIsOfferedOnlyForARealTask_data()
    {
        QTest::addColumn<std::optional<QString>>("payload");
        QTest::addColumn<bool>("offered");
        QTest::newRow("no payload") << std::optional<QString>() << false;
        QTest::newRow("test alarm") << std::optional<QString>(taskAlarmPayload(QStringLiteral("test-alarm"), kToday))
                                    << false;
        QTest::newRow("a task") << std::optional<QString>(taskAlarmPayload(QStringLiteral("t1"), kToday)) << true;
    }
    void doneIsOfferedOnlyForARealTask()
    {
        QFETCH(std::optional<QString>, payload);
        QFETCH(bool, offered);
        App app;
        QVERIFY(app.window);
        app.show();
        app.ring(payload, QStringLiteral("⏰ <i>ورزش</i>"));
        QTRY_VERIFY(app.find("alarmRingScreen"));
        QTRY_VERIFY(app.find("alarmRingSnooze")->isVisible());
        QCOMPARE(app.find("alarmRingDone")->isVisible(), offered);
        QVERIFY(app.find("alarmRingStop")->isVisible());
        QQuickItem *title = app.find("alarmRingTitle");
        QCOMPARE(title->property("text").toString(), QStringLiteral("<i>ورزش</i>"));
        QCOMPARE(title->property("textFormat").toInt(), int(Qt::PlainText));
        QCOMPARE(app.find("alarmRingTime")->property("text").toString(), QStringLiteral("۰۷:۵۹"));
    }

    // Escape, a click beside the buttons and the window's close button leave the page up and the alarm ringing,
    // and no key reaches a shortcut under the page; the stop button closes it and silences the alarm.
    void onlyItsButtonsClose()
    {
        App app;
        app.show();
        DesktopWindow desktop(app.window);
        desktop.setTrayProbe([] { return false; });
        desktop.setNoticeSink([](const QString &, const QString &) {});
        desktop.setQuitHandler([] {});
        desktop.init(false, AppColors::instance().background());

        QQmlComponent component(app.engine.get());
        component.setData("import QtQuick\nShortcut { sequences: [\"Esc\", \"Ctrl+Q\"]; property int hits: 0; onActivated: hits++ }",
                          QUrl(QStringLiteral("qrc:/Vorela/tests/Shortcut.qml")));
        std::unique_ptr<QObject> shortcut(component.create());
        QVERIFY2(shortcut, qPrintable(component.errorString()));
        shortcut->setParent(app.window->contentItem());

        const int id = app.ring(taskAlarmPayload(QStringLiteral("t1"), kToday));
        QTRY_VERIFY(app.find("alarmRingScreen"));
        QTRY_VERIFY(app.find("alarmRingScreen")->hasActiveFocus());
        QTest::keyClick(app.window, Qt::Key_Escape);
        QTest::keyClick(app.window, Qt::Key_Q, Qt::ControlModifier);
        QTest::keyClick(app.window, Qt::Key_Back);
        QTest::mouseClick(app.window, Qt::LeftButton, {}, QPoint(4, 4));
        QTest::mouseClick(app.window, Qt::RightButton, {}, QPoint(app.window->width() - 4, app.window->height() - 4));
        QVERIFY(!app.window->close());
        QTest::qWait(50);
        QCOMPARE(shortcut->property("hits").toInt(), 0);
        QCOMPARE(app.findAll("alarmRingScreen").size(), 1);
        QVERIFY(app.alarms.isRinging(id));

        desktop.bringForward();

        // A second alarm's page comes on top and takes the keys; when it closes, the page under takes them back.
        const int second = app.ring(taskAlarmPayload(QStringLiteral("t2"), kToday), QStringLiteral("⏰ دوم"), 78);
        QTRY_COMPARE(app.findAll("alarmRingScreen").size(), 2);
        QTRY_VERIFY(app.findAll("alarmRingScreen").constLast()->hasActiveFocus());
        app.click(QStringLiteral("alarmRingStop")); // the top page's button, over the other's
        QTRY_COMPARE(app.findAll("alarmRingScreen").size(), 1);
        QVERIFY(!app.alarms.isRinging(second));
        QVERIFY(app.alarms.isRinging(id));
        QTRY_VERIFY(app.find("alarmRingScreen")->hasActiveFocus());
        QTest::keyClick(app.window, Qt::Key_Escape);
        QCOMPARE(shortcut->property("hits").toInt(), 0);

        app.click(QStringLiteral("alarmRingStop"));
        QTRY_COMPARE(app.findAll("alarmRingScreen").size(), 0);
        QVERIFY(!app.alarms.isRinging(id));
        QVERIFY(!app.alarms.pendingAlarms().contains(id));
        QCOMPARE(app.listener.openPages(), 0);
    }

    // Snoozed from the page, the alarm's page comes back when it rings again five minutes later.
    void snoozeBringsThePageBack()
    {
        App app;
        app.show();
        const int id = app.ring(taskAlarmPayload(QStringLiteral("test-alarm"), kToday));
        QTRY_VERIFY(app.find("alarmRingSnooze"));
        app.click(QStringLiteral("alarmRingSnooze"));
        QTRY_COMPARE(app.findAll("alarmRingScreen").size(), 0);
        QVERIFY(!app.alarms.isRinging(id));
        app.clock.advanceSeconds(300);
        app.alarms.check();
        QVERIFY(app.alarms.isRinging(id));
        QTRY_COMPARE(app.findAll("alarmRingScreen").size(), 1);
    }

    // Done on the page writes the task's day through the registry's planner, stops the alarm and closes.
    void doneMarksTheTask()
    {
        App app;
        app.show();
        app.services.plannerRepository().saveTask(morningRun(QTime(8, 0)));
        const int id = app.ring(taskAlarmPayload(QStringLiteral("run"), kToday));
        QTRY_VERIFY(app.find("alarmRingDone") && app.find("alarmRingDone")->isVisible());
        app.click(QStringLiteral("alarmRingDone"));
        QTRY_COMPARE(app.findAll("alarmRingScreen").size(), 0);
        QVERIFY(!app.alarms.isRinging(id));
        QCOMPARE(app.services.plannerRepository().task(QStringLiteral("run"))->progressOn(kToday).status, TaskStatus::done);
    }

    // A task whose alarm is a minute ahead, handed over by the reminder scheduler and rung by the engine when
    // the clock gets there.
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("VORELA_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("set VORELA_SCREENSHOT_DIR to save screenshots");
        QDir().mkpath(folder);
        for (const char *theme : {"dark", "light"}) {
            for (const auto &[name, size] : {std::pair{"wide", QSize(1280, 800)}, std::pair{"narrow", QSize(480, 800)}}) {
                App app(theme);
                app.window->resize(size);
                app.window->show();
                QVERIFY(QTest::qWaitForWindowExposed(app.window));
                Task task = morningRun(QTime(8, 0));
                task.title = QStringLiteral("دویدن صبحگاهی");
                app.services.plannerRepository().saveTask(task);
                app.scheduler.reschedule({task}, {{QStringLiteral("c1"), QStringLiteral("صبح")}});
                const int id = stableId(QStringLiteral("run|2025-03-21"));
                QVERIFY(app.alarms.pendingAlarms().contains(id));
                app.clock.advanceSeconds(62);
                app.alarms.check();
                QVERIFY(app.alarms.isRinging(id));
                QTRY_VERIFY(app.find("alarmRingScreen"));
                QTest::qWait(600); // the first frames under Xvfb's software GL
                const QImage shot = app.window->grabWindow();
                QVERIFY(shot.save(QStringLiteral("%1/alarm-ring-%2-%3.png").arg(folder, QLatin1String(theme), QLatin1String(name))));
            }
        }
    }
};

QTEST_MAIN(TestAlarmRingScreen)
#include "tst_alarm_ring_screen.moc"
