/*
 * Works out each change to the play queue on a copy, so the queue it was asked of stays as it was.
 * Where a change reorders the lists, the current song is found again by its id, because its
 * position may have moved. start turns a list with possible repeats into a queue that keeps the
 * rules; the other operations rely on those rules without checking them again. toJson and fromJson
 * carry a queue to and from its stored form, and fromJson establishes the rules afresh.
 */
#include "services/music/play_queue.h"

#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace vorela {

namespace {

// -1 when the id is absent. Callers that pass the answer straight to removeAt or use it as an
// index rely on both lists holding the same songs.
qsizetype positionOf(const QList<Song> &list, qint64 id)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].id == id)
            return i;
    }
    return -1;
}

// The first of each id stays in its place: ids 5, 7, 5 become 5, 7.
QList<Song> withoutRepeats(const QList<Song> &list)
{
    QList<Song> out;
    out.reserve(list.size());
    QSet<qint64> seen;
    for (const Song &song : list) {
        if (!seen.contains(song.id)) {
            seen.insert(song.id);
            out.append(song);
        }
    }
    return out;
}

} // namespace

QString repeatName(PlayerRepeat repeat)
{
    switch (repeat) {
    case PlayerRepeat::off:
        return QStringLiteral("off");
    case PlayerRepeat::all:
        return QStringLiteral("all");
    case PlayerRepeat::one:
        return QStringLiteral("one");
    }
    // Reached only by a value that is none of the enumerators.
    return QStringLiteral("off");
}

std::optional<PlayerRepeat> repeatFromName(const QString &name)
{
    if (name == QLatin1String("off"))
        return PlayerRepeat::off;
    if (name == QLatin1String("all"))
        return PlayerRepeat::all;
    if (name == QLatin1String("one"))
        return PlayerRepeat::one;
    return std::nullopt;
}

PlayQueue::Random PlayQueue::systemRandom()
{
    // The cast picks the 64-bit overload, so the bound is not narrowed.
    return [](qsizetype bound) { return static_cast<qsizetype>(QRandomGenerator::system()->bounded(quint64(bound))); };
}

std::optional<Song> PlayQueue::current() const
{
    if (songs.isEmpty())
        return std::nullopt;
    return songs.at(index);
}

const Song *PlayQueue::currentSong() const
{
    // Points into this queue's own list, so it must not be used after that list changes or the
    // queue is gone.
    return songs.isEmpty() ? nullptr : &songs.at(index);
}

PlayQueue PlayQueue::start(const QList<Song> &list, qsizetype index, bool shuffle, const Random &random)
{
    const QList<Song> unique = withoutRepeats(list);
    if (unique.isEmpty())
        return {};
    // The index counts places in the list as given, repeats included, so the song is picked there
    // and then looked up among the unique ones. For ids 5, 5, 8 and index 2 the song is 8, which
    // stands at 1 in the queue.
    const Song &chosen = list.at(std::clamp<qsizetype>(index, 0, list.size() - 1));
    PlayQueue queue;
    queue.songs = unique;
    queue.original = unique;
    queue.index = positionOf(unique, chosen.id);
    return shuffle ? queue.withShuffle(true, random) : queue;
}

PlayQueue PlayQueue::withShuffle(bool on, const Random &random) const
{
    const Song *now = currentSong();
    if (!now) {
        PlayQueue empty;
        empty.shuffled = on;
        return empty;
    }
    PlayQueue out = *this;
    if (on) {
        // Begins from the unshuffled order and takes the current song out, so that only the others
        // are mixed.
        QList<Song> rest = original;
        rest.removeAt(positionOf(rest, now->id));
        // Fisher-Yates from the end: random(i + 1) may answer i itself, which leaves the song in
        // place. Without that choice some orders could never come up.
        for (qsizetype i = rest.size() - 1; i > 0; --i)
            rest.swapItemsAt(i, random(i + 1));
        // The current song goes first, so it stays current and all the others still lie ahead of
        // it.
        rest.prepend(*now);
        out.songs = rest;
        out.index = 0;
        out.shuffled = true;
    } else {
        out.songs = original;
        // The current song keeps playing, but from its place in the unshuffled order, so what
        // follows it changes.
        out.index = positionOf(original, now->id);
        out.shuffled = false;
    }
    return out;
}

