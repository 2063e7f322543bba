#pragma once

// What the music library controller's files share: the state as the store holds it, and the texts a search
// matches against.

#include "state/music/music_library_controller.h"

namespace vorela {

// Likes, plays, recents, playlists and the sort from `meta`; what does not read is skipped.
MusicLibraryState readState(const LocalStore &store);
QList<QString> searchTextsOf(const QList<Song> &songs);
QList<Song> songsMatching(const QList<Song> &songs, const QList<QString> &texts, const QString &query);

} // namespace vorela
