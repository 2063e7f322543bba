#include "services/music/folder_music.h"

#include "core/messages.h"
#include "data/local/local_store.h"
#include "services/alarm/stable_id.h"
#include "services/media_playback.h"
#include "services/music/music_texts.h"
#include "services/music/name_order.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>
#include <QtConcurrent>

#include <algorithm>
#include <numeric>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace vorela {

namespace {

const QStringList kAudioExtensions{QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("aac"),
                                   QStringLiteral("flac"), QStringLiteral("wav"), QStringLiteral("ogg"),
                                   QStringLiteral("opus"), QStringLiteral("wma")};

// The position of the dot that starts the extension, or -1 (a leading dot does not count).
qsizetype extensionDot(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? dot : -1;
}

} // namespace

FolderMusicSource::FolderMusicSource(LocalStore &store, FolderPicker picker)
    : m_store(store), m_picker(std::move(picker))
{
}

std::optional<QString> FolderMusicSource::folder() const
{
    const Json value = m_store.get(QLatin1String(folderKey));
    if (!value.is_string())
        return std::nullopt;
    return QString::fromStdString(value.get<std::string>());
}

bool FolderMusicSource::restoreFolder(const QString &path)
{
    try {
        m_store.set(QLatin1String(folderKey), Json(path.toStdString()));
        return true;
    } catch (const std::exception &e) {
        boundary::report("Music: keeping the folder before", e);
        return false;
    }
}

MusicAccess FolderMusicSource::access() const
{
    return folder() ? MusicAccess::granted : MusicAccess::denied;
}

void FolderMusicSource::requestAccess(std::function<void(MusicAccess)> answer)
{
    m_waiting.append(std::move(answer));
    if (m_picking)
        return;
    if (!m_picker) {
        const auto waiting = std::exchange(m_waiting, {});
        for (const auto &w : waiting)
            w(access());
        return;
    }
    m_picking = true;
    m_picker([this](const std::optional<QString> &path) {
        if (path && !path->isEmpty()) {
            // A folder the store will not keep is not chosen: the one before stays, and the user hears why.
            try {
                m_store.set(QLatin1String(folderKey), Json(path->toStdString()));
            } catch (const std::exception &e) {
                boundary::report("Music: keeping the chosen folder", e);
            }
        }
        m_picking = false;
        const MusicAccess now = access();
        const auto waiting = std::exchange(m_waiting, {});
        for (const auto &w : waiting)
            w(now);
    });
}

QFuture<ScanResult> FolderMusicSource::songs(std::function<Known()> known, ScanStop stop) const
{
    const std::optional<QString> chosen = folder();
    if (!chosen)
        return QtFuture::makeReadyFuture(ScanResult());
    return QtConcurrent::run([folder = *chosen, known = std::move(known), options = m_options, stop] {
        const Known read = known();
        return scanFolder(folder, read.lengths, read.tags, options, stop);
    });
}

QFuture<QByteArray> FolderMusicSource::cover(const Song &song) const
{
    const QUrl uri(song.uri);
    if (!uri.isLocalFile())
        return QtFuture::makeReadyFuture(QByteArray());
    return QtConcurrent::run([path = uri.toLocalFile()] { return coverOfFile(path); });
}

QByteArray FolderMusicSource::coverOfFile(const QString &path)
{
    if (!isAudioName(QFileInfo(path).fileName()))
        return {};
    return mediaCover(path, maxCoverBytes);
}

QString SongTags::clean(const QString &text)
{
    // One unit left for the "…" a cut text ends with.
    return displayFileName(text.trimmed(), maxChars - 1).trimmed();
}

void FolderMusicSource::applyTags(Song &song, const SongTags &tags)
{
    if (!tags.title.isEmpty())
        song.title = tags.title;
    if (!tags.artist.isEmpty())
        song.artist = tags.artist;
    if (!tags.album.isEmpty()) {
        song.album = tags.album;
        song.albumId = albumIdOf(tags);
    }
}

