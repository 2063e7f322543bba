// The background music's rule over a fake player: when it plays (every condition as a row), that a run which
// fails does not stop the next, that a new track stops the old and loads from the start, and that a source the
// player reports it cannot open is loaded again on the next update.
#include "app/background_music.h"

#include "core/errors.h"

#include <QtTest>

using namespace vorela;

namespace {

// Stands in for a real player by writing commands to a shared log and tracking isPlaying itself,
// so the tests can compare the exact order of calls. Queries through playing() leave no entry.
struct FakePlayer : BackgroundPlayer
{
    // Not owned: it points at the rig's log, which has to outlive the player.
    QStringList *log;
    bool isPlaying = false;
    QString failSourceOf;
    std::function<void()> duringPlay;
    explicit FakePlayer(QStringList *l) : log(l) {}
    bool playing() const override { return isPlaying; }
    void stop() override
    {
        *log << "stop";
        isPlaying = false;
    }
    void setSource(const QString &path) override
    {
        // Throws before logging, so a failed load leaves no "load" entry and only the "stop" that
        // came before it shows.
        if (path == failSourceOf)
            throw Error(QStringLiteral("missing: ") + path);
        *log << "load " + path;
    }
    void setVolume(double volume) override { *log << QStringLiteral("volume %1").arg(volume); }
    void play() override
    {
        *log << "play";
        isPlaying = true;
        // The hook is emptied before it is called, so it fires for one play() only, and a play()
        // reached from inside it cannot call it again. isPlaying is already true by then.
        if (duringPlay)
            std::exchange(duringPlay, {})();
    }
    void pause() override
    {
        *log << "pause";
        isPlaying = false;
    }
};

// Declaration order matters: music comes last and is destroyed first, while the log and conditions
// it reaches are still alive. The callback captures this, so a rig must stay where it was built.
struct Rig
{
    QStringList log;
    BackgroundMusic::Conditions conditions;
    FakePlayer *player = nullptr;
    std::unique_ptr<BackgroundMusic> music;
    Rig()
    {
        auto fake = std::make_unique<FakePlayer>(&log);
        // Taken before the move, which leaves fake null. The pointer is valid only as long as
        // music keeps the player.
        player = fake.get();
        music = std::make_unique<BackgroundMusic>(std::move(fake), [this] { return conditions; });
        // Setting these after music is built works because the callback reads conditions anew at
        // each call. Volume keeps its default, the 0.5 seen in the expected logs.
        conditions.enabled = true;
        conditions.path = QStringLiteral("/m/a.mp3");
    }
    // Empties the log as it returns it, so the next comparison sees only later calls.
    QStringList take() { return std::exchange(log, {}); }
};

} // namespace

class TestBackgroundMusic : public QObject
{
    Q_OBJECT
private slots:
    void playsOnlyWhenEveryConditionHolds_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("hasPath");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("alarm");
        QTest::addColumn<bool>("playerPlaying");
        QTest::addColumn<bool>("pausedByAlarm");
        QTest::addColumn<bool>("plays");

