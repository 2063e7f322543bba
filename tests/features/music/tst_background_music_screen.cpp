// The background music through the real shell over the development service: the music screen, opened from the
// settings tab, lists the service's tracks; a track clicked there is downloaded into the `music` folder and
// stored, and the shell's real Qt Multimedia player plays it, pauses for a ringing alarm of the real engine, for
// a hidden window and for the music player, and goes on after each; an own file replaces it. A shell made while
// the window is hidden or an alarm rings stays silent until that ends. With VORELA_SCREENSHOT_DIR set it also
// saves the screen, empty and chosen, in the dark and the light theme.
#include "app/background_music.h"
#include "app_window_rig.h"
#include "data/local/local_store.h"
#include "dev_service_process.h"
#include "services/alarm/alarm_engine.h"
#include "services/app_lifecycle.h"
#include "state/music/background_music_texts.h"
#include "state/music/music_controller.h"
#include "state/player/player_controller.h"
#include "state/shared/session_controller.h"
#include "wave_file.h"
#include "screen_rig.h"

#include <QSignalSpy>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VorelaPlugin)

using namespace vorela;

namespace {

// The application root over a registry signed in to the development service as `phone`, its gates following
// the session, the background music on a lifecycle the test moves; the system prefers dark. Shown by openShell().
struct Interface : testing::AppWindowRig
{
    AppLifecycle lifecycle;

    explicit Interface(const QString &phone, AppLifecycle::State start = AppLifecycle::State::Resumed)
        : AppWindowRig(true), lifecycle(start)
    {
        test::signInToDevService(rig.services->api(), rig.services->tokens(), phone);
        rig.store->set(QStringLiteral("welcome_done"), Json(true));
        BackgroundMusicHost::setLifecycle(&lifecycle);
        load();
    }
    ~Interface()
    {
        engine.reset();
        BackgroundMusicHost::setLifecycle(nullptr);
    }
    QQuickItem *find(const QString &name) const { return findShown(name).value(0); }
    BackgroundMusicHost *host() const { return window->findChild<BackgroundMusicHost *>(); }
    qint64 position() const { return host()->music()->player().positionMs(); }
    // Shows the window and goes past the profile form (a new number has no name yet) to the shell.
    void openShell()
    {
        window->resize(900, 900);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(rig.services->session().isLoggedIn());
        QTRY_VERIFY(find("profileScreen") || find("mainShell"));
        router->setProfile(true, true);
        QTRY_VERIFY(find("mainShell"));
        QTRY_VERIFY(host());
    }
    // A click in the middle of the item, once no page is moving (a moving stack takes no input) and a frame has
    // laid it out.
    void click(QQuickItem *item) const
    {
        QVERIFY(item);
        QTRY_VERIFY(!find("navigator")->property("busy").toBool());
        window->grabWindow();
        QTest::mouseClick(window, Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    void ring(int id)
    {
        AlarmRequest request;
        request.id = id;
        request.at = rig.clock.now();
        request.notice = {QStringLiteral("آلارم آزمایشی"), QString()};
        rig.engine.set(request);
        rig.engine.check();
    }
    // The real player's loop advances while it plays and stands still while it is paused.
    bool advances() const
    {
        const qint64 before = position();
        return QTest::qWaitFor([&] { return position() != before; }, 5000);
    }
    bool standsStill() const
    {
        const qint64 before = position();
        QTest::qWait(300);
        return position() == before;
    }
};

// A quiet second-long tone.
bool writeTone(const QString &path)
{
    return testing::writeWaveFile(path, testing::waveFile(1000, 22050, 330.0, 2000));
}

} // namespace

class TestBackgroundMusicScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testing::useShippedLook();
        QVERIFY2(m_service.start(), qPrintable(m_service.error()));
        qputenv("VORELA_API_BASE_URL", m_service.origin().toUtf8());
    }

    void init()
    {
        // Every QML warning is a fault here.
        testing::installQmlWarningGuard();
    }

    void aChosenTrackPlaysInTheShell()
    {
        Interface ui(QStringLiteral("09351112299"));
        QVERIFY(ui.window);
        ui.openShell();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!ui.host()->playing());

        // The settings tab's row opens the screen.
        QMetaObject::invokeMethod(ui.find("mainShell"), "openTab", Q_ARG(QVariant, QStringLiteral("settings")));
        QTRY_VERIFY(ui.find("backgroundMusicRow"));
        QMetaObject::invokeMethod(ui.find("backgroundMusicRow"), "clicked");
        QTRY_VERIFY(ui.find("musicScreen"));
        QObject *choices = ui.find("musicScreen")->property("choices").value<QObject *>();
        QTRY_COMPARE(choices->property("listState").toString(), QStringLiteral("ready"));
        QCOMPARE(choices->property("tracks").toList().size(), 2);
        // Before any choice the switch and the slider are off and the subtitle asks for a track.
        QVERIFY(!ui.find("musicSwitch")->isEnabled());
        QVERIFY(!ui.find("musicVolume")->isEnabled());
        QCOMPARE(ui.find("musicSubtitle")->property("text").toString(),
                 QString::fromUtf8(backgroundmusictexts::chooseFirst));
        ui.shoot(QStringLiteral("background-music-empty-dark"));

