#pragma once

// The music library the music screens show: the chosen folder's songs, the user's likes, play counts, recent
// songs, playlists and the songs tab's sort, with the groupings and lists of the library tabs. Likes, counts,
// recents, playlists, sort and the learned song lengths live in `meta`; the songs are scanned afresh by every
// load, and the last scan's songs are kept beside the store (stored_library.h), so that the first load after a
// start shows them while it scans. Account-bound: the registry makes it again for every account, so nothing of one account's library
// reaches the next one's store.

#include "core/json.h"
#include "services/music/folder_music.h"
#include "services/music/song.h"

#include <QFuture>
#include <QList>
#include <QMap>
#include <QObject>
#include <QUrl>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorela {

class LocalStore;

enum class SongSort { title, artist, newest, longest };
QString sortName(SongSort sort);
std::optional<SongSort> sortFromName(const QString &name);

struct Playlist
{
    QString id; // a UUID v4 text
    QString name;
    QList<qint64> songIds;

    Json toJson() const;
    static std::optional<Playlist> fromJson(const Json &json);
    QVariantMap toVariant() const;
    friend bool operator==(const Playlist &, const Playlist &) = default;
};

// A group of the library tabs: its name and its songs in library order.
struct SongGroupEntry
{
    QString name;
    QList<Song> songs;
};

struct MusicLibraryState
{
    enum class Status { idle, loading, ready, needsAccess, blocked, unsupported, failed };

    Status status = Status::idle;
    QList<Song> songs;         // library order
    QList<qint64> liked;       // oldest like first
    QHash<qint64, int> plays;
    QList<qint64> recent;      // newest first, at most 50
    QList<Playlist> playlists; // creation order
    SongSort sort = SongSort::title;

    // Groups by the song's folder ("سایر" without one), artistName and albumName; keys ordered by their
    // lower-cased text.
    std::vector<SongGroupEntry> folders() const;
    std::vector<SongGroupEntry> artists() const;
    std::vector<SongGroupEntry> albums() const;
    QHash<qint64, Song> byId() const;
    QList<Song> idsToSongs(const QList<qint64> &ids) const;
    QList<Song> recentSongs() const { return idsToSongs(recent); }
    QList<Song> mostPlayed() const;
    QList<Song> likedSongs() const;
    bool isLiked(qint64 id) const { return liked.contains(id); }
    QList<Song> sortedSongs() const;
    QList<Song> search(const QString &query) const;
};

class MusicLibraryController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Status status READ status NOTIFY stateChanged)
    // A scan runs over a library already shown (a new music screen, a pull, F5): the screens go on showing
    // the songs held, which the scan's answer then updates; only a first scan, with nothing known yet, is a
    // busy screen.
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY stateChanged)
    // The first load reads the songs the last scan left beside the store (a few milliseconds, off this thread)
    // before it scans: the screens show neither the busy state nor an empty library meanwhile.
    Q_PROPERTY(bool restoring READ restoring NOTIFY stateChanged)
    // "title", "artist", "newest" or "longest".
    Q_PROPERTY(QString sort READ sortText NOTIFY stateChanged)
    Q_PROPERTY(int songCount READ songCount NOTIFY stateChanged)
    // [{id, name, songIds}], in creation order.
    Q_PROPERTY(QVariantList playlists READ playlistsVariant NOTIFY stateChanged)
    // Goes up on every change of the state: bindings that call the queries below depend on it.
    Q_PROPERTY(int revision READ revision NOTIFY stateChanged)
    // The folder dialog is open (load(true) waits for answerFolderPick).
    Q_PROPERTY(bool picking READ picking NOTIFY pickingChanged)
    Q_PROPERTY(bool offersCovers READ offersCovers CONSTANT)

