// The library's folder: access, the folder dialog's answer, the scan and the background pass over the files'
// headers that fills in lengths and tags.

#include "state/music/music_library_controller.h"

#include "core/futures.h"
#include "core/messages.h"
#include "data/local/local_store.h"
#include "state/music/music_texts.h"
#include "state/music/stored_library.h"

#include <QDebug>
#include <QtConcurrent>

namespace vorela {

void MusicLibraryController::load(bool ask)
{
    if (m_state.status == MusicLibraryState::Status::loading && !ask)
        return;
    auto answered = [this, ask, generation = m_store.generation(), folderBefore = m_source.folder()](MusicAccess access) {
        if (m_store.generation() != generation)
            return;
        emit pickingChanged();
        if (m_state.status == MusicLibraryState::Status::loading) {
            // A folder chosen during a scan replaces it; a cancelled dialog lets it go on.
            if (access != MusicAccess::granted || m_source.folder() == folderBefore)
                return;
            if (m_scanStop)
                m_scanStop->store(true);
            ++m_scanNumber;
        }
        MusicLibraryState next = m_state;
        switch (access) {
        case MusicAccess::granted:
            // The first load after a start shows what the last run's scan found, then scans behind it.
            if (!ask && !m_restoreTried && m_state.status == MusicLibraryState::Status::idle && m_state.songs.isEmpty())
                restoreThenScan();
            else
                scan();
            return;
        case MusicAccess::denied:
            next.status = MusicLibraryState::Status::needsAccess;
            break;
        case MusicAccess::blocked:
            next.status = ask ? MusicLibraryState::Status::blocked : MusicLibraryState::Status::needsAccess;
            break;
        case MusicAccess::unsupported:
            next.status = MusicLibraryState::Status::unsupported;
            break;
        }
        setState(std::move(next));
    };
    if (ask)
        m_source.requestAccess(answered);
    else
        answered(m_source.access());
}

void MusicLibraryController::cancelScan()
{
    if (m_state.status != MusicLibraryState::Status::loading)
        return;
    if (m_scanStop)
        m_scanStop->store(true);
    ++m_scanNumber;
    m_restoring = false;
    MusicLibraryState next = m_beforeScan.value_or(m_state);
    m_beforeScan.reset();
    // The songs shown go back to those of the folder before; so does the chosen folder, or the next refresh
    // would scan one whose songs were never shown. (A first scan has no folder before: its choice stays.)
    const auto folderBefore = std::exchange(m_folderBeforeScan, std::nullopt);
    if (folderBefore && m_source.folder() != folderBefore && m_source.restoreFolder(*folderBefore))
        Messages::instance().showMessage(QString::fromUtf8(musicscreentexts::scanStoppedKeptFolder));
    // Back to what was shown; a first scan left shows the empty library, from which a refresh or another
    // folder starts again.
    if (next.status == MusicLibraryState::Status::loading || next.status == MusicLibraryState::Status::idle)
        next.status = MusicLibraryState::Status::ready;
    // Likes, plays and playlists may have changed during the scan: only the songs and the status go back.
    MusicLibraryState now = m_state;
    now.songs = next.songs;
    now.status = next.status;
    setState(std::move(now));
}

void MusicLibraryController::answerFolderPick(const QUrl &folder)
{
    auto answer = std::exchange(m_pickAnswer, {});
    if (!answer)
        return;
    const QString path = folder.isLocalFile() ? folder.toLocalFile() : QString();
    answer(path.isEmpty() ? std::nullopt : std::optional<QString>(path));
}

void MusicLibraryController::scan()
{
    if (m_state.status != MusicLibraryState::Status::loading) {
        m_beforeScan = m_state;
        // Only a library that shows a folder's scan has a folder to go back to.
        m_folderBeforeScan.reset();
        if (m_state.status == MusicLibraryState::Status::ready && !m_state.songs.isEmpty())
            m_folderBeforeScan = m_lastScannedFolder;
    }
    m_restoring = false;
    MusicLibraryState loading = m_state;
    loading.status = MusicLibraryState::Status::loading;
    setState(std::move(loading));
    startScan();
}

void MusicLibraryController::restoreThenScan()
{
    m_restoreTried = true;
    const std::optional<QString> folder = m_source.folder();
    if (!folder) {
        scan();
        return;
    }
    m_beforeScan = m_state;
    m_folderBeforeScan.reset();
    m_restoring = true;
    MusicLibraryState loading = m_state;
    loading.status = MusicLibraryState::Status::loading;
    const quint64 generation = m_store.generation();
    const quint64 number = ++m_scanNumber;
    setState(std::move(loading));
    using Kept = std::optional<storedlibrary::Snapshot>;
    whenFinished(this, QtConcurrent::run([path = storedLibraryPath(m_store)]() -> Kept { return storedlibrary::read(path); }),
                 [this, generation, number, folder = *folder, account = storeAccount()](QFuture<Kept> future) {
        // Signed out meanwhile, or left for a scan (another folder chosen, the scan stopped).
        if (m_store.generation() != generation || number != m_scanNumber)
            return;
        m_restoring = false;
        Kept kept;
        if (!failureOf(future))
            kept = future.takeResult();
        if (kept && (kept->folder != folder || kept->account != account)) {
            qInfo().noquote() << QStringLiteral("Music: the kept library list is of another folder or account, not shown");
            kept.reset();
        }
        if (!kept || kept->songs.isEmpty() || m_source.folder() != folder) {
            scan();
            return;
        }
        // Shown as if a scan of this folder had just ended, and scanned again behind it (refreshing()).
        MusicLibraryState shown = m_state;
        shown.status = MusicLibraryState::Status::ready;
        shown.songs = std::move(kept->songs);
        m_beforeScan = shown;
        m_lastScannedFolder = folder;
        m_folderBeforeScan = folder;
        shown.status = MusicLibraryState::Status::loading;
        setState(std::move(shown));
        startScan();
    });
}

void MusicLibraryController::startScan()
{
    const quint64 generation = m_store.generation();
    const quint64 number = ++m_scanNumber;
    m_scanStop = std::make_shared<std::atomic<bool>>(false);
    // The caches are read back here and built on the scan's worker: at ten thousand songs building them
    // held this thread for several milliseconds, before the kept library's first frame.
    whenFinished(this, m_source.songs(readCachesLater(m_store), m_scanStop),
                 [this, generation, number, scanned = m_source.folder()](QFuture<ScanResult> future) {
        // The account signed out while the folder was read, or the scan was left or replaced: its answer
        // belongs to nobody.
        if (m_store.generation() != generation || number != m_scanNumber)
            return;
        m_scanStop.reset();
        m_beforeScan.reset();
        MusicLibraryState next = m_state;
        if (const auto failure = failureOf(future)) {
            qWarning().noquote() << QStringLiteral("Music: the folder scan failed (%1)").arg(describeFailure(failure));
            next.status = MusicLibraryState::Status::failed;
            setState(std::move(next));
            return;
        }
        ScanResult result = future.result();
        m_lastScannedFolder = scanned;
        m_folderBeforeScan.reset();
        next.status = MusicLibraryState::Status::ready;
        next.songs = std::move(result.songs);
        const QList<Song> songs = next.songs;
        setState(std::move(next));
        if (scanned)
            keepLibrary(songs, *scanned);
        if (result.cut)
            Messages::instance().showMessage(QString::fromUtf8(musicscreentexts::scanCut));
        if (m_options.readHeaderLengths)
            readHeaders(songs);
    });
}

namespace {

// What the background pass over the headers answers: what it read, and the library's songs with it.
struct HeaderPass
{
    HeaderCache read;
    QList<Song> songs;
    bool allKnown = false; // every song's header was read before: nothing was read now
};

// The songs with what their headers told: lengths where none is known, tag names where the file has them,
// sorted again by title (a tag changes it). Linear in the songs, plus the sort.
QList<Song> withHeaders(QList<Song> songs, const HeaderCache &read)
{
    for (Song &song : songs) {
        const auto found = read.constFind(song.id);
        if (found == read.constEnd() || found->length.dateAdded != song.dateAdded)
            continue;
        if (song.durationMs <= 0 && found->length.ms > 0)
            song.durationMs = found->length.ms;
        FolderMusicSource::applyTags(song, found->tags);
    }
    FolderMusicSource::sortByTitle(songs);
    return songs;
}

} // namespace

void MusicLibraryController::readHeaders(const QList<Song> &songs)
{
    const quint64 generation = m_store.generation();
    const quint64 number = m_scanNumber;
    // What is known is built on the worker as well, as for the scan.
    whenFinished(this, QtConcurrent::run([songs, stored = readCachesLater(m_store)] {
                     const auto [lengths, tags] = stored();
                     QList<Song> unknown;
                     for (const Song &song : songs) {
                         const auto length = lengths.constFind(song.id);
                         const auto tag = tags.constFind(song.id);
                         if (length == lengths.constEnd() || length->dateAdded != song.dateAdded
                             || tag == tags.constEnd() || tag->dateAdded != song.dateAdded)
                             unknown.append(song);
                     }
                     HeaderPass pass;
                     if (unknown.isEmpty()) {
                         pass.allKnown = true;
                         return pass;
                     }
                     pass.read = FolderMusicSource::readHeaders(unknown);
                     pass.songs = withHeaders(songs, pass.read);
                     return pass;
                 }),
                 [this, generation, number, songs](QFuture<HeaderPass> future) {
                     if (m_store.generation() != generation || number != m_scanNumber || failureOf(future))
                         return;
                     HeaderPass pass = future.takeResult();
                     if (pass.allKnown) {
                         emit headerLengthsRead();
                         return;
                     }
                     if (m_state.status == MusicLibraryState::Status::ready) {
                         MusicLibraryState next = m_state;
                         if (!m_state.songs.isSharedWith(songs)) {
                             // Lengths the player learned meanwhile stay (one look-up per song).
                             QHash<qint64, qint64> learned;
                             for (const Song &song : m_state.songs) {
                                 if (song.durationMs > 0)
                                     learned.insert(song.id, song.durationMs);
                             }
                             for (Song &song : pass.songs) {
                                 const auto found = learned.constFind(song.id);
                                 if (found != learned.constEnd())
                                     song.durationMs = *found;
                             }
                         }
                         next.songs = std::move(pass.songs);
                         setState(std::move(next));
                         if (m_lastScannedFolder)
                             keepLibrary(m_state.songs, *m_lastScannedFolder);
                     }
                     storeHeaders(std::make_shared<HeaderCache>(std::move(pass.read)), generation, 0);
                 });
}

QString MusicLibraryController::storeAccount() const
{
    try {
        return m_store.getString(QLatin1String(storekeys::storeAccount)).value_or(QString());
    } catch (const std::exception &) {
        return {};
    }
}

void MusicLibraryController::keepLibrary(const QList<Song> &songs, const QString &folder)
{
    storedlibrary::Snapshot snapshot{storeAccount(), folder, songs};
    const quint64 ticket = storedlibrary::nextTicket();
    // One write at a time from here; the last one asked for is the one the file keeps (see write()).
    m_keepJobs.removeIf([](const QFuture<bool> &job) { return job.isFinished(); });
    m_keepJobs.append(QtConcurrent::run([path = storedLibraryPath(m_store), snapshot = std::move(snapshot), ticket] {
        return storedlibrary::write(path, snapshot, ticket);
    }));
}

QString MusicLibraryController::storedLibraryPath(const LocalStore &store)
{
    return storedlibrary::pathIn(store.folder());
}

void MusicLibraryController::forgetStoredLibrary(const LocalStore &store)
{
    storedlibrary::forget(storedLibraryPath(store));
}

void MusicLibraryController::storeHeaders(const std::shared_ptr<const HeaderCache> &read, quint64 generation,
                                          int attempt)
{
    // Both caches are merged, built and encoded on a worker, from copies of what is stored; this thread only
    // hands the finished values and frames to the store. A cache written meanwhile (the player learning a
    // length) makes the copies stale: the merge is made again from the new values, and after a few tries here.
    const quint64 writes = s_cacheWrites;
    const auto merge = [read, stored = readCachesLater(m_store)] {
        auto [lengthCache, tagCache] = stored();
        for (auto it = read->cbegin(); it != read->cend(); ++it) {
            // The player's report, when it came meanwhile, stays.
            const auto known = lengthCache.constFind(it.key());
            if (known == lengthCache.constEnd() || known->dateAdded != it->length.dateAdded || known->ms <= 0)
                lengthCache.insert(it.key(), it->length);
        }
        for (auto it = read->cbegin(); it != read->cend(); ++it)
            tagCache.insert(it.key(), {it->tags, it->length.dateAdded});
        return encodeCaches(lengthCache, tagCache);
    };
    if (attempt >= 3) {
        storeEncodedCaches(m_store, merge());
        emit headerLengthsRead();
        return;
    }
    whenFinished(this,
                 runOnWorker(merge),
                 [this, read, generation, attempt, writes](QFuture<EncodedCaches> done) {
                     if (m_store.generation() != generation || failureOf(done))
                         return;
                     if (s_cacheWrites != writes) {
                         storeHeaders(read, generation, attempt + 1);
                         return;
                     }
                     storeEncodedCaches(m_store, done.takeResult());
                     emit headerLengthsRead();
                 });
}

} // namespace vorela