qint64 FolderMusicSource::albumIdOf(const SongTags &tags)
{
    if (tags.album.isEmpty())
        return 0;
    const QString by = tags.albumArtist.isEmpty() ? tags.artist : tags.albumArtist;
    // Never 0, which says "no album".
    return std::max<qint64>(1, stableId(by.toLower() + QChar(0x1f) + tags.album.toLower()));
}

bool FolderMusicSource::isAudioName(const QString &fileName)
{
    const qsizetype dot = extensionDot(fileName);
    if (dot < 0)
        return false;
    return kAudioExtensions.contains(fileName.mid(dot + 1).toLower());
}

Song FolderMusicSource::songFromPath(const QString &path, const QDateTime &modified)
{
    return songFromPath(path, modified.toMSecsSinceEpoch());
}

Song FolderMusicSource::songFromPath(const QString &path, qint64 modifiedMs)
{
    Song song;
    song.id = stableId(path);
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = extensionDot(name);
    song.title = dot < 0 ? name : name.left(dot);
    // The file URI with everything but the unreserved characters and the separators percent-encoded, which is
    // what QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) gives for an absolute path, without a parse
    // per file; QUrl(uri).toLocalFile() gives the path back.
    song.uri = path.startsWith(QLatin1Char('/'))
                   ? QStringLiteral("file://") + QString::fromLatin1(QUrl::toPercentEncoding(path, QByteArrayLiteral("/")))
                   : QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    const QString parent = QFileInfo(info.path()).fileName();
    if (!parent.isEmpty())
        song.folder = parent;
    song.dateAdded = modifiedMs / 1000;
    return song;
}

void FolderMusicSource::sortByTitle(QList<Song> &songs)
{
    QList<QString> keys;
    keys.reserve(songs.size());
    for (const Song &song : songs)
        keys.append(song.title);
    const QList<qsizetype> order = NameOrder().order(keys);
    QList<Song> sorted;
    sorted.reserve(songs.size());
    for (qsizetype i : order)
        sorted.append(std::move(songs[i]));
    songs = std::move(sorted);
}

namespace {

// The modification time of a regular file that is not a link, in milliseconds since the epoch; nothing for a
// link, anything but a regular file, or a file gone since it was listed. One lstat, with no local-time round
// trip (QFileInfo answers local time, and turning that back into an epoch time costs a time-zone look-up
// per file, which was most of the scan).
std::optional<qint64> regularFileTime(const QString &path, const QFileInfo &listed)
{
#ifdef Q_OS_UNIX
    Q_UNUSED(listed);
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return qint64(status.st_mtim.tv_sec) * 1000 + qint64(status.st_mtim.tv_nsec) / 1'000'000;
#else
    Q_UNUSED(path);
    QFileInfo info = listed;
    info.refresh();
    if (info.isSymLink() || !info.isFile())
        return std::nullopt;
    const QDateTime modified = info.lastModified();
    if (!modified.isValid())
        return std::nullopt;
    return modified.toMSecsSinceEpoch();
#endif
}

} // namespace

QList<Song> FolderMusicSource::scan(const QString &folder, const LengthCache &known, const ScanOptions &options)
{
    return scanFolder(folder, known, {}, options).songs;
}

