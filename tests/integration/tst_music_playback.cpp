// A generated music folder through the real library, the real Qt Multimedia song player and the real alarm
// engine: the scan and its header lengths, songs played to their end, a pause and a resume for an alarm, a song
// that does not decode, and the same file opened again. Then next and previous pressed in quick patterns on a
// queue of tones, each song a frequency of its own, checked by what the recorded sink sounds. The songs play into
// a sound server the test starts.
//
// ctest: long sound (one run, not one per zone: the zone changes nothing here, and the presses' 20 rounds take
// minutes; VORELA_PRESS_ROUNDS sets another number of rounds)

#include "core/clock.h"
#include "data/local/local_store.h"
#include "fake_alarm_services.h"
#include "patient_timer.h"
#include "services/alarm/alarm_engine.h"
#include "services/music/music_texts.h"
#include "services/music/song_player.h"
#include "sink_recording.h"
#include "sound_server.h"
#include "wave_file.h"
#include "state/music/music_library_controller.h"
#include "state/player/player_controller.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vorela;

namespace {

struct Rig
{
    QTemporaryDir dir;
    LocalStore store{dir.filePath(QStringLiteral("Documents"))};
    QString folder = dir.filePath(QStringLiteral("Music"));
    ManualClock clock{QDateTime(QDate(2026, 12, 15), QTime(22, 0))};
    DesktopAlarmEngine engine{clock, std::make_unique<testing::FakeNotifier>(), std::make_unique<testing::FakeRingPlayer>()};
    std::unique_ptr<MusicLibraryController> library;
    std::unique_ptr<PlayerController> player;
    QHash<QString, qint64> lengths; // relative path → length the script wrote

