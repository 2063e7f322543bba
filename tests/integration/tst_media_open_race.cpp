// The media module's player asked for things while a file it was given is still opening: a new source, a play,
// a seek, a stop, or the player let go of, each made again and again at every few milliseconds of an open (the
// backend links the file's pads to the output on a thread of its own meanwhile). The interface thread must never
// wait on that thread: a watchdog fails the test when it stands still. After the storm the last file asked for is
// the one heard, checked on the recorded sink of a sound server the test starts.

#include "services/media_playback.h"
#include "sink_recording.h"
#include "sound_server.h"
#include "wave_file.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

using namespace vorela;

namespace {

const QList<double> kTones{420, 610, 790};

// Fails the whole run when the interface thread stops beating for `limit`: a hang would otherwise last until the
// test runner's own limit, minutes later, and say nothing of where it was.
class HangWatch
{
public:
    explicit HangWatch(std::chrono::seconds limit) : m_limit(limit), m_thread([this] { run(); }) {}
    ~HangWatch()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    void beat(const char *where)
    {
        m_where.store(where);
        m_beat.store(now());
    }

private:
    static qint64 now()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void run()
    {
        std::unique_lock lock(m_mutex);
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(250), [this] { return m_done; })) {
            if (now() - m_beat.load() > std::chrono::milliseconds(m_limit).count()) {
                std::fprintf(stderr, "FAIL: the interface thread stood still for %lld s in \"%s\"\n",
                             static_cast<long long>(m_limit.count()), m_where.load());
                std::fflush(stderr);
                // Where every thread stands, when a debugger is at hand.
                const std::string dump = "command -v gdb >/dev/null && gdb -p " + std::to_string(getpid())
                                         + " -batch -ex 'thread apply all bt' 1>&2";
                std::system(dump.c_str());
                std::abort();
            }
        }
    }

    std::chrono::seconds m_limit;
    std::atomic<qint64> m_beat{now()};
    std::atomic<const char *> m_where{"start"};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

// Runs the event loop for `ms` (the player's reports come through it), 0 for one pass.
void spin(int ms)
{
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        // Players let go of are deleted from the event loop, as the program's own loop would.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (ms > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
    } while (clock.elapsed() < ms);
}

} // namespace

class TestMediaOpenRace : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString why = m_sound.start();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        const QString noRecording = m_recording.start();
        QVERIFY2(noRecording.isEmpty(), qPrintable(noRecording));
        QVERIFY(m_dir.isValid());
        for (int i = 0; i < kTones.size(); ++i) {
            const QString path = m_dir.filePath(QStringLiteral("tone%1.wav").arg(i));
            QVERIFY(testing::writeWaveFile(path, testing::waveFile(20'000, 22050, kTones[i], 8000)));
            m_files.append(QUrl::fromLocalFile(path));
        }
    }
    void askedWhileOpening_data();
    void askedWhileOpening();

private:
    test::TestSoundServer m_sound;
    test::SinkRecording m_recording;
    QTemporaryDir m_dir;
    QList<QUrl> m_files;
};

void TestMediaOpenRace::askedWhileOpening_data()
{
    // What is asked of a player some milliseconds into an open, before it is given the next file.
    QTest::addColumn<QString>("ask");
    QTest::newRow("a new source") << QStringLiteral("source");
    QTest::newRow("play, then a new source") << QStringLiteral("play");
    QTest::newRow("a seek") << QStringLiteral("seek");
    QTest::newRow("play, then stop") << QStringLiteral("stop");
    QTest::newRow("play, then let go of the player") << QStringLiteral("dispose");
}

void TestMediaOpenRace::askedWhileOpening()
{
    QFETCH(QString, ask);
    HangWatch watch(std::chrono::seconds(20));
    std::unique_ptr<MediaPlayback> player = makeMediaPlayback();
    // How long an open takes on this machine as loaded as it is now (the middle of five): the asks are spread
    // over that time, up to a quarter of a second.
    QList<qint64> opens;
    for (int i = 0; i < 5; ++i) {
        auto probe = makeMediaPlayback();
        QElapsedTimer clock;
        clock.start();
        watch.beat("an open timed");
        probe->setSource(m_files[i % 2]);
        QTRY_VERIFY_WITH_TIMEOUT(probe->status() == MediaPlayback::Status::Loaded, 10'000);
        opens.append(clock.elapsed());
        probe.release()->dispose();
    }
    std::sort(opens.begin(), opens.end());
    const qint64 openMs = std::clamp<qint64>(opens[2], 20, 250);
    qInfo().noquote() << QStringLiteral("an open takes %1 ms here (%2 to %3)").arg(opens[2]).arg(opens.first()).arg(opens.last());
    // At every fortieth of an open (and a little past it), six times over.
    for (int round = 0; round < 240; ++round) {
        const int delayMs = int(openMs * 1.2 * (round % 40) / 40);
        if (ask == QLatin1String("dispose") && !player)
            player = makeMediaPlayback();
        watch.beat("setSource");
        player->setSource(m_files[round % 2]);
        if (ask != QLatin1String("source") && ask != QLatin1String("seek")) {
            watch.beat("play");
            player->play();
        }
        spin(delayMs);
        if (ask == QLatin1String("seek")) {
            watch.beat("setPosition");
            player->setPosition(5'000);
        } else if (ask == QLatin1String("stop")) {
            watch.beat("stop");
            player->stop();
        } else if (ask == QLatin1String("dispose")) {
            watch.beat("dispose");
            player.release()->dispose();
        }
        watch.beat("events");
        spin(0);
    }
    // Then the third file, asked for while the last open may still run: that one sounds, and no other.
    if (!player)
        player = makeMediaPlayback();
    watch.beat("last setSource");
    player->setSource(m_files[2]);
    player->play();
    const qint64 from = test::SinkRecording::nowMs();
    int sounding = -1;
    for (qint64 at = from; at <= from + 5'000 && sounding != 2; at += 100) {
        watch.beat("waiting for the sound");
        QVERIFY(m_recording.waitUntil(at + 300));
        sounding = m_recording.toneIn(at, at + 300, kTones);
        QVERIFY2(sounding == 2 || sounding == -1,
                 qPrintable(QStringLiteral("the sink sounds file %1, not the last one asked for").arg(sounding)));
    }
    QVERIFY2(sounding == 2, qPrintable(QStringLiteral("the last file did not sound within 5 s (level %1)")
                                           .arg(m_recording.level(from, from + 5'000), 0, 'f', 0)));
    QCOMPARE(player->state(), MediaPlayback::State::Playing);
    QCOMPARE(player->source(), m_files[2]);
    watch.beat("release");
    player.release()->dispose();
    spin(300);
}

QTEST_MAIN(TestMediaOpenRace)
#include "tst_media_open_race.moc"
