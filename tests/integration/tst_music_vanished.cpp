// A song whose file is deleted or cut while the real Qt Multimedia song player plays it: its sound stops at once,
// the player controller tells that it did not open and plays the next song, or stands stopped when it was the only
// one. (The backend itself plays a deleted file on from its open handle, and a cut one to the cut as if that were
// its end.) The songs play into a sound server the test starts, whose sink is recorded: each song is a tone of its
// own, so the recording tells which one sounds. Then a song whose file stops giving sound while it plays (a pipe
// whose writer stalls): opened again once, then told as failed.

#include "data/local/local_store.h"
#include "patient_timer.h"
#include "services/music/music_texts.h"
#include "services/music/song_player.h"
#include "sink_recording.h"
#include "sound_server.h"
#include "state/player/player_controller.h"
#include "wave_file.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vorela;

namespace {

Song songAt(const QString &path, qint64 id, const QString &title)
{
    Song song;
    song.id = id;
    song.uri = QUrl::fromLocalFile(path).toString();
    song.title = title;
    return song;
}

} // namespace

class TestMusicVanished : public QObject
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
    void songGoneWhilePlaying_data();
    void songGoneWhilePlaying();
    void songThatStallsIsOpenedAgainOnceThenFails();

private:
    test::TestSoundServer m_sound;
    test::SinkRecording m_recording;
};

void TestMusicVanished::songGoneWhilePlaying_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("only");
    QTest::newRow("deleted, a song after it") << QStringLiteral("delete") << false;
    QTest::newRow("cut to its header, a song after it") << QStringLiteral("cut") << false;
    QTest::newRow("deleted, the only song") << QStringLiteral("delete") << true;
    QTest::newRow("cut to its header, the only song") << QStringLiteral("cut") << true;
}

