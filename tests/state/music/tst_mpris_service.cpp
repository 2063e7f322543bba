// The player on the media controls, on a bus of the test's own: its properties, the transport methods, a play
// held for a ringing alarm, no quitting, the name held only while signed in; and once a real client (playerctl).

#include "core/clock.h"
#include "data/local/local_store.h"
#include "fake_alarm_services.h"
#include "fake_notification_server.h"
#include "fake_song_player.h"
#include "services/alarm/alarm_engine.h"
#include "services_rig.h"
#include "state/music/mpris_service.h"
#include "state/player/player_controller.h"
#include "state/shared/session_controller.h"

#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace vorela;

namespace {

// The id is also worked into the title and the address, so a test can tell from the metadata which
// song is current. A duration of 0 stands for an unknown length.
Song song(qint64 id, qint64 durationMs)
{
    Song s;
    s.id = id;
    s.title = QStringLiteral("آهنگ %1").arg(id);
    s.uri = QStringLiteral("file:///music/%1.mp3").arg(id);
    s.artist = QStringLiteral("Singer");
    s.durationMs = durationMs;
    return s;
}

// Builds a controller and its media service over fakes, with a private bus between service and
// client. start() must succeed before the other methods are used. The order of the members
// matters: the store needs the directory and the engine the clock, and destruction runs backwards,
// so the service goes before the bus and the controller, and the controller before the store and
// engine.
struct Rig
{
    QTemporaryDir dir;
    LocalStore store{dir.path()};
    ManualClock clock{QDateTime(QDate(2026, 12, 15), QTime(22, 0))};
    DesktopAlarmEngine engine{clock, std::make_unique<testing::FakeNotifier>(), std::make_unique<testing::FakeRingPlayer>()};
    // Not owned here: the controller holds the player, and this pointer is set when it asks
    // createPlayer for one. It is null until then.
    testing::FakeSongPlayer *player = nullptr;
    std::unique_ptr<PlayerController> controller;
    testing::PrivateBus bus;
    // Replaced in start() by a second connection to the private bus, so that calls travel over the
    // bus as another program's would.
    QDBusConnection client{QString()};
    std::unique_ptr<MprisService> mpris;
    // Counts how often the service asked for the window through the callback passed to it.
    int raised = 0;

    // Returns true only when the bus is running and publish() has succeeded; the tests skip
    // themselves otherwise. The controller is built before the service, which is constructed on
    // it.
    bool start()
    {
        store.init();
        PlayerController::Dependencies deps;
        deps.store = &store;
        deps.alarms = &engine;
        deps.clock = &clock;
        deps.createPlayer = [this] {
            // The address is noted before ownership leaves with the return, so tests can drive the
            // same player the controller uses.
            auto made = std::make_unique<testing::FakeSongPlayer>();
            player = made.get();
            return made;
        };
        deps.timers = [](const QString &purpose) { return std::make_unique<ManualOneShotTimer>(purpose); };
        controller = std::make_unique<PlayerController>(std::move(deps));
        if (!bus.start())
            return false;
        mpris = std::make_unique<MprisService>(*controller, bus.connect(QStringLiteral("player")), [this] { ++raised; });
        client = bus.connect(QStringLiteral("client"));
        return mpris->publish();
    }

    // Plain messages, answered while the event loop runs: the player lives on this thread.
    QDBusMessage send(const QString &interface, const QString &method, const QVariantList &args = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(MprisService::serviceName, MprisService::objectPath,
                                                              interface, method);
        message.setArguments(args);
        return client.call(message, QDBus::BlockWithGui);
    }
    // Get wraps its answer in a D-Bus variant, which is taken off here so that callers can convert
    // the plain value. An error reply, or one without arguments, gives an invalid QVariant.
    QVariant property(const QString &interface, const QString &name)
    {
        const QDBusMessage reply = send(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                        {interface, name});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return qvariant_cast<QDBusVariant>(reply.arguments().first()).variant();
    }
    // For the transport methods, whose reply is dropped: the tests judge them by the state of the
    // controller or the fake player afterwards.
    void call(const QString &method, const QVariantList &args = {})
    {
        send(QStringLiteral("org.mpris.MediaPlayer2.Player"), method, args);
    }
};

// What a client on the bus hears: each PlaybackStatus sent, and each Seeked.
class BusWatch : public QObject
{
    Q_OBJECT
public:
    // Every announcement is appended, equal ones too, so a second "Playing" in a row would make a
    // comparison fail.
    QStringList statuses;
    QList<qlonglong> seeks;

