// The music tab through the real shell over a generated folder of real songs: the folder choice, playing a
// song from the songs tab, the mini player, now playing with its seek bar and queue, a new playlist from a
// song's actions, search typing and closing the mini player.

#include "app/alarm_listener.h"
#include "app/gate_router.h"
#include "core/theme/app_colors.h"
#include "core/theme/fonts.h"
#include "core/theme/system_color_scheme.h"
#include "state/theme_controller.h"
#include "data/local/local_store.h"
#include "data/repositories/planner_repository.h"
#include "services/alarm/alarm_engine.h"
#include "services/permission_service.h"
#include "services/reminder_scheduler.h"
#include "state/catalog_picker_model.h"
#include "state/planner_controller.h"
#include "state/services.h"
#include "state/music_library_controller.h"
#include "state/player_controller.h"
#include "core/utils/dates.h"

#include "fake_alarm_services.h"
#include "memory_secret_store.h"
#include "planner_records.h"
#include "app_window_rig.h"
#include "quick_items.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>
#include <QProcess>

Q_IMPORT_QML_PLUGIN(VorelaPlugin)

using namespace vorela;
using namespace vorela::testing;

namespace {

const QDate kToday(2026, 12, 15);

// The application window over a store of its own, signed in, on this test's day.
struct App : AppWindowRig
{
    explicit App(const char *themeChoice = "dark", QSize size = QSize(1000, 860))
        : AppWindowRig(QDateTime(kToday, QTime(9, 0)), themeChoice, size)
    {
    }
};

QString makeFolder(const QString &path)
{
    QProcess script;
    script.start(QStringLiteral("python3"), {QStringLiteral(VORELA_SOURCE_DIR "/scripts/make_music_folder.py"), path});
    if (!script.waitForFinished(60'000) || script.exitCode() != 0)
        return {};
    return path;
}

} // namespace

class TestMusicScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        fonts::load();
    }
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/"))); }
    void chooseFolderPlayAndNowPlaying();
    void screenshots();

private:
    // The shell on the music tab with the folder chosen and scanned.
    bool openMusic(App &app, const QString &folder);
};

