// What the library keeps in `meta`: likes, play counts, recent songs, playlists and the sort, read at the start
// and stored with each change (undone when the store refuses it), and the caches of the songs' lengths and tags.

#include "state/music/music_library_controller.h"

#include "core/messages.h"
#include "data/local/local_store.h"
#include "state/music/music_library_parts.h"

#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace vorela {

namespace {

// The names the values are stored and read under. Under a changed name the value stored earlier is
// no longer found.
const char *kLikes = "player_likes";
const char *kPlays = "player_plays";
const char *kRecent = "player_recent";
const char *kPlaylists = "player_playlists";
const char *kSort = "player_sort";
const char *kDurations = "player_durations";
const char *kTags = "player_tags";

// Reads a JSON number as a whole number. Integers come through get, floats lose their fraction
// toward zero (3.9 gives 3, -3.9 gives -3), and a string, a bool, null or a float out of range
// gives nullopt.
std::optional<qint64> jsonInteger(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double real = value.get<double>();
        // Converting a double outside the range of qint64 is undefined, and so is converting NaN
        // or infinity. The bound 9.2e18 lies just under 2^63, about 9.223e18, so whatever passes
        // fits.
        if (std::isfinite(real) && std::abs(real) < 9.2e18)
            return static_cast<qint64>(std::trunc(real));
    }
    return std::nullopt;
}

void skipped(const char *key, const char *what)
{
    qWarning("Music: %s holds %s, skipped", key, what);
}

// Null gives an empty list without a warning, while any other value that is not a list is
// reported. A bad element is dropped alone: [4, "x", 6] gives 4 and 6. Repeats stay in; readState
// takes them out.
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

} // namespace