    // Must be called before the playback under test begins. The slots are found by their signature
    // text, so their parameter types have to match the D-Bus signals.
    bool listen(QDBusConnection &client)
    {
        const bool connected =
            client.connect(QString(), MprisService::objectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                           QStringLiteral("PropertiesChanged"), this, SLOT(changed(QString, QVariantMap, QStringList)))
            && client.connect(QString(), MprisService::objectPath, QStringLiteral("org.mpris.MediaPlayer2.Player"),
                              QStringLiteral("Seeked"), this, SLOT(seeked(qlonglong)));
        // The match rules go to the bus without an answer: a call answered by the bus after them means that it
        // has them, so that no signal sent from now on is missed.
        return connected && client.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus")).isValid();
    }

public slots:
    // One PropertiesChanged can carry any set of properties, so those without a PlaybackStatus are
    // passed over.
    void changed(const QString &, const QVariantMap &properties, const QStringList &)
    {
        if (properties.contains(QStringLiteral("PlaybackStatus")))
            statuses.append(properties.value(QStringLiteral("PlaybackStatus")).toString());
    }
    void seeked(qlonglong positionUs) { seeks.append(positionUs); }
};

const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

} // namespace

class TestMprisService : public QObject
{
    Q_OBJECT

private slots:
    void propertiesMirrorThePlayer();
    void transportAndAlarmHold();
    void nameHeldOnlyWhileSignedIn();
    void realClient();
    void signalsFollowPlayback();
};

