// The azan pages and the birthday page in the real application root over a real engine, reminder scheduler and
// registry on a pinned clock, the service played by a scripted local server: a city chosen on the azan
// settings, the test azan's ring page and its stop button, the recording page and the birthday greeting. With
// VORELA_SCREENSHOT_DIR set (scripts/screenshots runs it under Xvfb) it also saves pictures of the pages.

#include "app/alarm_listener.h"
#include "app/engine_ringing_source.h"
#include "app/gate_router.h"
#include "core/clock.h"
#include "core/theme/app_colors.h"
#include "core/theme/system_color_scheme.h"
#include "data/local/local_store.h"
#include "data/models/azan_settings.h"
#include "services/alarm/alarm_engine.h"
#include "services/alarm/stable_id.h"
#include "services/azan_scheduler.h"
#include "services/birthday_scheduler.h"
#include "services/permission_service.h"
#include "services/reminder_scheduler.h"
#include "state/azan/azan_controller.h"
#include "state/shared/services.h"
#include "state/shared/theme_controller.h"

#include "app_root_rig.h"
#include "fake_alarm_services.h"
#include "memory_secret_store.h"
#include "qml_warning_guard.h"
#include "quick_items.h"
#include "test_http_server.h"
#include "screen_rig.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VorelaPlugin)

using namespace vorela;
using namespace vorela::testing;

namespace {

// 09:30 in Iran on 1 Farvardin 1404 (2025-03-21).
const QDateTime kNow(QDate(2025, 3, 21), QTime(6, 0), Qt::UTC);

// The scripted service: up before the root and the registry, down after them.
struct ScriptedService
{
    ~ScriptedService() { qunsetenv("VORELA_API_BASE_URL"); }

    test::TestHttpServer server;
};

struct App : ScriptedService, AppRootRig
{
    explicit App(const char *themeChoice = "dark") : AppRootRig(kNow)
    {
        server.setHandler([](const test::TestHttpServer::Request &request, const test::TestHttpServer::ExchangePtr &exchange) {
            if (request.path == "/media/azans")
                exchange->reply(200, R"([{"id":"m1","title":"اذان استاد مؤذن‌زاده","url":"/media/m1.mp3"},
                                        {"id":"m2","title":"اذان شهریار","url":"https://cdn.example/m2.mp3"}])");
            else
                exchange->reply(404, "{}");
        });
        qputenv("VORELA_API_BASE_URL", server.origin().toUtf8());
        open(themeChoice);
    }

    void show(QSize size = QSize(1000, 760))
    {
        window->resize(size);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    QList<QQuickItem *> findAll(const QString &name) const
    {
        QList<QQuickItem *> all;
        collect(window->contentItem(), name, all);
        QList<QQuickItem *> shown;
        for (QQuickItem *item : all) {
            if (item->isVisible())
                shown << item;
        }
        return shown;
    }
    QQuickItem *find(const QString &name) const { return findAll(name).value(0); }
    void click(const QString &name)
    {
        // Not while a page is still coming in or going out: the target moves under the pointer.
        QQuickItem *navigator = find(QStringLiteral("navigator"));
        QTRY_VERIFY(navigator && !navigator->property("busy").toBool());
        QQuickItem *item = find(name);
        QVERIFY2(item, qPrintable(name));
        QTest::mouseClick(window, Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    void push(const char *page)
    {
        QMetaObject::invokeMethod(window, "pushPageAt",
                                  Q_ARG(QVariant, QUrl(QStringLiteral("qrc:/Vorela/features/azan/%1.qml").arg(QLatin1String(page)))),
                                  Q_ARG(QVariant, QVariantMap()));
    }
    void chooseCity(const QString &city)
    {
        push("AzanSettingsScreen");
        QTRY_VERIFY(find("azanSettingsScreen"));
        QTest::qWait(300); // the page's entrance
        click("azanCityRow");
        QTRY_VERIFY(find("cityPicker"));
        QTRY_VERIFY(find("citySearch"));
        QTest::qWait(300);
        find("citySearch")->setProperty("text", city);
        QTRY_VERIFY(find("city_" + city));
        click("city_" + city);
        QTRY_VERIFY(!find("cityPicker"));
    }
};

} // namespace

class TestAzanScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testing::prepareQuickTests();
    }