std::optional<PlayQueue> PlayQueue::next(PlayerRepeat repeat) const
{
    if (songs.isEmpty())
        return std::nullopt;
    PlayQueue out = *this;
    if (index < songs.size() - 1)
        out.index = index + 1;
    else if (repeat != PlayerRepeat::off)
        out.index = 0;
    else
        return std::nullopt;
    return out;
}

std::optional<PlayQueue> PlayQueue::previous() const
{
    if (songs.isEmpty())
        return std::nullopt;
    PlayQueue out = *this;
    // Wraps from the first song to the last whatever the repeat mode; a queue of one song answers
    // the same position.
    out.index = index > 0 ? index - 1 : songs.size() - 1;
    return out;
}

PlayQueue PlayQueue::jumpTo(qsizetype i) const
{
    if (songs.isEmpty())
        return *this;
    PlayQueue out = *this;
    out.index = std::clamp<qsizetype>(i, 0, songs.size() - 1);
    return out;
}

PlayQueue PlayQueue::move(qsizetype from, qsizetype to) const
{
    if (from == to || from < 0 || from >= songs.size())
        return *this;
    const qint64 currentId = songs.at(index).id;
    PlayQueue out = *this;
    const Song moved = out.songs.takeAt(from);
    // `to` counts places after the song was taken out: in A B C D, moving 0 to 2 leaves B C D and
    // then gives B C A D. A value past the end puts it last.
    out.songs.insert(std::clamp<qsizetype>(to, 0, out.songs.size()), moved);
    // Without shuffle the new order is also the one to return to. With shuffle only the play order
    // changes, and turning shuffle off drops the move.
    if (!shuffled)
        out.original = out.songs;
    out.index = positionOf(out.songs, currentId);
    return out;
}

PlayQueue PlayQueue::add(const Song &song) const
{
    if (positionOf(songs, song.id) >= 0)
        return *this;
    if (songs.isEmpty())
        return start({song}, 0);
    PlayQueue out = *this;
    // Goes to the end of both lists, even when shuffled, so they keep holding the same songs.
    out.songs.append(song);
    out.original.append(song);
    return out;
}

PlayQueue PlayQueue::playNext(const Song &song) const
{
    const Song *now = currentSong();
    // The current song cannot follow itself; taking it out below would lose the place to insert
    // after.
    if (now && now->id == song.id)
        return *this;
    if (!now)
        return start({song}, 0);
    const qint64 currentId = now->id;
    PlayQueue out = *this;
    auto putAfterCurrent = [&](QList<Song> &list) {
        const qsizetype at = positionOf(list, song.id);
        if (at >= 0)
            list.removeAt(at);
        // The current song is looked up after the removal, which may have shifted it. In A B C D
        // with C current, playing A next leaves B C D, then gives B C A D with C at index 1.
        list.insert(positionOf(list, currentId) + 1, song);
    };
    putAfterCurrent(out.songs);
    putAfterCurrent(out.original);
    out.index = positionOf(out.songs, currentId);
    return out;
}

PlayQueue PlayQueue::removeAt(qsizetype i) const
{
    // The current song is never removed, so the queue cannot become empty here and the index keeps
    // pointing at a song.
    if (i == index || i < 0 || i >= songs.size())
        return *this;
    PlayQueue out = *this;
    const Song removed = out.songs.takeAt(i);
    // Looked up by id, because a shuffled queue has the song at another place in the original
    // order.
    out.original.removeAt(positionOf(out.original, removed.id));
    // Taking out an earlier song moves the current one down by one place.
    if (i < index)
        --out.index;
    return out;
}

