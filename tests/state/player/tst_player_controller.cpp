// The player controller over a song player driven by hand, hand-fired timers and a real alarm engine on a
// manual clock.

#include "core/clock.h"
#include "data/local/local_store.h"
#include "fake_alarm_services.h"
#include "fake_song_player.h"
#include "services/alarm/alarm_engine.h"
#include "services/music/music_texts.h"
#include "state/music/music_library_controller.h"
#include "state/player/player_controller.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace vorela;
using namespace std::chrono_literals;

namespace {

// Drives PlayerController through whole situations: song ends, failed opens, sleep fades, alarms
// and restarts. A test gives the controller a command, then plays the backend's part through the
// fake player (tick, finish, failed, durationChanged) or fires a timer, and reads the published
// state and the fake's lists of loads, plays, seeks and volumes. Rig ties the parts together over
// one store in a temporary folder, and its make() builds a new controller on that same store,
// which serves as a restart. Skips after a failed open are queued, so settle() has to run before
// their result is read. The id given here fixes title, address and date, so song(2).uri can be
// compared with what was loaded.
Song song(qint64 id, qint64 durationMs = 0)
{
    Song s;
    s.id = id;
    s.title = QStringLiteral("song %1").arg(id);
    s.uri = QStringLiteral("file:///music/%1.mp3").arg(id);
    s.durationMs = durationMs;
    s.dateAdded = 1000 + id;
    return s;
}

// These songs have length 0, which stands for unknown: they count as played at 30 s, and their
// position is not capped.
QList<Song> songs(std::initializer_list<qint64> ids)
{
    QList<Song> out;
    for (qint64 id : ids)
        out.append(song(id));
    return out;
}

// Member order matters: the controller comes last and so is destroyed first, while the store,
// engine, clock and library it uses still exist. The temporary folder comes first and goes last.
struct Rig
{
    QTemporaryDir dir;
    LocalStore store{dir.path()};
    ManualClock clock{QDateTime(QDate(2026, 12, 15), QTime(22, 0))};
    DesktopAlarmEngine engine{clock, std::make_unique<testing::FakeNotifier>(), std::make_unique<testing::FakeRingPlayer>()};
    std::unique_ptr<MusicLibraryController> library;
    // Borrowed pointers: the controller receives the owning ones, so an entry is valid as long as
    // the controller that asked for it. A new controller's timers replace the entries with the
    // same purpose.
    QHash<QString, ManualOneShotTimer *> timers;
    // Null until the controller asks for a player, which it does not do at construction. Tests
    // that set failing or holdLoads therefore play something first.
    testing::FakeSongPlayer *player = nullptr;
    std::unique_ptr<PlayerController> controller;

    Rig()
    {
        store.init();
        MusicLibraryController::Options options;
        options.readHeaderLengths = false;
        library = std::make_unique<MusicLibraryController>(store, options);
        make();
    }

    void make()
    {
        // Destroyed before the new one is built. The plain assignment at the end would construct
        // first, and the new controller would read the store before the old one had saved its
        // position on the way out.
        controller.reset();
        player = nullptr;
        PlayerController::Dependencies deps;
        deps.store = &store;
        deps.alarms = &engine;
        deps.clock = &clock;
        deps.library = [this] { return library.get(); };
        // Keeps a plain pointer before giving the player away, so the test can go on steering an
        // object the controller owns.
        deps.createPlayer = [this] {
            auto made = std::make_unique<testing::FakeSongPlayer>();
            player = made.get();
            return made;
        };
        deps.timers = [this](const QString &purpose) {
            auto timer = std::make_unique<ManualOneShotTimer>(purpose);
            timers.insert(purpose, timer.get());
            return timer;
        };
        controller = std::make_unique<PlayerController>(std::move(deps));
    }

    // The purpose must be one the controller has asked for, such as "sleep" or "fade"; an unknown
    // name gives a null pointer, which is dereferenced here.
    ManualOneShotTimer &timer(const char *purpose) { return *timers.value(QLatin1String(purpose)); }
    const MusicPlayerState &state() const { return controller->state(); }
    // -1 stands for an empty queue; the songs in these tests have positive ids.
    qint64 currentId() const { return state().queue.currentSong() ? state().queue.currentSong()->id : -1; }