        MusicController &music = ui.rig.services->music();
        const QString documents = ui.rig.store->folder();
        QTRY_VERIFY(ui.find("track_music-calm"));
        ui.click(ui.find("track_music-calm"));
        QTRY_COMPARE(music.trackId(), QStringLiteral("music-calm"));
        QCOMPARE(music.path(), documents + "/music/music-calm.wav");
        QVERIFY(QFileInfo(music.path()).size() > 0);
        QVERIFY(music.isOn());
        QCOMPARE(MusicSettings::read(*ui.rig.store).path, std::optional<QString>(music.path()));
        QTRY_COMPARE(choices->property("downloadingId").toString(), QString());
        QVERIFY(ui.find("musicSwitch")->isEnabled());

        // The shell's own player takes the track and really plays it.
        BackgroundMusicHost *host = ui.host();
        QTRY_VERIFY(host->playing());
        QCOMPARE(host->music()->loadedPath(), music.path());
        QVERIFY(ui.advances());

        // A test alarm of the real engine pauses it; it goes on once the alarm stops.
        ui.ring(71);
        QVERIFY(!ui.rig.engine.ringing().isEmpty());
        QTRY_VERIFY(!host->playing());
        QVERIFY(ui.standsStill());
        ui.rig.engine.stop(71);
        QTRY_VERIFY(host->playing());
        QVERIFY(ui.advances());

        // A hidden window pauses it; shown again, it goes on.
        ui.lifecycle.update(Qt::ApplicationInactive, false, false);
        QTRY_VERIFY(!host->playing());
        QVERIFY(ui.standsStill());
        ui.lifecycle.update(Qt::ApplicationActive, true, false);
        QTRY_VERIFY(host->playing());
        QVERIFY(ui.advances());

        // The music player playing a song pauses it, and an alarm over that song does not let it in between:
        // the player takes its song back first. Paused, the music player hands over again.
        PlayerController &player = ui.rig.services->player();
        QTemporaryDir songs;
        const QString songPath = songs.filePath(QStringLiteral("song.wav"));
        QVERIFY(writeTone(songPath));
        Song song;
        song.id = 5;
        song.title = QStringLiteral("song");
        song.uri = QUrl::fromLocalFile(songPath).toString(QUrl::FullyEncoded);
        player.playList(QList<Song>{song});
        while (player.repeatText() != QLatin1String("one"))
            player.cycleRepeat(); // the one-second song goes on for as long as the test needs
        QTRY_VERIFY_WITH_TIMEOUT(player.playing(), 10'000);
        QTRY_VERIFY(!host->playing());
        QVERIFY(ui.standsStill());
        QSignalSpy hostChanges(host, &BackgroundMusicHost::playingChanged);
        ui.ring(72);
        QTRY_VERIFY(player.pausedByAlarm());
        ui.rig.engine.stop(72);
        QTRY_VERIFY_WITH_TIMEOUT(player.playing(), 10'000);
        QVERIFY(!player.pausedByAlarm());
        QVERIFY(!host->playing());
        QCOMPARE(hostChanges.size(), 0);
        player.pause();
        QTRY_VERIFY(host->playing());
        QVERIFY(ui.advances());
        player.stop(true);

        // Switched off and on.
        music.setEnabled(false);
        QTRY_VERIFY(!host->playing());
        music.setEnabled(true);
        QTRY_VERIFY(host->playing());
        ui.shoot(QStringLiteral("background-music-dark"));
        ui.theme->choose(QStringLiteral("light"));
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
        QVERIFY(ui.advances());

        // Back to the settings tab.
        ui.click(ui.find("pageBack"));
        QTRY_VERIFY(!ui.find("musicScreen"));
    }

    // The shell of an `--autostart` (window hidden) or one made while an alarm rings keeps the music silent
    // until the window is shown or the alarm stops.
    void aShellMadeHiddenOrDuringAnAlarmWaits_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("ringing");
        QTest::newRow("started hidden") << QStringLiteral("09351112301") << true << false;
        QTest::newRow("an alarm already rings") << QStringLiteral("09351112302") << false << true;
    }
    void aShellMadeHiddenOrDuringAnAlarmWaits()
    {
        QFETCH(QString, phone);
        QFETCH(bool, hidden);
        QFETCH(bool, ringing);
        Interface ui(phone, hidden ? AppLifecycle::State::Hidden : AppLifecycle::State::Resumed);
        QVERIFY(ui.window);
        QTRY_VERIFY(ui.rig.services->session().isLoggedIn());
        // The account's track is chosen before its shell is there.
        QTemporaryDir picked;
        const QString own = picked.filePath(QStringLiteral("tone.wav"));
        QVERIFY(writeTone(own));
        MusicController &music = ui.rig.services->music();
        music.selectFromDevice(QUrl::fromLocalFile(own));
        QTRY_VERIFY(music.isOn());
        if (ringing)
            ui.ring(81);

        ui.openShell();
        if (QTest::currentTestFailed())
            return;
        BackgroundMusicHost *host = ui.host();
        QTest::qWait(500); // the first update runs once the shell is complete
        QVERIFY(!host->playing());
        QVERIFY(host->music()->loadedPath().isEmpty());

        if (hidden)
            ui.lifecycle.update(Qt::ApplicationActive, true, false);
        if (ringing)
            ui.rig.engine.stop(81);
        QTRY_VERIFY(host->playing());
        QCOMPARE(host->music()->loadedPath(), music.path());
        QVERIFY(ui.advances());
    }

private:
    test::DevServiceProcess m_service;
};

QTEST_MAIN(TestBackgroundMusicScreen)
#include "tst_background_music_screen.moc"
