// The library's records and what its state answers: the sort names, the groups of the library tabs, the
// sorted, liked and most played songs, and the search.

#include "state/music/music_library_controller.h"

#include "services/music/music_texts.h"
#include "services/music/name_order.h"
#include "state/music/music_library_parts.h"

#include <QSet>

#include <algorithm>

namespace vorela {

namespace {

// Groups songs by the text keyOf gives and returns the groups in the order NameOrder gives their
// names. Inside a group the songs keep the order of the list passed in. Songs with artists B, A, B
// first give group 0 (B, two songs) and group 1 (A, one song); sorting then moves whole groups and
// leaves their songs alone. An empty list gives no groups.
std::vector<SongGroupEntry> groupBy(const QList<Song> &songs, const std::function<QString(const Song &)> &keyOf)
{
    // Two passes: each song's group first, then every group's list made at its final size, since a list
    // growing song by song to thousands (every song of the folder has the same unknown artist) costs more
    // than the grouping itself.
    QHash<QString, qsizetype> at;
    // The hash holds positions in this vector rather than pointers to its elements, because
    // push_back may move the elements while the groups are still being found.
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
        // One entry per song, in step with songs, so the second pass finds the group without
        // computing the key or hashing it again.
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
    // order gives positions in names, which match positions in groups because names was filled in
    // the same order. Each group is moved out, so groups must not be read after this loop.
    for (qsizetype i : NameOrder().order(names))
        sorted.push_back(std::move(groups[size_t(i)]));
    return sorted;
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
    // Reached only by a value outside the enumerators. With no default in the switch, a compiler
    // that warns about unhandled enumerators can point here when a sort is added.
    return QStringLiteral("title");
}

std::optional<SongSort> sortFromName(const QString &name)
{
    // Compares against sortName, so the spellings stand in one place. A new sort has to join this
    // list as well, or its stored name comes back as nullopt and readState falls back to title.
    for (SongSort sort : {SongSort::title, SongSort::artist, SongSort::newest, SongSort::longest}) {
        if (sortName(sort) == name)
            return sort;
    }
    return std::nullopt;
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

// Should two songs share an id, the later one in songs replaces the earlier.
QHash<qint64, Song> MusicLibraryState::byId() const
{
    QHash<qint64, Song> map;
    map.reserve(songs.size());
    for (const Song &song : songs)
        map.insert(song.id, song);
    return map;
}

// Keeps the order of ids, repeats included, and silently drops an id that has no song in the
// library. With ids 7, 3, 9 and no song 3, the result is songs 7 and 9.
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
        // value gives 0 for a song that has no entry in plays, so songs never played stay out.
        if (plays.value(song.id) >= 1)
            played.append(song);
    }
    // The stable sort leaves songs with equal counts in library order: counts 3, 5, 3 come out as
    // the second, the first, then the third song. The cut to the limit has to follow the sort, or
    // it would keep the first songs instead of the most played.
    std::stable_sort(played.begin(), played.end(),
                     [this](const Song &a, const Song &b) { return plays.value(a.id) > plays.value(b.id); });
    if (played.size() > MusicLibraryController::mostPlayedLimit)
        played.resize(MusicLibraryController::mostPlayedLimit);
    return played;
}

QList<Song> MusicLibraryState::likedSongs() const
{
    // The set makes each lookup cheap. Walking songs rather than liked gives the result in library
    // order, not in the order of liking, and leaves out liked ids whose song is not in the
    // library.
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
    // Nothing is sorted here: the title order is whatever order songs already has, so it rests on
    // how songs was filled.
    case SongSort::title:
        break;
    case SongSort::artist: {
        QList<QString> keys;
        keys.reserve(out.size());
        for (const Song &song : out)
            keys.append(song.artistName());
        QList<Song> sorted;
        sorted.reserve(out.size());
        // The positions refer to out, so out must stay untouched until sorted is complete; only
        // then is it replaced.
        for (qsizetype i : NameOrder().order(keys))
            sorted.append(out[i]);
        out = std::move(sorted);
        break;
    }
    case SongSort::newest:
        // Latest dateAdded first; songs with the same value keep their library order.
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
QList<QString> searchTextsOf(const QList<Song> &songs)
{
    const QString unknownArtist = musictexts::unknownArtist.toLower();
    const QString noAlbum = musictexts::noAlbum.toLower();
    const QLatin1Char blank(' ');
    QList<QString> texts;
    texts.reserve(songs.size());
    for (const Song &song : songs) {
        // The blank between the parts lets a query run from one into the next: title "Blue Sky" by
        // "Ann" gives "blue sky ann" and then the album, so "sky ann" matches.
        texts.append(song.title.toLower() + blank
                     + (Song::isKnown(song.artist) ? song.artist->toLower() : unknownArtist) + blank
                     + (Song::isKnown(song.album) ? song.album->toLower() : noAlbum));
    }
    return texts;
}

// texts must be what searchTextsOf made from this same list, since texts[i] is taken to describe
// songs[i] and the loop runs to the size of texts. A match may lie anywhere in the text, and the
// result keeps the order of songs.
QList<Song> songsMatching(const QList<Song> &songs, const QList<QString> &texts, const QString &query)
{
    const QString needle = query.trimmed().toLower();
    QList<Song> out;
    // Every string contains the empty string, so without this return a blank query would match the
    // whole library.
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
    // songsMatching would return nothing for a blank query too; asking first saves building the
    // texts of all songs.
    if (query.trimmed().isEmpty())
        return {};
    return songsMatching(songs, searchTextsOf(songs), query);
}

} // namespace vorela