void TestMusicVanished::songGoneWhilePlaying()
{
    QFETCH(QString, what);
    QFETCH(bool, only);
    QTemporaryDir dir;
    LocalStore store(dir.filePath(QStringLiteral("Documents")));
    store.init();
    const QString longPath = dir.filePath(QStringLiteral("long.wav"));
    const QString nextPath = dir.filePath(QStringLiteral("next.wav"));
    const QList<double> tones{440, 880};
    // Long enough that it is still playing however slowly the pipeline starts.
    QVERIFY(testing::writeWaveFile(longPath, testing::waveFile(60'000, 22050, tones[0], 8000)));
    QVERIFY(testing::writeWaveFile(nextPath, testing::waveFile(20'000, 22050, tones[1], 8000)));

    PlayerController::Dependencies deps;
    deps.store = &store;
    deps.createPlayer = [] {
        return std::make_unique<MediaSongPlayer>(
            testing::PatientTimer::make);
    };
    PlayerController player(std::move(deps));
    QSignalSpy failed(&player, &PlayerController::openFailed);
    const Song gone = songAt(longPath, 1, QStringLiteral("آهنگ بلند"));
    const Song next = songAt(nextPath, 2, QStringLiteral("next"));
    player.playList(only ? QList<Song>{gone} : QList<Song>{gone, next});
    QTRY_VERIFY_WITH_TIMEOUT(player.playing() && player.positionMs() > 300, 30'000);
    QCOMPARE(player.state().current()->id, gone.id);
    QVERIFY(failed.isEmpty());
    const qint64 sounding = test::SinkRecording::nowMs();
    QVERIFY(m_recording.waitUntil(sounding + 300));
    QCOMPARE(m_recording.toneIn(sounding - 200, sounding + 300, tones), 0);

    const qint64 goneAt = test::SinkRecording::nowMs();
    if (what == QLatin1String("delete")) {
        QVERIFY(QFile::remove(longPath));
    } else {
        QFile file(longPath);
        QVERIFY(file.resize(44));
    }

    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10'000);
    QCOMPARE(failed.first().first().toString(), musictexts::cannotOpen(gone.title));
    if (only) {
        // Nothing left to play: silent within 0.3 s and silent after, and the state says stopped.
        QVERIFY(m_recording.waitUntil(goneAt + 3'000));
        const qint64 last = m_recording.lastSoundIn(goneAt, goneAt + 3'000);
        qInfo().noquote() << QStringLiteral("last sound %1 ms after the file changed").arg(last < 0 ? 0 : last + 10 - goneAt);
        QVERIFY2(last < goneAt + 300, qPrintable(QStringLiteral("still sounding %1 ms after the change").arg(last - goneAt)));
        QVERIFY(!player.playing());
        QVERIFY(!player.loading());
        QVERIFY(player.stopped());
        QCOMPARE(player.state().current()->id, gone.id);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(player.state().current()->id == next.id && player.playing(), 30'000);
        // From 0.3 s on, the gone song's tone is never heard again; the next song's is.
        const qint64 playing = test::SinkRecording::nowMs();
        QVERIFY(m_recording.waitUntil(playing + 500));
        for (qint64 at = goneAt + 300; at + 100 <= playing + 500; at += 100)
            QVERIFY2(m_recording.toneIn(at, at + 100, tones) != 0,
                     qPrintable(QStringLiteral("the gone song still sounds %1 ms after the change").arg(at - goneAt)));
        QCOMPARE(m_recording.toneIn(playing, playing + 500, tones), 1);
        QVERIFY(!player.stopped());
    }
    QCOMPARE(failed.size(), 1);
    player.stop(true);
}

namespace {

// Writes a WAVE file into the pipe at `path` for one reader: its header (telling far more sound than follows),
// `ms` of a tone, and then nothing more, holding the pipe open until it is dropped.
class StallingWriter
{
public:
    StallingWriter(const QString &path, int ms, double hz) : m_thread([this, path, ms, hz] { run(path, ms, hz); }) {}
    ~StallingWriter()
    {
        m_done = true;
        m_thread.join();
    }

private:
    void run(const QString &path, int ms, double hz)
    {
        const QByteArray name = QFile::encodeName(path);
        int fd = -1;
        while (!m_done && fd < 0) {
            fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK); // fails until a reader has it open
            if (fd < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (fd < 0)
            return;
        QByteArray wave = testing::waveFile(ms, 22050, hz, 8000);
        qToLittleEndian(quint32(0x7ffff000), wave.data() + 4);
        qToLittleEndian(quint32(0x7ffff000 - 36), wave.data() + 40);
        qint64 sent = 0;
        while (!m_done && sent < wave.size()) {
            const ssize_t n = ::write(fd, wave.constData() + sent, size_t(wave.size() - sent));
            if (n > 0)
                sent += n;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10)); // full, or the reader went
        }
        while (!m_done)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ::close(fd);
    }

    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

} // namespace

// The song sounds, then its sound stops coming while the player still says it plays: after a second of that it
// is opened again, once; that open gives no sound either, and the song fails with its message (the only song:
// the player stands stopped).
void TestMusicVanished::songThatStallsIsOpenedAgainOnceThenFails()
{
    std::signal(SIGPIPE, SIG_IGN); // the reader may let go of the pipe first
    QTemporaryDir dir;
    LocalStore store(dir.filePath(QStringLiteral("Documents")));
    store.init();
    const QString path = dir.filePath(QStringLiteral("stalls.wav"));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const QList<double> tones{523};
    StallingWriter writer(path, 2'000, tones[0]);

    PlayerController::Dependencies deps;
    deps.store = &store;
    deps.createPlayer = [] { return std::make_unique<MediaSongPlayer>(testing::PatientTimer::make); };
    PlayerController player(std::move(deps));
    QSignalSpy failed(&player, &PlayerController::openFailed);
    const Song song = songAt(path, 1, QStringLiteral("ایستاده"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("stood still at \\d+ ms while playing; opened again")));
    player.playList(QList<Song>{song});
    QTRY_VERIFY_WITH_TIMEOUT(player.playing(), 30'000);
    const qint64 playing = test::SinkRecording::nowMs();
    QVERIFY(m_recording.waitUntil(playing + 300));
    QCOMPARE(m_recording.toneIn(playing, playing + 300, tones), 0);
    QVERIFY(failed.isEmpty());

    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 20'000);
    QCOMPARE(failed.first().first().toString(), musictexts::cannotOpen(song.title));
    QVERIFY(!player.playing());
    QVERIFY(player.stopped());
    QTest::qWait(500);
    QCOMPARE(failed.size(), 1);
    player.stop(true);
}

QTEST_MAIN(TestMusicVanished)
#include "tst_music_vanished.moc"
