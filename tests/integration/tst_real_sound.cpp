// The sound itself, through the real Qt Multimedia backend and the app's own players: the ring player under the
// alarm engine, and the background music's player. The test starts PulseAudio servers of its own (their own HOME
// and runtime folder, reached through PULSE_SERVER), each with a null sink, records each sink's monitor with
// parec and measures the level per 100 ms (per 10 ms where a gap or an onset is timed).
//
// Every sound of the table plays at once, each from a process of its own (this program again, told its row by
// VORELA_SOUND_ROW) on a server of its own: a Qt 6.4 process cannot choose its output, and its streams follow the
// server's default sink wherever it is moved, so one server with a sink per row cannot keep the rows apart from
// their first sample. The test tells a row to stop (as done, snooze, stop or the music's switch would) once its
// recording has sounded long enough, and the row says when it did. The whole program takes about as long as its
// longest row, the 40 s ring.
//
// ctest: real sound (one run, not one per zone; a time-out of its own; see tests/CMakeLists.txt)

#include "app/background_music.h"
#include "core/clock.h"
#include "fake_alarm_services.h"
#include "services/alarm/alarm_engine.h"
#include "services/alarm/alarm_request.h"
#include "services/alarm/ring_player.h"
#include "services/media_playback.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QAudioFormat>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include <unistd.h>

using namespace vorela;

