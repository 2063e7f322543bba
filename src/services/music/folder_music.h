#pragma once

// The music source: one folder the user picks (kept under `windows_music_folder` in `meta`), scanned afresh
// on every load for audio files. Nothing is read from the files during the scan; the lengths and the tags come
// from caches of what was learned earlier (from the files' headers, or the lengths from the player), keyed by
// the song's id and valid while the file's modification time is the one they were learned with. A file
// without tags keeps the names its path gives (its file name for a title, no artist, no album).

#include "services/music/song.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace vorela {

class LocalStore;

enum class MusicAccess { granted, denied, blocked, unsupported };

struct KnownLength
{
    qint64 ms = 0;
    qint64 dateAdded = 0; // the file's time when the length was learned
    friend bool operator==(const KnownLength &, const KnownLength &) = default;
};
using LengthCache = QHash<qint64, KnownLength>;

// A file's tags, bounded and cleaned (empty where the file tells nothing).
struct SongTags
{
    static constexpr qsizetype maxChars = 200;

    QString title;
    QString artist;
    QString album;
    QString albumArtist;
    int track = 0;

    bool isEmpty() const { return title.isEmpty() && artist.isEmpty() && album.isEmpty() && albumArtist.isEmpty() && track == 0; }
    // A text from a file or the store, made fit to keep: on one line, without controls or direction overrides,
    // trimmed, at most maxChars long.
    static QString clean(const QString &text);
    friend bool operator==(const SongTags &, const SongTags &) = default;
};

struct KnownTags
{
    SongTags tags;
    qint64 dateAdded = 0; // the file's time when the tags were read
    friend bool operator==(const KnownTags &, const KnownTags &) = default;
};
using TagCache = QHash<qint64, KnownTags>;

// What one reading of a file's headers gives.
struct FileHeader
{
    KnownLength length;
    SongTags tags;
};
using HeaderCache = QHash<qint64, FileHeader>;

struct ScanOptions
{
    static constexpr qsizetype defaultMaxEntries = 200'000;
    static constexpr qint64 defaultTimeLimitMs = 60'000;

    // Stands in for a folder the listing cannot read (tests run as root, who reads everything).
    std::function<bool(const QString &folder)> listingFails;
    // Called before each folder is listed (tests slow the listing down with it).
    std::function<void(const QString &folder)> beforeListing;
    // The entries (files and folders) a scan lists at most, and how long it lists; past either it keeps what it
    // found and says it was cut.
    qsizetype maxEntries = defaultMaxEntries;
    qint64 timeLimitMs = defaultTimeLimitMs;
    // The milliseconds since the scan began; unset: a monotonic clock.
    std::function<qint64()> elapsedMs;
};

// A scan's answer: the songs found, and whether it stopped early (cut by a limit, or cancelled).
struct ScanResult
{
    QList<Song> songs;
    bool cut = false;
    bool cancelled = false;
};

// Set from any thread to make a running scan stop at its next entry.
using ScanStop = std::shared_ptr<std::atomic<bool>>;

class FolderMusicSource
{
public:
    static constexpr const char *folderKey = "windows_music_folder";

    // Shows the folder dialog without blocking and answers the chosen path, or nothing when cancelled.
    using FolderPicker = std::function<void(std::function<void(const std::optional<QString> &path)> answer)>;

    FolderMusicSource(LocalStore &store, FolderPicker picker);

    std::optional<QString> folder() const;
    // Keeps `path` as the chosen folder again (a scan of a newer choice was stopped); false when the store
    // refused it.
    bool restoreFolder(const QString &path);
    // granted when a folder is stored (whether or not it still exists), else denied.
    MusicAccess access() const;
    // Opens the picker; a chosen folder is stored before the answer. A call while the dialog is open does not
    // open a second one: it answers with the first. A folder the store refuses to keep changes nothing: the
    // user is shown the store's reason and the answer is the access as it was.
    void requestAccess(std::function<void(MusicAccess)> answer);
    bool picking() const { return m_picking; }

    // What is known of the folder's songs: their lengths and tag names.
    struct Known
    {
        LengthCache lengths;
        TagCache tags;
    };
    // The folder's songs on a worker, in library order, filled from what `known` answers; it is called on the
    // worker first (the caches of a large library take a while to build). `stop`, when given, cancels the scan
    // from any thread.
    QFuture<ScanResult> songs(std::function<Known()> known, ScanStop stop = {}) const;
    void setScanOptions(ScanOptions options) { m_options = std::move(options); }

    // The pictures embedded in the songs' files.
    bool offersCovers() const { return true; }
    static constexpr qint64 maxCoverBytes = 16 * 1024 * 1024;
    // The song's embedded picture as encoded bytes, read on a worker; empty when it has none (or one larger
    // than maxCoverBytes), or the song is no file.
    QFuture<QByteArray> cover(const Song &song) const;
    static QByteArray coverOfFile(const QString &path);

    // The scan itself, callable from any thread. A missing folder gives an empty list; links are never
    // followed (a linked file is skipped too); unreadable folders and files that vanish while listed are
    // skipped with one line each.
    static QList<Song> scan(const QString &folder, const LengthCache &known, const ScanOptions &options = {});
    static ScanResult scanFolder(const QString &folder, const LengthCache &known, const TagCache &tags,
                                 const ScanOptions &options = {}, const ScanStop &stop = {});
    static Song songFromPath(const QString &path, const QDateTime &modified);
    static Song songFromPath(const QString &path, qint64 modifiedMsSinceEpoch);
    // The tags' names in place of those the path gives, where the file has them.
    static void applyTags(Song &song, const SongTags &tags);
    // One album id per album and album artist (the artist where the file names no album artist); 0 without an
    // album.
    static qint64 albumIdOf(const SongTags &tags);
    static bool isAudioName(const QString &fileName);
    // Sorts by title in the library's name order (NameOrder).
    static void sortByTitle(QList<Song> &songs);

    // The lengths of these songs' files read from their headers (0 when none can be read), keyed by id, with
    // the time they were read for; callable from any thread.
    static LengthCache readLengths(const QList<Song> &songs);
    // The lengths and tags of these songs' files, one reading of each file; callable from any thread.
    static HeaderCache readHeaders(const QList<Song> &songs);
    static qint64 headerLengthMs(const QString &path);

private:
    LocalStore &m_store;
    FolderPicker m_picker;
    ScanOptions m_options;
    bool m_picking = false;
    QList<std::function<void(MusicAccess)>> m_waiting;
};

} // namespace vorela