bool TestMusicScreens::openMusic(App &app, const QString &folder)
{
    if (!QTest::qWaitFor([&] { return app.find("mainShell") != nullptr; }))
        return false;
    QMetaObject::invokeMethod(app.find("mainShell"), "openTab", Q_ARG(QVariant, QStringLiteral("music")));
    if (!QTest::qWaitFor([&] { return app.find("musicPickFolder") && app.find("musicPickFolder")->isVisible(); }))
        return false;
    MusicLibraryController &library = app.services->musicLibrary();
    app.click(app.find("musicPickFolder"));
    // The folder dialog is the desktop's; the test answers it as the dialog would.
    if (!QTest::qWaitFor([&] { return library.picking(); }))
        return false;
    library.answerFolderPick(QUrl::fromLocalFile(folder));
    return QTest::qWaitFor([&] { return library.status() == MusicLibraryController::Ready && app.find("songTile_0"); }, 20'000);
}

void TestMusicScreens::chooseFolderPlayAndNowPlaying()
{
    App app;
    QVERIFY(app.window);
    const QString folder = makeFolder(app.dir.filePath(QStringLiteral("Music")));
    QVERIFY(!folder.isEmpty());
    QVERIFY(openMusic(app, folder));
    MusicLibraryController &library = app.services->musicLibrary();
    PlayerController &player = app.services->player();
    QVERIFY(library.songCount() > 1);

    // Nothing plays yet: the mini player takes no height.
    QCOMPARE(app.find("miniPlayerSlot")->height(), 0.0);

    // A tap on the second row plays the songs tab from there through the real song player.
    app.click(app.find("songTile_1"));
    QTRY_VERIFY(player.hasSong());
    QCOMPARE(player.queueIndex(), 1);
    QCOMPARE(player.queueLength(), library.songCount());
    QTRY_VERIFY_WITH_TIMEOUT(player.playing(), 10'000);
    QQuickItem *mini = app.find("miniPlayer");
    QTRY_VERIFY(app.find("miniPlayerSlot")->height() > 0);
    QCOMPARE(app.find("miniTitle")->property("text").toString(), player.currentVariant().value("title").toString());

    // The mini player opens now playing over the whole window.
    app.click(app.find("miniTitle"));
    QTRY_COMPARE(app.depth(), 2);
    QTRY_VERIFY(app.find("nowPlayingScreen"));
    QCOMPARE(app.find("nowPlayingScreen")->width(), qreal(app.window->width()));
    QCOMPARE(app.find("nowPlayingTitle")->property("text").toString(), player.currentVariant().value("title").toString());
    QCOMPARE(app.find("queuePosition")->property("text").toString(),
             QStringLiteral("۲ از ") + vorela::toPersianDigits(QString::number(library.songCount())));

    // The seek bar knows the learned length and seeks to the middle.
    QQuickItem *slider = app.find("seekSlider");
    QTRY_VERIFY(player.durationMs() > 0);
    QTRY_VERIFY(slider->isEnabled());
    const qint64 length = player.durationMs();
    QMetaObject::invokeMethod(app.find("nowPlayingScreen"), "forceActiveFocus");
    app.window->grabWindow();
    const QPointF middle = slider->mapToScene(QPointF(slider->width() / 2, slider->height() / 2));
    QTest::mouseClick(app.window, Qt::LeftButton, {}, middle.toPoint());
    QTRY_VERIFY(std::abs(player.positionMs() - length / 2) < length / 5);

    // The queue sheet shows the queue with the current row marked.
    app.click(app.find("queueAction"));
    QTRY_VERIFY(app.findAnywhere("queueList"));
    QTRY_COMPARE(app.findAnywhere("queueList")->property("count").toInt(), library.songCount());
    QTest::keyClick(app.window, Qt::Key_Escape);
    QTRY_VERIFY(!app.findAnywhere("queueList"));

    // Space toggles playback on now playing; Escape closes it.
    app.find("nowPlayingScreen")->forceActiveFocus();
    QTest::keyClick(app.window, Qt::Key_Space);
    QTRY_VERIFY(!player.playing());
    app.find("nowPlayingScreen")->forceActiveFocus();
    QTest::keyClick(app.window, Qt::Key_Escape);
    QTRY_COMPARE(app.depth(), 1);

    // A new playlist from a song's actions.
    QQuickItem *actions = app.find("songActions");
    QVERIFY(actions);
    QVERIFY(QMetaObject::invokeMethod(actions, "openFor", Q_ARG(QVariant, QVariant(library.sortedSongs().value(0)))));
    auto *nameDialog = actions->findChild<QObject *>(QStringLiteral("playlistNameDialog"));
    QVERIFY(nameDialog);
    QTest::keyClick(app.window, Qt::Key_Escape); // the menu
    QVERIFY(QMetaObject::invokeMethod(actions, "newPlaylistFor", Q_ARG(QVariant, QVariant(library.sortedSongs().value(0)))));
    QTRY_VERIFY(app.findAnywhere("playlistNameField"));
    QTRY_VERIFY(app.findAnywhere("playlistNameField")->hasActiveFocus());
    app.type(QString::fromUtf8("<b>شب</b>"));
    QMetaObject::invokeMethod(nameDialog, "accept");
    QTRY_COMPARE(library.state().playlists.size(), 1);
    QCOMPARE(library.state().playlists.first().name, QString::fromUtf8("<b>شب</b>"));
    QCOMPARE(library.state().playlists.first().songIds.size(), 1);

    // Search: a space typed into the field is text, not play/pause; the results follow the text.
    QTRY_VERIFY(!nameDialog->property("visible").toBool());
    app.click(app.find("musicSearchToggle"));
    QTRY_VERIFY(app.find("musicSearchField")->hasActiveFocus());
    const QString title = library.sortedSongs().value(0).toMap().value("title").toString();
    // Settled on paused first: the songs are a few seconds long, and a Space pressed as one ends (between it
    // and the next one's load) plays rather than pauses, so the state read here could still change by itself.
    player.pause();
    QTRY_VERIFY(!player.playing() && !player.loading());
    const bool wasPlaying = player.playing();
    app.type(title.left(3));
    QTest::keyClick(app.window, Qt::Key_Space);
    QCOMPARE(app.find("musicSearchField")->property("text").toString(), title.left(3) + QLatin1Char(' '));
    QTest::qWait(300);
    QCOMPARE(player.playing(), wasPlaying);
    QTRY_VERIFY(app.find("musicSearchResults")->property("songs").toList().size() >= 1);
    QTest::keyClick(app.window, Qt::Key_Escape);
    QTRY_VERIFY(!app.find("musicSearchField")->isVisible());

    // Closing the mini player forgets the queue: the strip goes and the stored queue is deleted.
    app.click(app.find("miniClose"));
    QTRY_VERIFY(!player.hasSong());
    QTRY_COMPARE(app.find("miniPlayerSlot")->height(), 0.0);
    QVERIFY(app.store->get(QStringLiteral("player_queue")).is_null());
    Q_UNUSED(mini);
}

void TestMusicScreens::screenshots()
{
    const QString folder = qEnvironmentVariable("VORELA_SCREENSHOT_DIR");
    if (folder.isEmpty())
        QSKIP("set VORELA_SCREENSHOT_DIR to save screenshots");
    QDir().mkpath(folder);
    for (const char *theme : {"dark", "light"}) {
        App app(theme, QSize(900, 900));
        QVERIFY(app.window);
        const QString music = makeFolder(app.dir.filePath(QStringLiteral("Music")));
        QVERIFY(openMusic(app, music));
        app.click(app.find("songTile_0"));
        QTRY_VERIFY(app.services->player().hasSong());
        QTest::qWait(600);
        QVERIFY(app.window->grabWindow().save(QStringLiteral("%1/music-songs-%2.png").arg(folder, theme)));
        app.click(app.find("miniTitle"));
        QTRY_VERIFY(app.find("nowPlayingScreen"));
        QTest::qWait(600);
        QVERIFY(app.window->grabWindow().save(QStringLiteral("%1/now-playing-%2.png").arg(folder, theme)));
        app.click(app.find("queueAction"));
        QTRY_VERIFY(app.findAnywhere("queueList"));
        QTest::qWait(600);
        QVERIFY(app.window->grabWindow().save(QStringLiteral("%1/queue-sheet-%2.png").arg(folder, theme)));
        app.services->player().stop(true);
    }
}

QTEST_MAIN(TestMusicScreens)
#include "tst_music_screens.moc"