    bool make()
    {
        store.init();
        QProcess script;
        script.start(QStringLiteral("python3"),
                     {QStringLiteral(VORELA_SOURCE_DIR "/scripts/make_music_folder.py"), folder});
        if (!script.waitForFinished(60'000) || script.exitCode() != 0)
            return false;
        for (const QString &line : QString::fromUtf8(script.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList parts = line.split(QLatin1Char('\t'));
            lengths.insert(parts[0], parts[1].toLongLong());
        }
        MusicLibraryController::Options options;
        options.picker = [this](auto answer) { answer(folder); };
        library = std::make_unique<MusicLibraryController>(store, options);
        PlayerController::Dependencies deps;
        deps.store = &store;
        deps.alarms = &engine;
        deps.clock = &clock;
        deps.library = [this] { return library.get(); };
        deps.createPlayer = [] {
            return std::make_unique<MediaSongPlayer>(
                testing::PatientTimer::make);
        };
        player = std::make_unique<PlayerController>(std::move(deps));
        return true;
    }
    Song byTitle(const QString &title) const
    {
        for (const Song &song : library->state().songs) {
            if (song.title == title)
                return song;
        }
        return {};
    }
    qint64 currentId() const
    {
        const Song *song = player->state().queue.currentSong();
        return song ? song->id : -1;
    }
};

} // namespace

class TestMusicPlayback : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString why = m_sound.start();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        const QString noRecording = m_recording.start();
        QVERIFY2(noRecording.isEmpty(), qPrintable(noRecording));
    }
    void folderThroughLibraryAndPlayer();
    void nextFileIsNotTakenForOpenBeforeItOpens();
    void pressesLandOnTheRightSong_data();
    void pressesLandOnTheRightSong();
    void soundFollowsPlaying();

private:
    test::TestSoundServer m_sound;
    test::SinkRecording m_recording;
};

void TestMusicPlayback::folderThroughLibraryAndPlayer()
{
    Rig rig;
    QVERIFY(rig.make());
    QSignalSpy headers(rig.library.get(), &MusicLibraryController::headerLengthsRead);
    rig.library->load(true);
    QTRY_COMPARE(rig.library->status(), MusicLibraryController::Ready);
    QStringList titles;
    for (const Song &song : rig.library->state().songs)
        titles.append(song.title);
    // Links, the text files and the bare extension are not songs; the file that does not decode is.
    // The Persian order: numbers, then Persian names, then Latin ones.
    QCOMPARE(titles, (QStringList{QStringLiteral("100% #1?"), QStringLiteral("سلام دنیا"), QStringLiteral("b"),
                                  QStringLiteral("broken"), QStringLiteral("Song"), QStringLiteral("tone"),
                                  QStringLiteral("x.txt")}));

    // The lengths come from the files' headers after the scan, once.
    QTRY_COMPARE_WITH_TIMEOUT(headers.size(), 1, 30'000);
    auto near = [](qint64 got, qint64 wanted) { return std::abs(got - wanted) <= 150; };
    QVERIFY2(near(rig.byTitle(QStringLiteral("b")).durationMs, 1000), qPrintable(QString::number(rig.byTitle(QStringLiteral("b")).durationMs)));
    QVERIFY(near(rig.byTitle(QStringLiteral("tone")).durationMs, 2500));
    QVERIFY(near(rig.byTitle(QStringLiteral("Song")).durationMs, 2000));
    QCOMPARE(rig.byTitle(QStringLiteral("broken")).durationMs, 0);
    rig.library->load();
    QTRY_COMPARE(rig.library->status(), MusicLibraryController::Ready);
    QTRY_COMPARE(headers.size(), 2);
    QVERIFY(near(rig.byTitle(QStringLiteral("tone")).durationMs, 2500)); // from the cache, not read again

    // A song that does not decode is skipped with one message; the next one plays.
    QSignalSpy failed(rig.player.get(), &PlayerController::openFailed);
    const Song broken = rig.byTitle(QStringLiteral("broken"));
    const Song shortWav = rig.byTitle(QStringLiteral("b"));
    const Song mp3 = rig.byTitle(QStringLiteral("Song"));
    rig.player->playList({broken, shortWav, mp3});
    QTRY_VERIFY_WITH_TIMEOUT(rig.player->playing(), 15'000);
    QCOMPARE(rig.currentId(), shortWav.id);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().first().toString(), musictexts::cannotOpen(QStringLiteral("broken")));

    // The WAV plays to its end and the MP3 follows; its length is the player's report.
    QTRY_COMPARE_WITH_TIMEOUT(rig.currentId(), mp3.id, 15'000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.player->playing(), 10'000);
    QVERIFY(rig.player->durationMs() > 1800);
    const KnownLength learned = MusicLibraryController::readLengthCache(rig.store).value(mp3.id);
    QVERIFY(near(learned.ms, 2000));

    // An alarm pauses it; it plays on when the alarm is stopped.
    AlarmRequest request;
    request.id = 11;
    request.at = rig.clock.now();
    rig.engine.set(request);
    rig.engine.check();
    QTRY_VERIFY(!rig.player->playing());
    QVERIFY(rig.player->pausedByAlarm());
    const qint64 pausedAt = rig.player->positionMs();
    QTest::qWait(300);
    QVERIFY(!rig.player->playing());
    rig.engine.stop(11);
    QTRY_VERIFY_WITH_TIMEOUT(rig.player->playing(), 10'000);
    QVERIFY(!rig.player->pausedByAlarm());
    QVERIFY(rig.player->positionMs() >= pausedAt);

    // The end of the queue: the first song is current again and opened, not played.
    QTRY_VERIFY_WITH_TIMEOUT(rig.currentId() == broken.id || rig.currentId() == shortWav.id, 15'000);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.player->loading(), 10'000);
    QVERIFY(!rig.player->playing());

    // The same file opened again plays from its start. (Real decoding: a fresh-clone run on a loaded machine
    // once waited here past ten seconds.)
    rig.player->jumpTo(2);
    QTRY_VERIFY_WITH_TIMEOUT(rig.player->playing(), 30'000);
    QCOMPARE(rig.currentId(), mp3.id);
    rig.player->jumpTo(2);
    QTRY_VERIFY_WITH_TIMEOUT(rig.player->playing(), 30'000);
    QVERIFY(rig.player->positionMs() < 1500);
    rig.player->stop(true);
}

// A file set on a player that has just played one to its end: stopping that one reads "loaded" for a moment,
// which must not pass for the new file's open (a file that does not decode was once answered as open, and the
// queue then stood still on it).
void TestMusicPlayback::nextFileIsNotTakenForOpenBeforeItOpens()
{
    Rig rig;
    QVERIFY(rig.make());
    rig.library->load(true);
    QTRY_COMPARE(rig.library->status(), MusicLibraryController::Ready);
    MediaSongPlayer player(testing::PatientTimer::make);
    std::optional<std::optional<QString>> answer;
    const auto open = [&](const QString &title) {
        answer.reset();
        player.load(rig.byTitle(title).uri, 0, [&](const std::optional<QString> &error) { answer = error; });
    };
    open(QStringLiteral("b"));
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 60'000);
    QCOMPARE(*answer, std::nullopt);
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(player.completed(), 30'000);
    player.pause();

    open(QStringLiteral("broken"));
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 60'000);
    QVERIFY2(answer->has_value(), "a file that does not decode was answered as open");

    open(QStringLiteral("Song"));
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 60'000);
    QCOMPARE(*answer, std::nullopt);
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(player.playing(), 30'000);
    player.stop();
}

namespace {

// Five songs, each a tone of its own (no one a multiple of another), long enough that none ends in a test.
const QList<double> kTones{350, 470, 590, 710, 830};

struct ToneQueue
{
    QTemporaryDir dir;
    LocalStore store{dir.filePath(QStringLiteral("Documents"))};
    QList<Song> songs;
    std::unique_ptr<PlayerController> player;

    bool make()
    {
        store.init();
        for (int i = 0; i < kTones.size(); ++i) {
            const QString path = dir.filePath(QStringLiteral("tone%1.wav").arg(i));
            if (!testing::writeWaveFile(path, testing::waveFile(40'000, 22050, kTones[i], 8000)))
                return false;
            Song song;
            song.id = 100 + i;
            song.uri = QUrl::fromLocalFile(path).toString();
            song.title = QStringLiteral("tone %1").arg(i);
            songs.append(song);
        }
        PlayerController::Dependencies deps;
        deps.store = &store;
        deps.createPlayer = [] { return std::make_unique<MediaSongPlayer>(testing::PatientTimer::make); };
        player = std::make_unique<PlayerController>(std::move(deps));
        return true;
    }
    int index() const { return player->queueIndex(); }
    // The current song plays and its position moves.
    bool settled() const { return player->playing() && !player->loading() && player->positionMs() >= 250; }
};

} // namespace

// Each press acts on the song it was made on, whatever the song player is still doing (opening the next file,
// seeking, reporting a position from before a seek). A row is a pattern of presses from a song that plays:
// "next", "prev", "seek <ms>", "jump <index>" and "wait <ms>"; then the song that sounds is the expected one.
// Every pattern runs 20 times in a row.
void TestMusicPlayback::pressesLandOnTheRightSong_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<int>("expected");
    const auto steps = [](const char *text) { return QString::fromLatin1(text).split(QLatin1String("; ")); };
    QTest::newRow("two nexts 0.4 s apart") << 0 << steps("next; wait 400; next") << 2;
    QTest::newRow("next while the next file still opens") << 0 << steps("next; next") << 2;
    QTest::newRow("next at the last song wraps") << 4 << steps("next") << 0;
    QTest::newRow("previous after a seek to 10 s restarts, again 0.8 s later goes back")
        << 2 << steps("seek 10000; wait 300; prev; wait 800; prev") << 1;
    QTest::newRow("previous at once after a seek to 10 s restarts")
        << 2 << steps("seek 10000; prev") << 2;
    QTest::newRow("two previous 0.5 s apart near the start") << 3 << steps("prev; wait 500; prev") << 1;
    QTest::newRow("two previous at once") << 3 << steps("prev; prev") << 1;
    QTest::newRow("previous at the first song goes to the last") << 0 << steps("prev") << 4;
    QTest::newRow("next then previous at once") << 1 << steps("next; prev") << 1;
    QTest::newRow("a seek then next at once") << 1 << steps("seek 12000; next") << 2;
    QTest::newRow("a queue row, then next") << 0 << steps("jump 3; wait 1500; next") << 4;
    QTest::newRow("a queue row, then next at once") << 0 << steps("jump 3; next") << 4;
}

void TestMusicPlayback::pressesLandOnTheRightSong()
{
    QFETCH(int, from);
    QFETCH(QStringList, presses);
    QFETCH(int, expected);
    ToneQueue rig;
    QVERIFY(rig.make());
    const int rounds = qEnvironmentVariableIsSet("VORELA_PRESS_ROUNDS") ? qEnvironmentVariableIntValue("VORELA_PRESS_ROUNDS") : 20;
    rig.player->playList(rig.songs, from);
    for (int round = 1; round <= rounds; ++round) {
        const QString where = QStringLiteral("round %1 of %2").arg(round).arg(rounds);
        if (rig.index() != from)
            rig.player->jumpTo(from);
        QTRY_VERIFY2_WITH_TIMEOUT(rig.settled() && rig.index() == from, qPrintable(where), 30'000);
        // Past the first 3 s, as a song plays when it is pressed on, except where a row seeks first.
        rig.player->seek(3'500);
        QTest::qWait(200);
        if (presses.first().startsWith(QLatin1String("prev"))) {
            rig.player->seek(0);
            QTest::qWait(100);
        }
        for (const QString &press : std::as_const(presses)) {
            const QStringList parts = press.split(QLatin1Char(' '));
            if (parts[0] == QLatin1String("next"))
                rig.player->next();
            else if (parts[0] == QLatin1String("prev"))
                rig.player->previous();
            else if (parts[0] == QLatin1String("seek"))
                rig.player->seek(parts[1].toLongLong());
            else if (parts[0] == QLatin1String("jump"))
                rig.player->jumpTo(parts[1].toInt());
            else if (parts[0] == QLatin1String("wait"))
                QTest::qWait(parts[1].toInt());
        }
        QTRY_VERIFY2_WITH_TIMEOUT(rig.settled(), qPrintable(where), 30'000);
        QVERIFY2(rig.index() == expected,
                 qPrintable(QStringLiteral("%1: song %2, not %3").arg(where).arg(rig.index()).arg(expected)));
        const qint64 at = test::SinkRecording::nowMs();
        QVERIFY(m_recording.waitUntil(at + 300));
        const int sounding = m_recording.toneIn(at, at + 300, kTones);
        QVERIFY2(sounding == expected,
                 qPrintable(QStringLiteral("%1: the sink sounds song %2 (level %4), not %3")
                                .arg(where).arg(sounding).arg(expected).arg(m_recording.level(at, at + 300), 0, 'f', 0)));
    }
    rig.player->stop(true);
}

// "Playing" is said only once the song sounds, and the sound follows within the backend's opening.
void TestMusicPlayback::soundFollowsPlaying()
{
    ToneQueue rig;
    QVERIFY(rig.make());
    rig.player->playList(rig.songs, 0);
    QTRY_VERIFY_WITH_TIMEOUT(rig.settled(), 30'000);
    qint64 worstSilence = 0;
    qint64 worstOpen = 0;
    for (int i = 1; i < kTones.size() * 2; ++i) {
        const int index = i % int(kTones.size());
        bool wasPlaying = true;
        qint64 playingAt = -1;
        auto watch = connect(rig.player.get(), &PlayerController::stateChanged, this, [&] {
            const bool now = rig.player->playing();
            if (now && !wasPlaying && playingAt < 0)
                playingAt = test::SinkRecording::nowMs();
            wasPlaying = now;
        });
        const qint64 pressed = test::SinkRecording::nowMs();
        rig.player->jumpTo(index);
        QTRY_VERIFY_WITH_TIMEOUT(playingAt >= 0, 30'000);
        disconnect(watch);
        QVERIFY(m_recording.waitUntil(playingAt + 1'500));
        // The first 10 ms of the new tone.
        qint64 sounded = -1;
        for (qint64 at = pressed; at + 40 <= playingAt + 1'500; at += 10) {
            if (m_recording.toneIn(at, at + 40, kTones) == index) {
                sounded = at;
                break;
            }
        }
        QVERIFY2(sounded >= 0, qPrintable(QStringLiteral("song %1 never sounded within 1.5 s of playing").arg(index)));
        const qint64 silence = sounded - playingAt;
        qInfo().noquote() << QStringLiteral("song %1: playing %2 ms after the press, sound %3 ms after playing")
                                 .arg(index).arg(playingAt - pressed).arg(silence);
        worstSilence = std::max(worstSilence, silence);
        worstOpen = std::max(worstOpen, sounded - pressed);
        QTRY_VERIFY_WITH_TIMEOUT(rig.settled(), 30'000);
    }
    qInfo().noquote() << QStringLiteral("longest silence after playing: %1 ms; longest from press to sound: %2 ms")
                             .arg(worstSilence).arg(worstOpen);
    QVERIFY2(worstSilence <= 300, qPrintable(QStringLiteral("silent %1 ms after it said it played").arg(worstSilence)));
    rig.player->stop(true);
}

QTEST_MAIN(TestMusicPlayback)
#include "tst_music_playback.moc"