public:
    enum Status { Idle, Loading, Ready, NeedsAccess, Blocked, Unsupported, Failed };
    Q_ENUM(Status)

    static constexpr int recentLimit = 50;
    static constexpr int mostPlayedLimit = 50;

    struct Options
    {
        // The folder dialog; unset: the controller asks QML through folderPickRequested.
        FolderMusicSource::FolderPicker picker;
        ScanOptions scan;
        // Reads the lengths of new or changed files from their headers after each scan.
        bool readHeaderLengths = true;
    };

    MusicLibraryController(LocalStore &store, Options options, QObject *parent = nullptr);
    explicit MusicLibraryController(LocalStore &store, QObject *parent = nullptr);
    ~MusicLibraryController() override;

    const MusicLibraryState &state() const { return m_state; }
    FolderMusicSource &source() { return m_source; }

    // Checks access (or, with `ask`, opens the folder dialog first) and scans. Without `ask`, nothing while a
    // scan runs; with it, the folder can be changed during a scan, which then starts again on the new folder.
    Q_INVOKABLE void load(bool ask = false);
    // Leaves the running scan at once: the library shows what it held before (a scan that cannot end, a network
    // folder that stopped answering, never keeps the user waiting). Its answer, when it comes, is dropped.
    Q_INVOKABLE void cancelScan();
    // The folder the QML dialog answered; an empty address is a cancelled dialog.
    Q_INVOKABLE void answerFolderPick(const QUrl &folder);

    void countPlay(const Song &song);
    // A like, a playlist change or a sort that cannot be stored is undone and shows the general failure
    // message; createPlaylist then answers a playlist without an id.
    void toggleLike(const Song &song);
    Playlist createPlaylist(const QString &name);
    void renamePlaylist(const QString &playlistId, const QString &name);
    void deletePlaylist(const QString &playlistId);
    void addToPlaylist(const QString &playlistId, const Song &song);
    void removeFromPlaylist(const QString &playlistId, const Song &song);
    void setSort(SongSort sort);
    // A length the player reported for a song of the library (also stored in the lengths cache).
    void applyLength(qint64 songId, qint64 ms);

    // QML forms. A song is the map Song::toVariant gives (only its `id` is read back).
    Q_INVOKABLE void toggleLike(const QVariant &song);
    Q_INVOKABLE QVariantMap createPlaylist(const QVariant &name);
    Q_INVOKABLE void renamePlaylist(const QVariant &playlistId, const QString &name);
    Q_INVOKABLE void deletePlaylist(const QVariant &playlistId);
    Q_INVOKABLE void addToPlaylist(const QString &playlistId, const QVariant &song);
    Q_INVOKABLE void removeFromPlaylist(const QString &playlistId, const QVariant &song);
    Q_INVOKABLE void setSort(const QString &name);
    Q_INVOKABLE QVariantList sortedSongs() const;
    Q_INVOKABLE QVariantList likedSongs() const;
    Q_INVOKABLE QVariantList mostPlayed() const;
    Q_INVOKABLE QVariantList recentSongs() const;
    Q_INVOKABLE QVariantList search(const QString &query) const;
    Q_INVOKABLE QVariantList idsToSongs(const QVariantList &ids) const;
    // [{name, songs: [...]}] in key order.
    Q_INVOKABLE QVariantList albums() const;
    Q_INVOKABLE QVariantList artists() const;
    Q_INVOKABLE QVariantList folders() const;
    // The songs of one group: kind "album", "artist", "folder" (by name) or "playlist" (by id).
    Q_INVOKABLE QVariantList groupSongs(const QString &kind, const QString &nameOrId) const;
    Q_INVOKABLE bool isLiked(const QVariant &songOrId) const;
    Q_INVOKABLE int playCount(const QVariant &songOrId) const;
    // The rows of the album, artist and folder tabs: [{name, count, first}] in key order, `first` being the
    // group's first song (an empty map for an empty group).
    Q_INVOKABLE QVariantList groupRows(const QString &kind) const;

    // The lists the song list models read. Sorting, grouping and the search texts are kept while the songs and
    // the sort stay the same (a like, a play count, a playlist write), so a change of one song's flag neither
    // sorts nor groups 10,000 songs again.
    const QList<Song> &sortedSongList() const;
    // Groups of "album", "artist" or "folder"; none for any other kind.
    const std::vector<SongGroupEntry> &groupsOf(const QString &kind) const;
    // The songs of a group by its name, or of a playlist ("playlist") by its id, in their order.
    QList<Song> songsOfGroup(const QString &kind, const QString &nameOrId) const;
    // MusicLibraryState::search over texts lowered once per scan.
    QList<Song> searchSongs(const QString &query) const;
    // The songs of these ids that are in the library, in the ids' order.
    QList<Song> songsWithIds(const QList<qint64> &ids) const;

    Status status() const { return static_cast<Status>(m_state.status); }
    bool refreshing() const
    {
        return m_state.status == MusicLibraryState::Status::loading && m_beforeScan
               && m_beforeScan->status == MusicLibraryState::Status::ready && !m_state.songs.isEmpty()
               && m_source.folder() == m_lastScannedFolder;
    }
    bool restoring() const { return m_restoring; }
    QString sortText() const { return sortName(m_state.sort); }
    int songCount() const { return int(m_state.songs.size()); }
    QVariantList playlistsVariant() const;
    int revision() const { return m_revision; }
    bool picking() const { return m_source.picking(); }
    bool offersCovers() const { return m_source.offersCovers(); }

    // The `player_durations` cache: id → [ms, the file's time]. Wrong-kind entries are skipped.
    static LengthCache readLengthCache(const LocalStore &store);
    static void writeLengthCache(LocalStore &store, const LengthCache &cache);
    // The `player_tags` cache: id → [the file's time, title, artist, album, album artist, track]. Texts are
    // cleaned and bounded as they are read; wrong-kind entries are skipped.
    static TagCache readTagCache(const LocalStore &store);
    static void writeTagCache(LocalStore &store, const TagCache &cache);
    // The same from and to the stored values, for work off the interface thread.
    static LengthCache lengthCacheOf(const Json &stored);
    static TagCache tagCacheOf(const Json &stored);
    // Both caches as stored now, built where the answer is called (the frames are read back here).
    static std::function<FolderMusicSource::Known()> readCachesLater(const LocalStore &store);
    static Json lengthCacheJson(const LengthCache &cache);
    static Json tagCacheJson(const TagCache &cache);
    static const char *lengthCacheKey();
    static const char *tagCacheKey();
    // Both caches as stored values and their frames, made on a worker; storing them is left to the store's thread.
    struct EncodedCaches
    {
        Json lengths;
        QByteArray lengthsFrame;
        Json tags;
        QByteArray tagsFrame;
    };
    static EncodedCaches encodeCaches(const LengthCache &lengths, const TagCache &tags);
    static void storeEncodedCaches(LocalStore &store, EncodedCaches caches);
    // Counts the writes of either cache, so that work made from a copy of them can tell it is out of date.
    static std::atomic<quint64> s_cacheWrites;
    // The file of the last scan's songs beside this store; forgetStoredLibrary deletes it (the account is
    // gone), dropping a write of it still under way.
    static QString storedLibraryPath(const LocalStore &store);
    static void forgetStoredLibrary(const LocalStore &store);