        QTest::newRow("all hold") << true << true << true << false << false << false << true;
        QTest::newRow("switched off") << false << true << true << false << false << false << false;
        QTest::newRow("on without a track") << true << false << true << false << false << false << false;
        QTest::newRow("window hidden") << true << true << false << false << false << false << false;
        QTest::newRow("alarm ringing") << true << true << true << true << false << false << false;
        QTest::newRow("music player plays") << true << true << true << false << true << false << false;
        QTest::newRow("player holds a song the alarm paused") << true << true << true << false << false << true
                                                              << false;
        QTest::newRow("everything against") << false << false << false << true << true << true << false;
    }
    void playsOnlyWhenEveryConditionHolds()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, hasPath);
        QFETCH(bool, active);
        QFETCH(bool, alarm);
        QFETCH(bool, playerPlaying);
        QFETCH(bool, pausedByAlarm);
        QFETCH(bool, plays);

        // Each row is checked from silence and from music already playing, since the same
        // conditions call for different commands in the two cases.
        for (bool wasPlaying : {false, true}) {
            Rig rig;
            if (wasPlaying) {
                rig.music->update();
                QVERIFY(rig.player->playing());
                rig.take();
            }
            // Filled by position, so the values must follow the field order of Conditions. The
            // volume 0.3 differs from the default 0.5, which shows that a running track is given
            // the new value.
            rig.conditions = {enabled, hasPath ? QStringLiteral("/m/a.mp3") : QString(), 0.3, active, alarm,
                              playerPlaying, pausedByAlarm};
            rig.music->update();
            QCOMPARE(rig.player->playing(), plays);
            const QStringList calls = rig.take();
            // When music must not play, a silent player gets no command at all, and a playing one
            // gets a single pause, which keeps its place in the file.
            if (!plays)
                QCOMPARE(calls, wasPlaying ? QStringList{"pause"} : QStringList{});
            else if (wasPlaying)
                QCOMPARE(calls, QStringList{"volume 0.3"}); // the same file goes on, no restart
            else
                QCOMPARE(calls, (QStringList{"stop", "load /m/a.mp3", "volume 0.3", "play"}));
        }
    }

    void pauseThenResumeContinuesTheSameFile()
    {
        Rig rig;
        rig.music->update();
        rig.take();
        rig.conditions.alarmRinging = true;
        rig.music->update();
        rig.conditions.alarmRinging = false;
        // This update adds nothing to the log: the music is already paused and one condition still
        // forbids it. Only the last update resumes, without a stop or load.
        rig.conditions.playerPausedByAlarm = true; // the player has not yet taken its song back
        rig.music->update();
        rig.conditions.playerPausedByAlarm = false;
        rig.music->update();
        QCOMPARE(rig.take(), (QStringList{"pause", "volume 0.5", "play"}));
    }

    void aNewTrackStopsTheOldAndLoadsFromItsStart()
    {
        Rig rig;
        rig.music->update();
        rig.take();
        rig.conditions.path = QStringLiteral("/m/b.mp3");
        rig.music->update();
        QCOMPARE(rig.take(), (QStringList{"stop", "load /m/b.mp3", "volume 0.5", "play"}));
        QCOMPARE(rig.music->loadedPath(), QStringLiteral("/m/b.mp3"));
    }

    void aFailingRunDoesNotStopTheNext()
    {
        Rig rig;
        rig.player->failSourceOf = QStringLiteral("/m/a.mp3");
        // Each call covers one warning, so it is repeated before the second failing update.
        QTest::ignoreMessage(QtWarningMsg, "BackgroundMusic: missing: /m/a.mp3");
        rig.music->update();
        QVERIFY(!rig.player->playing());
        // The path is not recorded when loading throws, so the next update tries the same file
        // again.
        QVERIFY(rig.music->loadedPath().isEmpty());
        QTest::ignoreMessage(QtWarningMsg, "BackgroundMusic: missing: /m/a.mp3");
        rig.music->update(); // tried again
        rig.player->failSourceOf.clear();
        rig.music->update();
        QVERIFY(rig.player->playing());
        // The first two stops come from the failed runs, which stop before loading; the third
        // begins the run that succeeds.
        QCOMPARE(rig.take(), (QStringList{"stop", "stop", "stop", "load /m/a.mp3", "volume 0.5", "play"}));
    }

    void aSourceReportedUnreadableIsLoadedAgain()
    {
        Rig rig;
        rig.music->update();
        QTest::ignoreMessage(QtWarningMsg, "BackgroundMusic: could not decode");
        rig.player->onError(QStringLiteral("could not decode"));
        // The fake does not stop by itself on an error, so the test sets the state. The path stays
        // the same, yet the next update must load it again instead of just resuming.
        rig.player->isPlaying = false;
        rig.take();
        rig.music->update();
        QCOMPARE(rig.take(), (QStringList{"stop", "load /m/a.mp3", "volume 0.5", "play"}));
    }

    // A request made during a run (a player signal answered at once) runs once after it, with the latest
    // conditions, instead of nesting.
    void aRequestDuringARunRunsAfterIt()
    {
        Rig rig;
        // Runs inside play(), in the middle of the outer update. "asked" landing before "pause"
        // shows that the inner update returned without acting and its request was served
        // afterwards.
        rig.player->duringPlay = [&rig] {
            rig.conditions.enabled = false;
            rig.music->update();
            rig.log << "asked";
        };
        rig.music->update();
        QCOMPARE(rig.take(), (QStringList{"stop", "load /m/a.mp3", "volume 0.5", "play", "asked", "pause"}));
    }
};

// No GUI application is needed, since the player is a fake.
QTEST_GUILESS_MAIN(TestBackgroundMusic)
#include "tst_background_music.moc"