// Each part is read on its own, so an unreadable one is reported and skipped while the others
// still load.
MusicLibraryState readState(const LocalStore &store)
{
    MusicLibraryState state;
    // Likes and recents without repeats: the set and the list never hold an id twice.
    for (qint64 id : readIds(store, kLikes)) {
        if (!state.liked.contains(id))
            state.liked.append(id);
    }
    for (qint64 id : readIds(store, kRecent)) {
        // The list runs from the latest song to the oldest, as countPlay puts new plays in front.
        // Keeping the first ids met therefore keeps the latest ones, both for repeats and when the
        // limit is reached.
        if (!state.recent.contains(id) && state.recent.size() < MusicLibraryController::recentLimit)
            state.recent.append(id);
    }
    const Json plays = store.get(QLatin1String(kPlays));
    if (plays.is_object()) {
        for (auto it = plays.begin(); it != plays.end(); ++it) {
            bool ok = false;
            // JSON object keys are text, so the id comes back from its decimal form; ok turns
            // false for a key that is not a whole number.
            const qint64 id = QString::fromStdString(it.key()).toLongLong(&ok);
            const auto count = jsonInteger(it.value());
            // The upper bound has to be checked before the conversion to int below, which could
            // not hold a larger count.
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
    // A name that no sort has gives title. A value that is not a string leaves the sort as the
    // state was created.
    if (sort.is_string())
        state.sort = sortFromName(QString::fromStdString(sort.get<std::string>())).value_or(SongSort::title);
    return state;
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

// The id and the name must be there as strings; songIds may be missing or null, which gives an
// empty playlist. One unreadable song id refuses the whole playlist, unlike readIds, which drops
// just the element: songIds [4, "x"] gives nullopt here.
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

// Turns an exception from the store into false, so commit can undo the change. The failure is
// logged here; telling the user is left to the caller.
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

// Makes next the current state, then calls store, one of the write methods, to save it. The order
// matters because those methods take what they write from m_state, not from an argument. The state
// before is copied first so that a refused write can be undone. Callers build next from a copy of
// m_state and change only their own part.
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

// Raises the song's count and moves it to the front of the recent songs: with recents 5, 9, 2,
// playing 2 gives 2, 5, 9. This does not go through commit, so a failed write is only logged and
// the new state stays in memory.
void MusicLibraryController::countPlay(const Song &song)
{
    MusicLibraryState next = m_state;
    next.plays.insert(song.id, next.plays.value(song.id) + 1);
    // Removing the id before putting it in front keeps it in the list once, and the oldest song is
    // lost only when the list really grows past the limit.
    next.recent.removeAll(song.id);
    next.recent.prepend(song.id);
    if (next.recent.size() > recentLimit)
        next.recent.resize(recentLimit);
    // The loops below write from m_state, so the new state has to be set before them.
    setState(std::move(next));
    Json plays = Json::object();
    for (auto it = m_state.plays.cbegin(); it != m_state.plays.cend(); ++it)
        plays[QString::number(it.key()).toStdString()] = it.value();
    // Counts and recents are stored in two separate writes, and the result of the first is not
    // looked at, so the second is tried even when the first fails.
    write(kPlays, plays);
    Json recent = Json::array();
    for (qint64 id : m_state.recent)
        recent.push_back(id);
    write(kRecent, recent);
}

void MusicLibraryController::toggleLike(const Song &song)
{
    MusicLibraryState next = m_state;
    // removeAll returns how many ids it took out. Zero means the song was not liked, so it is
    // added at the end; anything else means the like has just been removed.
    if (!next.liked.removeAll(song.id))
        next.liked.append(song.id);
    commit(std::move(next), &MusicLibraryController::writeLikes);
}

// Stores the whole list from m_state, so commit calls it after setting the new state. The same
// holds for writePlaylists and writeSort.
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

// The sort is stored by its name from sortName, which sortFromName turns back in readState, so the
// order of the enumerators may change without altering what is stored.
bool MusicLibraryController::writeSort()
{
    return write(kSort, Json(sortName(m_state.sort).toStdString()));
}

// Returns the new playlist, or one with an empty id when it could not be stored; by then commit
// has already taken it out of the state and shown the message. The name is trimmed but not
// checked, so an empty name is accepted.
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
    // An id that matches no playlist changes nothing, yet the list is stored again all the same.
    // The other playlist methods behave likewise.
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
        // A song stands in a playlist once when added here; adding it again leaves its place
        // unchanged.
        if (playlist.id == playlistId && !playlist.songIds.contains(song.id))
            playlist.songIds.append(song.id);
    }
    commit(std::move(next), &MusicLibraryController::writePlaylists);
}

void MusicLibraryController::removeFromPlaylist(const QString &playlistId, const Song &song)
{
    MusicLibraryState next = m_state;
    for (Playlist &playlist : next.playlists) {
        // Takes out every occurrence, which matters because fromJson keeps repeated ids from a
        // stored playlist.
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

LengthCache MusicLibraryController::readLengthCache(const LocalStore &store)
{
    return lengthCacheOf(store.get(QLatin1String(kDurations)));
}

// Reads back what lengthCacheJson writes: an object from the id as text to the pair of length in
// milliseconds and dateAdded. "12": [185000, 900] gives song 12 a length of 185000 ms and a
// dateAdded of 900. Null gives an empty cache without a warning, and a bad entry is left out
// without losing the others.
LengthCache MusicLibraryController::lengthCacheOf(const Json &stored)
{
    LengthCache cache;
    if (stored.is_null())
        return cache;
    if (!stored.is_object()) {
        skipped(kDurations, "a value that is not a map");
        return cache;
    }
    cache.reserve(qsizetype(stored.size()));
    // Bad entries are counted and reported in one line at the end, so a damaged cache of thousands
    // of songs does not fill the log.
    int bad = 0;
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        bool ok = false;
        const qint64 id = QString::fromStdString(it.key()).toLongLong(&ok);
        const Json &pair = it.value();
        // The shape is checked before pair[0] and pair[1] are read, since indexing a constant JSON
        // array past its end is undefined.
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

// Both getLater calls are made now, but their results are asked for and decoded only when the
// returned function is called. The function keeps the two getters and no reference to store of its
// own. The braces fix the order: lengths first, then tags.
std::function<FolderMusicSource::Known()> MusicLibraryController::readCachesLater(const LocalStore &store)
{
    return [lengths = store.getLater(QLatin1String(kDurations)), tags = store.getLater(QLatin1String(kTags))] {
        return FolderMusicSource::Known{lengthCacheOf(lengths()), tagCacheOf(tags())};
    };
}

TagCache MusicLibraryController::readTagCache(const LocalStore &store)
{
    return tagCacheOf(store.get(QLatin1String(kTags)));
}

// Reads back what tagCacheJson writes: per id a list of six, namely dateAdded, title, artist,
// album, album artist and track. An entry is taken whole or not at all, so one wrong field drops
// all the tags of that song.
TagCache MusicLibraryController::tagCacheOf(const Json &stored)
{
    TagCache cache;
    if (stored.is_null())
        return cache;
    if (!stored.is_object()) {
        skipped(kTags, "a value that is not a map");
        return cache;
    }
    cache.reserve(qsizetype(stored.size()));
    int bad = 0;
    // Null stands for an empty tag and is no error. Any other value that is not a string clears
    // ok, and nothing here sets it back, so a single check after the four texts is enough.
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
        // Track 0 up to and including 100000 passes, which also makes the conversion to int below
        // fit. The optionals are tested before track is read through.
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

Json MusicLibraryController::tagCacheJson(const TagCache &cache)
{
    // In id order, so that the stored form does not depend on the hash's order.
    QList<qint64> ids = cache.keys();
    std::sort(ids.begin(), ids.end());
    // Empty texts are written as null, which the reader turns back into an empty string.
    const auto text = [](const QString &value) { return value.isEmpty() ? Json(nullptr) : Json(value.toStdString()); };
    Json map = Json::object();
    for (qint64 id : ids) {
        const KnownTags &known = cache.value(id);
        // The places in this list are a contract with tagCacheOf, which reads 0 as dateAdded, 1 to
        // 4 as the texts and 5 as the track, and refuses any size but six. A field added or moved
        // here must change there too, and entries stored in the old form would then be skipped or
        // misread.
        map[QString::number(id).toStdString()] = Json::array({known.dateAdded, text(known.tags.title), text(known.tags.artist),
                                                              text(known.tags.album), text(known.tags.albumArtist), known.tags.track});
    }
    return map;
}

// Writes each length together with its dateAdded, in the order lengthCacheOf expects: milliseconds
// first.
Json MusicLibraryController::lengthCacheJson(const LengthCache &cache)
{
    QList<qint64> ids = cache.keys();
    std::sort(ids.begin(), ids.end());
    Json map = Json::object();
    for (qint64 id : ids) {
        const KnownLength &length = cache.value(id);
        map[QString::number(id).toStdString()] = Json::array({length.ms, length.dateAdded});
    }
    return map;
}

// Counts the calls that set out to store a cache, raised before the attempt, so failed writes
// count as well. Being atomic, it can be raised from several threads without losing a step.
std::atomic<quint64> MusicLibraryController::s_cacheWrites{0};

// A store that refuses the cache is only logged: the caller gets no result and the user no
// message, unlike a change that goes through commit.
void MusicLibraryController::writeTagCache(LocalStore &store, const TagCache &cache)
{
    ++s_cacheWrites;
    try {
        store.set(QLatin1String(kTags), tagCacheJson(cache));
    } catch (const std::exception &e) {
        qWarning("Music: could not store %s (%s)", kTags, e.what());
    }
}

void MusicLibraryController::writeLengthCache(LocalStore &store, const LengthCache &cache)
{
    ++s_cacheWrites;
    try {
        store.set(QLatin1String(kDurations), lengthCacheJson(cache));
    } catch (const std::exception &e) {
        qWarning("Music: could not store %s (%s)", kDurations, e.what());
    }
}

// Builds and encodes both caches without needing a store object, which leaves storeEncodedCaches
// just the handing over. Each value is kept beside its encoded frame because setEncoded takes
// both, and the two must describe the same data.
MusicLibraryController::EncodedCaches MusicLibraryController::encodeCaches(const LengthCache &lengths,
                                                                            const TagCache &tags)
{
    EncodedCaches out;
    out.lengths = lengthCacheJson(lengths);
    // The key goes into the encoding, so it has to be the key that storeEncodedCaches later passes
    // with this frame.
    out.lengthsFrame = LocalStore::encodeMeta(QLatin1String(kDurations), out.lengths);
    out.tags = tagCacheJson(tags);
    out.tagsFrame = LocalStore::encodeMeta(QLatin1String(kTags), out.tags);
    return out;
}

// Takes the caches by value so that the JSON can be moved into the store; a caller that no longer
// needs them can move them in and save a copy.
void MusicLibraryController::storeEncodedCaches(LocalStore &store, EncodedCaches caches)
{
    // One step for the pair, whereas writeTagCache and writeLengthCache take one step each for a
    // single cache.
    ++s_cacheWrites;
    try {
        store.setEncoded(QLatin1String(kDurations), std::move(caches.lengths), caches.lengthsFrame);
    } catch (const std::exception &e) {
        qWarning("Music: could not store %s (%s)", kDurations, e.what());
    }
    // A try of its own, so that a failure with the lengths does not keep the tags from being
    // stored.
    try {
        store.setEncoded(QLatin1String(kTags), std::move(caches.tags), caches.tagsFrame);
    } catch (const std::exception &e) {
        qWarning("Music: could not store %s (%s)", kTags, e.what());
    }
}

// The key constants are local to this source file, so this and tagCacheKey are how code elsewhere
// gets at the names.
const char *MusicLibraryController::lengthCacheKey()
{
    return kDurations;
}

const char *MusicLibraryController::tagCacheKey()
{
    return kTags;
}

} // namespace vorela