namespace {

constexpr int kRate = 16000;  // what parec records: 16-bit mono
constexpr double kQuiet = 60; // a window below this RMS (of 32767) is silent
constexpr double kLoud = 300; // a window at or above it has sound in it

enum class Kind { TaskAlarm, Azan, Birthday, Music };
enum class Expect {
    Rhythm1s,   // the built-in alarm sound: an onset every 1.0 s ± 0.1 s, no silent second, until stopped
    Continuous, // one unbroken tone: no gap over 100 ms, until stopped
    Every2s,    // a 2-second track: an onset every 2 s, at least 10 repeats, until paused
    Once        // one pass to its end, then silence
};

struct Sound
{
    const char *name;
    Kind kind;
    QString path;  // "assets/..." is built in; a bare name is a file of the test's own folder
    int soundMs;   // how long after its first sound the row is stopped (or its music paused)
    Expect expect;
    int minMs = 0; // Once: the shortest pass
    int maxMs = 0; // Once: the longest pass
    QString whole = {}; // Once: the built-in sound whose decoded length the pass must match within 0.1 s
};

// The sounds, all played at once. The ring is the long one.
const Sound kSounds[] = {
    {"task alarm, built-in sound", Kind::TaskAlarm, kDefaultAlarmSound, 40'500, Expect::Rhythm1s},
    {"task alarm, own 1-second tone", Kind::TaskAlarm, QStringLiteral("tone_1s.wav"), 8'000, Expect::Continuous},
    {"task alarm, own file that is no sound", Kind::TaskAlarm, QStringLiteral("not_audio.wav"), 6'500, Expect::Rhythm1s},
    {"task alarm, own file missing", Kind::TaskAlarm, QStringLiteral("missing.wav"), 6'500, Expect::Rhythm1s},
    {"background music, 2 s MP3", Kind::Music, QStringLiteral("beat_2s.mp3"), 21'500, Expect::Every2s},
    {"background music, 2 s Ogg", Kind::Music, QStringLiteral("beat_2s.ogg"), 21'500, Expect::Every2s},
    {"azan, built-in placeholder", Kind::Azan, kDefaultAzanSound, 7'500, Expect::Once, 4'300, 5'600, kDefaultAzanSound},
    {"azan, own file missing", Kind::Azan, QStringLiteral("missing.mp3"), 7'500, Expect::Once, 4'300, 5'600, kDefaultAzanSound},
    {"birthday melody", Kind::Birthday, kBirthdaySound, 7'000, Expect::Once, 3'800, 5'000, kBirthdaySound},
};
constexpr int kSoundCount = int(std::size(kSounds));

QString sinkOf(int row)
{
    return QStringLiteral("row%1").arg(row);
}

// The machine's monotonic clock, the same in every process of the test.
qint64 nowMs()
{
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

// ---- one row, in a process of its own ----------------------------------------------------------------------

void say(const QByteArray &line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

// Plays row `row` through the app's players until "stop" arrives on standard input; prints "started <ms>" and
// "stopped <ms>" on the monotonic clock.
int playRow(int row)
{
    const Sound &sound = kSounds[row];
    const QString folder = qEnvironmentVariable("VORELA_SOUND_DIR");
    const QString path = sound.path.startsWith(QLatin1String("assets/")) ? sound.path : folder + QLatin1Char('/') + sound.path;
    bool musicOn = true;
    std::unique_ptr<BackgroundMusic> music;
    ManualClock clock(QDateTime::currentDateTime());
    std::unique_ptr<DesktopAlarmEngine> engine;
    int id = 1000 + row;

    say("started " + QByteArray::number(nowMs()));
    if (sound.kind == Kind::Music) {
        music = std::make_unique<BackgroundMusic>(makeMediaPlayer(), [&musicOn, path] {
            BackgroundMusic::Conditions conditions;
            conditions.enabled = musicOn;
            conditions.path = path;
            conditions.volume = 1.0;
            return conditions;
        });
        music->update();
    } else {
        engine = std::make_unique<DesktopAlarmEngine>(clock, std::make_unique<testing::FakeNotifier>(),
                                                      std::make_unique<MediaRingPlayer>());
        const QDateTime at = clock.now();
        AlarmRequest request;
        if (sound.kind == Kind::TaskAlarm) {
            TaskAlarmInput input;
            input.taskId = QStringLiteral("task-%1").arg(row);
            input.taskTitle = QString::fromLatin1(sound.name);
            input.day = at.date();
            input.at = at;
            input.soundPath = path;
            request = taskAlarmRequest(input);
        } else if (sound.kind == Kind::Azan) {
            AzanAlarmInput input;
            input.prayer = QStringLiteral("dhuhr");
            input.prayerLabel = QStringLiteral("اذان ظهر");
            input.city = QStringLiteral("تهران");
            input.iranDay = at.date();
            input.at = at;
            input.time = QStringLiteral("12:00");
            input.timeShown = QStringLiteral("۱۲:۰۰");
            input.soundPath = path;
            request = azanAlarmRequest(input);
        } else {
            request = birthdayAlarmRequest({at, QStringLiteral("تولدت مبارک!"), QStringLiteral("۳۰ سالگی\u200cات مبارک!"), 30});
        }
        request.id = id;
        engine->set(request);
        engine->check();
        if (!engine->isRinging(id)) {
            say("problem: the alarm did not ring");
            return 1;
        }
    }

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) { // the test is gone
            QCoreApplication::exit(1);
            return;
        }
        if (!QByteArray(buffer, int(got)).contains("stop"))
            return;
        input.setEnabled(false);
        if (music) {
            musicOn = false; // the switch turned off: the music pauses
            music->update();
        } else {
            engine->stop(id); // what done, snooze and stop do to the sound
        }
        say("stopped " + QByteArray::number(nowMs()));
        QTimer::singleShot(2'500, [] { QCoreApplication::exit(0); });
    });
    QTimer::singleShot(150'000, [] { QCoreApplication::exit(2); });
    const int code = QCoreApplication::exec();
    music.reset();
    engine.reset();
    return code;
}

// ---- the test ------------------------------------------------------------------------------------------------

// One sink's monitor, recorded from the start of the test to its end.
struct Recording
{
    QProcess process;
    QByteArray pcm;
    qint64 startMs = -1; // the monotonic time of the first sample (estimated from the first data's arrival)

    qint64 sampleAt(qint64 ms) const { return (ms - startMs) * kRate / 1000; }
    qint64 endMs() const { return startMs < 0 ? -1 : startMs + qint64(pcm.size() / 2) * 1000 / kRate; }

    // The RMS of each window of `windowMs` from `fromMs` to `toMs`; a window past the recording counts as silent.
    QList<double> levels(qint64 fromMs, qint64 toMs, int windowMs) const
    {
        QList<double> out;
        const auto *samples = reinterpret_cast<const qint16 *>(pcm.constData());
        const qint64 total = pcm.size() / 2;
        const qint64 step = qint64(windowMs) * kRate / 1000;
        for (qint64 at = sampleAt(fromMs); at + step <= sampleAt(toMs); at += step) {
            double sum = 0;
            for (qint64 i = std::max<qint64>(0, at); i < std::min(total, at + step); ++i)
                sum += double(samples[i]) * samples[i];
            out.append(std::sqrt(sum / double(step)));
        }
        return out;
    }
};

// One row's process and what it said.
struct Run
{
    QProcess process;
    QByteArray output;
    QByteArray errors;
    qint64 startMs = -1;
    qint64 soundMs = -1; // the first 10 ms with sound in the recording
    qint64 stopMs = -1;
    bool stopSent = false;
};

// Indices of onsets: the first window at kLoud or more after 50 ms of silence, allowing for up to three windows
// of its rise in between.
QList<int> onsetsIn(const QList<double> &levels)
{
    QList<int> onsets;
    int quiet = 0;      // silent windows in a row
    int sinceQuiet = 99; // windows since the last run of five silent ones ended
    for (int i = 0; i < levels.size(); ++i) {
        if (levels[i] >= kLoud && sinceQuiet <= 3) {
            onsets.append(i);
            sinceQuiet = 99;
        }
        if (levels[i] < kQuiet) {
            ++quiet;
            if (quiet >= 5)
                sinceQuiet = 0;
        } else {
            quiet = 0;
            ++sinceQuiet;
        }
    }
    return onsets;
}

int longestRun(const QList<double> &levels, double below)
{
    int longest = 0;
    int run = 0;
    for (double level : levels) {
        run = level < below ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

int lastAtLeast(const QList<double> &levels, double level)
{
    for (int i = int(levels.size()) - 1; i >= 0; --i) {
        if (levels[i] >= level)
            return i;
    }
    return -1;
}

} // namespace

class TestRealSound : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sound_data();
    void sound();
    void cleanupTestCase();

private:
    QString pactl(int row, const QStringList &arguments, bool *ok = nullptr);
    QString serverLog(int row) const;
    void follow();

    QTemporaryDir m_dir;
    QProcessEnvironment m_env[kSoundCount];
    QProcess m_servers[kSoundCount];
    Recording m_recordings[kSoundCount];
    Run m_runs[kSoundCount];
    QTimer m_follow;
    QHash<QString, qint64> m_lengths; // decoded length of each built-in sound a row must play whole
};

QString TestRealSound::pactl(int row, const QStringList &arguments, bool *ok)
{
    QProcess process;
    process.setProcessEnvironment(m_env[row]);
    process.start(QStringLiteral("pactl"), arguments);
    const bool done = process.waitForFinished(10'000) && process.exitStatus() == QProcess::NormalExit
                      && process.exitCode() == 0;
    if (ok)
        *ok = done;
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString TestRealSound::serverLog(int row) const
{
    QFile log(m_dir.filePath(QStringLiteral("pulseaudio-%1.log").arg(row)));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll().right(3000));
}

// Finds each row's first sound and tells the row to stop once it has sounded its time.
void TestRealSound::follow()
{
    for (int row = 0; row < kSoundCount; ++row) {
        Run &run = m_runs[row];
        const Recording &recording = m_recordings[row];
        if (run.startMs < 0 || run.stopSent)
            continue;
        if (run.soundMs < 0) {
            const QList<double> levels = recording.levels(run.startMs, recording.endMs(), 10);
            const auto loud = std::find_if(levels.begin(), levels.end(), [](double level) { return level >= kLoud; });
            if (loud != levels.end())
                run.soundMs = run.startMs + 10 * (loud - levels.begin());
        }
        const qint64 by = run.soundMs >= 0 ? run.soundMs + kSounds[row].soundMs : run.startMs + 30'000;
        if (nowMs() >= by) {
            run.process.write("stop\n");
            run.stopSent = true;
        }
    }
}

void TestRealSound::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // How long each built-in sound that must be heard whole sounds: decoded here to what parec records (16-bit
    // mono at kRate), from its first 10 ms with sound to its last, as a recording of it is measured.
    for (const Sound &sound : kSounds) {
        if (sound.whole.isEmpty() || m_lengths.contains(sound.whole))
            continue;
        QFile file(QLatin1Char(':') + RingPlayer::sourceOf(sound.whole).path());
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(sound.whole));
        QAudioDecoder decoder;
        QAudioFormat format;
        format.setSampleRate(kRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        decoder.setAudioFormat(format);
        decoder.setSourceDevice(&file);
        Recording decoded;
        decoded.startMs = 0;
        bool done = false;
        connect(&decoder, &QAudioDecoder::bufferReady, this, [&] {
            while (decoder.bufferAvailable()) {
                const QAudioBuffer buffer = decoder.read();
                decoded.pcm.append(buffer.constData<char>(), buffer.byteCount());
            }
        });
        connect(&decoder, &QAudioDecoder::finished, this, [&] { done = true; });
        decoder.start();
        QTRY_VERIFY_WITH_TIMEOUT(done || decoder.error() != QAudioDecoder::NoError, 30'000);
        QVERIFY2(decoder.error() == QAudioDecoder::NoError, qPrintable(decoder.errorString()));
        const QList<double> levels = decoded.levels(0, decoded.endMs(), 10);
        const auto first = std::find_if(levels.begin(), levels.end(), [](double level) { return level >= kLoud; });
        QVERIFY(first != levels.end());
        const qint64 span = (lastAtLeast(levels, kQuiet) + 1 - (first - levels.begin())) * 10;
        QVERIFY(span > 1'000);
        m_lengths.insert(sound.whole, span);
    }
    QProcess make;
    make.start(QStringLiteral("python3"), {QStringLiteral(VORELA_SOURCE_DIR "/tests/integration/make_loop_sounds.py"),
                                          m_dir.path()});
    QVERIFY(make.waitForFinished(60'000));
    QVERIFY2(make.exitCode() == 0, make.readAllStandardError().constData());

    // The servers and every client of this test see only the test's folders: no user session is touched.
    for (int row = 0; row < kSoundCount; ++row) {
        const QString home = m_dir.filePath(QStringLiteral("home%1").arg(row));
        const QString runtime = m_dir.filePath(QStringLiteral("runtime%1").arg(row));
        QVERIFY(QDir().mkpath(home));
        QVERIFY(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString socket = runtime + QStringLiteral("/native");
        QProcessEnvironment &env = m_env[row];
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + socket);
        env.insert(QStringLiteral("VORELA_SOUND_DIR"), m_dir.path());
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_servers[row].setProcessEnvironment(env);
        m_servers[row].setStandardErrorFile(m_dir.filePath(QStringLiteral("pulseaudio-%1.log").arg(row)));
        m_servers[row].start(QStringLiteral("pulseaudio"),
                             {QStringLiteral("--system=false"), QStringLiteral("-n"),
                              QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--daemonize=no"),
                              QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-target=stderr"),
                              QStringLiteral("--load=module-null-sink sink_name=%1").arg(sinkOf(row)),
                              QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=%1").arg(socket)});
        QVERIFY2(m_servers[row].waitForStarted(10'000), "pulseaudio did not start (scripts/setup installs it)");
    }
    for (int row = 0; row < kSoundCount; ++row) {
        bool up = false;
        for (int i = 0; i < 300 && !up; ++i) {
            pactl(row, {QStringLiteral("info")}, &up);
            if (!up)
                QTest::qWait(50);
        }
        QVERIFY2(up, qPrintable(QStringLiteral("a sound server did not answer:\n") + serverLog(row)));
        Recording &recording = m_recordings[row];
        recording.process.setProcessEnvironment(m_env[row]);
        connect(&recording.process, &QProcess::readyReadStandardOutput, this, [&recording] {
            const QByteArray data = recording.process.readAllStandardOutput();
            if (recording.startMs < 0)
                recording.startMs = nowMs() - qint64(data.size() / 2) * 1000 / kRate;
            recording.pcm.append(data);
        });
        recording.process.start(QStringLiteral("parec"),
                                {QStringLiteral("--device=%1.monitor").arg(sinkOf(row)),
                                 QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(kRate),
                                 QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20"),
                                 QStringLiteral("--raw")});
        QVERIFY2(recording.process.waitForStarted(10'000), "parec did not start (scripts/setup installs it)");
    }
    for (const Recording &recording : m_recordings)
        QTRY_VERIFY_WITH_TIMEOUT(recording.startMs >= 0, 10'000);

    // Every row at once, each in a process of its own on its own server. They share one GStreamer registry,
    // which the first row writes while the others wait (each would otherwise scan every plugin again).
    const QString registry = m_dir.filePath(QStringLiteral("gstreamer-registry.bin"));
    connect(&m_follow, &QTimer::timeout, this, &TestRealSound::follow);
    m_follow.start(50);
    for (int row = 0; row < kSoundCount; ++row) {
        if (row == 1)
            QTRY_VERIFY_WITH_TIMEOUT(m_runs[0].soundMs >= 0 || m_runs[0].process.state() != QProcess::Running, 60'000);
        Run &run = m_runs[row];
        QProcessEnvironment env = m_env[row];
        env.insert(QStringLiteral("VORELA_SOUND_ROW"), QString::number(row));
        env.insert(QStringLiteral("GST_REGISTRY"), registry);
        run.process.setProcessEnvironment(env);
        connect(&run.process, &QProcess::readyReadStandardOutput, this, [&run] {
            run.output.append(run.process.readAllStandardOutput());
            for (const QByteArray &line : run.output.split('\n')) {
                if (line.startsWith("started "))
                    run.startMs = line.mid(8).toLongLong();
                else if (line.startsWith("stopped "))
                    run.stopMs = line.mid(8).toLongLong();
            }
        });
        connect(&run.process, &QProcess::readyReadStandardError, this,
                [&run] { run.errors.append(run.process.readAllStandardError()); });
        run.process.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(run.process.waitForStarted(10'000));
    }
}

void TestRealSound::sound_data()
{
    QTest::addColumn<int>("row");
    for (int row = 0; row < kSoundCount; ++row)
        QTest::newRow(kSounds[row].name) << row;
}

void TestRealSound::sound()
{
    QFETCH(int, row);
    const Sound &sound = kSounds[row];
    const Run &run = m_runs[row];
    const Recording &recording = m_recordings[row];
    QTRY_VERIFY_WITH_TIMEOUT(run.stopMs >= 0 || run.process.state() != QProcess::Running, sound.soundMs + 60'000);
    QVERIFY2(run.stopMs >= 0, qPrintable(QString::fromUtf8(run.output + run.errors)));
    QTRY_VERIFY_WITH_TIMEOUT(recording.endMs() >= run.stopMs + 2'000, 30'000);

    // Sound comes soon after the ring: the first player of a process loads the sound system, which takes a few
    // seconds on a busy machine, and a sound that fails first is replaced by the built-in one.
    QVERIFY2(run.soundMs >= 0, "no sound");
    qInfo().noquote() << QStringLiteral("%1: first sound %2 ms after the start")
                             .arg(QLatin1String(sound.name)).arg(run.soundMs - run.startMs);
    QVERIFY2(run.soundMs - run.startMs <= 30'000, "no sound within 30 s");
    const QList<double> fine = recording.levels(run.soundMs, run.stopMs + 1'500, 10);
    const int stopAt = int((run.stopMs - run.soundMs) / 10); // index of the stop in `fine`
    const int lastSound = lastAtLeast(fine, kQuiet);
    const qint64 soundedMs = run.stopMs - run.soundMs;

    switch (sound.expect) {
    case Expect::Rhythm1s:
    case Expect::Continuous:
    case Expect::Every2s: {
        QVERIFY2(soundedMs >= sound.soundMs, qPrintable(QStringLiteral("sound for %1 ms before the stop").arg(soundedMs)));
        const QList<double> during = fine.mid(0, stopAt);
        if (sound.expect == Expect::Rhythm1s) {
            // Until the stop, no second without sound.
            const int silentRun = longestRun(recording.levels(run.soundMs, run.stopMs - 100, 100), kQuiet);
            QVERIFY2(silentRun < 10, qPrintable(QStringLiteral("%1 ms of silence while it rings").arg(silentRun * 100)));
        }
        if (sound.expect == Expect::Continuous) {
            // One unbroken tone: a gap is any dip below a third of its usual level.
            QList<double> sorted = during;
            std::sort(sorted.begin(), sorted.end());
            const double median = sorted.at(sorted.size() / 2);
            const int gap = longestRun(during.mid(5, during.size() - 10), median / 3);
            qInfo().noquote() << QStringLiteral("%1: level %2, longest gap %3 ms over %4 s of loops")
                                     .arg(QLatin1String(sound.name)).arg(median, 0, 'f', 0).arg(gap * 10)
                                     .arg(double(soundedMs) / 1000, 0, 'f', 1);
            QVERIFY2(gap * 10 <= 100, qPrintable(QStringLiteral("a gap of %1 ms").arg(gap * 10)));
        } else {
            const QList<int> onsets = onsetsIn(during);
            const bool alarm = sound.expect == Expect::Rhythm1s;
            const int period = alarm ? 1000 : 2000;
            const int lowest = alarm ? 900 : 1800; // the Ogg encoder of the test ends its track about 70 ms early
            const int highest = alarm ? 1100 : 2300;
            int shortest = INT_MAX;
            int longest = 0;
            for (int i = 1; i < onsets.size(); ++i) {
                const int interval = (onsets[i] - onsets[i - 1]) * 10;
                shortest = std::min(shortest, interval);
                longest = std::max(longest, interval);
            }
            if (!onsets.isEmpty()) {
                // The first pass's start is the first sound itself (not preceded by silence in `during`).
                const int interval = onsets.first() * 10;
                shortest = std::min(shortest, interval);
                longest = std::max(longest, interval);
            }
            qInfo().noquote() << QStringLiteral("%1: %2 repeats over %3 s, %4 to %5 ms apart")
                                     .arg(QLatin1String(sound.name)).arg(onsets.size())
                                     .arg(double(soundedMs) / 1000, 0, 'f', 1).arg(shortest).arg(longest);
            QVERIFY2(onsets.size() >= std::max<qint64>(alarm ? 2 : 10, soundedMs / period - 1),
                     qPrintable(QStringLiteral("%1 repeats").arg(onsets.size())));
            QVERIFY2(shortest >= lowest && longest <= highest,
                     qPrintable(QStringLiteral("repeats %1 to %2 ms apart").arg(shortest).arg(longest)));
        }
        // Silent within 0.5 s of the stop (or the pause), and silent after.
        const int afterStop = (lastSound - stopAt) * 10;
        qInfo().noquote() << QStringLiteral("%1: last sound %2 ms after the stop").arg(QLatin1String(sound.name)).arg(afterStop);
        QVERIFY2(afterStop <= 500, qPrintable(QStringLiteral("still sounding %1 ms after the stop").arg(afterStop)));
        break;
    }
    case Expect::Once: {
        const int passMs = (lastSound + 1) * 10;
        qInfo().noquote() << QStringLiteral("%1: one pass of %2 ms, over %3 ms before the stop")
                                 .arg(QLatin1String(sound.name)).arg(passMs).arg((stopAt - lastSound) * 10);
        QVERIFY2(passMs >= sound.minMs, qPrintable(QStringLiteral("cut short: %1 ms of sound").arg(passMs)));
        QVERIFY2(passMs <= sound.maxMs, qPrintable(QStringLiteral("%1 ms of sound: more than one pass").arg(passMs)));
        if (!sound.whole.isEmpty()) {
            // Whole: from its first sound to its last, as long as the file sounds.
            const qint64 length = m_lengths.value(sound.whole);
            qInfo().noquote() << QStringLiteral("%1: the file sounds %2 ms").arg(QLatin1String(sound.name)).arg(length);
            QVERIFY2(std::abs(passMs - length) <= 100,
                     qPrintable(QStringLiteral("%1 ms of sound from a file of %2 ms").arg(passMs).arg(length)));
        }
        QVERIFY2(lastSound + 100 < stopAt, "the sound had not ended by itself a second before the stop");
        break;
    }
    }
}

void TestRealSound::cleanupTestCase()
{
    m_follow.stop();
    // VORELA_SOUND_KEEP=<folder> keeps each row's recording there (raw 16-bit mono at 16 kHz) to be looked at.
    const QString keep = qEnvironmentVariable("VORELA_SOUND_KEEP");
    for (int row = 0; row < kSoundCount && !keep.isEmpty(); ++row) {
        QDir().mkpath(keep);
        QFile file(QDir(keep).filePath(QStringLiteral("%1.s16").arg(sinkOf(row))));
        if (file.open(QIODevice::WriteOnly))
            file.write(m_recordings[row].pcm);
        qInfo().noquote() << QStringLiteral("%1: %2 (recording started %3 ms before the row, which stopped at %4 ms)")
                                 .arg(QLatin1String(kSounds[row].name), file.fileName())
                                 .arg(m_runs[row].startMs - m_recordings[row].startMs)
                                 .arg(m_runs[row].stopMs - m_recordings[row].startMs);
    }
    for (Run &run : m_runs) {
        if (run.process.state() == QProcess::NotRunning)
            continue;
        run.process.closeWriteChannel();
        if (!run.process.waitForFinished(5'000))
            run.process.kill();
        run.process.waitForFinished(2'000);
    }
    for (Recording &recording : m_recordings) {
        recording.process.terminate();
        if (!recording.process.waitForFinished(5'000))
            recording.process.kill();
    }
    for (QProcess &server : m_servers)
        server.terminate();
    for (QProcess &server : m_servers) {
        if (!server.waitForFinished(10'000)) {
            server.kill();
            server.waitForFinished(5'000);
        }
    }
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QByteArray row = qgetenv("VORELA_SOUND_ROW");
    if (!row.isEmpty())
        return playRow(row.toInt());
    TestRealSound test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_real_sound.moc"