void TestMprisService::propertiesMirrorThePlayer()
{
    Rig rig;
    if (!rig.start())
        QSKIP("no dbus-daemon");
    QCOMPARE(rig.property(kRoot, QStringLiteral("CanQuit")).toBool(), false);
    QCOMPARE(rig.property(kRoot, QStringLiteral("Identity")).toString(), QStringLiteral("Vorela"));
    QCOMPARE(rig.property(kPlayer, QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
    QCOMPARE(rig.property(kPlayer, QStringLiteral("CanPlay")).toBool(), false);

    // Set up before the first song, so the later count of 0 also covers opening the list and
    // moving to the next song.
    QSignalSpy seeked(rig.controller.get(), &PlayerController::seeked);
    rig.controller->playList({song(1, 0), song(2, 90'000)});
    QCOMPARE(rig.property(kPlayer, QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
    // No length, no seeking.
    QCOMPARE(rig.property(kPlayer, QStringLiteral("CanSeek")).toBool(), false);
    // Moves from the song of length 0 to the one of 90 seconds, which is what turns CanSeek on.
    rig.controller->next();
    rig.player->tick(4000);
    QCOMPARE(rig.property(kPlayer, QStringLiteral("CanSeek")).toBool(), true);
    // The player counts in milliseconds and the bus in microseconds: 4000 becomes 4'000'000 here,
    // and the length 90'000 becomes 90'000'000 below.
    QCOMPARE(rig.property(kPlayer, QStringLiteral("Position")).toLongLong(), 4'000'000);
    // A map nested in a reply arrives still marshalled as a QDBusArgument, so it takes qdbus_cast
    // rather than a plain toMap().
    const QVariantMap metadata = qdbus_cast<QVariantMap>(rig.property(kPlayer, QStringLiteral("Metadata")));
    QCOMPARE(metadata.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("آهنگ 2"));
    QCOMPARE(metadata.value(QStringLiteral("mpris:length")).toLongLong(), 90'000'000);
    QCOMPARE(qdbus_cast<QDBusObjectPath>(metadata.value(QStringLiteral("mpris:trackid"))).path(),
             QStringLiteral("/com/vorelahub/track/2"));

    rig.controller->cycleRepeat();
    QCOMPARE(rig.property(kPlayer, QStringLiteral("LoopStatus")).toString(), QStringLiteral("Playlist"));
    // SetPosition only for the current track.
    rig.call(QStringLiteral("SetPosition"), {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/com/vorelahub/track/1"))), qlonglong(10'000'000)});
    QCOMPARE(seeked.size(), 0);
    // The track id ends in 2, the current song, so this one is carried out, with 10'000'000
    // microseconds reaching the player as 10'000 milliseconds.
    rig.call(QStringLiteral("SetPosition"), {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/com/vorelahub/track/2"))), qlonglong(10'000'000)});
    QCOMPARE(rig.player->seeks.last(), 10'000);

    // Quit does nothing; Raise brings the window.
    rig.send(kRoot, QStringLiteral("Quit"));
    rig.send(kRoot, QStringLiteral("Raise"));
    QCOMPARE(rig.raised, 1);
    QVERIFY(rig.mpris->published());
}

void TestMprisService::transportAndAlarmHold()
{
    Rig rig;
    if (!rig.start())
        QSKIP("no dbus-daemon");
    rig.controller->playList({song(1, 60'000), song(2, 60'000)});
    rig.call(QStringLiteral("PlayPause"));
    QVERIFY(!rig.controller->playing());
    rig.call(QStringLiteral("Next"));
    QCOMPARE(rig.controller->state().queue.currentSong()->id, 2);
    // Playback has to be paused before the alarm rings, so that the Play further down is a fresh
    // request.
    rig.call(QStringLiteral("Pause"));

    AlarmRequest request;
    request.id = 5;
    // Due at the clock's present time, so the check() below makes it ring without moving the
    // clock.
    request.at = rig.clock.now();
    rig.engine.set(request);
    rig.engine.check();
    // Remembered so that the test can show that Play doesn't reach the player during the alarm,
    // not merely that the controller reports no playback.
    const int plays = rig.player->plays;
    rig.call(QStringLiteral("Play"));
    QVERIFY(!rig.controller->playing());
    QCOMPARE(rig.player->plays, plays);
    QVERIFY(rig.controller->pausedByAlarm());
    // Stopping the alarm by its id releases the held Play, and the song starts without another
    // call from the client.
    rig.engine.stop(5);
    QVERIFY(rig.controller->playing());
}

void TestMprisService::nameHeldOnlyWhileSignedIn()
{
    test::ServicesRig services;
    testing::PrivateBus bus;
    if (!bus.start())
        QSKIP("no dbus-daemon");
    SessionController &session = services.services->session();
    // The session must have finished loading first, so that the missing name checked below
    // reflects a signed-out session and not one still loading.
    QTRY_VERIFY(!session.isLoading());
    services.services->startMediaControls(bus.connect(QStringLiteral("app")), {});
    QDBusConnection client = bus.connect(QStringLiteral("watcher"));
    // Asks the bus itself from a separate connection on each call, so the answer is what other
    // programs would see.
    auto registered = [&] { return client.interface()->isServiceRegistered(MprisService::serviceName).value(); };
    QVERIFY(!registered());
    session.onLoggedIn(std::nullopt);
    QTRY_VERIFY(registered());
    // Gives the queue a song, so that finding it empty after the logout proves something.
    services.services->player().playList({song(1, 1000)});
    session.logout();
    QTRY_VERIFY(!registered());
    QVERIFY(services.services->player().state().queue.isEmpty());
    // The bus is declared after the services and is destroyed before them, so the controls are
    // stopped here while it still exists.
    services.services->stopMediaControls();
}

void TestMprisService::realClient()
{
    const QString playerctl = QStandardPaths::findExecutable(QStringLiteral("playerctl"));
    if (playerctl.isEmpty())
        QSKIP("playerctl is not installed");
    Rig rig;
    if (!rig.start())
        QSKIP("no dbus-daemon");
    rig.controller->playList({song(3, 125'000)});
    auto run = [&](const QStringList &args) -> QString {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points the tool at the private bus; with the inherited address it would talk to the
        // desktop's own session and its players.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), rig.bus.address());
        process.setProcessEnvironment(env);
        process.start(playerctl, args);
        // The event loop keeps running: the player answers the client's calls.
        QDeadlineTimer deadline(10'000);
        // Gives up after ten seconds. Whatever has been printed by then is returned, and a tool
        // that fails to start gives an empty string.
        while (process.state() != QProcess::NotRunning && !deadline.hasExpired())
            QTest::qWait(20);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    };
    QVERIFY(run({QStringLiteral("--list-all")}).contains(QStringLiteral("vorela")));
    QCOMPARE(run({QStringLiteral("-p"), QStringLiteral("vorela"), QStringLiteral("metadata"), QStringLiteral("title")}),
             QStringLiteral("آهنگ 3"));
    // 125'000 milliseconds appear to the client as 125000000 microseconds.
    QCOMPARE(run({QStringLiteral("-p"), QStringLiteral("vorela"), QStringLiteral("metadata"), QStringLiteral("mpris:length")}),
             QStringLiteral("125000000"));
    run({QStringLiteral("-p"), QStringLiteral("vorela"), QStringLiteral("play-pause")});
    // The state is waited for after each toggle, so the second play-pause is sent only once the
    // first has taken effect.
    QTRY_VERIFY(!rig.controller->playing());
    run({QStringLiteral("-p"), QStringLiteral("vorela"), QStringLiteral("play-pause")});
    QTRY_VERIFY(rig.controller->playing());
    QCOMPARE(run({QStringLiteral("-p"), QStringLiteral("vorela"), QStringLiteral("status")}), QStringLiteral("Playing"));
}

// Through a client on the bus: PlaybackStatus changes only when playback does (the open between two songs is
// no pause, a song opened without playing is never "Playing"), and every jump sends Seeked, the restart of a
// repeated song included.
void TestMprisService::signalsFollowPlayback()
{
    Rig rig;
    if (!rig.start())
        QSKIP("no dbus-daemon");
    BusWatch watch;
    QVERIFY(watch.listen(rig.client));
    // Lets events run for about 100 ms. QTRY_COMPARE returns as soon as the list matches, so
    // showing that no further signal follows takes a wait like this.
    auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QTest::qWait(20);
    };
    rig.controller->playList({song(1, 60'000), song(2, 60'000)});
    QTRY_COMPARE(watch.statuses, QStringList{QStringLiteral("Playing")});

    // The fake keeps the next load open until answerHeld(), stretching the gap between two songs
    // so that a false pause would have time to reach the bus.
    rig.player->holdLoads = true;
    rig.controller->next();
    settle();
    rig.player->answerHeld();
    settle();
    QCOMPARE(watch.statuses, QStringList{QStringLiteral("Playing")});

    // The end of the last song opens the first without playing: paused, once.
    rig.player->holdLoads = false;
    // Song 2 is the last in the queue and repeat is still off, so its end goes back to song 1 and
    // leaves it paused. The seek below therefore names track 1.
    rig.player->finish();
    QTRY_COMPARE(watch.statuses, (QStringList{QStringLiteral("Playing"), QStringLiteral("Paused")}));
    settle();
    QCOMPARE(watch.statuses.size(), 2);

    rig.call(QStringLiteral("SetPosition"), {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/com/vorelahub/track/1"))), qlonglong(7'000'000)});
    QTRY_COMPARE(watch.seeks, QList<qlonglong>{7'000'000});

    // The first step is the playlist repeat, as the LoopStatus check in propertiesMirrorThePlayer
    // shows; the second repeats the single song.
    rig.controller->cycleRepeat();
    rig.controller->cycleRepeat();
    rig.controller->play();
    // Moves the song well away from its start, so that the finish is a real jump back to 0 and has
    // to be announced as a Seeked.
    rig.player->tick(20'000);
    rig.player->finish();
    QTRY_COMPARE(watch.seeks, (QList<qlonglong>{7'000'000, 0}));
    QCOMPARE(rig.property(kPlayer, QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
}

QTEST_MAIN(TestMprisService)
#include "tst_mpris_service.moc"
