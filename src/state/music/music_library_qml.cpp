// The library for QML: songs and playlists as maps, the QML forms of the changes and the lists the screens
// call for.

#include "state/music/music_library_controller.h"

#include <QJSValue>

namespace vorela {

namespace {

// Each group carries the full maps of its songs, so the cost grows with the songs and not with the
// groups; groupRows() is the light form for lists that show one line a group.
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

// Lets the QML forms call the overloads that take a Song when only the id is known. All other
// fields keep their defaults, so nothing but the id may be read from the result.
Song idOnly(qint64 id)
{
    Song song;
    song.id = id;
    return song;
}

} // namespace

QVariantMap Playlist::toVariant() const
{
    QVariantList ids;
    for (qint64 songId : songIds)
        ids.append(songId);
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("songIds"), ids}};
}

// Unwraps step by step by calling itself: a script value holding {id: 42} becomes a map, the map
// gives its "id", and 42 is then read as a number. A bare id goes straight to the last step.
std::optional<qint64> songIdOf(const QVariant &songOrId)
{
    // A song kept in a QML `var` property arrives as a script value, not as a map.
    if (songOrId.metaType() == QMetaType::fromType<QJSValue>())
        return songIdOf(songOrId.value<QJSValue>().toVariant());
    // A map without "id" yields an invalid value, which fails the number conversion below and ends
    // as nullopt.
    if (songOrId.typeId() == QMetaType::QVariantMap)
        return songIdOf(songOrId.toMap().value(QStringLiteral("id")));
    bool ok = false;
    // Text made of digits converts too, so "42" and 42 name the same song; the flag is what tells
    // a real 0 from a value that is no number.
    const qint64 id = songOrId.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

// The maps are copies in the order of the list: a later change to the library does not reach a
// list QML already holds.
QVariantList songsToVariant(const QList<Song> &songs)
{
    QVariantList out;
    out.reserve(songs.size());
    for (const Song &song : songs)
        out.append(song.toVariant());
    return out;
}

void MusicLibraryController::toggleLike(const QVariant &song)
{
    // A value without a readable id changes nothing.
    if (const auto id = songIdOf(song))
        toggleLike(idOnly(*id));
}

QVariantMap MusicLibraryController::createPlaylist(const QVariant &name)
{
    // Converting to QString first picks the overload that returns a Playlist; passing the QVariant
    // on would call this method again.
    return createPlaylist(name.toString()).toVariant();
}

void MusicLibraryController::renamePlaylist(const QVariant &playlistId, const QString &name)
{
    // Takes the playlist's map or its bare id. Playlist ids are text, so songIdOf(), which reads
    // numbers, does not fit here.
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
    // An unknown name leaves the current sort as it is.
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
    // Entries may be ids or song maps, also mixed. Unreadable ones are dropped, so the answer can
    // be shorter than the input and positions need not match.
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

// For a group of 200 songs this builds one song map, where groupsToVariant() builds 200.
QVariantList MusicLibraryController::groupRows(const QString &kind) const
{
    const std::vector<SongGroupEntry> &groups = groupsOf(kind);
    QVariantList out;
    out.reserve(qsizetype(groups.size()));
    for (const SongGroupEntry &group : groups) {
        // first() must not be called on an empty list, so a group without songs gets an empty map.
        out.append(QVariantMap{{QStringLiteral("name"), group.name},
                               {QStringLiteral("count"), int(group.songs.size())},
                               {QStringLiteral("first"), group.songs.isEmpty() ? QVariantMap() : group.songs.first().toVariant()}});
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
    // A song with no entry in plays counts as 0, the same as a value that names no song.
    return id ? m_state.plays.value(*id) : 0;
}

QVariantList MusicLibraryController::playlistsVariant() const
{
    QVariantList out;
    for (const Playlist &playlist : m_state.playlists)
        out.append(playlist.toVariant());
    return out;
}

} // namespace vorela
