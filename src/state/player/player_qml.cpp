// The player for QML: the songs and queue as maps, and the actions that take a song map or a song list's rows.

#include "state/player/player_controller.h"

#include "state/music/music_library_controller.h"
#include "state/music/song_list_model.h"

namespace vorela {

void PlayerController::playList(const QVariantList &songs, int index, bool shuffle)
{
    // Items that do not read as a song are left out of the list.
    QList<Song> list;
    for (const QVariant &item : songs) {
        if (auto song = Song::fromVariant(item))
            list.append(std::move(*song));
    }
    // The QList<Song> argument picks the overload that works on songs, so this is not a call to
    // itself.
    playList(list, index, shuffle);
}

void PlayerController::playRows(QObject *songList, int index, bool shuffle)
{
    // The cast gives null for a null object or one of another type, and then the player is left as
    // it was.
    if (const auto *model = qobject_cast<SongListModel *>(songList))
        playList(model->rows(), index, shuffle);
}

void PlayerController::addToQueue(const QVariant &song)
{
    // A value that does not read as a song leaves the queue alone.
    if (auto s = Song::fromVariant(song))
        addToQueue(*s);
}

void PlayerController::playNext(const QVariant &song)
{
    if (auto s = Song::fromVariant(song))
        playNext(*s);
}

bool PlayerController::isCurrent(const QVariant &songOrId) const
{
    const auto id = songIdOf(songOrId);
    const Song *current = m_state.queue.currentSong();
    // Both sides must exist before they are compared: an unreadable id or a queue without a
    // current song answers false.
    return id && current && current->id == *id;
}

QVariantMap PlayerController::currentVariant() const
{
    const Song *current = m_state.queue.currentSong();
    return current ? current->toVariant() : QVariantMap();
}

double PlayerController::currentId() const
{
    const Song *current = m_state.queue.currentSong();
    // QML numbers are doubles, exact for whole numbers up to 2^53; -1 means there is no current
    // song.
    return current ? double(current->id) : -1.0;
}

QVariantList PlayerController::queueSongs() const
{
    return songsToVariant(m_state.queue.songs);
}

} // namespace vorela
