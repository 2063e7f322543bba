// The music folder at scale: scanning 10,000 song files in 500 folders and building the library's groups,
// against QDirIterator alone reading each file's time (goal: at most twice that); the background pass reading
// the same files' lengths, and apart from it their lengths and tags together, from their headers; the interface
// thread's longest stall from a first scan's start (nothing known of any file) to the library on screen with
// every length and tag merged (goal: under 16 ms); and the search per keystroke over the 10,000 songs (goal:
// under one 16 ms frame, the slowest included).

#include "bench_fixtures.h"
#include "data/local/local_store.h"
#include "services/music/folder_music.h"
#include "services/music/song_player.h"
#include "state/music/music_library_controller.h"
#include "state/player/player_controller.h"

#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace vorela;

namespace {

// A song player that opens everything at once and plays nothing: the controller's own cost is what is timed.
class InstantPlayer final : public SongPlayer
{
public:
    bool playing() const override { return m_playing; }
    qint64 positionMs() const override { return 0; }
    bool completed() const override { return false; }
    bool loaded() const override { return true; }
    double volume() const override { return 1.0; }
    void load(const QString &, qint64, LoadAnswer answer) override { answer(std::nullopt); }
    void play() override { m_playing = true; emit stateChanged(true, false); }
    void pause() override { m_playing = false; emit stateChanged(false, false); }
    void seek(qint64) override {}
    void stop() override { pause(); }
    void setSpeed(double) override {}
    void setVolume(double) override {}

private:
    bool m_playing = false;
};

template<typename F>
double timedMs(F &&work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("Music"));
    const int made = vorela::bench::writeMusicFolder(root);
    std::printf("music_library: %d files in 500 folders\n", made);

    // The two take turns, so that a machine busy with other work slows both alike; the median of each.
    int seen = 0;
    QList<Song> songs;
    size_t groups = 0;
    std::vector<double> baselineTimes, scanTimes;
    for (int round = 0; round < 9; ++round) {
        baselineTimes.push_back(timedMs([&] {
            seen = 0;
            QDirIterator it(root, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                it.next();
                if (it.fileInfo().lastModified().isValid())
                    ++seen;
            }
        }));
        scanTimes.push_back(timedMs([&] {
            songs = FolderMusicSource::scan(root, {});
            MusicLibraryState state;
            state.songs = songs;
            groups = state.folders().size() + state.artists().size() + state.albums().size();
        }));
    }
    std::sort(baselineTimes.begin(), baselineTimes.end());
    std::sort(scanTimes.begin(), scanTimes.end());
    const double baseline = baselineTimes[baselineTimes.size() / 2];
    const double scan = scanTimes[scanTimes.size() / 2];
    std::printf("%-44s %10.1f ms  (%d files)\n", "QDirIterator reading each file's time", baseline, seen);
    std::printf("%-44s %10.1f ms  (%lld songs, %zu groups)  %.2fx  goal <= 2x: %s\n", "scan and groups", scan,
                qlonglong(songs.size()), groups, scan / baseline, scan <= 2 * baseline ? "met" : "MISSED");

    QElapsedTimer timer;
    timer.start();
    const LengthCache lengths = FolderMusicSource::readLengths(songs);
    const double pass = double(timer.nsecsElapsed()) / 1e6;
    qlonglong known = 0;
    for (const KnownLength &length : lengths)
        known += length.ms > 0;
    std::printf("%-44s %10.1f ms  (%lld of %lld lengths read, %.3f ms a file)\n", "header length pass", pass, known,
                qlonglong(lengths.size()), pass / double(std::max<qsizetype>(1, lengths.size())));

    timer.restart();
    const HeaderCache headers = FolderMusicSource::readHeaders(songs);
    const double tagPass = double(timer.nsecsElapsed()) / 1e6;
    std::printf("%-44s %10.1f ms  (%lld files, %.3f ms a file)\n", "header pass, lengths and tags", tagPass,
                qlonglong(headers.size()), tagPass / double(std::max<qsizetype>(1, headers.size())));

