#include "services/alarm/alarm_request.h"
#include "services/alarm/ring_player.h"
#include "services/media_playback.h"

#include <QtTest>

using namespace vorela;

namespace {

// A player that only records what it was told; `log` outlives it, so a test can see it released.
struct PlaybackLog
{
    QStringList calls;
    int disposed = 0;
    int deleted = 0;
};

class RecordingPlayback final : public MediaPlayback
{
public:
    // `failing`: play() reports a failure at once, from inside the call.
    explicit RecordingPlayback(std::shared_ptr<PlaybackLog> log, bool failing = false)
        : m_log(std::move(log)), m_failing(failing)
    {
    }
    ~RecordingPlayback() override { ++m_log->deleted; }

    void setSource(const QUrl &source) override { m_source = source; m_log->calls << "source " + source.toString(); }
    QUrl source() const override { return m_source; }
    void play() override
    {
        m_log->calls << QStringLiteral("play");
        if (m_failing && onError)
            onError(2, QStringLiteral("no sound"));
    }
    void pause() override { m_log->calls << QStringLiteral("pause"); }
    void stop() override { m_log->calls << QStringLiteral("stop"); }
    qint64 position() const override { return 0; }
    void setPosition(qint64) override {}
    qint64 duration() const override { return 0; }
    void setLoops(int loops) override { m_loops = loops; }
    int loops() const override { return m_loops; }
    void setPlaybackRate(double) override {}
    float volume() const override { return 1; }
    void setVolume(float) override {}
    void setMuted(bool muted) override { m_log->calls << (muted ? QStringLiteral("muted") : QStringLiteral("unmuted")); }
    State state() const override { return State::Stopped; }
    Status status() const override { return Status::NoMedia; }
    int error() const override { return noError; }
    QString errorString() const override { return {}; }
    void dispose() override
    {
        ++m_log->disposed;
        delete this;
    }

private:
    std::shared_ptr<PlaybackLog> m_log;
    bool m_failing;
    QUrl m_source;
    int m_loops = 1;
};

} // namespace

