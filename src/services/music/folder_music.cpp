#include "services/music/folder_music.h"

#include "data/local/local_store.h"
#include "services/alarm/stable_id.h"
#include "services/media_playback.h"
#include "services/music/music_texts.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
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
        if (path && !path->isEmpty())
            m_store.set(QLatin1String(folderKey), Json(path->toStdString()));
        m_picking = false;
        const MusicAccess now = access();
        const auto waiting = std::exchange(m_waiting, {});
        for (const auto &w : waiting)
            w(now);
    });
}

QFuture<QList<Song>> FolderMusicSource::songs(const LengthCache &known) const
{
    const std::optional<QString> chosen = folder();
    if (!chosen)
        return QtFuture::makeReadyFuture(QList<Song>());
    return QtConcurrent::run([folder = *chosen, known, options = m_options] { return scan(folder, known, options); });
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
        keys.append(song.title.toLower());
    QList<qsizetype> order(songs.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](qsizetype a, qsizetype b) { return keys[a] < keys[b]; });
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
    if (!QFileInfo(folder).isDir())
        return {};

    struct Found
    {
        QString path;
        qint64 modifiedMs;
    };
    QList<Found> found;
    QList<QString> folders{folder};
    while (!folders.isEmpty()) {
        const QString current = folders.takeLast();
        if (options.listingFails && options.listingFails(current)) {
            qWarning().noquote() << QStringLiteral("Music: cannot list %1, skipped").arg(current);
            continue;
        }
        // One level at a time, so that a link to a folder is seen as a link and never entered. The kinds come
        // from the listing itself; only audio files are looked at further.
        QDirIterator it(current, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        while (it.hasNext()) {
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
    }

    // Two paths can share a stable id; in path order, a later one takes the id of "<path>#n", first free n.
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) { return a.path < b.path; });
    QList<qint64> ids;
    ids.reserve(found.size());
    QSet<qint64> used;
    used.reserve(found.size());
    for (const Found &file : found) {
        qint64 id = stableId(file.path);
        for (int n = 1; used.contains(id); ++n)
            id = stableId(file.path + QLatin1Char('#') + QString::number(n));
        used.insert(id);
        ids.append(id);
    }

    // The songs are made once, in library order (lower-cased title by UTF-16 code units), rather than made in
    // path order and moved.
    QList<QString> keys;
    keys.reserve(found.size());
    for (const Found &file : found) {
        const QString name = file.path.mid(file.path.lastIndexOf(QLatin1Char('/')) + 1);
        const qsizetype dot = extensionDot(name);
        keys.append((dot < 0 ? name : name.left(dot)).toLower());
    }
    QList<qsizetype> order(found.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](qsizetype a, qsizetype b) { return keys[a] < keys[b]; });

    QList<Song> songs;
    songs.reserve(found.size());
    for (const qsizetype i : order) {
        Song &song = songs.emplaceBack(songFromPath(found[i].path, found[i].modifiedMs));
        song.id = ids[i];
        const auto length = known.constFind(song.id);
        if (length != known.constEnd() && length->dateAdded == song.dateAdded)
            song.durationMs = length->ms;
    }
    return songs;
}

qint64 FolderMusicSource::headerLengthMs(const QString &path)
{
    return mediaHeaderLengthMs(path);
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
