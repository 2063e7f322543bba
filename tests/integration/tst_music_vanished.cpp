// A song whose file is deleted or cut while the real Qt Multimedia song player plays it: the player controller
// tells that it did not open and plays the next song. (The backend itself plays a deleted file on from its open
// handle, and a cut one to the cut as if that were its end.) The songs play into a sound server the test starts.

#include "data/local/local_store.h"
#include "patient_timer.h"
#include "services/music/music_texts.h"
#include "services/music/song_player.h"
#include "sound_server.h"
#include "state/player/player_controller.h"
#include "wave_file.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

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
    }
    void songGoneWhilePlaying_data();
    void songGoneWhilePlaying();

private:
    test::TestSoundServer m_sound;
};

void TestMusicVanished::songGoneWhilePlaying_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("deleted") << QStringLiteral("delete");
    QTest::newRow("cut to its header") << QStringLiteral("cut");
}

void TestMusicVanished::songGoneWhilePlaying()
{
    QFETCH(QString, what);
    QTemporaryDir dir;
    LocalStore store(dir.filePath(QStringLiteral("Documents")));
    store.init();
    const QString longPath = dir.filePath(QStringLiteral("long.wav"));
    const QString nextPath = dir.filePath(QStringLiteral("next.wav"));
    // Long enough that it is still playing however slowly the pipeline starts.
    QVERIFY(testing::writeWaveFile(longPath, testing::waveFile(60'000, 8000)));
    QVERIFY(testing::writeWaveFile(nextPath, testing::waveFile(3'000, 8000)));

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
    player.playList({gone, next});
    QTRY_VERIFY_WITH_TIMEOUT(player.playing() && player.positionMs() > 300, 30'000);
    QCOMPARE(player.state().current()->id, gone.id);
    QVERIFY(failed.isEmpty());

    if (what == QLatin1String("delete")) {
        QVERIFY(QFile::remove(longPath));
    } else {
        QFile file(longPath);
        QVERIFY(file.resize(44));
    }

    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10'000);
    QCOMPARE(failed.first().first().toString(), musictexts::cannotOpen(gone.title));
    QTRY_VERIFY_WITH_TIMEOUT(player.state().current()->id == next.id && player.playing(), 30'000);
    QCOMPARE(failed.size(), 1);
    player.stop(true);
}

QTEST_MAIN(TestMusicVanished)
#include "tst_music_vanished.moc"