class TestRingPlayer : public QObject
{
    Q_OBJECT
private slots:
    void sourceOf_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QUrl>("expected");
        QTest::newRow("asset") << "assets/sounds/birthday.mp3" << QUrl("qrc:/assets/sounds/birthday.mp3");
        QTest::newRow("https address") << "https://cdn.example.org/a/azan.mp3"
                                       << QUrl("https://cdn.example.org/a/azan.mp3");
        QTest::newRow("absolute file") << "/home/me/Music/زنگ ۱.mp3"
                                       << QUrl::fromLocalFile("/home/me/Music/زنگ ۱.mp3");
        QTest::newRow("relative file") << "sounds/ring.wav" << QUrl::fromLocalFile("sounds/ring.wav");
        // Whatever begins with those four letters is taken as an address.
        QTest::newRow("name beginning http") << "httpring.wav" << QUrl("httpring.wav");
    }
    void sourceOf()
    {
        QFETCH(QString, path);
        QFETCH(QUrl, expected);
        QCOMPARE(RingPlayer::sourceOf(path), expected);
    }

    // The built-in sound is a resource the media module's player can open (loaded only, not played).
    void defaultSoundLoads()
    {
        QVERIFY2(mediaModuleProblem().isEmpty(), qPrintable(mediaModuleProblem()));
        std::unique_ptr<MediaPlayback> probe = makeMediaPlayback();
        QList<MediaPlayback::Status> seen;
        probe->onStatusChanged = [&seen](MediaPlayback::Status status) { seen << status; };
        probe->setSource(RingPlayer::sourceOf(kDefaultAlarmSound));
        QTRY_VERIFY(seen.contains(MediaPlayback::Status::Loaded));
        QVERIFY2(probe->duration() > 200 && probe->duration() < 3000, qPrintable(QString::number(probe->duration())));
    }

    // Without the media module every sound fails once, later, as an undecodable file does; nothing is played.
    void silentPlayerFailsEachSourceOnce()
    {
        std::unique_ptr<MediaPlayback> silent = makeSilentPlayback(QStringLiteral("no module here"));
        QStringList errors;
        QList<MediaPlayback::Status> seen;
        silent->onError = [&errors](int code, const QString &text) {
            QVERIFY(code != MediaPlayback::noError);
            errors << text;
        };
        silent->onStatusChanged = [&seen](MediaPlayback::Status status) { seen << status; };
        silent->setSource(QUrl(QStringLiteral("qrc:/assets/sounds/none.wav")));
        silent->play();
        QVERIFY(errors.isEmpty()); // not from inside the call
        QTRY_COMPARE(errors, QStringList{QStringLiteral("no module here")});
        QCOMPARE(seen, QList<MediaPlayback::Status>{MediaPlayback::Status::Invalid});
        QCOMPARE(silent->state(), MediaPlayback::State::Stopped);
        QCOMPARE(silent->errorString(), QStringLiteral("no module here"));
        QTest::qWait(20);
        QCOMPARE(errors.size(), 1);

        // Released from the event loop, and a failure still pending then is not reported.
        silent->setSource(QUrl(QStringLiteral("qrc:/assets/sounds/other.wav")));
        silent.release()->dispose();
        QTest::qWait(20);
        QCOMPARE(errors.size(), 1);
    }

    // A ring player on a missing module still registers each ring, so that stop finds it.
    void silentRingsAreReleasedByStop()
    {
        MediaRingPlayer player(nullptr, [] { return makeSilentPlayback(QStringLiteral("no module")); });
        QTest::ignoreMessage(QtWarningMsg, "RingPlayer: could not play assets/sounds/a.wav (no module)");
        player.play(5, QStringLiteral("assets/sounds/a.wav"), true);
        QCOMPARE(player.playerCount(), 1);
        QTRY_VERIFY(player.playerOf(5)->error() != MediaPlayback::noError);
        player.stop(5);
        QCOMPARE(player.playerCount(), 0);
        QTest::qWait(20);
    }

    void missingFileReportsAndStillReleases()
    {
        const QString path = QStringLiteral("/nonexistent/vorela/ring.wav");
        MediaRingPlayer player;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(
                                               "^RingPlayer: could not play /nonexistent/vorela/ring.wav \\(.+\\)$"));
        player.play(3, path, true);
        QVERIFY(player.playerOf(3));
        QTRY_VERIFY(player.playerOf(3)->error() != MediaPlayback::noError);
        QCOMPARE(player.playerCount(), 1); // kept after the failure, so stop still has something to release

        player.stop(3);
        QCOMPARE(player.playerCount(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        player.stop(3);  // twice: nothing left to stop
        player.stop(99); // never played
    }

    // A sound that cannot be played gives way to the fallback, played the same way (a silent alarm is a missed
    // one); the failed player is released.
    void failedSoundPlaysTheFallback()
    {
        auto log = std::make_shared<PlaybackLog>();
        int made = 0;
        MediaRingPlayer player(nullptr, [log, &made]() -> std::unique_ptr<MediaPlayback> {
            if (made++ == 0)
                return makeSilentPlayback(QStringLiteral("not audio"));
            return std::make_unique<RecordingPlayback>(log);
        });
        QTest::ignoreMessage(QtWarningMsg, "RingPlayer: could not play /own/ring.txt (not audio); playing "
                                           "assets/sounds/default_alarm.wav instead");
        player.play(7, QStringLiteral("/own/ring.txt"), true, kDefaultAlarmSound);
        QCOMPARE(player.pathOf(7), QStringLiteral("/own/ring.txt"));
        QTRY_COMPARE(player.pathOf(7), kDefaultAlarmSound);
        QCOMPARE(made, 2);
        QCOMPARE(player.playerCount(), 1);
        QCOMPARE(player.playerOf(7)->loops(), MediaPlayback::infiniteLoops);
        QCOMPARE(log->calls, (QStringList{"source qrc:/assets/sounds/default_alarm.wav", "play"}));
        player.stop(7);
        QCOMPARE(log->disposed, 1);
    }

    // A fallback that fails too is the end of it: one line each, no third try, and stop still releases it.
    void failedFallbackGoesNoFurther()
    {
        int made = 0;
        MediaRingPlayer player(nullptr, [&made] {
            ++made;
            return makeSilentPlayback(QStringLiteral("no sound"));
        });
        QTest::ignoreMessage(QtWarningMsg, "RingPlayer: could not play /own/azan.mp3 (no sound); playing "
                                           "assets/sounds/azan_tavaran.mp3 instead");
        QTest::ignoreMessage(QtWarningMsg, "RingPlayer: could not play assets/sounds/azan_tavaran.mp3 (no sound)");
        player.play(8, QStringLiteral("/own/azan.mp3"), false, kDefaultAzanSound);
        QTRY_VERIFY(player.pathOf(8) == kDefaultAzanSound && player.playerOf(8)->error() != MediaPlayback::noError);
        QTest::qWait(20);
        QCOMPARE(made, 2);
        QCOMPARE(player.playerOf(8)->loops(), 1);
        player.stop(8);
        QCOMPARE(player.playerCount(), 0);
    }

    // The built-in sound failing is not replaced by itself; a ring stopped before its fallback starts stays
    // stopped.
    void noFallbackForItselfOrAfterStop()
    {
        auto log = std::make_shared<PlaybackLog>();
        MediaRingPlayer player(nullptr, [log] { return std::make_unique<RecordingPlayback>(log, true); });
        QTest::ignoreMessage(QtWarningMsg, "RingPlayer: could not play assets/sounds/default_alarm.wav (no sound)");
        player.play(1, kDefaultAlarmSound, true, kDefaultAlarmSound);
        QTest::qWait(20);
        QCOMPARE(log->calls.count(QStringLiteral("play")), 1);

        QTest::ignoreMessage(QtWarningMsg, "RingPlayer: could not play /own/b.wav (no sound); playing "
                                           "assets/sounds/default_alarm.wav instead");
        player.play(2, QStringLiteral("/own/b.wav"), true, kDefaultAlarmSound);
        player.stop(2); // before the fallback's turn in the event loop
        QTest::qWait(20);
        QCOMPARE(log->calls.count(QStringLiteral("play")), 2);
        QVERIFY(!player.playerOf(2));
    }

    // Stop releases the player through dispose (which silences it at once), never through the player's own
    // stop, which can hold the interface thread on a pipeline still loading; the players left at the end go
    // with the ring player.
    void stopMutesAndDisposes()
    {
        auto log = std::make_shared<PlaybackLog>();
        {
            MediaRingPlayer player(nullptr, [log] { return std::make_unique<RecordingPlayback>(log); });
            player.play(1, QStringLiteral("/sounds/a.wav"), true);
            player.play(2, QStringLiteral("assets/sounds/b.wav"), false);
            QCOMPARE(log->calls, (QStringList{"source file:///sounds/a.wav", "play", "source qrc:/assets/sounds/b.wav",
                                               "play"}));
            log->calls.clear();
            player.stop(1);
            QCOMPARE(log->disposed, 1);
            QVERIFY(!log->calls.contains(QStringLiteral("stop")));
            QCOMPARE(player.playerCount(), 1);
        }
        QCOMPARE(log->deleted, 2);
        QCOMPARE(log->disposed, 1);
    }

    // Ringing an id that already rings must not leave the first player looping out of reach.
    void playingAnIdAgainReleasesItsPlayer()
    {
        auto log = std::make_shared<PlaybackLog>();
        MediaRingPlayer player(nullptr, [log] { return std::make_unique<RecordingPlayback>(log); });
        player.play(1, QStringLiteral("/nonexistent/a.wav"), true);
        MediaPlayback *first = player.playerOf(1);
        QCOMPARE(first->loops(), MediaPlayback::infiniteLoops);
        player.play(1, QStringLiteral("/nonexistent/b.wav"), false);
        QCOMPARE(log->disposed, 1);
        QCOMPARE(log->deleted, 1);
        QCOMPARE(player.playerCount(), 1);
        QCOMPARE(player.playerOf(1)->loops(), 1);
        QCOMPARE(player.playerOf(1)->source(), QUrl::fromLocalFile(QStringLiteral("/nonexistent/b.wav")));
    }
};

QTEST_GUILESS_MAIN(TestRingPlayer)
#include "tst_ring_player.moc"