    // A first scan through the controller, as the music tab starts it: the longest gap between two turns of the
    // interface thread's event loop from the scan's start to the header pass merged.
    {
        LocalStore store(dir.filePath(QStringLiteral("Documents")));
        store.init();
        store.set(QLatin1String(FolderMusicSource::folderKey), Json(root.toStdString()));
        MusicLibraryController library(store);
        bool done = false;
        QObject::connect(&library, &MusicLibraryController::headerLengthsRead, [&done] { done = true; });
        QElapsedTimer since;
        double longest = 0;
        QTimer beat;
        beat.setInterval(0);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            longest = std::max(longest, double(since.nsecsElapsed()) / 1e6);
            since.restart();
        });
        QElapsedTimer whole;
        whole.start();
        since.start();
        beat.start();
        library.load(false);
        longest = std::max(longest, double(since.nsecsElapsed()) / 1e6);
        since.restart();
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        longest = std::max(longest, double(since.nsecsElapsed()) / 1e6);
        std::printf("%-44s %10.2f ms longest stall over %.0f ms (%d songs)  goal < 16 ms: %s\n",
                    "first scan to the library on screen", longest, double(whole.nsecsElapsed()) / 1e6,
                    library.songCount(), longest < 16 ? "met" : "MISSED");
        // What the interface thread's part of storing both caches is (the values and frames are made on a
        // worker), against making them here too, as the scan did before.
        const LengthCache storedLengths = MusicLibraryController::readLengthCache(store);
        const TagCache storedTags = MusicLibraryController::readTagCache(store);
        MusicLibraryController::EncodedCaches encoded;
        const double making = timedMs([&] { encoded = MusicLibraryController::encodeCaches(storedLengths, storedTags); });
        std::printf("%-44s %10.2f ms storing both (%lld entries); making them, on a worker: %.2f ms\n",
                    "of which, on the interface thread",
                    timedMs([&] { MusicLibraryController::storeEncodedCaches(store, std::move(encoded)); }),
                    qlonglong(storedTags.size()), making);
    }

    // A song change with the whole library queued: the interface thread's time of one `next` (the queue is
    // written to the store at each change), and what it is made of: the change itself (the new state and the
    // position's write), the turns after it (the queue's frame written, at times a compaction of the box), and
    // the encoding on the worker, which is not the interface thread's.
    {
        QTemporaryDir playerDir;
        LocalStore store(playerDir.path());
        store.init();
        PlayerController::Dependencies deps;
        deps.store = &store;
        deps.createPlayer = [] { return std::make_unique<InstantPlayer>(); };
        PlayerController player(std::move(deps));
        player.playList(songs);
        // The change itself and then the turns that write the stored queue, until it holds the new song; the
        // waits for the worker between them are not the interface thread's. The stored index is checked after
        // each change, outside the timing.
        auto storedIndex = [&store] {
            const Json stored = store.get(QStringLiteral("player_queue"));
            return stored.is_object() && stored.contains("index") ? stored["index"].get<qint64>() : qint64(-1);
        };
        std::vector<double> changes, calls, turns, compacting;
        int compactions = 0;
        for (int i = 0; i < 31; ++i) {
            const int supersededBefore = store.meta().superseded();
            const double call = timedMs([&] { player.next(); });
            double rest = 0;
            const qint64 wanted = player.queueIndex();
            QElapsedTimer limit;
            limit.start();
            const quint64 changesBefore = store.meta().changeCount();
            // The queue's frame is written once the worker is done (the box's change count moves). The wait for
            // the worker blocks without turning the event loop, so that the turns timed are those with work to
            // do, not a busy poll's.
            while (store.meta().changeCount() == changesBefore && limit.elapsed() < 10'000) {
                QThreadPool::globalInstance()->waitForDone();
                rest += timedMs([] { QCoreApplication::processEvents(); });
            }
            QThreadPool::globalInstance()->waitForDone();
            rest += timedMs([] { QCoreApplication::processEvents(); });
            const bool compacted = store.meta().superseded() < supersededBefore;
            compactions += compacted;
            (compacted ? compacting : turns).push_back(rest);
            calls.push_back(call);
            changes.push_back(call + rest);
            store.meta().waitForWrites(); // the file write, on a worker
            if (storedIndex() != wanted)
                std::printf("  the stored queue does not hold song %lld after change %d\n", qlonglong(wanted), i);
        }
        auto med = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v.empty() ? 0.0 : v[v.size() / 2];
        };
        // The frame's write alone, of a frame encoded beforehand: this thread's part, and the whole until the
        // bytes are in the file (the worker's write).
        const QByteArray frame = LocalStore::encodeMeta(QStringLiteral("bench_queue"), player.state().queue.toJson());
        std::vector<double> writes, written;
        for (int i = 0; i < 9; ++i) {
            QElapsedTimer t;
            t.start();
            store.setFrame(QStringLiteral("bench_queue"), frame);
            writes.push_back(double(t.nsecsElapsed()) / 1e6);
            store.meta().waitForWrites();
            written.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        store.set(QStringLiteral("bench_queue"), Json(nullptr));
        std::vector<double> encodes;
        for (int i = 0; i < 3; ++i)
            encodes.push_back(timedMs([&] { (void)LocalStore::encodeMeta(QStringLiteral("q"), player.state().queue.toJson()); }));
        std::sort(changes.begin(), changes.end());
        std::printf("%-44s %10.2f ms median, %.2f ms slowest (%lld songs queued, %lld bytes stored)  goal < 2 ms: %s\n",
                    "song change with the library queued", changes[changes.size() / 2], changes.back(),
                    qlonglong(songs.size()), qlonglong(frame.size()), changes[changes.size() / 2] < 2 ? "met" : "MISSED");
        std::printf("%-44s %10.2f ms the change, %.2f ms the turns writing the queue (median of %zu changes)\n",
                    "  of which", med(calls), med(turns), turns.size());
        std::printf("%-44s %10.2f ms the frame's write alone, %.2f ms until it is in the file (worker; median of 9)\n",
                    "", med(writes), med(written));
        std::printf("%-44s %10d compactions of the box in %zu changes, %.2f ms their turns (median)\n", "",
                    compactions, changes.size(), med(compacting));
        std::printf("%-44s %10.2f ms making and encoding the queue, on the worker\n", "", med(encodes));
    }

    MusicLibraryState state;
    state.songs = songs;
    const QString typed = QStringLiteral("Night 4321");
    double total = 0, slowest = 0;
    int keystrokes = 0;
    for (int round = 0; round < 5; ++round) {
        for (int i = 1; i <= typed.size(); ++i) {
            QElapsedTimer t;
            t.start();
            const QList<Song> found = state.search(typed.left(i));
            const double ms = double(t.nsecsElapsed()) / 1e6;
            Q_UNUSED(found);
            total += ms;
            slowest = std::max(slowest, ms);
            ++keystrokes;
        }
    }
    std::printf("%-44s %10.2f ms mean, %.2f ms slowest over %d keystrokes  goal < 16 ms: %s\n",
                "search per keystroke (10,000 songs)", total / keystrokes, slowest, keystrokes,
                slowest < 16 ? "met" : "MISSED");
    return 0;
}
