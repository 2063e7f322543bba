#include "state/music/music_library_controller.h"

#include "core/messages.h"

#include <QJSValue>

#include "core/futures.h"
#include "data/local/local_store.h"
#include "services/music/music_texts.h"
#include "services/music/name_order.h"
#include "state/music/music_texts.h"

#include <QDebug>
#include <QSet>
#include <QUuid>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

namespace vorela {

namespace {

const char *kLikes = "player_likes";
const char *kPlays = "player_plays";
const char *kRecent = "player_recent";
const char *kPlaylists = "player_playlists";
const char *kSort = "player_sort";
const char *kDurations = "player_durations";
const char *kTags = "player_tags";

std::optional<qint64> jsonInteger(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double real = value.get<double>();
        if (std::isfinite(real) && std::abs(real) < 9.2e18)
            return static_cast<qint64>(std::trunc(real));
    }
    return std::nullopt;
}

void skipped(const char *key, const char *what)
{
    qWarning("Music: %s holds %s, skipped", key, what);
}

QList<qint64> readIds(const LocalStore &store, const char *key)
{
    const Json value = store.get(QLatin1String(key));
    QList<qint64> ids;
    if (value.is_null())
        return ids;
    if (!value.is_array()) {
        skipped(key, "a value that is not a list");
        return ids;
    }
    for (const Json &item : value) {
        if (const auto id = jsonInteger(item))
            ids.append(*id);
        else
            skipped(key, "an element that is not a number");
    }
    return ids;
}

MusicLibraryState readState(const LocalStore &store)
{
    MusicLibraryState state;
    // Likes and recents without repeats: the set and the list never hold an id twice.
    for (qint64 id : readIds(store, kLikes)) {
        if (!state.liked.contains(id))
            state.liked.append(id);
    }
    for (qint64 id : readIds(store, kRecent)) {
        if (!state.recent.contains(id) && state.recent.size() < MusicLibraryController::recentLimit)
            state.recent.append(id);
    }
    const Json plays = store.get(QLatin1String(kPlays));
    if (plays.is_object()) {
        for (auto it = plays.begin(); it != plays.end(); ++it) {
            bool ok = false;
            const qint64 id = QString::fromStdString(it.key()).toLongLong(&ok);
            const auto count = jsonInteger(it.value());
            if (!ok || !count || *count < 0 || *count > std::numeric_limits<int>::max()) {
                skipped(kPlays, "an entry that does not read");
                continue;
            }
            state.plays.insert(id, int(*count));
        }
    } else if (!plays.is_null()) {
        skipped(kPlays, "a value that is not a map");
    }
    const Json playlists = store.get(QLatin1String(kPlaylists));
    if (playlists.is_array()) {
        for (const Json &item : playlists) {
            if (auto playlist = Playlist::fromJson(item))
                state.playlists.append(std::move(*playlist));
            else
                skipped(kPlaylists, "a playlist that does not read");
        }
    } else if (!playlists.is_null()) {
        skipped(kPlaylists, "a value that is not a list");
    }
    const Json sort = store.get(QLatin1String(kSort));
    if (sort.is_string())
        state.sort = sortFromName(QString::fromStdString(sort.get<std::string>())).value_or(SongSort::title);
    return state;
}

std::vector<SongGroupEntry> groupBy(const QList<Song> &songs, const std::function<QString(const Song &)> &keyOf)
{
    // Two passes: each song's group first, then every group's list made at its final size, since a list
    // growing song by song to thousands (every song of the folder has the same unknown artist) costs more
    // than the grouping itself.
    QHash<QString, qsizetype> at;
    std::vector<SongGroupEntry> groups;
    std::vector<qsizetype> groupOf;
    std::vector<qsizetype> counts;
    groupOf.reserve(size_t(songs.size()));
    for (const Song &song : songs) {
        const QString key = keyOf(song);
        auto found = at.constFind(key);
        if (found == at.constEnd()) {
            found = at.insert(key, qsizetype(groups.size()));
            groups.push_back({key, {}});
            counts.push_back(0);
        }
        groupOf.push_back(*found);
        ++counts[size_t(*found)];
    }
    for (size_t g = 0; g < groups.size(); ++g)
        groups[g].songs.reserve(counts[g]);
    for (qsizetype i = 0; i < songs.size(); ++i)
        groups[size_t(groupOf[size_t(i)])].songs.append(songs[i]);
    QList<QString> names;
    names.reserve(qsizetype(groups.size()));
    for (const auto &g : groups)
        names.append(g.name);
    std::vector<SongGroupEntry> sorted;
    sorted.reserve(groups.size());
    for (qsizetype i : NameOrder().order(names))
        sorted.push_back(std::move(groups[size_t(i)]));
    return sorted;
}

QVariantList groupsToVariant(const std::vector<SongGroupEntry> &groups)
{
    QVariantList out;
    out.reserve(qsizetype(groups.size()));
    for (const auto &group : groups) {
        QVariantMap map;
        map.insert(QStringLiteral("name"), group.name);
        map.insert(QStringLiteral("songs"), songsToVariant(group.songs));
        out.append(map);
    }
    return out;
}

const std::vector<SongGroupEntry>::value_type *findGroup(const std::vector<SongGroupEntry> &groups, const QString &name)
{
    for (const auto &group : groups) {
        if (group.name == name)
            return &group;
    }
    return nullptr;
}

} // namespace