    // The main path: a city picked from the azan settings switches the azan on and shows today's table; the
    // test azan rings 10 s later on its own page, and "قطع اذان" silences it and closes the page.
    void cityTestAzanAndStop()
    {
        App app;
        app.show();
        app.chooseCity(QStringLiteral("مشهد"));
        AzanController &azan = app.services.azan();
        QCOMPARE(azan.cityName(), QStringLiteral("مشهد"));
        QVERIFY(azan.enabled());
        QTRY_VERIFY(app.find("azanTodayTable"));
        QVERIFY(!app.find("azanNoCity"));
        QVERIFY(app.find("azanEnabled")->property("checked").toBool());
        QVERIFY(app.find("azanPlayCard")->property("highlighted").toBool());

        app.click("azanTest");
        const int testId = stableId(QStringLiteral("azan-test"));
        QVERIFY(app.alarms.pendingAlarms().contains(testId));
        app.clock.advanceSeconds(10);
        app.alarms.check();
        QTRY_VERIFY(app.find("azanRingScreen"));
        QCOMPARE(app.find("azanRingPrayer")->property("text").toString(), QStringLiteral("اذان ظهر"));
        QCOMPARE(app.find("azanRingCity")->property("text").toString(), QStringLiteral("به افق مشهد"));
        app.click("azanRingStop");
        QTRY_VERIFY(!app.find("azanRingScreen"));
        QVERIFY(!app.alarms.isRinging(testId));
        QCOMPARE(app.listener.openPages(), 0);
    }

    // The switch with no city opens the picker; leaving it leaves the azan off and the hint in place.
    void switchWithoutCity()
    {
        App app;
        app.show();
        app.push("AzanSettingsScreen");
        QTRY_VERIFY(app.find("azanEnabled"));
        QVERIFY(app.find("azanNoCity"));
        QTest::qWait(300); // the page's entrance
        app.click("azanEnabled");
        QTRY_VERIFY(app.find("cityPicker"));
        QTest::qWait(300);
        QVERIFY(app.find("citySearch")->hasActiveFocus());
        app.click("pageBack");
        QTRY_VERIFY(!app.find("cityPicker"));
        QVERIFY(!app.services.azan().enabled());
        QVERIFY(!app.find("azanEnabled")->property("checked").toBool());
        QVERIFY(app.find("azanNoCity"));
    }

    // The service's recordings come under the built-in one; choosing the built-in tile confirms at once.
    void recordingPage()
    {
        App app;
        app.show();
        app.push("AzanSoundScreen");
        QTRY_VERIFY(app.find("soundTile_m2"));
        QTest::qWait(300); // the page's entrance
        QVERIFY(app.find("selected_built-in"));
        QVERIFY(!app.find("preview_device"));
        app.click("preview_m2");
        QTRY_COMPARE(app.find("preview_m2")->property("iconName").toString(), QStringLiteral("stop_circle"));
    }

    // The birthday test's page: the greeting for the profile, and the year is not marked celebrated.
    void birthdayTestPage()
    {
        App app;
        app.show();
        QVERIFY(app.services.birthday().runTest());
        app.clock.advanceSeconds(10);
        app.alarms.check();
        QTRY_VERIFY(app.find("birthdayScreen"));
        QCOMPARE(app.find("birthdayTitle")->property("text").toString(), QStringLiteral("تولدت مبارک!"));
        QVERIFY(app.store.get(QStringLiteral("birthday_celebrated_year")).is_null());
        app.click("birthdayThanks");
        QTRY_VERIFY(!app.find("birthdayScreen"));
        QVERIFY(!app.alarms.isRinging(BirthdayScheduler::testAlarmId()));
    }

    void screenshots()
    {
        const QString folder = qEnvironmentVariable("VORELA_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("set VORELA_SCREENSHOT_DIR to save screenshots");
        QDir().mkpath(folder);
        const auto save = [&](App &app, const QString &name) {
            QTest::qWait(700); // the first frames under Xvfb's software GL
            QVERIFY(app.window->grabWindow().save(QStringLiteral("%1/%2.png").arg(folder, name)));
        };
        for (const char *theme : {"dark", "light"}) {
            App app(theme);
            app.show(QSize(1000, 900));
            app.chooseCity(QStringLiteral("مشهد"));
            QTRY_VERIFY(app.find("azanTodayTable"));
            save(app, QStringLiteral("azan-settings-%1").arg(QLatin1String(theme)));
        }
        {
            App app;
            app.show(QSize(1000, 900));
            app.push("AzanSoundScreen");
            QTRY_VERIFY(app.find("soundTile_m2"));
            save(app, QStringLiteral("azan-sound-dark"));
            app.push("CityPickerScreen");
            QTRY_VERIFY(app.find("provinceList"));
            save(app, QStringLiteral("city-picker-dark"));
        }
        {
            App app;
            app.show(QSize(1000, 760));
            app.chooseCity(QStringLiteral("مشهد"));
            app.click("azanTest");
            app.clock.advanceSeconds(10);
            app.alarms.check();
            QTRY_VERIFY(app.find("azanRingScreen"));
            QMetaObject::invokeMethod(app.window, "hideMessage");
            save(app, QStringLiteral("azan-ring-dark"));
        }
        {
            App app("light");
            app.show(QSize(1000, 760));
            QVERIFY(app.services.birthday().runTest());
            app.clock.advanceSeconds(10);
            app.alarms.check();
            QTRY_VERIFY(app.find("birthdayScreen"));
            save(app, QStringLiteral("birthday-light"));
        }
    }
};

QTEST_MAIN(TestAzanScreens)
#include "tst_azan_screens.moc"
