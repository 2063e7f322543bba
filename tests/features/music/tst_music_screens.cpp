// The music tab through the real shell over a generated folder of real songs: the folder choice, playing a
// song from the songs tab, the mini player, now playing with its seek bar and queue, a new playlist from a
// song's actions, search typing and closing the mini player.

#include "app/alarm_listener.h"
#include "app/gate_router.h"
#include "app/gate_wiring.h"
#include "core/theme/app_colors.h"
#include "core/theme/system_color_scheme.h"
#include "core/utils/dates.h"
#include "data/local/local_store.h"
#include "data/repositories/planner_repository.h"
#include "services/alarm/alarm_engine.h"
#include "services/music/music_texts.h"
#include "services/permission_service.h"
#include "services/reminder_scheduler.h"
#include "state/music/music_library_controller.h"
#include "state/music/stored_library.h"
#include "state/player/player_controller.h"
#include "state/shared/planner_controller.h"
#include "state/shared/services.h"
#include "state/shared/theme_controller.h"
#include "state/task/catalog_picker_model.h"

#include "app_window_rig.h"
#include "line_order.h"
#include "broken_box.h"
#include "core/messages.h"
#include "fake_alarm_services.h"
#include "memory_secret_store.h"
#include "planner_records.h"
#include "quick_items.h"
#include "services/motion/motion_preference.h"
#include "screen_rig.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>
#include <QThread>
#include <QThreadPool>
#include <QAccessible>
#include <QSemaphore>
#include <QScopeGuard>
#include <QStyleHints>
#include <QElapsedTimer>
#include <QProcess>

#include <functional>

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

QString makeFolder(const QString &path, bool tagged = false)
{
    QProcess script;
    QStringList args{QStringLiteral(VORELA_SOURCE_DIR "/scripts/make_music_folder.py")};
    if (tagged)
        args.append(QStringLiteral("--tags"));
    args.append(path);
    script.start(QStringLiteral("python3"), args);
    if (!script.waitForFinished(60'000) || script.exitCode() != 0)
        return {};
    return path;
}

// The first visible item named `name` at or below `root`.
QQuickItem *findItem(QQuickItem *root, const char *name)
{
    QList<QQuickItem *> all;
    collect(root, QString::fromLatin1(name), all);
    for (QQuickItem *item : all) {
        if (item->isVisible())
            return item;
    }
    return nullptr;
}

QPointF centre(QQuickItem *item)
{
    return item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)) : QPointF();
}

// Whether the item stays at one place in the window over a few frames (a sheet has finished sliding in).
bool settled(QQuickItem *item)
{
    if (!item)
        return false;
    const QPointF before = item->mapToScene(QPointF(0, 0));
    QTest::qWait(80);
    return item->mapToScene(QPointF(0, 0)) == before;
}

// A mouse drag in small steps, as a hand makes it.
void drag(AppWindowRig &app, QPointF from, QPointF to, int steps = 16)
{
    QTest::mousePress(app.window, Qt::LeftButton, {}, from.toPoint());
    for (int i = 1; i <= steps; ++i) {
        QTest::mouseMove(app.window, (from + (to - from) * (double(i) / steps)).toPoint());
        QTest::qWait(10);
    }
    QTest::mouseRelease(app.window, Qt::LeftButton, {}, to.toPoint());
}

} // namespace

class TestMusicScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testing::useShippedLook();
    }
    void init() { testing::installQmlWarningGuard(); }
    void chooseFolderPlayAndNowPlaying();
    void screenshots();

    void playlistsRenameDeleteAndPick();
    void reducedMotionJumps();
    void pullToRefreshRescans();
    void knownLibraryStaysShownWhileItRescans();
    void keptLibraryShowsAtOnceAndTheRescanCorrectsIt();
    void rescanThatFindsTheShownSongsDrawsNothing();
    void rowRippleIsMadeAtTheFirstHover();
    void searchPromptKeepsTheRowsUnderItOutOfReach();
    void songRowsNamedOnceAssistiveTechnologyListens();
    void songRowsShowTheirFilesCovers();
    void queueDragScrollsAtTheEdge();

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
    MusicLibraryController &library = app.rig.services->musicLibrary();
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
    const QString folder = makeFolder(app.rig.dir.filePath(QStringLiteral("Music")));
    QVERIFY(!folder.isEmpty());
    QVERIFY(openMusic(app, folder));
    MusicLibraryController &library = app.rig.services->musicLibrary();
    PlayerController &player = app.rig.services->player();
    QVERIFY(library.songCount() > 1);
    // The generated songs last a second or three: one song on repeat, so that none ends and moves the queue on
    // between a step and its check.
    player.cycleRepeat();
    player.cycleRepeat();
    QVERIFY(player.state().repeat == PlayerRepeat::one);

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

    // A message shown over now playing (a song that did not open) floats above the transport row, clear of
    // ⏮ ⏯ ⏭; closed, the page gives the bottom back to the shell's bar.
    QQuickItem *buttons = app.find("nowPlayingButtons");
    QVERIFY(buttons);
    Messages::instance().showMessage(musictexts::cannotOpen(QStringLiteral("آهنگ")), 60'000);
    QQuickItem *snack = app.find("snackBarBox");
    QTRY_VERIFY(snack->isVisible());
    QTRY_VERIFY(settled(snack));
    const qreal snackBottom = snack->mapToScene(QPointF(0, snack->height())).y();
    const qreal buttonsTop = buttons->mapToScene(QPointF(0, 0)).y();
    QVERIFY2(snackBottom <= buttonsTop,
             qPrintable(QStringLiteral("the message ends at %1, the buttons begin at %2").arg(snackBottom).arg(buttonsTop)));
    QVERIFY(snackBottom >= buttonsTop - 40); // just above them, not far up the page
    Messages::instance().hideMessage();
    QTRY_VERIFY(!snack->isVisible());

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
    // After the drag the bar follows the position again.
    player.seek(length / 5);
    QTRY_VERIFY(slider->property("value").toDouble() < 0.4);

    // The queue sheet, with the second song current and paused so that no song ends under the drags (the
    // songs are a few seconds long).
    player.jumpTo(1);
    QTRY_VERIFY(player.playing());
    player.pause();
    QTRY_VERIFY(!player.playing() && !player.loading());
    QCOMPARE(player.queueIndex(), 1);
    app.click(app.find("queueAction"));
    QTRY_VERIFY(app.findAnywhere("queueList"));
    QQuickItem *queueList = app.findAnywhere("queueList");
    const int n = library.songCount();
    QTRY_COMPARE(queueList->property("count").toInt(), n);
    QVERIFY(n >= 5);
    const auto row = [&](int i) { return app.findAnywhere(QStringLiteral("queueRow_%1").arg(i)); };
    const auto handle = [&](int i) { return app.findAnywhere(QStringLiteral("queueHandle_%1").arg(i)); };
    const auto queueIds = [&] {
        QList<qint64> ids;
        for (const QVariant &song : player.queueSongs())
            ids << song.toMap().value(QStringLiteral("id")).toLongLong();
        return ids;
    };
    QTRY_VERIFY(app.inWindow(row(n - 1)) && app.inWindow(row(0)));
    // The sheet has stopped rising: the rows stay where they are read.
    QTRY_VERIFY(settled(row(0)));
    const qint64 currentId = player.currentVariant().value("id").toLongLong();

    // The current row is dragged by its equaliser two places down: it stays current, and the header follows.
    drag(app, centre(handle(1)), centre(row(3)));
    QTRY_COMPARE(player.queueIndex(), 3);
    QCOMPARE(player.currentVariant().value("id").toLongLong(), currentId);
    QCOMPARE(app.findAnywhere("queueHeaderPosition")->property("text").toString(),
             QStringLiteral("۴ از ") + vorela::toPersianDigits(QString::number(n)));
    // The last row to the top; the model's rows follow the queue.
    const qint64 lastId = queueIds().last();
    drag(app, centre(handle(n - 1)), centre(row(0)) - QPointF(0, 20));
    QTRY_COMPARE(queueIds().first(), lastId);
    QCOMPARE(player.queueIndex(), 4);
    QTRY_COMPARE(row(0)->property("song").toMap().value("id").toLongLong(), lastId);

    // A swipe with the mouse removes a row other than the current one; the current song stays current.
    app.window->grabWindow();
    const QPointF start = centre(row(0)) - QPointF(row(0)->width() / 3, 0);
    drag(app, start, start + QPointF(row(0)->width() * 0.7, 0));
    QTRY_COMPARE(player.queueLength(), n - 1);
    QVERIFY(!queueIds().contains(lastId));
    QCOMPARE(player.queueIndex(), 3);
    QCOMPARE(player.currentVariant().value("id").toLongLong(), currentId);
    // The current row cannot be swiped.
    app.window->grabWindow();
    const QPointF onCurrent = centre(row(3)) - QPointF(row(3)->width() / 3, 0);
    drag(app, onCurrent, onCurrent + QPointF(row(3)->width() * 0.7, 0));
    QTest::qWait(400);
    QCOMPARE(player.queueLength(), n - 1);

    // Delete removes the focused row, never the current one.
    queueList->forceActiveFocus();
    queueList->setProperty("currentIndex", 3);
    QTest::keyClick(app.window, Qt::Key_Delete);
    QCOMPARE(player.queueLength(), n - 1);
    queueList->setProperty("currentIndex", 0);
    const qint64 firstId = queueIds().first();
    QTest::keyClick(app.window, Qt::Key_Delete);
    QTRY_COMPARE(player.queueLength(), n - 2);
    QVERIFY(!queueIds().contains(firstId));
    QCOMPARE(player.currentVariant().value("id").toLongLong(), currentId);
    QTest::keyClick(app.window, Qt::Key_Escape);
    QTRY_VERIFY(!app.findAnywhere("queueList"));

    // Space on the play button toggles playback; Escape closes now playing. (While the keyboard is in use a
    // focused button takes its Space first: on the queue button it would open the sheet again.)
    QCOMPARE(app.depth(), 2);
    app.find("playButton")->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(app.window, Qt::Key_Space);
    QTRY_VERIFY(player.playing() || player.loading());
    QTest::keyClick(app.window, Qt::Key_Space);
    QTRY_VERIFY(!player.playing());
    app.find("nowPlayingScreen")->forceActiveFocus();
    QTest::keyClick(app.window, Qt::Key_Escape);
    QTRY_COMPARE(app.depth(), 1);
    QTRY_COMPARE(app.window->property("pageMessageInset").toReal(), -1.0);

    // A new playlist from a song's actions.
    QQuickItem *actions = app.find("songActions");
    QVERIFY(actions);
    auto *nameDialog = actions->findChild<QObject *>(QStringLiteral("playlistNameDialog"));
    QVERIFY(nameDialog);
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
    QTRY_VERIFY(app.find("musicSearchResults")->property("count").toInt() >= 1);
    QTest::keyClick(app.window, Qt::Key_Escape);
    QTRY_VERIFY(!app.find("musicSearchField")->isVisible());

    // Closing the mini player forgets the queue: the strip goes and the stored queue is deleted.
    app.click(app.find("miniClose"));
    QTRY_VERIFY(!player.hasSong());
    QTRY_COMPARE(app.find("miniPlayerSlot")->height(), 0.0);
    QVERIFY(app.rig.store->get(QStringLiteral("player_queue")).is_null());
    Q_UNUSED(mini);
}