PlayQueue PlayQueue::withSong(const Song &song) const
{
    const qsizetype at = positionOf(songs, song.id);
    if (at < 0)
        return *this;
    PlayQueue out = *this;
    out.songs[at] = song;
    const qsizetype inOriginal = positionOf(out.original, song.id);
    if (inOriginal >= 0)
        out.original[inOriginal] = song;
    return out;
}

Json PlayQueue::toJson() const
{
    Json list = Json::array();
    for (const Song &song : songs)
        list.push_back(song.toJson());
    // The original order needs ids only, since the songs are written in full above; fromJson finds
    // them again by id.
    Json ids = Json::array();
    for (const Song &song : original)
        ids.push_back(song.id);
    Json json = Json::object();
    json["songs"] = std::move(list);
    json["original"] = std::move(ids);
    json["index"] = index;
    json["shuffled"] = shuffled;
    return json;
}

std::optional<PlayQueue> PlayQueue::fromJson(const Json &json)
{
    try {
        if (!json.is_object())
            return std::nullopt;
        const auto songsAt = json.find("songs");
        const auto originalAt = json.find("original");
        if (songsAt == json.end() || !songsAt->is_array() || originalAt == json.end() || !originalAt->is_array())
            return std::nullopt;
        QList<Song> stored;
        for (const Json &item : *songsAt)
            stored.append(Song::fromJson(item));
        QList<qint64> originalIds;
        for (const Json &id : *originalAt) {
            if (!id.is_number())
                return std::nullopt;
            originalIds.append(id.is_number_integer() ? id.get<qint64>()
                                                      : static_cast<qint64>(std::trunc(id.get<double>())));
        }
        if (stored.isEmpty())
            return std::nullopt;

        qsizetype storedIndex = 0;
        const auto indexAt = json.find("index");
        if (indexAt != json.end() && !indexAt->is_null()) {
            if (!indexAt->is_number())
                return std::nullopt;
            const double real = indexAt->get<double>();
            // Bounded before the cast, because casting a double outside the integer's range is
            // undefined. 2.7 becomes 2, and -5 becomes -1 and then 0 in the clamp below.
            storedIndex = std::isfinite(real) ? static_cast<qsizetype>(std::clamp(std::trunc(real), -1.0, 1e9)) : 0;
        }
        storedIndex = std::clamp<qsizetype>(storedIndex, 0, stored.size() - 1);

        PlayQueue queue;
        // Repeated ids keep their first entry; the current entry's song stays current.
        queue.songs = withoutRepeats(stored);
        queue.index = positionOf(queue.songs, stored.at(storedIndex).id);

        // `original` only when it names every song exactly once; one look-up per id, so a long queue reads in
        // linear time.
        QHash<qint64, qsizetype> positions;
        positions.reserve(queue.songs.size());
        for (qsizetype i = 0; i < queue.songs.size(); ++i)
            positions.insert(queue.songs.at(i).id, i);
        QList<Song> original;
        original.reserve(originalIds.size());
        QSet<qint64> seen;
        seen.reserve(originalIds.size());
        // Equal length, known ids and no id twice together prove a permutation, so the first
        // failure can end the loop.
        bool permutation = originalIds.size() == queue.songs.size();
        for (qint64 id : originalIds) {
            const qsizetype at = positions.value(id, -1);
            if (!permutation || at < 0 || seen.contains(id)) {
                permutation = false;
                break;
            }
            seen.insert(id);
            original.append(queue.songs.at(at));
        }
        // A list that fails the test does not reject the queue: the play order then serves as the
        // original order too.
        queue.original = permutation ? original : queue.songs;

        const auto shuffledAt = json.find("shuffled");
        if (shuffledAt != json.end() && !shuffledAt->is_null()) {
            if (!shuffledAt->is_boolean())
                return std::nullopt;
            queue.shuffled = shuffledAt->get<bool>();
        }
        return queue;
    } catch (const std::exception &) {
        // Song::fromJson throws on a malformed song, so a single bad entry makes the whole queue
        // unreadable.
        return std::nullopt;
    }
}

} // namespace vorela
