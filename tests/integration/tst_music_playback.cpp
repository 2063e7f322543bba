// A generated music folder through the real library, the real Qt Multimedia song player and the real alarm
// engine: the scan and its header lengths, songs played to their end, a pause and a resume for an alarm, a song
// that does not decode, and the same file opened again. The songs play into a sound server the test starts.

#include "core/clock.h"
#include "data/local/local_store.h"
#include "fake_alarm_services.h"
#include "patient_timer.h"
#include "services/alarm/alarm_engine.h"
#include "services/music/music_texts.h"
#include "services/music/song_player.h"
#include "sound_server.h"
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
    }
    void folderThroughLibraryAndPlayer();
    void nextFileIsNotTakenForOpenBeforeItOpens();

private:
    test::TestSoundServer m_sound;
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

QTEST_MAIN(TestMusicPlayback)
#include "tst_music_playback.moc"