void TestMusicScreens::playlistsRenameDeleteAndPick()
{
    App app;
    QVERIFY(app.window);
    const QString folder = makeFolder(app.rig.dir.filePath(QStringLiteral("Music")));
    QVERIFY(openMusic(app, folder));
    MusicLibraryController &library = app.rig.services->musicLibrary();
    QQuickItem *tabs = app.find("musicTabs");

    // A row whose file does not decode: the snack bar names it, and playback moves past it.
    const QVariantList sorted = library.sortedSongs();
    int broken = -1;
    for (int i = 0; i < sorted.size(); ++i) {
        if (sorted.at(i).toMap().value("title").toString() == QLatin1String("broken"))
            broken = i;
    }
    QVERIFY(broken >= 0);
    app.click(app.find(QStringLiteral("songTile_%1").arg(broken)));
    QTRY_COMPARE_WITH_TIMEOUT(app.find("snackBarText")->property("text").toString(), musictexts::cannotOpen(QStringLiteral("broken")), 10'000);
    app.rig.services->player().stop(true);

    // The playlists tab: the hint while there are none, then a new playlist by name (trimmed).
    tabs->setProperty("currentIndex", 2);
    QTRY_VERIFY(app.find("playlistsHint") && app.find("playlistsHint")->isVisible());
    app.click(app.find("newPlaylistRow"));
    QTRY_VERIFY(app.findAnywhere("playlistNameField") && app.findAnywhere("playlistNameField")->hasActiveFocus());
    app.type(QStringLiteral("  صبح  "));
    app.click(app.findAnywhere("playlistNameSave"));
    QTRY_COMPARE(library.state().playlists.size(), 1);
    QCOMPARE(library.state().playlists.first().name, QStringLiteral("صبح"));
    QTRY_VERIFY(!app.find("playlistsHint")->isVisible());
    QTRY_VERIFY(!app.findAnywhere("playlistNameField"));

    // A right click on a song row opens its actions; "add to a playlist" picks the one just made.
    tabs->setProperty("currentIndex", 0);
    QTRY_VERIFY(app.find("songTile_0") && app.find("songTile_0")->isVisible());
    app.window->grabWindow();
    QTest::mouseClick(app.window, Qt::RightButton, {}, centre(app.find("songTile_0")).toPoint());
    QTRY_VERIFY(app.inWindow(app.findAnywhere("actionAddToPlaylist")));
    QTRY_VERIFY(!app.findAnywhere("actionRemoveFromPlaylist")); // not on a playlist's page
    app.click(app.findAnywhere("actionAddToPlaylist"));
    QTRY_VERIFY(app.inWindow(app.findAnywhere("pickPlaylist_0")));
    app.click(app.findAnywhere("pickPlaylist_0"));
    QTRY_COMPARE(library.state().playlists.first().songIds.size(), 1);
    QTRY_COMPARE(app.find("snackBarText")->property("text").toString(), QStringLiteral("به «\u2068صبح\u2069» اضافه شد"));

    // Its page: the name, one song; renamed with blanks around the new name, the title follows at once.
    tabs->setProperty("currentIndex", 2);
    QTRY_VERIFY(app.find("playlistRow_0") && app.find("playlistRow_0")->isVisible());
    app.click(app.find("playlistRow_0"));
    QTRY_VERIFY(app.find("songGroupScreen"));
    QTRY_COMPARE(app.depth(), 2);
    QTRY_COMPARE(app.find("groupTitle")->property("text").toString(), QStringLiteral("صبح"));
    QVERIFY(app.find("groupSummary")->property("text").toString().startsWith(QStringLiteral("۱ آهنگ")));
    app.click(app.find("playlistMenuButton"));
    QTRY_VERIFY(app.inWindow(app.findAnywhere("playlistRename")));
    app.click(app.findAnywhere("playlistRename"));
    QQuickItem *field = nullptr;
    QTRY_VERIFY((field = app.findAnywhere("playlistNameField")) && field->hasActiveFocus());
    QCOMPARE(field->property("text").toString(), QStringLiteral("صبح"));
    field->setProperty("text", QString());
    app.type(QStringLiteral(" شب "));
    QTest::keyClick(app.window, Qt::Key_Return);
    QTRY_COMPARE(app.find("groupTitle")->property("text").toString(), QStringLiteral("شب"));
    QCOMPARE(library.state().playlists.first().name, QStringLiteral("شب"));

    // Removing its only song from the row's actions leaves the page with the empty text and no play buttons.
    QTRY_VERIFY(!app.findAnywhere("playlistNameField"));
    QQuickItem *group = app.find("songGroupScreen");
    QQuickItem *tile = nullptr;
    QTRY_VERIFY((tile = findItem(group, "songTile_0")) != nullptr);
    app.click(findItem(tile, "songActionsButton"));
    QTRY_VERIFY(app.inWindow(app.findAnywhere("actionRemoveFromPlaylist")));
    app.click(app.findAnywhere("actionRemoveFromPlaylist"));
    QTRY_VERIFY(library.state().playlists.first().songIds.isEmpty());
    QTRY_VERIFY(app.find("groupEmpty")->isVisible());
    QVERIFY(!app.find("groupPlayAll")->isEnabled());
    QVERIFY(app.find("groupSummary")->property("text").toString().startsWith(QStringLiteral("۰ آهنگ")));

    // A delete the disk refuses keeps the playlist and its page, and tells the general message.
    QVERIFY(testing::breakWritesOf(app.rig.store->meta()));
    // The actions sheet is modal until it has begun to close: a click before then lands on its dim layer (under
    // load the menu button's click was eaten that way).
    QObject *sheet = app.find("groupSongActions")->findChild<QObject *>(QStringLiteral("songActionsSheet"));
    QVERIFY(sheet);
    QTRY_VERIFY(!sheet->property("visible").toBool());
    app.click(app.find("playlistMenuButton"));
    QTRY_VERIFY(app.inWindow(app.findAnywhere("playlistDelete")));
    app.click(app.findAnywhere("playlistDelete"));
    QTRY_VERIFY(app.inWindow(app.findAnywhere("confirmAccept")));
    app.click(app.findAnywhere("confirmAccept"));
    QTRY_COMPARE(app.find("snackBarText")->property("text").toString(), boundary::generalFailureText());
    QCOMPARE(library.state().playlists.size(), 1);
    QVERIFY(app.find("songGroupScreen"));
}

void TestMusicScreens::reducedMotionJumps()
{
    App app;
    QVERIFY(app.window);
    const QString folder = makeFolder(app.rig.dir.filePath(QStringLiteral("Music")));
    QVERIFY(openMusic(app, folder));
    PlayerController &player = app.rig.services->player();
    app.click(app.find("songTile_0"));
    QTRY_VERIFY(player.playing());

    // With motion: the artwork flies in from the mini player, and pausing shrinks it over a while.
    app.click(app.find("miniTitle"));
    QTRY_VERIFY(app.find("nowPlayingScreen"));
    QTRY_VERIFY(app.findAnywhere("artworkFlyer"));
    QTRY_VERIFY(!app.findAnywhere("artworkFlyer"));
    QQuickItem *art = app.find("nowPlayingArt");
    QTRY_COMPARE(art->opacity(), 1.0);
    player.pause();
    QTRY_VERIFY(!player.playing());
    QVERIFY(art->scale() > 0.9);
    QTRY_COMPARE(art->scale(), 0.88);
    QTest::keyClick(app.window, Qt::Key_Escape);
    QTRY_COMPARE(app.depth(), 1);

    // Reduced: no flight, and the scale jumps with the state.
    MotionPreference::desktop().applySetting(QStringLiteral("org.gnome.desktop.interface"),
                                             QStringLiteral("enable-animations"), false);
    QVERIFY(MotionPreference::desktop().reduced());
    app.click(app.find("miniTitle"));
    QTRY_VERIFY(app.find("nowPlayingScreen"));
    art = app.find("nowPlayingArt");
    QCOMPARE(art->opacity(), 1.0);
    for (int i = 0; i < 20; ++i) {
        QVERIFY(!app.findAnywhere("artworkFlyer"));
        QTest::qWait(20);
    }
    player.pause();
    QTRY_VERIFY(!player.playing());
    QCOMPARE(art->scale(), 0.88);
    MotionPreference::desktop().applySetting(QStringLiteral("org.gnome.desktop.interface"),
                                             QStringLiteral("enable-animations"), true);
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
        // A tagged folder: titles, artists, albums and covers from the files.
        const QString music = makeFolder(app.rig.dir.filePath(QStringLiteral("Music")), true);
        QVERIFY(openMusic(app, music));
        auto tagsShown = [&app] {
            for (const Song &song : app.rig.services->musicLibrary().state().songs) {
                if (song.title == QStringLiteral("باران پاییزی"))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(tagsShown(), 20'000);
        // The row of a song whose artist is in Latin letters reads from the right: the artist, then its length.
        QQuickItem *subtitle = nullptr;
        QTRY_VERIFY([&] {
            for (QQuickItem *item : app.findShown(QStringLiteral("songSubtitle"))) {
                if (item->property("text").toString().contains(QStringLiteral("The Lanterns")))
                    subtitle = item;
            }
            return subtitle != nullptr;
        }());
        const QString line = subtitle->property("text").toString();
        const testing::LineOrder order(line, subtitle->property("font").value<QFont>());
        QVERIFY(order.rightToLeft());
        QVERIFY(testing::LineOrder::rightOf(order.span(QStringLiteral("The Lanterns")),
                                            order.span(line.indexOf(QStringLiteral("The Lanterns")) + 13, line.size())));
        app.click(app.find("songTile_0"));
        QTRY_VERIFY(app.rig.services->player().hasSong());
        QTest::qWait(600);
        QVERIFY(app.window->grabWindow().save(QStringLiteral("%1/music-songs-%2.png").arg(folder, theme)));
        // The search: its prompt (the results' rows laid out under it, unseen), then the results of two letters.
        app.click(app.find("musicSearchToggle"));
        QTRY_VERIFY(app.find("musicSearchField")->hasActiveFocus());
        QTest::qWait(600);
        QVERIFY(app.window->grabWindow().save(QStringLiteral("%1/music-search-prompt-%2.png").arg(folder, theme)));
        app.type(QStringLiteral("با"));
        QTest::qWait(600);
        QVERIFY(app.window->grabWindow().save(QStringLiteral("%1/music-search-results-%2.png").arg(folder, theme)));
        QTest::keyClick(app.window, Qt::Key_Escape);
        QTRY_VERIFY(!app.find("musicSearchField")->isVisible());
        const QString album = app.rig.services->musicLibrary().albums().value(0).toMap().value("name").toString();
        QMetaObject::invokeMethod(app.find("musicPlayerScreen"), "openGroup", Q_ARG(QVariant, QStringLiteral("album")),
                                  Q_ARG(QVariant, album), Q_ARG(QVariant, album));
        QTRY_VERIFY(app.find("songGroupScreen"));
        QTRY_COMPARE(app.depth(), 2);
        QTest::qWait(600);
        QVERIFY(app.window->grabWindow().save(QStringLiteral("%1/music-group-%2.png").arg(folder, theme)));
        QMetaObject::invokeMethod(app.window, "popPage");
        QTRY_COMPARE(app.depth(), 1);
        app.click(app.find("miniTitle"));
        QTRY_VERIFY(app.find("nowPlayingScreen"));
        QTest::qWait(600);
        QVERIFY(app.window->grabWindow().save(QStringLiteral("%1/now-playing-%2.png").arg(folder, theme)));
        app.click(app.find("queueAction"));
        QTRY_VERIFY(app.findAnywhere("queueList"));
        QTest::qWait(600);
        QVERIFY(app.window->grabWindow().save(QStringLiteral("%1/queue-sheet-%2.png").arg(folder, theme)));
        app.rig.services->player().stop(true);
    }
}

// The songs list drawn past its top by the mouse and let go scans the folder again; a short pull does not.
void TestMusicScreens::pullToRefreshRescans()
{
    App app;
    QVERIFY(app.window);
    const QString folder = makeFolder(app.rig.dir.filePath(QStringLiteral("Music")));
    QVERIFY(openMusic(app, folder));
    MusicLibraryController &library = app.rig.services->musicLibrary();
    QQuickItem *list = app.find("songList");
    QVERIFY(list);
    QSignalSpy changes(&library, &MusicLibraryController::stateChanged);
    auto drag = [&](int distance) {
        const QPoint from = list->mapToScene(QPointF(list->width() / 2, 80)).toPoint();
        QTest::mousePress(app.window, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 20; ++step) {
            QTest::qWait(16);
            QTest::mouseMove(app.window, from + QPoint(0, distance * step / 20));
        }
        QTest::mouseRelease(app.window, Qt::LeftButton, {}, from + QPoint(0, distance));
    };
    bool rescanned = false;
    auto watch = connect(&library, &MusicLibraryController::stateChanged, this, [&] {
        rescanned = rescanned || library.status() == MusicLibraryController::Loading;
    });
    drag(40);
    QTest::qWait(300);
    QVERIFY(!rescanned);
    drag(400);
    QTRY_VERIFY(rescanned);
    QTRY_COMPARE(library.status(), MusicLibraryController::Ready);
    disconnect(watch);
}

// A scan over the library already held (what every new music screen starts) leaves the songs shown, with a thin
// bar over the app bar's edge once it has run a second; the busy screen is for a scan with nothing known: the first one, and one of
// another folder.
void TestMusicScreens::knownLibraryStaysShownWhileItRescans()
{
    App app;
    QVERIFY(app.window);
    const QString folder = makeFolder(app.rig.dir.filePath(QStringLiteral("Music")));
    const QString other = makeFolder(app.rig.dir.filePath(QStringLiteral("Other")));
    QVERIFY(!folder.isEmpty() && !other.isEmpty());
    QVERIFY(QTest::qWaitFor([&] { return app.find("mainShell") != nullptr; }));
    QMetaObject::invokeMethod(app.find("mainShell"), "openTab", Q_ARG(QVariant, QStringLiteral("music")));
    QTRY_VERIFY(app.find("musicPickFolder") && app.find("musicPickFolder")->isVisible());
    MusicLibraryController &library = app.rig.services->musicLibrary();
    QQuickItem *screen = app.find("musicPlayerScreen");
    QVERIFY(screen);
    auto busy = [&] { return findItem(screen, "musicStopScan") != nullptr; };
    auto songsShown = [&] { return findItem(screen, "songTile_0") != nullptr; };
    auto bar = [&] { return app.find("musicRefreshing")->property("active").toBool(); };

    app.click(app.find("musicPickFolder"));
    QTRY_VERIFY(library.picking());
    library.answerFolderPick(QUrl::fromLocalFile(folder));
    QCOMPARE(library.status(), MusicLibraryController::Loading);
    QVERIFY(!library.refreshing());
    QVERIFY(busy());
    QTRY_VERIFY(library.status() == MusicLibraryController::Ready && songsShown());
    QVERIFY(!bar());

    // A rescan that ends within a second changes nothing on the screen: no bar comes and goes.
    library.load(false);
    QVERIFY(library.refreshing());
    bool barSeen = false;
    while (library.status() == MusicLibraryController::Loading) {
        barSeen = barSeen || bar();
        QTest::qWait(5);
    }
    QVERIFY(!barSeen);
    QVERIFY(songsShown());

    // A slow one (the folder's listing held for 1.5 s) shows the bar after its first second, over the songs.
    ScanOptions slow;
    slow.beforeListing = [root = folder](const QString &listed) {
        if (listed == root)
            QThread::msleep(1500);
    };
    library.source().setScanOptions(slow);
    library.load(false);
    QCOMPARE(library.status(), MusicLibraryController::Loading);
    QVERIFY(library.refreshing());
    QVERIFY(!busy());
    QVERIFY(songsShown());
    QVERIFY(findItem(screen, "musicSearchToggle"));
    QVERIFY(!bar());
    QTRY_VERIFY_WITH_TIMEOUT(bar(), 1400);
    QVERIFY(songsShown());
    if (const QString shots = qEnvironmentVariable("VORELA_SCREENSHOT_DIR"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        QVERIFY(app.window->grabWindow().save(shots + QStringLiteral("/music-rescanning.png")));
    }
    QTRY_COMPARE(library.status(), MusicLibraryController::Ready);
    QVERIFY(songsShown());
    QVERIFY(!bar());
    library.source().setScanOptions({});

    library.load(true);
    QTRY_VERIFY(library.picking());
    library.answerFolderPick(QUrl::fromLocalFile(other));
    QCOMPARE(library.status(), MusicLibraryController::Loading);
    QVERIFY(!library.refreshing());
    QVERIFY(busy());
    QTRY_VERIFY(library.status() == MusicLibraryController::Ready && songsShown());
    app.window->grabWindow(); // a frame of the rescanned list draws without a warning
}

// After a restart the music tab shows the songs the last run's scan found at its first frame, neither the busy
// state nor an empty library, while the folder is scanned again behind them; a song whose file went meanwhile is
// taken off the screen once that scan ends. A kept list that does not read shows the busy state of a first scan.
void TestMusicScreens::keptLibraryShowsAtOnceAndTheRescanCorrectsIt()
{
    App app;
    QVERIFY(app.window);
    const QString folder = makeFolder(app.rig.dir.filePath(QStringLiteral("Music")));
    QVERIFY(!folder.isEmpty());
    LocalStore &store = *app.rig.store;
    store.set(QLatin1String(FolderMusicSource::folderKey), Json(folder.toStdString()));
    // As the last run left it: the folder's songs as its scan found them, kept beside the store.
    const QList<Song> before = FolderMusicSource::scanFolder(folder, {}, {}).songs;
    QVERIFY(before.size() >= 3);
    QString account;
    if (const auto id = store.getString(QLatin1String(storekeys::storeAccount)))
        account = *id;
    QVERIFY(storedlibrary::write(MusicLibraryController::storedLibraryPath(store), {account, folder, before},
                                 storedlibrary::nextTicket()));
    const Song gone = before.first();
    QVERIFY(QFile::remove(QUrl(gone.uri).toLocalFile()));

    MusicLibraryController &library = app.rig.services->musicLibrary();
    auto gate = std::make_shared<QSemaphore>(0);
    const auto release = qScopeGuard([gate] { gate->release(1000); });
    ScanOptions held;
    held.beforeListing = [gate, folder](const QString &listed) {
        if (listed == folder)
            gate->acquire();
    };
    library.source().setScanOptions(held);
    QVERIFY(QTest::qWaitFor([&] { return app.find("mainShell") != nullptr; }));
    QMetaObject::invokeMethod(app.find("mainShell"), "openTab", Q_ARG(QVariant, QStringLiteral("music")));
    QQuickItem *screen = app.find("musicPlayerScreen");
    QVERIFY(screen);
    auto busy = [&] { return findItem(screen, "musicStopScan") != nullptr; };
    auto titleShown = [&](const QString &title) {
        for (QQuickItem *tile : app.findShown(QStringLiteral("songTile_0"))) {
            if (tile->property("title").toString() == title)
                return true;
        }
        return false;
    };
    // Reading the kept list is no busy state either.
    QVERIFY(!busy());
    QTRY_VERIFY(titleShown(gone.title));
    QVERIFY(!busy());
    QCOMPARE(library.status(), MusicLibraryController::Loading);
    QVERIFY(library.refreshing());
    QCOMPARE(library.songCount(), before.size());
    QVERIFY(findItem(screen, "musicSearchToggle"));
    QVERIFY(findItem(screen, "musicTabs"));

    gate->release();
    QTRY_COMPARE(library.status(), MusicLibraryController::Ready);
    QCOMPARE(library.songCount(), before.size() - 1);
    QTRY_VERIFY(!titleShown(gone.title) && titleShown(before.at(1).title));
    library.source().setScanOptions({});

    // A damaged list: the folder is scanned afresh behind the busy state. (The controller that goes first waits
    // for its own writes of the list.)
    app.rig.services->discardAccountState();
    QFile kept(MusicLibraryController::storedLibraryPath(store));
    QVERIFY(kept.open(QIODevice::ReadWrite));
    QVERIFY(kept.seek(40));
    QCOMPARE(kept.write("damage"), 6);
    kept.close();
    MusicLibraryController &again = app.rig.services->musicLibrary();
    again.source().setScanOptions(held);
    again.load(false);
    QTRY_VERIFY(!again.restoring());
    QCOMPARE(again.status(), MusicLibraryController::Loading);
    QVERIFY(!again.refreshing());
    QCOMPARE(again.songCount(), 0);
    QTRY_VERIFY(busy());
    gate->release();
    QTRY_COMPARE(again.status(), MusicLibraryController::Ready);
    QCOMPARE(again.songCount(), before.size() - 1);
    again.source().setScanOptions({});

    // Signing out with the music tab open (through the start-up's own wiring of the session to the account's
    // state) deletes the kept list once its last write has landed; nothing of it comes back after.
    QTRY_VERIFY(storedlibrary::read(MusicLibraryController::storedLibraryPath(store)).has_value());
    QCOMPARE(app.router->sessionStatus(), GateRouter::SessionStatus::LoggedIn);
    // (The rig's session is not signed in: the wiring's first look at it already signs the shell out.)
    wireGates(*app.router, *app.rig.services);
    app.router->setSessionStatus(GateRouter::SessionStatus::LoggedOut);
    QCOMPARE(app.router->sessionStatus(), GateRouter::SessionStatus::LoggedOut);
    QVERIFY(!QFile::exists(MusicLibraryController::storedLibraryPath(store)));
    QTest::qWait(200);
    QThreadPool::globalInstance()->waitForDone(5000);
    QVERIFY(!QFile::exists(MusicLibraryController::storedLibraryPath(store)));
}

// A returning user's music tab settles once its kept songs are drawn, and the rescan behind them, finding the same
// songs, draws nothing more: the states kept for a scan with nothing known (busy, empty, folder choice) are not made
// behind the songs, so its end changes nothing on the screen, and the tab makes no background picture of its own
// (the shell's is behind it) to decode.
void TestMusicScreens::rescanThatFindsTheShownSongsDrawsNothing()
{
    App app;
    QVERIFY(app.window);
    const QString folder = makeFolder(app.rig.dir.filePath(QStringLiteral("Music")));
    QVERIFY(!folder.isEmpty());
    LocalStore &store = *app.rig.store;
    store.set(QLatin1String(FolderMusicSource::folderKey), Json(folder.toStdString()));
    // As a previous run leaves the store: the folder scanned, its files' lengths and tags read, its songs kept.
    qsizetype kept = 0;
    {
        MusicLibraryController previous(store);
        bool headers = false;
        connect(&previous, &MusicLibraryController::headerLengthsRead, this, [&headers] { headers = true; });
        previous.load(false);
        QTRY_VERIFY_WITH_TIMEOUT(previous.status() == MusicLibraryController::Ready && headers, 20'000);
        QThreadPool::globalInstance()->waitForDone(10'000);
        kept = previous.songCount();
    }
    QVERIFY(kept >= 3);
    QVERIFY(QFile::exists(MusicLibraryController::storedLibraryPath(store)));
    MusicLibraryController &library = app.rig.services->musicLibrary();
    auto gate = std::make_shared<QSemaphore>(0);
    const auto release = qScopeGuard([gate] { gate->release(1000); });
    ScanOptions held;
    held.beforeListing = [gate, folder](const QString &listed) {
        if (listed == folder)
            gate->acquire();
    };
    library.source().setScanOptions(held);
    int frames = 0;
    connect(app.window, &QQuickWindow::frameSwapped, this, [&frames] { ++frames; });
    // Still: no frame for `ms`, within five seconds.
    const auto stillFor = [&](int ms) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 5000) {
            const int before = frames;
            QTest::qWait(ms);
            if (frames == before)
                return true;
        }
        return false;
    };
    QVERIFY(QTest::qWaitFor([&] { return app.find("mainShell") != nullptr; }));
    QVERIFY(stillFor(300));
    QMetaObject::invokeMethod(app.find("mainShell"), "openTab", Q_ARG(QVariant, QStringLiteral("music")));
    QQuickItem *screen = app.find("musicPlayerScreen");
    QVERIFY(screen);
    QTRY_VERIFY(findItem(screen, "songTile_0") && library.refreshing());
    QVERIFY(stillFor(400));
    QCOMPARE(library.status(), MusicLibraryController::Loading);
    QVERIFY(!findItem(screen, "backgroundPicture"));

    const int before = frames;
    gate->release();
    QTRY_COMPARE(library.status(), MusicLibraryController::Ready);
    QCOMPARE(library.songCount(), kept);
    QTest::qWait(500);
    QCOMPARE(frames, before);
    QVERIFY(findItem(screen, "songTile_0"));
    library.source().setScanOptions({});
}

// A song row makes the style's ripple only when it is first hovered (at rest it shows nothing, and made with the
// row it cost an image as large as the row's diagonal); from then on the row lights up under the pointer as the
// style's rows do.
void TestMusicScreens::rowRippleIsMadeAtTheFirstHover()
{
    // Rows follow the pointer as on a desktop (the offscreen platform asks for no hover effects).
    QStyleHints *hints = QGuiApplication::styleHints();
    const bool hoverBefore = hints->useHoverEffects();
    hints->setUseHoverEffects(true);
    const auto restoreHover = qScopeGuard([hints, hoverBefore] { hints->setUseHoverEffects(hoverBefore); });
    App app;
    QVERIFY(app.window);
    const QString folder = makeFolder(app.rig.dir.filePath(QStringLiteral("Music")));
    QVERIFY(openMusic(app, folder));
    QTest::mouseMove(app.window, QPoint(5, 5));
    const auto ripples = [](QQuickItem *root) {
        int n = 0;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            n += item->inherits("QQuickMaterialRipple") ? 1 : 0;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(root);
        return n;
    };
    // The row's own ripple is in its background (its buttons have theirs). The rows the pointer never crossed
    // (it clicked the folder choice where the rows now are) have none.
    const auto backgroundOf = [](QQuickItem *row) { return row->property("background").value<QQuickItem *>(); };
    QQuickItem *tile = nullptr;
    QTRY_VERIFY(app.findShown(QStringLiteral("songTile_3")).value(0));
    for (int row = 0; row < 4 && !tile; ++row) {
        QQuickItem *candidate = app.findShown(QStringLiteral("songTile_%1").arg(row)).value(0);
        if (candidate && ripples(backgroundOf(candidate)) == 0)
            tile = candidate;
    }
    QVERIFY(tile);
    QQuickItem *background = backgroundOf(tile);
    // A point of the row's own background, between its texts and its buttons.
    const QPointF inRow = tile->mapToScene(QPointF(tile->width() / 2, 6));
    // The point's colour once the window is still (the shell's picture comes in behind the rows after its start).
    const auto steady = [&] {
        QColor now = app.window->grabWindow().pixelColor(inRow.toPoint());
        for (int i = 0; i < 50; ++i) {
            QTest::qWait(150);
            const QColor next = app.window->grabWindow().pixelColor(inRow.toPoint());
            if (next == now)
                break;
            now = next;
        }
        return now;
    };
    const QColor atRest = steady();
    QTest::mouseMove(app.window, inRow.toPoint());
    QTRY_VERIFY(tile->property("hovered").toBool());
    QTRY_COMPARE(ripples(background), 1);
    const QColor lit = steady();
    QVERIFY(lit != atRest);
    QTest::mouseMove(app.window, QPoint(5, 5));
    QTRY_COMPARE(app.window->grabWindow().pixelColor(inRow.toPoint()), atRest);
}

// Before the first letter the results list keeps its rows made under the prompt, unseen: a press where a row
// lies plays nothing, Tab and Shift+Tab pass over the rows, and a screen reader finds the list invisible. The
// first letter shows the results, which then take presses as any list does.
void TestMusicScreens::searchPromptKeepsTheRowsUnderItOutOfReach()
{
    App app;
    QVERIFY(app.window);
    const QString folder = makeFolder(app.rig.dir.filePath(QStringLiteral("Music")));
    QVERIFY(openMusic(app, folder));
    PlayerController &player = app.rig.services->player();
    app.click(app.find("musicSearchToggle"));
    QTRY_VERIFY(app.find("musicSearchField")->hasActiveFocus());
    QQuickItem *results = app.find("musicSearchResults");
    QVERIFY(results);
    QQuickItem *list = nullptr;
    QTRY_VERIFY((list = findItem(results, "songList")) != nullptr);
    // Made and laid out, visible to the scene, drawn at no opacity.
    QQuickItem *row = nullptr;
    QTRY_VERIFY((row = findItem(results, "songTile_0")) != nullptr);
    QCOMPARE(list->opacity(), 0.0);

    const auto inside = [list](QQuickItem *item) {
        for (; item; item = item->parentItem()) {
            if (item == list)
                return true;
        }
        return false;
    };
    app.click(row);
    QTest::qWait(200);
    QVERIFY(!player.hasSong());
    for (const bool back : {false, true}) {
        app.find("musicSearchField")->forceActiveFocus();
        for (int press = 0; press < 12; ++press) {
            QTest::keyClick(app.window, Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            QVERIFY2(!inside(app.window->activeFocusItem()), back ? "Shift+Tab reached a hidden row" : "Tab reached a hidden row");
        }
    }
    QAccessibleInterface *listReader = QAccessible::queryAccessibleInterface(list);
    QVERIFY(listReader);
    QVERIFY(listReader->state().invisible);

    app.find("musicSearchField")->forceActiveFocus();
    const QString title = row->property("title").toString();
    app.type(title.left(2));
    QTRY_COMPARE(list->opacity(), 1.0);
    QVERIFY(!QAccessible::queryAccessibleInterface(list)->state().invisible);
    QQuickItem *first = findItem(results, "songTile_0");
    QVERIFY(first && first->isVisible());
    QVERIFY(first->property("title").toString().contains(title.left(2), Qt::CaseInsensitive)
            || first->property("artist").toString().contains(title.left(2), Qt::CaseInsensitive));
    app.click(first);
    QTRY_VERIFY(player.hasSong());
    player.stop(true);
}

// A song row is named by its labels only while assistive technology listens: rows that fill anew with every
// keystroke of a search walk no labels when nothing would hear them. Rows made before a screen reader starts
// get their names when it does, and the names follow the rows' songs from then on.
void TestMusicScreens::songRowsNamedOnceAssistiveTechnologyListens()
{
    QAccessible::setActive(false);
    App app;
    QVERIFY(app.window);
    const QString folder = makeFolder(app.rig.dir.filePath(QStringLiteral("Music")));
    QVERIFY(openMusic(app, folder));
    QQuickItem *row = nullptr;
    QTRY_VERIFY((row = app.find("songTile_0")) != nullptr && row->isVisible());
    const auto nameOf = [](QQuickItem *item) {
        return QAccessible::queryAccessibleInterface(item)->text(QAccessible::Name);
    };
    QCOMPARE(nameOf(row), QString());

    QAccessible::setActive(true);
    const auto spoken = [](QQuickItem *tile) {
        return tile->property("title").toString() + QStringLiteral("، ")
               + findItem(tile, "songSubtitle")->property("text").toString();
    };
    QTRY_COMPARE(nameOf(row), spoken(row));

    // The search fills the same rows with other songs: their names follow.
    app.click(app.find("musicSearchToggle"));
    QTRY_VERIFY(app.find("musicSearchField")->hasActiveFocus());
    QQuickItem *results = app.find("musicSearchResults");
    QQuickItem *first = nullptr;
    QTRY_VERIFY((first = findItem(results, "songTile_0")) != nullptr);
    const QString before = first->property("title").toString();
    QString other;
    for (int i = 1; i < 40 && other.isEmpty(); ++i) {
        QQuickItem *tile = findItem(results, ("songTile_" + QByteArray::number(i)).constData());
        if (tile && tile->property("title").toString() != before)
            other = tile->property("title").toString();
    }
    QVERIFY(!other.isEmpty());
    app.type(other);
    QTRY_COMPARE(first->property("title").toString(), other);
    QTRY_COMPARE(nameOf(first), spoken(first));
    QAccessible::setActive(false);
}

// A row whose file holds a cover shows it, decoded at the row's size, in place of the placeholder; a search that
// fills the row with another song shows that song's cover or none.
void TestMusicScreens::songRowsShowTheirFilesCovers()
{
    App app;
    QVERIFY(app.window);
    QVERIFY(openMusic(app, makeFolder(app.rig.dir.filePath(QStringLiteral("Music")), true)));
    // The titles from the files' tags first: a title searched for below is one the library keeps.
    QTRY_VERIFY_WITH_TIMEOUT([&app] {
        for (const Song &song : app.rig.services->musicLibrary().state().songs) {
            if (song.title == QStringLiteral("باران پاییزی"))
                return true;
        }
        return false;
    }(), 20'000);
    const auto coverShown = [&app](QQuickItem *root) -> QQuickItem * {
        for (int i = 0; i < 12; ++i) {
            QQuickItem *tile = findItem(root, ("songTile_" + QByteArray::number(i)).constData());
            QQuickItem *cover = tile ? findItem(tile, "songCover") : nullptr;
            if (cover && cover->property("ready").toBool() && cover->isVisible())
                return tile;
        }
        return nullptr;
    };
    QQuickItem *tile = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((tile = coverShown(app.find("musicSongsTab"))) != nullptr, 20'000);
    QCOMPARE(findItem(tile, "songCover")->property("decodedSize").toSize(), QSize(48, 48));

    app.click(app.find("musicSearchToggle"));
    QTRY_VERIFY(app.find("musicSearchField")->hasActiveFocus());
    app.type(tile->property("title").toString());
    QQuickItem *results = app.find("musicSearchResults");
    QTRY_VERIFY_WITH_TIMEOUT(coverShown(results) != nullptr, 20'000);
}

// A queue longer than the sheet: a row dragged to the sheet's bottom edge and held there carries the list on,
// so it lands past the rows that were in view.
void TestMusicScreens::queueDragScrollsAtTheEdge()
{
    App app;
    QVERIFY(app.window);
    QVERIFY(openMusic(app, makeFolder(app.rig.dir.filePath(QStringLiteral("Music")))));
    PlayerController &player = app.rig.services->player();
    Song base;
    for (const Song &song : app.rig.services->musicLibrary().state().songs) {
        if (song.title == QStringLiteral("Song"))
            base = song;
    }
    QList<Song> many;
    for (int i = 0; i < 40; ++i) {
        Song song = base;
        song.id = 5000 + i;
        song.title = QStringLiteral("song %1").arg(i);
        many.append(song);
    }
    player.playList(many);
    QTRY_VERIFY(player.playing());
    player.pause();
    QTRY_VERIFY(!player.playing() && !player.loading());
    app.click(app.find("miniTitle"));
    QTRY_COMPARE(app.depth(), 2);
    QTRY_VERIFY(app.find("nowPlayingScreen") && app.find("queueAction"));
    QTRY_VERIFY(settled(app.find("queueAction")));
    app.window->grabWindow();
    app.click(app.find("queueAction"));
    QTRY_VERIFY(app.findAnywhere("queueList"));
    QQuickItem *list = app.findAnywhere("queueList");
    QTRY_COMPARE(list->property("count").toInt(), 40);
    QTRY_VERIFY(app.findAnywhere("queueHandle_1") && settled(app.findAnywhere("queueHandle_1")));
    const qreal before = list->property("contentY").toReal();

    const QPoint from = centre(app.findAnywhere("queueHandle_1")).toPoint();
    const QPoint edge(from.x(), list->mapToScene(QPointF(0, list->height() - 8)).toPoint().y());
    QTest::mousePress(app.window, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 10; ++step) {
        QTest::qWait(16);
        QTest::mouseMove(app.window, from + (edge - from) * step / 10);
    }
    QTest::qWait(1200); // held at the edge
    QTest::mouseMove(app.window, edge);
    QTest::mouseRelease(app.window, Qt::LeftButton, {}, edge);
    QVERIFY2(list->property("contentY").toReal() > before + 300,
             qPrintable(QStringLiteral("the list stood at %1").arg(list->property("contentY").toReal())));
    qsizetype at = -1;
    const QVariantList queued = player.queueSongs();
    for (qsizetype i = 0; i < queued.size(); ++i) {
        if (queued[i].toMap().value(QStringLiteral("id")).toLongLong() == 5001)
            at = i;
    }
    QVERIFY2(at > 12, qPrintable(QString::number(at)));
    player.stop(true);
}

QTEST_MAIN(TestMusicScreens)
#include "tst_music_screens.moc"
