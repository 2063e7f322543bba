// The background music through the real shell over the development service: the music screen lists the
// service's tracks, a chosen one is downloaded into the `music` folder and stored, and the shell's real player
// plays it, pauses while the window is hidden and goes on when it is shown again; an own file replaces it. With
// VORELA_SCREENSHOT_DIR set it also saves the screen in the dark and the light theme.
#include "app/alarm_listener.h"
#include "app/background_music.h"
#include "app/gate_router.h"
#include "app/gate_wiring.h"
#include "core/theme/app_colors.h"
#include "core/theme/fonts.h"
#include "core/theme/system_color_scheme.h"
#include "state/theme_controller.h"
#include "data/local/local_store.h"
#include "dev_service_process.h"
#include "services/app_lifecycle.h"
#include "services/permission_service.h"
#include "services_rig.h"
#include "state/music_controller.h"
#include "state/session_controller.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VorelaPlugin)

using namespace vorela;

namespace {

void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (!item)
        return;
    if (item->objectName() == name && item->isVisible())
        out << item;
    for (QQuickItem *child : item->childItems())
        collect(child, name, out);
}

struct Interface
{
    test::ServicesRig rig;
    FixedColorScheme system{true};
    ThemeController theme{*rig.store, system, AppColors::instance()};
    PermissionService permissions;
    GateRouter router{*rig.store, permissions};
    AlarmListener alarms{nullptr};
    AppLifecycle lifecycle{AppLifecycle::State::Resumed};
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    Interface()
    {
        test::signInToDevService(rig.services->api(), rig.services->tokens(), QStringLiteral("09351112299"));
        rig.store->set(QStringLiteral("welcome_done"), Json(true));
        ThemeController::setInstance(&theme);
        GateRouter::setInstance(&router);
        AlarmListener::setInstance(&alarms);
        BackgroundMusicHost::setLifecycle(&lifecycle);
        wireGates(router, *rig.services);
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->load(QUrl(QStringLiteral("qrc:/Vorela/app/Main.qml")));
        if (!engine->rootObjects().isEmpty())
            window = qobject_cast<QQuickWindow *>(engine->rootObjects().constFirst());
    }
    ~Interface()
    {
        engine.reset();
        BackgroundMusicHost::setLifecycle(nullptr);
        ThemeController::setInstance(nullptr);
        GateRouter::setInstance(nullptr);
        AlarmListener::setInstance(nullptr);
    }
    QQuickItem *find(const QString &name) const
    {
        QList<QQuickItem *> all;
        collect(window->contentItem(), name, all);
        return all.value(0);
    }
    BackgroundMusicHost *host() const { return window->findChild<BackgroundMusicHost *>(); }
    void shoot(const QString &name) const
    {
        const QString folder = qEnvironmentVariable("VORELA_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        QTest::qWait(400); // the first frames under software GL
        QVERIFY(window->grabWindow().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }
};

} // namespace

class TestBackgroundMusicScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        fonts::load();
        QVERIFY2(m_service.start(), qPrintable(m_service.error()));
        qputenv("VORELA_API_BASE_URL", m_service.origin().toUtf8());
    }

    void init()
    {
        // Every QML warning is a fault here.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/")));
    }

    void aChosenTrackPlaysInTheShell()
    {
        Interface ui;
        QVERIFY(ui.window);
        ui.window->resize(900, 900);
        ui.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(ui.window));
        QTRY_VERIFY(ui.rig.services->session().isLoggedIn());
        // A profile of the new number has no name yet: the form is not what this test is about.
        QTRY_VERIFY(ui.find("profileScreen") || ui.find("mainShell"));
        ui.router.setProfile(true, true);
        QTRY_VERIFY(ui.find("mainShell"));
        QTRY_VERIFY(ui.host());
        QVERIFY(!ui.host()->playing());

        QMetaObject::invokeMethod(ui.window, "pushPageAt",
                                  Q_ARG(QVariant, QStringLiteral("qrc:/Vorela/features/music/MusicScreen.qml")),
                                  Q_ARG(QVariant, QVariant()));
        QTRY_VERIFY(ui.find("musicScreen"));
        QObject *choices = ui.find("musicScreen")->property("choices").value<QObject *>();
        QTRY_COMPARE(choices->property("listState").toString(), QStringLiteral("ready"));
        QCOMPARE(choices->property("tracks").toList().size(), 2);
        // Before any choice the switch and the slider are off and the subtitle asks for a track.
        QVERIFY(!ui.find("musicSwitch")->isEnabled());
        QVERIFY(!ui.find("musicVolume")->isEnabled());
        ui.shoot(QStringLiteral("background-music-empty-dark"));

        MusicController &music = ui.rig.services->music();
        const QString documents = ui.rig.store->folder();
        QMetaObject::invokeMethod(ui.find("track_music-calm"), "clicked");
        QTRY_COMPARE(music.trackId(), QStringLiteral("music-calm"));
        QCOMPARE(music.path(), documents + "/music/music-calm.wav");
        QVERIFY(QFileInfo(music.path()).size() > 0);
        QVERIFY(music.isOn());
        QCOMPARE(MusicSettings::read(*ui.rig.store).path, std::optional<QString>(music.path()));
        QTRY_COMPARE(choices->property("downloadingId").toString(), QString());

        // The shell's own player takes the track.
        BackgroundMusicHost *host = ui.host();
        QTRY_VERIFY(host->playing());
        QCOMPARE(host->music()->loadedPath(), music.path());

        // A hidden window pauses it; shown again, it goes on.
        ui.lifecycle.update(Qt::ApplicationInactive, false, false);
        QTRY_VERIFY(!host->playing());
        ui.lifecycle.update(Qt::ApplicationActive, true, false);
        QTRY_VERIFY(host->playing());

        // Switched off and on.
        music.setEnabled(false);
        QTRY_VERIFY(!host->playing());
        music.setEnabled(true);
        QTRY_VERIFY(host->playing());
        ui.shoot(QStringLiteral("background-music-dark"));
        ui.theme.choose(QStringLiteral("light"));
        ui.shoot(QStringLiteral("background-music-light"));

        // An own file replaces it; the download stays in the folder.
        QTemporaryDir picked;
        const QString own = picked.filePath(QString::fromUtf8("آهنگ من.wav"));
        QFile::copy(music.path(), own);
        QMetaObject::invokeMethod(choices, "chooseOwn", Q_ARG(QUrl, QUrl::fromLocalFile(own)));
        QTRY_COMPARE(music.sourceName(), QStringLiteral("device"));
        QCOMPARE(music.title(), QString::fromUtf8("آهنگ من"));
        QCOMPARE(QFileInfo(music.path()).absolutePath(), documents + "/music");
        QVERIFY(ui.find("ownTrack"));
        QVERIFY(QFile::exists(documents + "/music/music-calm.wav"));
        QTRY_COMPARE(host->music()->loadedPath(), music.path());
        QTRY_VERIFY(host->playing());
    }

private:
    test::DevServiceProcess m_service;
};

QTEST_MAIN(TestBackgroundMusicScreen)
#include "tst_background_music_screen.moc"