signals:
    void stateChanged();
    void pickingChanged();
    // Show the folder dialog with this title, then call answerFolderPick.
    void folderPickRequested(const QString &title);
    // The background pass over the files' headers has ended (tests and the benchmark wait for it).
    void headerLengthsRead();

private:
    void setState(MusicLibraryState state);
    void scan();
    // The first load: the songs kept from the last run's scan of this folder, shown while the scan runs.
    void restoreThenScan();
    // The scan itself, the status being `loading` already.
    void startScan();
    // Keeps the songs shown, with their folder, for the next start (written on a worker).
    void keepLibrary(const QList<Song> &songs, const QString &folder);
    QString storeAccount() const;
    void readHeaders(const QList<Song> &songs);
    // Merges what the header pass read into both caches and stores them (see the definition).
    void storeHeaders(const std::shared_ptr<const HeaderCache> &read, quint64 generation, int attempt);
    bool write(const char *key, const Json &value);
    // Shows `next`, then stores it with `store`; when that fails, shows the state before again and the general
    // failure message, and answers false.
    bool commit(MusicLibraryState next, bool (MusicLibraryController::*store)());
    bool writePlaylists();
    bool writeLikes();
    bool writeSort();

    // What the queries above work out from the state, made on first need.
    struct Derived
    {
        std::optional<QList<Song>> sorted;
        std::optional<std::vector<SongGroupEntry>> albums;
        std::optional<std::vector<SongGroupEntry>> artists;
        std::optional<std::vector<SongGroupEntry>> folders;
        std::optional<QList<QString>> searchTexts; // one per song, in library order
        std::optional<QHash<qint64, qsizetype>> rowOfId;
    };

    LocalStore &m_store;
    Options m_options;
    FolderMusicSource m_source;
    MusicLibraryState m_state;
    mutable Derived m_derived;
    // The search texts of `m_searchTextsSongs`, being made off the interface thread.
    mutable QFuture<QList<QString>> m_searchTextsJob;
    mutable QList<Song> m_searchTextsSongs;
    int m_revision = 0;
    std::function<void(const std::optional<QString> &)> m_pickAnswer;
    // The running scan's stop flag and number (a scan's answer is taken only while its number is current).
    ScanStop m_scanStop;
    quint64 m_scanNumber = 0;
    // What the library showed before the running scan (a cancelled scan goes back to it).
    std::optional<MusicLibraryState> m_beforeScan;
    // The folder those songs came from: a stopped scan of another folder keeps this one chosen.
    std::optional<QString> m_folderBeforeScan;
    std::optional<QString> m_lastScannedFolder; // the folder of the songs a finished scan showed
    bool m_restoring = false;
    QList<QFuture<bool>> m_keepJobs; // writes of the kept list under way, waited for when the controller goes
    bool m_restoreTried = false;
};

// A song map from QML to a song id, or nullopt.
std::optional<qint64> songIdOf(const QVariant &songOrId);
QVariantList songsToVariant(const QList<Song> &songs);

} // namespace vorela