QString sortName(SongSort sort)
{
    switch (sort) {
    case SongSort::title:
        return QStringLiteral("title");
    case SongSort::artist:
        return QStringLiteral("artist");
    case SongSort::newest:
        return QStringLiteral("newest");
    case SongSort::longest:
        return QStringLiteral("longest");
    }
    return QStringLiteral("title");
}

std::optional<SongSort> sortFromName(const QString &name)
{
    for (SongSort sort : {SongSort::title, SongSort::artist, SongSort::newest, SongSort::longest}) {
        if (sortName(sort) == name)
            return sort;
    }
    return std::nullopt;
}

Json Playlist::toJson() const
{
    Json ids = Json::array();
    for (qint64 id : songIds)
        ids.push_back(id);
    Json json = Json::object();
    json["id"] = id.toStdString();
    json["name"] = name.toStdString();
    json["songIds"] = std::move(ids);
    return json;
}

std::optional<Playlist> Playlist::fromJson(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    const auto id = json.find("id");
    const auto name = json.find("name");
    if (id == json.end() || !id->is_string() || name == json.end() || !name->is_string())
        return std::nullopt;
    Playlist playlist;
    playlist.id = QString::fromStdString(id->get<std::string>());
    playlist.name = QString::fromStdString(name->get<std::string>());
    const auto ids = json.find("songIds");
    if (ids != json.end() && !ids->is_null()) {
        if (!ids->is_array())
            return std::nullopt;
        for (const Json &item : *ids) {
            const auto songId = jsonInteger(item);
            if (!songId)
                return std::nullopt;
            playlist.songIds.append(*songId);
        }
    }
    return playlist;
}

QVariantMap Playlist::toVariant() const
{
    QVariantList ids;
    for (qint64 songId : songIds)
        ids.append(songId);
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("songIds"), ids}};
}

std::vector<SongGroupEntry> MusicLibraryState::folders() const
{
    return groupBy(songs, [](const Song &s) { return s.folder.value_or(musictexts::otherFolder); });
}

std::vector<SongGroupEntry> MusicLibraryState::artists() const
{
    return groupBy(songs, [](const Song &s) { return s.artistName(); });
}

std::vector<SongGroupEntry> MusicLibraryState::albums() const
{
    return groupBy(songs, [](const Song &s) { return s.albumName(); });
}

QHash<qint64, Song> MusicLibraryState::byId() const
{
    QHash<qint64, Song> map;
    map.reserve(songs.size());
    for (const Song &song : songs)
        map.insert(song.id, song);
    return map;
}

