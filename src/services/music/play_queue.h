#pragma once

// The play queue: the songs in play order, the same songs in their unshuffled order, the current position and
// the shuffle flag. A value: every operation answers a new queue. No two songs are equal (by id), `original`
// always holds the same songs as `songs`, and `index` is within `songs` when it is not empty.

#include "services/music/song.h"

#include <QList>

#include <functional>
#include <optional>

namespace vorela {

enum class PlayerRepeat { off, all, one };

QString repeatName(PlayerRepeat repeat);
std::optional<PlayerRepeat> repeatFromName(const QString &name);

struct PlayQueue
{
    // A whole number from 0 to bound - 1; the program draws from the system's generator, tests from a seeded one.
    using Random = std::function<qsizetype(qsizetype bound)>;
    static Random systemRandom();

    QList<Song> songs;
    QList<Song> original;
    qsizetype index = 0;
    bool shuffled = false;

    bool isEmpty() const { return songs.isEmpty(); }
    std::optional<Song> current() const;
    const Song *currentSong() const;

    static PlayQueue start(const QList<Song> &list, qsizetype index, bool shuffle = false,
                           const Random &random = systemRandom());
    PlayQueue withShuffle(bool on, const Random &random = systemRandom()) const;
    std::optional<PlayQueue> next(PlayerRepeat repeat) const;
    std::optional<PlayQueue> previous() const;
    PlayQueue jumpTo(qsizetype i) const; // the empty queue answers itself
    PlayQueue move(qsizetype from, qsizetype to) const;
    PlayQueue add(const Song &song) const;
    PlayQueue playNext(const Song &song) const;
    PlayQueue removeAt(qsizetype i) const;
    // Replaces the song with this id wherever it stands (a learned length); the same queue when it is absent.
    PlayQueue withSong(const Song &song) const;

    Json toJson() const;
    // The stored form: nullopt for an empty or unreadable queue. Repeated ids in `songs` are dropped (the index
    // follows its song); `original` is taken only when it is exactly a permutation of `songs`.
    static std::optional<PlayQueue> fromJson(const Json &json);

    friend bool operator==(const PlayQueue &, const PlayQueue &) = default;
};

} // namespace vorela
