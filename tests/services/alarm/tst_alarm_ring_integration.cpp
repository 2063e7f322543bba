// One alarm rung end to end: the engine's check, a desktop notification over D-Bus (a bus of the test's own,
// with a fake server in this process) and a real sound through the media backend.
#include "core/clock.h"
#include "fake_notification_server.h"
#include "services/alarm/alarm_engine.h"
#include "services/alarm/desktop_notifier.h"
#include "services/alarm/ring_player.h"
#include "services/media_playback.h"
#include "wave_file.h"

#include <QTemporaryDir>
#include <QtTest>


using namespace vorela;

namespace {

// A 120 ms tone, 16-bit mono PCM at 22050 Hz.
bool writeShortWav(const QString &path)
{
    return testing::writeWaveFile(path, testing::waveFile(120, 22050, 880.0, 8000));
}

} // namespace

class TestAlarmRingIntegration : public QObject
{
    Q_OBJECT
private slots:
    void ringsWithToastAndSoundUntilStopped()
    {
        testing::PrivateBus bus;
        if (!bus.start())
            QSKIP("dbus-daemon is not available");
        testing::FakeNotificationServer server;
        QVERIFY(server.start(bus.connect("server")));
        QTemporaryDir dir;
        const QString wav = dir.filePath(QStringLiteral("tone.wav"));
        QVERIFY(writeShortWav(wav));

        const QDateTime start(QDate(2025, 3, 21), QTime(7, 58));
        ManualClock clock(start);
        auto *notifier = new FreedesktopNotifier(bus.connect("client"));
        auto *player = new MediaRingPlayer;
        DesktopAlarmEngine engine(clock, std::unique_ptr<DesktopNotifier>(notifier),
                                  std::unique_ptr<RingPlayer>(player));
        QSignalSpy published(&engine, &AlarmEngine::ringingChanged);
        QSignalSpy forward(&engine, &DesktopAlarmEngine::bringForwardRequested);
        QSignalSpy shown(notifier, &FreedesktopNotifier::shown);
        engine.init();

        TaskAlarmInput input{QStringLiteral("t-1"), QStringLiteral("ورزش صبح"), start.date(), start.addSecs(120),
                             QStringLiteral("الان وقتشه، ساعت ۰۸:۰۰"), wav};
        AlarmRequest alarm = taskAlarmRequest(input);
        alarm.loop = false; // one pass, so the test can see the sound end
        engine.set(alarm);

        engine.check();
        QVERIFY(!engine.isRinging(alarm.id));
        clock.advanceSeconds(120);
        engine.check();

        QVERIFY(engine.isRinging(alarm.id));
        QCOMPARE(published.count(), 1);
        QCOMPARE(forward.count(), 1);
        QTRY_COMPARE(shown.count(), 1);
        QCOMPARE(server.calls.size(), 1);
        QCOMPARE(server.calls[0].summary, QStringLiteral("⏰ ورزش صبح"));
        QCOMPARE(server.calls[0].body, input.body);

        MediaPlayback *sound = player->playerOf(alarm.id);
        QVERIFY(sound);
        QTRY_COMPARE(sound->status(), MediaPlayback::Status::EndOfMedia);
        QCOMPARE(sound->error(), MediaPlayback::noError);

        // The sound ended; the alarm rings on (its ring screen is still up) and keeps its player until stopped.
        engine.check();
        QVERIFY(engine.isRinging(alarm.id));
        QCOMPARE(player->playerOf(alarm.id), sound);
        QCOMPARE(published.count(), 1);

        engine.stop(alarm.id);
        QCOMPARE(published.count(), 2);
        QVERIFY(published.last().at(0).value<RingingAlarms>().isEmpty());
        QCOMPARE(player->playerCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestAlarmRingIntegration)
#include "tst_alarm_ring_integration.moc"