QList<Song> MusicLibraryState::idsToSongs(const QList<qint64> &ids) const
{
    const QHash<qint64, Song> map = byId();
    QList<Song> out;
    for (qint64 id : ids) {
        const auto found = map.constFind(id);
        if (found != map.constEnd())
            out.append(*found);
    }
    return out;
}

QList<Song> MusicLibraryState::mostPlayed() const
{
    QList<Song> played;
    for (const Song &song : songs) {
        if (plays.value(song.id) >= 1)
            played.append(song);
    }
    std::stable_sort(played.begin(), played.end(),
                     [this](const Song &a, const Song &b) { return plays.value(a.id) > plays.value(b.id); });
    if (played.size() > MusicLibraryController::mostPlayedLimit)
        played.resize(MusicLibraryController::mostPlayedLimit);
    return played;
}

QList<Song> MusicLibraryState::likedSongs() const
{
    const QSet<qint64> set(liked.begin(), liked.end());
    QList<Song> out;
    for (const Song &song : songs) {
        if (set.contains(song.id))
            out.append(song);
    }
    return out;
}

QList<Song> MusicLibraryState::sortedSongs() const
{
    QList<Song> out = songs;
    switch (sort) {
    case SongSort::title:
        break;
    case SongSort::artist: {
        QList<QString> keys;
        keys.reserve(out.size());
        for (const Song &song : out)
            keys.append(song.artistName());
        QList<Song> sorted;
        sorted.reserve(out.size());
        for (qsizetype i : NameOrder().order(keys))
            sorted.append(out[i]);
        out = std::move(sorted);
        break;
    }
    case SongSort::newest:
        std::stable_sort(out.begin(), out.end(), [](const Song &a, const Song &b) { return a.dateAdded > b.dateAdded; });
        break;
    case SongSort::longest:
        std::stable_sort(out.begin(), out.end(),
                         [](const Song &a, const Song &b) { return a.durationMs > b.durationMs; });
        break;
    }
    return out;
}

// The text a search matches against, one per song in library order: title, artist and album lowered, the
// unknown artist and the missing album by their shown names.
static QList<QString> searchTextsOf(const QList<Song> &songs)
{
    const QString unknownArtist = musictexts::unknownArtist.toLower();
    const QString noAlbum = musictexts::noAlbum.toLower();
    const QLatin1Char blank(' ');
    QList<QString> texts;
    texts.reserve(songs.size());
    for (const Song &song : songs) {
        texts.append(song.title.toLower() + blank
                     + (Song::isKnown(song.artist) ? song.artist->toLower() : unknownArtist) + blank
                     + (Song::isKnown(song.album) ? song.album->toLower() : noAlbum));
    }
    return texts;
}

static QList<Song> songsMatching(const QList<Song> &songs, const QList<QString> &texts, const QString &query)
{
    const QString needle = query.trimmed().toLower();
    QList<Song> out;
    if (needle.isEmpty())
        return out;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (texts[i].contains(needle))
            out.append(songs[i]);
    }
    return out;
}

QList<Song> MusicLibraryState::search(const QString &query) const
{
    if (query.trimmed().isEmpty())
        return {};
    return songsMatching(songs, searchTextsOf(songs), query);
}