ScanResult FolderMusicSource::scanFolder(const QString &folder, const LengthCache &known, const TagCache &tags,
                                         const ScanOptions &options, const ScanStop &stop)
{
    ScanResult result;
    if (!QFileInfo(folder).isDir())
        return result;

    QElapsedTimer clock;
    clock.start();
    const auto elapsed = [&] { return options.elapsedMs ? options.elapsedMs() : clock.elapsed(); };

    struct Found
    {
        QString path;
        qint64 modifiedMs;
    };
    QList<Found> found;
    QList<QString> folders{folder};
    qsizetype entries = 0;
    while (!folders.isEmpty() && !result.cut && !result.cancelled) {
        const QString current = folders.takeLast();
        if (options.beforeListing)
            options.beforeListing(current);
        if (options.listingFails && options.listingFails(current)) {
            qWarning().noquote() << QStringLiteral("Music: cannot list %1, skipped").arg(current);
            continue;
        }
        // One level at a time, so that a link to a folder is seen as a link and never entered. The kinds come
        // from the listing itself; only audio files are looked at further.
        QDirIterator it(current, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        while (it.hasNext()) {
            // A folder too large or too slow to read whole keeps what was found so far.
            if (stop && stop->load()) {
                result.cancelled = true;
                break;
            }
            if (++entries > options.maxEntries || elapsed() > options.timeLimitMs) {
                result.cut = true;
                break;
            }
            const QString path = it.next();
            const QFileInfo info = it.fileInfo();
            if (info.isSymLink())
                continue;
            if (info.isDir()) {
                folders.append(path);
                continue;
            }
            if (!info.isFile() || !isAudioName(info.fileName()))
                continue;
            // Asked again without following links: a file replaced by a link since the listing is skipped too.
            const std::optional<qint64> modified = regularFileTime(path, info);
            if (!modified) {
                qWarning().noquote() << QStringLiteral("Music: %1 vanished while listed, skipped").arg(path);
                continue;
            }
            found.append({path, *modified});
        }
        if (!result.cut && !result.cancelled && elapsed() > options.timeLimitMs && !folders.isEmpty())
            result.cut = true;
    }
    if (result.cut)
        qWarning().noquote() << QStringLiteral("Music: the scan of %1 stopped after %2 entries and %3 ms, %4 songs kept")
                                    .arg(folder).arg(entries).arg(elapsed()).arg(found.size());

    // Two paths can share a stable id; in path order, a later one takes the id of "<path>#n", first free n.
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) { return a.path < b.path; });
    QSet<qint64> used;
    used.reserve(found.size());
    QList<Song> songs;
    songs.reserve(found.size());
    for (const Found &file : found) {
        qint64 id = stableId(file.path);
        for (int n = 1; used.contains(id); ++n)
            id = stableId(file.path + QLatin1Char('#') + QString::number(n));
        used.insert(id);
        Song &song = songs.emplaceBack(songFromPath(file.path, file.modifiedMs));
        song.id = id;
        const auto length = known.constFind(song.id);
        if (length != known.constEnd() && length->dateAdded == song.dateAdded)
            song.durationMs = length->ms;
        const auto tag = tags.constFind(song.id);
        if (tag != tags.constEnd() && tag->dateAdded == song.dateAdded)
            applyTags(song, tag->tags);
    }
    sortByTitle(songs);
    result.songs = std::move(songs);
    return result;
}

qint64 FolderMusicSource::headerLengthMs(const QString &path)
{
    return mediaHeaderLengthMs(path);
}

HeaderCache FolderMusicSource::readHeaders(const QList<Song> &songs)
{
    HeaderCache headers;
    headers.reserve(songs.size());
    for (const Song &song : songs) {
        const QString path = QUrl(song.uri).toLocalFile();
        FileHeader header;
        header.length.dateAdded = song.dateAdded;
        if (!path.isEmpty()) {
            const MediaHeader read = mediaHeader(path);
            header.length.ms = read.lengthMs;
            header.tags.title = SongTags::clean(read.title);
            header.tags.artist = SongTags::clean(read.artist);
            header.tags.album = SongTags::clean(read.album);
            header.tags.albumArtist = SongTags::clean(read.albumArtist);
            header.tags.track = std::clamp(read.track, 0, 100'000);
        }
        headers.insert(song.id, std::move(header));
    }
    return headers;
}

LengthCache FolderMusicSource::readLengths(const QList<Song> &songs)
{
    LengthCache lengths;
    lengths.reserve(songs.size());
    for (const Song &song : songs) {
        const QString path = QUrl(song.uri).toLocalFile();
        lengths.insert(song.id, {path.isEmpty() ? 0 : headerLengthMs(path), song.dateAdded});
    }
    return lengths;
}

} // namespace vorela