    // The alarm is set for the clock's present time, so check() finds it due without the clock
    // being moved.
    void ring(int id = 77)
    {
        AlarmRequest request;
        request.id = id;
        request.at = clock.now();
        engine.set(request);
        engine.check();
        QVERIFY(engine.isRinging(id));
    }
    // The id must match the one given to ring(); tests with a second alarm pass 78 to both.
    void silence(int id = 77) { engine.stop(id); }
    // Lets skipped songs' queued opens run.
    static void settle()
    {
        // One pass is not enough, because handling a failed open can queue the next one. Ten
        // passes cover the three songs in a row that the longest chain here needs.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
};

} // namespace

// Each test, and each row of a data table, builds its own Rig, so no stored queue, mode or play
// count carries over.
class TestPlayerController : public QObject
{
    Q_OBJECT

private slots:
    void endOfSong_data();
    void endOfSong();
    void sleepFadeSteps();
    void alarmDuringTheFadeEndsTheSleep();
    void userActionCancelsTheFade();
    void countThresholds_data();
    void countThresholds();
    void previousWithinThreeSeconds_data();
    void previousWithinThreeSeconds();
    void failingSongsAreEachTriedOnce();
    void skipAfterFailureKeepsTheCallersWish();
    void playAfterFailedLoadDoesNotResumeTheOldFile();
    void positionBelongsToTheCurrentSong();
    void positionShownIsTheNewSongsAtOnce();
    void seekBeforeAnyPlayerIsKept();
    void alarmHoldsPlayback();
    void alarmWhileASongOpens();
    void pauseDuringTheHoldDropsIt();
    void musicPausedBeforeTheAlarmStaysPaused();
    void storedModes_data();
    void storedModes();
    void badSpeedsAreRefused();
    void emptyQueueOperations();
    void learnedLengthReachesQueueLibraryAndCache();
    void forgettingTheAccount();
    void restartRestoresQueueAndPosition();
    void aSongFailingWhilePlayingIsSkippedAndTold();
    void aLateLengthGoesToItsOwnSong();
    void aSeekWhileOpeningIsMadeOnceOpen();
    void aboutToPlayOnlyWhenPlaybackIsWanted();
    void theNewestQueueIsStored();
};

void TestPlayerController::endOfSong_data()
{
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<bool>("sleepAfter");
    QTest::addColumn<bool>("last");
    QTest::addColumn<qint64>("current");
    QTest::addColumn<bool>("playing");

    // Three repeat modes, first or last song, with and without the sleep request: twelve rows.
    for (const char *repeat : {"off", "all", "one"}) {
        for (bool last : {false, true}) {
            const qint64 from = last ? 3 : 1;
            // Sleeping after the song beats the repeat mode: in all six rows the same song stays
            // current and playback stops, even with repeat one.
            QTest::addRow("%s, %s, sleep after", repeat, last ? "last" : "first") << repeat << true << last << from << false;
            qint64 next = last ? 1 : 2;
            // Only the last song with repeat off ends playback. For the last song, "off" gives
            // song 1 not playing, "all" gives song 1 playing, and "one" is corrected below to song
            // 3 playing.
            bool playing = !(last && QByteArray(repeat) == "off");
            if (QByteArray(repeat) == "one")
                next = from;
            QTest::addRow("%s, %s", repeat, last ? "last" : "first") << repeat << false << last << next << playing;
        }
    }
}

void TestPlayerController::endOfSong()
{
    QFETCH(QString, repeat);
    QFETCH(bool, sleepAfter);
    QFETCH(bool, last);
    QFETCH(qint64, current);
    QFETCH(bool, playing);
    Rig rig;
    rig.controller->playList(songs({1, 2, 3}), last ? 2 : 0);
    // There is no direct setter in use here, so the mode is stepped until its text matches; from
    // "off" two steps reach "one".
    while (rig.controller->repeatText() != repeat)
        rig.controller->cycleRepeat();
    if (sleepAfter)
        rig.controller->sleepAfterThisSong();
    QVERIFY(rig.state().playing);
    // Taken after playList() has started the song, so a later difference comes from the song's end
    // alone.
    const int playsBefore = rig.player->plays;
    rig.player->finish();
    Rig::settle();
    QCOMPARE(rig.currentId(), current);
    QCOMPARE(rig.state().playing, playing);
    // The request holds for one song; left set, it would stop the next one as well.
    QVERIFY(!rig.state().sleepAfterSong);
    // When the same song stays current it is rewound with a seek to 0 instead of being loaded
    // again.
    if (sleepAfter || repeat == QLatin1String("one"))
        QCOMPARE(rig.player->seeks.last(), 0);
    if (!playing && !sleepAfter) {
        // The first song is opened, not played.
        QCOMPARE(rig.player->loads.last(), song(1).uri + QStringLiteral("@0"));
        QCOMPARE(rig.player->plays, playsBefore);
    }
}

void TestPlayerController::sleepFadeSteps()
{
    Rig rig;
    rig.controller->playList(songs({1, 2}));
    rig.controller->setSleepTimer(5min);
    QCOMPARE(*rig.state().sleepAt, rig.clock.now().addSecs(300));
    QCOMPARE(rig.timer("sleep").interval(), 5min);
    rig.player->volumes.clear();
    // fire() returns whether the timer was armed, which is also what ends the loop below.
    QVERIFY(rig.timer("sleep").fire());
    QVERIFY(!rig.state().sleepAt);
    int steps = 0;
    while (rig.timer("fade").fire())
        ++steps;
    // Six volumes from five firings: the sleep timer itself makes the first step to 0.8, four fade
    // firings go down to almost zero, and the fifth pauses and sets the volume back to 1.0 for the
    // next play.
    QCOMPARE(steps, 5);
    // The odd digits come from subtracting 0.2 again and again. Working out 1 - n * 0.2 instead
    // gives 0.3999999999999999 at the third step, not 0.4000000000000001, and would fail.
    const QList<double> expected{0.8, 0.6000000000000001, 0.4000000000000001, 0.20000000000000007, 5.551115123125783e-17, 1.0};
    QCOMPARE(rig.player->volumes.size(), expected.size());
    // Compared with == because QCOMPARE treats nearly equal doubles as equal; 17 digits show the
    // exact value on a mismatch.
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(rig.player->volumes[i] == expected[i], qPrintable(QString::number(rig.player->volumes[i], 'g', 17)));
    QVERIFY(!rig.state().playing);
    QCOMPARE(rig.currentId(), 1);
}

void TestPlayerController::alarmDuringTheFadeEndsTheSleep()
{
    Rig rig;
    rig.controller->playList(songs({1, 2}));
    rig.controller->setSleepTimer(1min);
    rig.timer("sleep").fire();
    // The volume is now about 0.6: one step from the sleep timer and one from this firing.
    rig.timer("fade").fire();
    rig.ring();
    QVERIFY(!rig.state().playing);
    QCOMPARE(rig.player->volume(), 1.0);
    // The alarm finishes the sleep rather than holding the song. Were the hold set, silencing the
    // alarm would start the music again for someone asleep.
    QVERIFY(!rig.state().pausedByAlarm);
    QVERIFY(!rig.timer("fade").isActive());
    rig.silence();
    Rig::settle();
    // Music put to sleep stays asleep.
    QVERIFY(!rig.state().playing);
}

void TestPlayerController::userActionCancelsTheFade()
{
    Rig rig;
    rig.controller->playList(songs({1, 2}));
    rig.controller->setSleepTimer(1min);
    rig.timer("sleep").fire();
    rig.timer("fade").fire();
    QVERIFY(rig.player->volume() < 0.7);
    // A seek is enough to show that the user is awake: the volume returns at once and the song
    // plays on, no longer put to sleep.
    rig.controller->seek(1000);
    QCOMPARE(rig.player->volume(), 1.0);
    QVERIFY(!rig.timer("fade").isActive());
    QVERIFY(rig.state().playing);
}

void TestPlayerController::countThresholds_data()
{
    QTest::addColumn<qint64>("durationMs");
    QTest::addColumn<qint64>("below");
    QTest::addColumn<qint64>("at");

    // Nine tenths of 20,000 ms is 18,000 ms, so 17,999 must not count.
    QTest::newRow("20 s counts at 18 s") << qint64(20'000) << qint64(17'999) << qint64(18'000);
    // Nine tenths of 32,999 is 29,699.1, cut down to 29,699.
    QTest::newRow("32.999 s at nine tenths") << qint64(32'999) << qint64(29'698) << qint64(29'699);
    // Nine tenths would be 29,700 here, yet 30,000 is expected: from 33 s on the fixed limit
    // applies. Taking the smaller of the two values would break this row.
    QTest::newRow("33 s at 30 s") << qint64(33'000) << qint64(29'999) << qint64(30'000);
    QTest::newRow("unknown length at 30 s") << qint64(0) << qint64(29'999) << qint64(30'000);
}

void TestPlayerController::countThresholds()
{
    QFETCH(qint64, durationMs);
    QFETCH(qint64, below);
    QFETCH(qint64, at);
    Rig rig;
    rig.controller->playList({song(1, durationMs), song(2)});
    rig.player->tick(below);
    QCOMPARE(rig.library->state().plays.value(1), 0);
    // A pause and a resume count the song once.
    rig.controller->pause();
    // Reaching the threshold while paused must not count; the same position counts once playback
    // is on again.
    rig.player->tick(at);
    QCOMPARE(rig.library->state().plays.value(1), 0);
    rig.controller->play();
    rig.player->tick(at);
    // Further ticks past the threshold must not count the same play again.
    rig.player->tick(at + 5000);
    QCOMPARE(rig.library->state().plays.value(1), 1);
    QCOMPARE(rig.library->state().recent, (QList<qint64>{1}));
}

void TestPlayerController::previousWithinThreeSeconds_data()
{
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("current");
    QTest::newRow("2.9 s: the previous song, wrapping") << qint64(2900) << qint64(3);
    // The limit is inclusive: at exactly 3,000 ms the queue still goes back, from song 1 round to
    // song 3 even with repeat off. From 3,001 ms on the current song restarts.
    QTest::newRow("3.0 s: the previous song") << qint64(3000) << qint64(3);
    QTest::newRow("3.1 s: the start of this one") << qint64(3100) << qint64(1);
}

void TestPlayerController::previousWithinThreeSeconds()
{
    QFETCH(qint64, position);
    QFETCH(qint64, current);
    Rig rig;
    rig.controller->playList(songs({1, 2, 3}));
    rig.player->tick(position);
    rig.controller->previous();
    QCOMPARE(rig.currentId(), current);
    // Restarting is a seek in the open song, not a change of song.
    if (current == 1)
        QCOMPARE(rig.player->seeks.last(), 0);
}

void TestPlayerController::failingSongsAreEachTriedOnce()
{
    Rig rig;
    QSignalSpy failed(rig.controller.get(), &PlayerController::openFailed);
    // Plays one good song first so that the fake player exists and can be told which files fail.
    rig.controller->playList(songs({9}));
    for (qint64 id : {1, 2, 3})
        rig.player->failing.append(song(id).uri);
    rig.player->loads.clear();
    rig.controller->playList(songs({1, 2, 3}));
    Rig::settle();
    QCOMPARE(rig.player->loads.size(), 3);
    // Three loads of three different files: the skipping goes once round the queue and ends, where
    // otherwise it would circle for as long as all songs fail.
    QCOMPARE(QSet<QString>(rig.player->loads.begin(), rig.player->loads.end()).size(), 3);
    QVERIFY(!rig.state().loading);
    QVERIFY(!rig.state().playing);
    QVERIFY(rig.state().stopped); // nothing left to resume: stopped, not paused
    QCOMPARE(failed.size(), 3);
    // Each song's failure is told once.
    rig.controller->next();
    Rig::settle();
    QCOMPARE(failed.size(), 3);
}

void TestPlayerController::skipAfterFailureKeepsTheCallersWish()
{
    Rig rig;
    // Index 2 is song 3, the last one, so its end wraps to the failing song 1.
    rig.controller->playList(songs({1, 2, 3}), 2);
    rig.player->failing.append(song(1).uri);
    const int plays = rig.player->plays;
    // The last song ends with repeat off: the first is opened without playing; it fails, so the second is.
    rig.player->finish();
    Rig::settle();
    QCOMPARE(rig.currentId(), 2);
    QVERIFY(!rig.state().loading);
    QVERIFY(!rig.state().playing);
    // The wish not to play has to travel with the skip from song 1 to song 2; otherwise a failed
    // open would start music after the queue had ended.
    QCOMPARE(rig.player->plays, plays);
}

void TestPlayerController::playAfterFailedLoadDoesNotResumeTheOldFile()
{
    Rig rig;
    // Leaves song 1 open and paused in the player, the old file that a bare resume would bring
    // back.
    rig.controller->playList(songs({1}));
    rig.controller->pause();
    rig.player->failing.append(song(5).uri);
    rig.controller->playList(songs({5}));
    Rig::settle();
    const int plays = rig.player->plays;
    rig.player->loads.clear();
    rig.controller->play();
    Rig::settle();
    // Play has to open song 5 again from the start, as the player does not hold it. The file still
    // fails, so the number of plays stays the same.
    QCOMPARE(rig.player->loads, QStringList{song(5).uri + QStringLiteral("@0")});
    QCOMPARE(rig.player->plays, plays);
}

void TestPlayerController::positionBelongsToTheCurrentSong()
{
    Rig rig;
    rig.controller->playList(songs({1, 2}));
    rig.player->tick(42'000);
    rig.controller->pause();
    QCOMPARE(rig.controller->savedPositionMs(), 42'000);
    rig.controller->next();
    // Carrying the 42 s over would make song 2 resume in the wrong place.
    QCOMPARE(rig.controller->savedPositionMs(), 0);
}

// Right after a change of song the song player still reports the song before: the position shown is the new
// song's from the change on, told at once, and never beyond the length shown beside it.
void TestPlayerController::positionShownIsTheNewSongsAtOnce()
{
    Rig rig;
    rig.controller->playList({song(1, 5'000), song(2, 1'000)});
    rig.player->tick(2'500);
    QCOMPARE(rig.controller->positionMs(), 2'500);
    rig.player->holdLoads = true; // the new song's open has not answered yet
    QSignalSpy positions(rig.controller.get(), &PlayerController::positionChanged);
    // What a screen reads at each change it is told of.
    QList<QPair<qint64, qint64>> shown;
    // Reads position and length together inside the signal, which catches a mixed pair that a look
    // after next() would miss.
    const auto read = [&] { shown.append({rig.controller->positionMs(), rig.controller->durationMs()}); };
    connect(rig.controller.get(), &PlayerController::stateChanged, this, read);
    connect(rig.controller.get(), &PlayerController::positionChanged, this, read);
    rig.controller->next();
    QCOMPARE(rig.controller->durationMs(), 1'000);
    QVERIFY(!positions.isEmpty());
    QVERIFY(!shown.isEmpty());
    for (const auto &[position, length] : std::as_const(shown)) {
        // Changes still showing the old length may show the old 2,500 ms. Once the length is
        // 1,000, the position has to be 0.
        if (length == 1'000)
            QCOMPARE(position, 0);
    }
    QCOMPARE(rig.controller->positionMs(), 0);
    rig.player->answerHeld();
    QCOMPARE(rig.controller->positionMs(), 0);
    // A backend reporting a little past the end shows the end.
    rig.player->tick(1'400);
    // The reported 1,400 ms is capped to the known length of 1,000 ms.
    QCOMPARE(rig.controller->positionMs(), 1'000);
}

void TestPlayerController::seekBeforeAnyPlayerIsKept()
{
    Rig rig;
    rig.controller->playList(songs({1, 2}));
    rig.controller->stop();
    // The new controller has read its queue but created no player, so the seek has nothing to act
    // on and must be remembered.
    rig.make(); // a restart: the stored queue, no song player yet
    QCOMPARE(rig.currentId(), 1);
    QSignalSpy positions(rig.controller.get(), &PlayerController::positionChanged);
    rig.controller->seek(7000);
    QCOMPARE(positions.size(), 1);
    QCOMPARE(rig.controller->positionMs(), 7000);
    rig.controller->play();
    // The kept position is given to the load as its starting point, shown after the @.
    QCOMPARE(rig.player->loads.last(), song(1).uri + QStringLiteral("@7000"));
}

void TestPlayerController::alarmHoldsPlayback()
{
    Rig rig;
    rig.ring();
    // Neither a tap nor a media key plays over a ringing alarm.
    rig.controller->playList(songs({1, 2}));
    // The request to play is not lost: it becomes a hold, and the song starts when the alarm is
    // silenced.
    QVERIFY(!rig.state().playing);
    QCOMPARE(rig.player->plays, 0);
    QVERIFY(rig.state().pausedByAlarm);
    rig.controller->next();
    QCOMPARE(rig.player->plays, 0);
    rig.silence();
    QVERIFY(rig.state().playing);
    // One play for two requests made under the alarm: the hold remembers that music is wanted, not
    // how often it was asked for.
    QCOMPARE(rig.player->plays, 1);
    QVERIFY(!rig.state().pausedByAlarm);

    // Playing music pauses for the next alarm and comes back after it. On the way there and back every
    // published state shows the song held or playing, never neither: the background music would start in
    // such a gap.
    QList<std::pair<bool, bool>> published;
    const auto watch = QObject::connect(rig.controller.get(), &PlayerController::stateChanged, [&] {
        published.append({rig.state().playing, rig.state().pausedByAlarm});
    });
    rig.player->tick(12'000);
    rig.ring(78);
    QVERIFY(!rig.state().playing);
    QVERIFY(rig.state().pausedByAlarm);
    // The position is saved when the alarm takes over, not just at an ordinary pause.
    QCOMPARE(rig.controller->savedPositionMs(), 12'000);
    // Play under a ringing alarm leaves the song held; nothing sounds until silence().
    rig.controller->play();
    QVERIFY(!rig.state().playing);
    rig.silence(78);
    QObject::disconnect(watch);
    QVERIFY(rig.state().playing);
    // Without this the loop below would pass on an empty list and prove nothing.
    QVERIFY(published.size() >= 2);
    for (const auto &[playing, held] : published)
        QVERIFY2(playing || held, "a state with the song neither held nor playing");
}

void TestPlayerController::alarmWhileASongOpens()
{
    Rig rig;
    rig.controller->playList(songs({1}));
    rig.controller->pause();
    // Keeps the open unanswered, so the alarm arrives between the request and the start of the
    // song.
    rig.player->holdLoads = true;
    rig.controller->playList(songs({2, 3}));
    QVERIFY(rig.state().loading);
    rig.ring();
    QVERIFY(rig.state().pausedByAlarm);
    const int plays = rig.player->plays;
    rig.player->answerHeld();
    QVERIFY(!rig.state().loading);
    // The answer to the open must not start the song by itself while the alarm rings; silencing it
    // then gives exactly one play.
    QCOMPARE(rig.player->plays, plays);
    rig.silence();
    QCOMPARE(rig.player->plays, plays + 1);
    QVERIFY(rig.state().playing);
}

void TestPlayerController::pauseDuringTheHoldDropsIt()
{
    Rig rig;
    rig.controller->playList(songs({1}));
    rig.ring();
    QVERIFY(rig.state().pausedByAlarm);
    // The song is already silent, but pausing still matters: it withdraws the wish to resume, so
    // the end of the alarm starts nothing.
    rig.controller->pause();
    QVERIFY(!rig.state().pausedByAlarm);
    rig.silence();
    QVERIFY(!rig.state().playing);
}

void TestPlayerController::musicPausedBeforeTheAlarmStaysPaused()
{
    Rig rig;
    rig.controller->playList(songs({1}));
    rig.controller->pause();
    rig.ring();
    // The hold marks music that the alarm interrupted. Set on music already paused, it would make
    // the alarm's end start playback.
    QVERIFY(!rig.state().pausedByAlarm);
    rig.silence();
    QVERIFY(!rig.state().playing);
}

void TestPlayerController::storedModes_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<double>("speed");

    QTest::newRow("both") << R"({"repeat":"one","speed":1.5})" << "one" << 1.5;
    QTest::newRow("integer speed") << R"({"repeat":"all","speed":2})" << "all" << 2.0;
    // Names are matched exactly: "ONE" is not "one" and falls back to "off".
    QTest::newRow("unknown name") << R"({"repeat":"ONE"})" << "off" << 1.0;
    // Each value is checked by itself, so a bad one falls back to its default ("off" or 1.0)
    // without taking the good one along.
    QTest::newRow("repeat of the wrong kind keeps the speed") << R"({"repeat":3,"speed":1.25})" << "off" << 1.25;
    QTest::newRow("speed as text keeps the repeat") << R"({"repeat":"all","speed":"fast"})" << "all" << 1.0;
    QTest::newRow("speed zero") << R"({"speed":0})" << "off" << 1.0;
    QTest::newRow("negative speed") << R"({"speed":-1.5})" << "off" << 1.0;
    QTest::newRow("not a map") << R"("fast")" << "off" << 1.0;
}

void TestPlayerController::storedModes()
{
    QFETCH(QString, stored);
    QFETCH(QString, repeat);
    QFETCH(double, speed);
    Rig rig;
    rig.store.set(QStringLiteral("player_modes"), Json::parse(stored.toStdString()));
    // Modes are read when a controller is built, and the Rig's first one was built before this
    // value was stored.
    rig.make();
    QCOMPARE(rig.controller->repeatText(), repeat);
    QCOMPARE(rig.state().speed, speed);
}

void TestPlayerController::badSpeedsAreRefused()
{
    Rig rig;
    // NaN needs a check of its own, since a test such as rate <= 0 is false for it.
    for (double rate : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()})
        QVERIFY(!rig.controller->setSpeed(rate));
    QCOMPARE(rig.state().speed, 1.0);
    // A refused speed must not be written either, or it would come back at the next start.
    QVERIFY(rig.store.get(QStringLiteral("player_modes")).is_null());
    QVERIFY(rig.controller->setSpeed(1.25));
    QVERIFY(rig.store.get(QStringLiteral("player_modes"))["speed"] == Json(1.25));
}

void TestPlayerController::emptyQueueOperations()
{
    Rig rig;
    QSignalSpy changed(rig.controller.get(), &PlayerController::stateChanged);
    rig.controller->jumpTo(0);
    rig.controller->play();
    rig.controller->next();
    rig.controller->previous();
    rig.controller->playList(QList<Song>{});
    QCOMPARE(changed.size(), 0);
    // Not even a song player is created for a queue with nothing to play.
    QVERIFY(!rig.player);
    QVERIFY(rig.store.get(QStringLiteral("player_queue")).is_null());
}

void TestPlayerController::learnedLengthReachesQueueLibraryAndCache()
{
    Rig rig;
    rig.controller->playList(songs({1, 2}));
    emit rig.player->durationChanged(20'000, song(1).uri);
    QCOMPARE(rig.state().queue.currentSong()->durationMs, 20'000);
    QCOMPARE(rig.controller->durationMs(), 20'000);
    // The cache keeps the length together with the song's date added, here 1001 for song 1.
    QCOMPARE(MusicLibraryController::readLengthCache(rig.store).value(1), (KnownLength{20'000, song(1).dateAdded}));
    // The stored queue is made on a worker and written once it is made.
    QTRY_VERIFY(PlayQueue::fromJson(rig.store.get(QStringLiteral("player_queue")))
                && PlayQueue::fromJson(rig.store.get(QStringLiteral("player_queue")))->currentSong()->durationMs == 20'000);
    // The learned length sets the count threshold: nine tenths of 20 s.
    rig.player->tick(18'000);
    // With an unknown length the threshold would be 30 s, so a count at 18 s shows that the
    // learned length is in use.
    QCOMPARE(rig.library->state().plays.value(1), 1);
}

void TestPlayerController::forgettingTheAccount()
{
    Rig rig;
    rig.controller->playList(songs({1, 2}));
    rig.controller->cycleRepeat();
    rig.controller->setSpeed(1.5);
    rig.controller->setSleepTimer(10min);
    rig.player->tick(5000);
    rig.controller->forgetAccount();
    QVERIFY(rig.state().queue.isEmpty());
    QVERIFY(!rig.state().playing);
    QCOMPARE(rig.controller->repeatText(), QStringLiteral("off"));
    QCOMPARE(rig.state().speed, 1.0);
    // The open player must be told as well; resetting the state alone would leave it running at
    // 1.5.
    QCOMPARE(rig.player->speeds.last(), 1.0);
    QVERIFY(!rig.state().sleepAt);
    QVERIFY(!rig.timer("sleep").isActive());
    // The position and modes have keys of their own, so clearing the queue alone would leave
    // traces of the account in the store.
    for (const char *key : {"player_queue", "player_position", "player_modes"})
        QVERIFY2(rig.store.get(QLatin1String(key)).is_null(), key);
}

void TestPlayerController::restartRestoresQueueAndPosition()
{
    Rig rig;
    rig.controller->playList(songs({1, 2, 3}), 1);
    rig.player->tick(9000);
    rig.controller.reset(); // a full exit saves the position
    rig.make();
    QCOMPARE(rig.currentId(), 2);
    QVERIFY(!rig.state().playing);
    // Comes from the store, as no player exists yet; play() then passes it to the load.
    QCOMPARE(rig.controller->positionMs(), 9000);
    rig.controller->play();
    QCOMPARE(rig.player->loads.last(), song(2).uri + QStringLiteral("@9000"));
    QVERIFY(rig.state().playing);
}

// A file that vanishes or stops decoding while it plays: the song player reports it, and the queue goes on with
// the next song (told once, as a song that does not open), playing as before.
void TestPlayerController::aSongFailingWhilePlayingIsSkippedAndTold()
{
    Rig rig;
    QSignalSpy failed(rig.controller.get(), &PlayerController::openFailed);
    rig.controller->playList(songs({1, 2, 3}));
    QVERIFY(rig.state().playing);
    rig.player->tick(4000);
    emit rig.player->failed(QStringLiteral("Resource not found"));
    Rig::settle();
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), musictexts::cannotOpen(song(1).title));
    QCOMPARE(rig.currentId(), 2);
    QCOMPARE(rig.player->loads.last(), song(2).uri + QStringLiteral("@0"));
    QVERIFY(rig.state().playing);

    // One that fails while paused is skipped without playing the next.
    rig.controller->pause();
    // Song 2 is paused, so the skip goes to song 3 and leaves it paused.
    emit rig.player->failed(QStringLiteral("gone"));
    Rig::settle();
    QCOMPARE(rig.currentId(), 3);
    QVERIFY(!rig.state().playing);
    QVERIFY(!rig.state().loading);

    // A failure of a player that holds no open song is nobody's.
    rig.player->holdLoads = true;
    // Wraps from song 3 to song 1 and leaves that open unanswered, so the failure that follows
    // must neither skip song 1 nor add a third message.
    rig.controller->next();
    emit rig.player->failed(QStringLiteral("late"));
    Rig::settle();
    QCOMPARE(rig.currentId(), 1);
    QCOMPARE(failed.count(), 2);

    // The only song of a queue failing while it plays: stopped (not paused) until the next open.
    rig.player->holdLoads = false;
    rig.controller->playList(songs({7}));
    QVERIFY(rig.state().playing);
    QVERIFY(!rig.state().stopped);
    emit rig.player->failed(QStringLiteral("gone"));
    Rig::settle();
    QCOMPARE(rig.currentId(), 7);
    QVERIFY(!rig.state().playing);
    QVERIFY(rig.state().stopped);
    // Stopped means that the player holds no usable file, so play opens song 7 again; this time it
    // opens and plays.
    rig.controller->play();
    Rig::settle();
    QVERIFY(rig.state().playing);
    QVERIFY(!rig.state().stopped);
}

// A length the player reports after the next song began is stored against the song it was measured on.
void TestPlayerController::aLateLengthGoesToItsOwnSong()
{
    Rig rig;
    rig.controller->playList(songs({1, 2}));
    rig.controller->next();
    QCOMPARE(rig.currentId(), 2);
    emit rig.player->durationChanged(61'000, song(1).uri);
    // Song 2 is current and its own length is still unknown; the 61 s must not be shown for it.
    QCOMPARE(rig.controller->durationMs(), 0);
    // The address sent with the length finds the song, so song 1 gets it although it is no longer
    // current.
    QCOMPARE(rig.state().queue.songs[0].durationMs, 61'000);
    const LengthCache cache = MusicLibraryController::readLengthCache(rig.store);
    QCOMPARE(cache.value(1).ms, 61'000);
    QVERIFY(!cache.contains(2));
    // A length of a file that is no song of the queue is dropped.
    emit rig.player->durationChanged(5'000, QStringLiteral("file:///elsewhere.mp3"));
    QCOMPARE(MusicLibraryController::readLengthCache(rig.store).size(), 1);
}

void TestPlayerController::aSeekWhileOpeningIsMadeOnceOpen()
{
    Rig rig;
    rig.controller->playList(songs({1}));
    rig.player->holdLoads = true;
    rig.controller->playList(songs({2, 3}));
    QVERIFY(rig.state().loading);
    QSignalSpy seeked(rig.controller.get(), &PlayerController::seeked);
    rig.controller->seek(42'000);
    // The jump is told at once, so listeners need not wait for the file to open.
    QCOMPARE(seeked.count(), 1);
    QVERIFY(rig.player->seeks.isEmpty() || rig.player->seeks.last() != 42'000);
    rig.player->answerHeld();
    // Passed on after the open is answered, when the player holds the song the seek was meant for.
    QCOMPARE(rig.player->seeks.last(), 42'000);
    QCOMPARE(rig.player->positionMs(), 42'000);
    QVERIFY(rig.state().playing);
}

// The media keys' playing state: an open on the way to play is playing, one that only opens is not, and a
// repeat-one restart is told as a jump to the start.
void TestPlayerController::aboutToPlayOnlyWhenPlaybackIsWanted()
{
    Rig rig;
    rig.controller->playList(songs({1, 2}));
    rig.player->holdLoads = true;
    rig.controller->next();
    // True from the wish to play until the song plays; once it does, the playing state takes over.
    QVERIFY(rig.controller->aboutToPlay());
    rig.player->answerHeld();
    QVERIFY(rig.state().playing);
    QVERIFY(!rig.controller->aboutToPlay());

    // The natural end of the last song opens the first without playing it.
    rig.player->holdLoads = false;
    rig.player->finish();
    // No settle() is needed: with holdLoads off the fake answers the open within the call.
    QCOMPARE(rig.currentId(), 1);
    QVERIFY(!rig.state().playing);
    QVERIFY(!rig.controller->aboutToPlay());

    rig.controller->cycleRepeat();
    rig.controller->cycleRepeat();
    QCOMPARE(rig.controller->repeatText(), QStringLiteral("one"));
    rig.controller->play();
    QSignalSpy seeked(rig.controller.get(), &PlayerController::seeked);
    rig.player->tick(9000);
    rig.player->finish();
    QCOMPARE(seeked.count(), 1);
    // No song changes when a song repeats, so the jump to 0 is the sign for listeners that the
    // position went back.
    QCOMPARE(seeked.at(0).at(0).toLongLong(), 0);
    QVERIFY(rig.state().playing);
}

// Quick changes while a write is in flight store the newest queue, once; an exit stores what is not yet
// written; a forgotten queue stays forgotten whatever was in flight.
void TestPlayerController::theNewestQueueIsStored()
{
    Rig rig;
    rig.controller->playList(songs({1, 2, 3, 4}));
    rig.controller->next();
    rig.controller->next();
    // Polls until the worker's result is written. Before the first write there is no queue to
    // parse, and the fallback gives -1.
    QTRY_COMPARE(PlayQueue::fromJson(rig.store.get(QStringLiteral("player_queue")))
                     .value_or(PlayQueue()).currentSong() ? PlayQueue::fromJson(rig.store.get(QStringLiteral("player_queue")))->currentSong()->id : -1,
                 qint64(3));
    rig.controller->next();
    rig.controller.reset(); // an exit before the worker is done
    // Read without waiting: the destructor itself must have written the queue on song 4.
    QCOMPARE(PlayQueue::fromJson(rig.store.get(QStringLiteral("player_queue")))->currentSong()->id, qint64(4));

    rig.make();
    rig.controller->playList(songs({7, 8}));
    // Called with true, stop also drops the queue, quite possibly while the write begun by
    // playList() is still under way.
    rig.controller->stop(true);
    QTest::qWait(100);
    // Lets the worker finish and then delivers its result, so a late write would show up here and
    // bring the dropped queue back.
    QThreadPool::globalInstance()->waitForDone(5000);
    QCoreApplication::processEvents();
    QVERIFY(rig.store.get(QStringLiteral("player_queue")).is_null());
}

// Supplies the QCoreApplication whose event loop the queued opens and the worker's results rely
// on.
QTEST_GUILESS_MAIN(TestPlayerController)
#include "tst_player_controller.moc"