std::optional<qint64> songIdOf(const QVariant &songOrId)
{
    // A song kept in a QML `var` property arrives as a script value, not as a map.
    if (songOrId.metaType() == QMetaType::fromType<QJSValue>())
        return songIdOf(songOrId.value<QJSValue>().toVariant());
    if (songOrId.typeId() == QMetaType::QVariantMap)
        return songIdOf(songOrId.toMap().value(QStringLiteral("id")));
    bool ok = false;
    const qint64 id = songOrId.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

QVariantList songsToVariant(const QList<Song> &songs)
{
    QVariantList out;
    out.reserve(songs.size());
    for (const Song &song : songs)
        out.append(song.toVariant());
    return out;
}

MusicLibraryController::MusicLibraryController(LocalStore &store, QObject *parent)
    : MusicLibraryController(store, Options{}, parent)
{
}

MusicLibraryController::MusicLibraryController(LocalStore &store, Options options, QObject *parent)
    : QObject(parent), m_store(store), m_options(std::move(options)),
      m_source(store,
               m_options.picker ? m_options.picker
                                : FolderMusicSource::FolderPicker(
                                      [this](std::function<void(const std::optional<QString> &)> answer) {
                                          m_pickAnswer = std::move(answer);
                                          emit pickingChanged();
                                          emit folderPickRequested(musictexts::folderDialogTitle);
                                      })),
      m_state(readState(store))
{
    m_source.setScanOptions(m_options.scan);
}

MusicLibraryController::~MusicLibraryController() = default;

void MusicLibraryController::setState(MusicLibraryState state)
{
    // Every change of the songs makes a new list (the state is copied, then changed), so a list still shared
    // with the one before holds the same songs.
    const bool sameSongs = state.songs.isSharedWith(m_state.songs);
    const bool sameSort = state.sort == m_state.sort;
    m_state = std::move(state);
    if (!sameSongs) {
        m_derived = {};
        // The first search after a scan or a tag pass would otherwise lower every song's texts on the
        // interface thread (about 5 ms at 10,000 songs): they are made now, off it, from this list of songs.
        m_searchTextsSongs = m_state.songs;
        m_searchTextsJob = m_state.songs.isEmpty()
                               ? QFuture<QList<QString>>()
                               : QtConcurrent::run([songs = m_state.songs] { return searchTextsOf(songs); });
    }
    else if (!sameSort)
        m_derived.sorted.reset();
    ++m_revision;
    emit stateChanged();
}

bool MusicLibraryController::write(const char *key, const Json &value)
{
    try {
        m_store.set(QLatin1String(key), value);
        return true;
    } catch (const std::exception &e) {
        qWarning("Music: could not store %s (%s)", key, e.what());
        return false;
    }
}

bool MusicLibraryController::commit(MusicLibraryState next, bool (MusicLibraryController::*store)())
{
    MusicLibraryState before = m_state;
    setState(std::move(next));
    if ((this->*store)())
        return true;
    // Not stored: the screens go back to what the disk holds, and the user hears of it.
    setState(std::move(before));
    Messages::instance().showMessage(boundary::generalFailureText());
    return false;
}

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
    MusicLibraryState next = m_beforeScan.value_or(m_state);
    m_beforeScan.reset();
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
    if (m_state.status != MusicLibraryState::Status::loading)
        m_beforeScan = m_state;
    MusicLibraryState loading = m_state;
    loading.status = MusicLibraryState::Status::loading;
    setState(std::move(loading));
    const quint64 generation = m_store.generation();
    const quint64 number = ++m_scanNumber;
    m_scanStop = std::make_shared<std::atomic<bool>>(false);
    whenFinished(this, m_source.songs(readLengthCache(m_store), readTagCache(m_store), m_scanStop),
                 [this, generation, number](QFuture<ScanResult> future) {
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
        next.status = MusicLibraryState::Status::ready;
        next.songs = std::move(result.songs);
        const QList<Song> songs = next.songs;
        setState(std::move(next));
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
    const LengthCache lengths = readLengthCache(m_store);
    const TagCache tags = readTagCache(m_store);
    QList<Song> unknown;
    for (const Song &song : songs) {
        const auto length = lengths.constFind(song.id);
        const auto tag = tags.constFind(song.id);
        if (length == lengths.constEnd() || length->dateAdded != song.dateAdded || tag == tags.constEnd()
            || tag->dateAdded != song.dateAdded)
            unknown.append(song);
    }
    if (unknown.isEmpty()) {
        emit headerLengthsRead();
        return;
    }
    const quint64 generation = m_store.generation();
    const quint64 number = m_scanNumber;
    whenFinished(this, QtConcurrent::run([unknown, songs] {
                     HeaderPass pass;
                     pass.read = FolderMusicSource::readHeaders(unknown);
                     pass.songs = withHeaders(songs, pass.read);
                     return pass;
                 }),
                 [this, generation, number, songs](QFuture<HeaderPass> future) {
                     if (m_store.generation() != generation || number != m_scanNumber || failureOf(future))
                         return;
                     HeaderPass pass = future.takeResult();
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
                     }
                     // The two caches are stored in turns of their own, so that no turn of the interface thread
                     // holds the screen for all of it.
                     auto read = std::make_shared<HeaderCache>(std::move(pass.read));
                     QMetaObject::invokeMethod(this, [this, read, generation] {
                         if (m_store.generation() != generation)
                             return;
                         LengthCache lengthCache = readLengthCache(m_store);
                         for (auto it = read->cbegin(); it != read->cend(); ++it) {
                             // The player's report, when it came meanwhile, stays.
                             const auto known = lengthCache.constFind(it.key());
                             if (known == lengthCache.constEnd() || known->dateAdded != it->length.dateAdded || known->ms <= 0)
                                 lengthCache.insert(it.key(), it->length);
                         }
                         writeLengthCache(m_store, lengthCache);
                         QMetaObject::invokeMethod(this, [this, read, generation] {
                             if (m_store.generation() != generation)
                                 return;
                             TagCache tagCache = readTagCache(m_store);
                             for (auto it = read->cbegin(); it != read->cend(); ++it)
                                 tagCache.insert(it.key(), {it->tags, it->length.dateAdded});
                             writeTagCache(m_store, tagCache);
                             emit headerLengthsRead();
                         }, Qt::QueuedConnection);
                     }, Qt::QueuedConnection);
                 });
}

void MusicLibraryController::applyLength(qint64 songId, qint64 ms)
{
    MusicLibraryState next = m_state;
    bool changed = false;
    for (Song &song : next.songs) {
        if (song.id == songId && song.durationMs != ms) {
            song.durationMs = ms;
            changed = true;
        }
    }
    if (changed)
        setState(std::move(next));
}

void MusicLibraryController::countPlay(const Song &song)
{
    MusicLibraryState next = m_state;
    next.plays.insert(song.id, next.plays.value(song.id) + 1);
    next.recent.removeAll(song.id);
    next.recent.prepend(song.id);
    if (next.recent.size() > recentLimit)
        next.recent.resize(recentLimit);
    setState(std::move(next));
    Json plays = Json::object();
    for (auto it = m_state.plays.cbegin(); it != m_state.plays.cend(); ++it)
        plays[QString::number(it.key()).toStdString()] = it.value();
    write(kPlays, plays);
    Json recent = Json::array();
    for (qint64 id : m_state.recent)
        recent.push_back(id);
    write(kRecent, recent);
}

void MusicLibraryController::toggleLike(const Song &song)
{
    MusicLibraryState next = m_state;
    if (!next.liked.removeAll(song.id))
        next.liked.append(song.id);
    commit(std::move(next), &MusicLibraryController::writeLikes);
}

bool MusicLibraryController::writeLikes()
{
    Json likes = Json::array();
    for (qint64 id : m_state.liked)
        likes.push_back(id);
    return write(kLikes, likes);
}

bool MusicLibraryController::writePlaylists()
{
    Json list = Json::array();
    for (const Playlist &playlist : m_state.playlists)
        list.push_back(playlist.toJson());
    return write(kPlaylists, list);
}

bool MusicLibraryController::writeSort()
{
    return write(kSort, Json(sortName(m_state.sort).toStdString()));
}

Playlist MusicLibraryController::createPlaylist(const QString &name)
{
    Playlist playlist{QUuid::createUuid().toString(QUuid::WithoutBraces), name.trimmed(), {}};
    MusicLibraryState next = m_state;
    next.playlists.append(playlist);
    if (!commit(std::move(next), &MusicLibraryController::writePlaylists))
        return {};
    return playlist;
}

void MusicLibraryController::renamePlaylist(const QString &playlistId, const QString &name)
{
    MusicLibraryState next = m_state;
    for (Playlist &playlist : next.playlists) {
        if (playlist.id == playlistId)
            playlist.name = name.trimmed();
    }
    commit(std::move(next), &MusicLibraryController::writePlaylists);
}

void MusicLibraryController::deletePlaylist(const QString &playlistId)
{
    MusicLibraryState next = m_state;
    next.playlists.removeIf([&playlistId](const Playlist &p) { return p.id == playlistId; });
    commit(std::move(next), &MusicLibraryController::writePlaylists);
}

void MusicLibraryController::addToPlaylist(const QString &playlistId, const Song &song)
{
    MusicLibraryState next = m_state;
    for (Playlist &playlist : next.playlists) {
        if (playlist.id == playlistId && !playlist.songIds.contains(song.id))
            playlist.songIds.append(song.id);
    }
    commit(std::move(next), &MusicLibraryController::writePlaylists);
}

void MusicLibraryController::removeFromPlaylist(const QString &playlistId, const Song &song)
{
    MusicLibraryState next = m_state;
    for (Playlist &playlist : next.playlists) {
        if (playlist.id == playlistId)
            playlist.songIds.removeAll(song.id);
    }
    commit(std::move(next), &MusicLibraryController::writePlaylists);
}

void MusicLibraryController::setSort(SongSort sort)
{
    MusicLibraryState next = m_state;
    next.sort = sort;
    commit(std::move(next), &MusicLibraryController::writeSort);
}

namespace {
Song idOnly(qint64 id)
{
    Song song;
    song.id = id;
    return song;
}
} // namespace

void MusicLibraryController::toggleLike(const QVariant &song)
{
    if (const auto id = songIdOf(song))
        toggleLike(idOnly(*id));
}

QVariantMap MusicLibraryController::createPlaylist(const QVariant &name)
{
    return createPlaylist(name.toString()).toVariant();
}

void MusicLibraryController::renamePlaylist(const QVariant &playlistId, const QString &name)
{
    renamePlaylist(playlistId.typeId() == QMetaType::QVariantMap ? playlistId.toMap().value(QStringLiteral("id")).toString()
                                                                 : playlistId.toString(),
                   name);
}

void MusicLibraryController::deletePlaylist(const QVariant &playlistId)
{
    deletePlaylist(playlistId.typeId() == QMetaType::QVariantMap ? playlistId.toMap().value(QStringLiteral("id")).toString()
                                                                 : playlistId.toString());
}

void MusicLibraryController::addToPlaylist(const QString &playlistId, const QVariant &song)
{
    if (const auto id = songIdOf(song))
        addToPlaylist(playlistId, idOnly(*id));
}

void MusicLibraryController::removeFromPlaylist(const QString &playlistId, const QVariant &song)
{
    if (const auto id = songIdOf(song))
        removeFromPlaylist(playlistId, idOnly(*id));
}

void MusicLibraryController::setSort(const QString &name)
{
    if (const auto sort = sortFromName(name))
        setSort(*sort);
}

QVariantList MusicLibraryController::sortedSongs() const { return songsToVariant(sortedSongList()); }
QVariantList MusicLibraryController::likedSongs() const { return songsToVariant(m_state.likedSongs()); }
QVariantList MusicLibraryController::mostPlayed() const { return songsToVariant(m_state.mostPlayed()); }
QVariantList MusicLibraryController::recentSongs() const { return songsToVariant(songsWithIds(m_state.recent)); }
QVariantList MusicLibraryController::search(const QString &query) const { return songsToVariant(searchSongs(query)); }
QVariantList MusicLibraryController::albums() const { return groupsToVariant(groupsOf(QStringLiteral("album"))); }
QVariantList MusicLibraryController::artists() const { return groupsToVariant(groupsOf(QStringLiteral("artist"))); }
QVariantList MusicLibraryController::folders() const { return groupsToVariant(groupsOf(QStringLiteral("folder"))); }

QVariantList MusicLibraryController::idsToSongs(const QVariantList &ids) const
{
    QList<qint64> list;
    for (const QVariant &id : ids) {
        if (const auto songId = songIdOf(id))
            list.append(*songId);
    }
    return songsToVariant(songsWithIds(list));
}

QVariantList MusicLibraryController::groupSongs(const QString &kind, const QString &nameOrId) const
{
    return songsToVariant(songsOfGroup(kind, nameOrId));
}

QVariantList MusicLibraryController::groupRows(const QString &kind) const
{
    const std::vector<SongGroupEntry> &groups = groupsOf(kind);
    QVariantList out;
    out.reserve(qsizetype(groups.size()));
    for (const SongGroupEntry &group : groups) {
        out.append(QVariantMap{{QStringLiteral("name"), group.name},
                               {QStringLiteral("count"), int(group.songs.size())},
                               {QStringLiteral("first"), group.songs.isEmpty() ? QVariantMap() : group.songs.first().toVariant()}});
    }
    return out;
}

const QList<Song> &MusicLibraryController::sortedSongList() const
{
    if (!m_derived.sorted)
        m_derived.sorted = m_state.sortedSongs();
    return *m_derived.sorted;
}

const std::vector<SongGroupEntry> &MusicLibraryController::groupsOf(const QString &kind) const
{
    static const std::vector<SongGroupEntry> none;
    if (kind == QLatin1String("album")) {
        if (!m_derived.albums)
            m_derived.albums = m_state.albums();
        return *m_derived.albums;
    }
    if (kind == QLatin1String("artist")) {
        if (!m_derived.artists)
            m_derived.artists = m_state.artists();
        return *m_derived.artists;
    }
    if (kind == QLatin1String("folder")) {
        if (!m_derived.folders)
            m_derived.folders = m_state.folders();
        return *m_derived.folders;
    }
    return none;
}

QList<Song> MusicLibraryController::songsOfGroup(const QString &kind, const QString &nameOrId) const
{
    if (kind == QLatin1String("playlist")) {
        for (const Playlist &playlist : m_state.playlists) {
            if (playlist.id == nameOrId)
                return songsWithIds(playlist.songIds);
        }
        return {};
    }
    const auto *group = findGroup(groupsOf(kind), nameOrId);
    return group ? group->songs : QList<Song>();
}

QList<Song> MusicLibraryController::searchSongs(const QString &query) const
{
    if (query.trimmed().isEmpty())
        return {};
    if (!m_derived.searchTexts) {
        // Made in the background when the songs changed (see setState); a search before that ends waits for
        // it, or makes the texts here when no job runs.
        if (m_searchTextsJob.isValid() && m_searchTextsSongs.isSharedWith(m_state.songs))
            m_derived.searchTexts = m_searchTextsJob.result();
        else
            m_derived.searchTexts = searchTextsOf(m_state.songs);
        m_searchTextsJob = {};
        m_searchTextsSongs = {};
    }
    return songsMatching(m_state.songs, *m_derived.searchTexts, query);
}

QList<Song> MusicLibraryController::songsWithIds(const QList<qint64> &ids) const
{
    if (!m_derived.rowOfId) {
        QHash<qint64, qsizetype> rows;
        rows.reserve(m_state.songs.size());
        for (qsizetype i = 0; i < m_state.songs.size(); ++i)
            rows.insert(m_state.songs[i].id, i);
        m_derived.rowOfId = std::move(rows);
    }
    QList<Song> out;
    out.reserve(ids.size());
    for (qint64 id : ids) {
        const auto found = m_derived.rowOfId->constFind(id);
        if (found != m_derived.rowOfId->constEnd())
            out.append(m_state.songs[*found]);
    }
    return out;
}

bool MusicLibraryController::isLiked(const QVariant &songOrId) const
{
    const auto id = songIdOf(songOrId);
    return id && m_state.isLiked(*id);
}

int MusicLibraryController::playCount(const QVariant &songOrId) const
{
    const auto id = songIdOf(songOrId);
    return id ? m_state.plays.value(*id) : 0;
}

QVariantList MusicLibraryController::playlistsVariant() const
{
    QVariantList out;
    for (const Playlist &playlist : m_state.playlists)
        out.append(playlist.toVariant());
    return out;
}

LengthCache MusicLibraryController::readLengthCache(const LocalStore &store)
{
    LengthCache cache;
    const Json stored = store.get(QLatin1String(kDurations));
    if (stored.is_null())
        return cache;
    if (!stored.is_object()) {
        skipped(kDurations, "a value that is not a map");
        return cache;
    }
    cache.reserve(qsizetype(stored.size()));
    int bad = 0;
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        bool ok = false;
        const qint64 id = QString::fromStdString(it.key()).toLongLong(&ok);
        const Json &pair = it.value();
        if (!ok || !pair.is_array() || pair.size() != 2) {
            ++bad;
            continue;
        }
        const auto ms = jsonInteger(pair[0]);
        const auto time = jsonInteger(pair[1]);
        if (!ms || !time || *ms < 0) {
            ++bad;
            continue;
        }
        cache.insert(id, {*ms, *time});
    }
    if (bad)
        qWarning("Music: %d entries of %s do not read, skipped", bad, kDurations);
    return cache;
}

TagCache MusicLibraryController::readTagCache(const LocalStore &store)
{
    TagCache cache;
    const Json stored = store.get(QLatin1String(kTags));
    if (stored.is_null())
        return cache;
    if (!stored.is_object()) {
        skipped(kTags, "a value that is not a map");
        return cache;
    }
    cache.reserve(qsizetype(stored.size()));
    int bad = 0;
    const auto text = [](const Json &value, bool &ok) {
        if (value.is_null())
            return QString();
        if (!value.is_string()) {
            ok = false;
            return QString();
        }
        return SongTags::clean(QString::fromStdString(value.get<std::string>()));
    };
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        bool ok = false;
        const qint64 id = QString::fromStdString(it.key()).toLongLong(&ok);
        const Json &entry = it.value();
        if (!ok || !entry.is_array() || entry.size() != 6) {
            ++bad;
            continue;
        }
        const auto time = jsonInteger(entry[0]);
        const auto track = jsonInteger(entry[5]);
        KnownTags known;
        known.tags.title = text(entry[1], ok);
        known.tags.artist = text(entry[2], ok);
        known.tags.album = text(entry[3], ok);
        known.tags.albumArtist = text(entry[4], ok);
        if (!ok || !time || !track || *track < 0 || *track > 100'000) {
            ++bad;
            continue;
        }
        known.tags.track = int(*track);
        known.dateAdded = *time;
        cache.insert(id, std::move(known));
    }
    if (bad)
        qWarning("Music: %d entries of %s do not read, skipped", bad, kTags);
    return cache;
}

void MusicLibraryController::writeTagCache(LocalStore &store, const TagCache &cache)
{
    QList<qint64> ids = cache.keys();
    std::sort(ids.begin(), ids.end());
    const auto text = [](const QString &value) { return value.isEmpty() ? Json(nullptr) : Json(value.toStdString()); };
    Json map = Json::object();
    for (qint64 id : ids) {
        const KnownTags &known = cache.value(id);
        map[QString::number(id).toStdString()] = Json::array({known.dateAdded, text(known.tags.title), text(known.tags.artist),
                                                              text(known.tags.album), text(known.tags.albumArtist), known.tags.track});
    }
    try {
        store.set(QLatin1String(kTags), map);
    } catch (const std::exception &e) {
        qWarning("Music: could not store %s (%s)", kTags, e.what());
    }
}

void MusicLibraryController::writeLengthCache(LocalStore &store, const LengthCache &cache)
{
    // In id order, so that the stored form does not depend on the hash's order.
    QList<qint64> ids = cache.keys();
    std::sort(ids.begin(), ids.end());
    Json map = Json::object();
    for (qint64 id : ids) {
        const KnownLength &length = cache.value(id);
        map[QString::number(id).toStdString()] = Json::array({length.ms, length.dateAdded});
    }
    try {
        store.set(QLatin1String(kDurations), map);
    } catch (const std::exception &e) {
        qWarning("Music: could not store %s (%s)", kDurations, e.what());
    }
}

} // namespace vorela
