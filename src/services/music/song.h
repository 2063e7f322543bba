#pragma once

// A song of the music player: what the folder source knows of a file (path, name, folder, modification time)
// and its length once learned. Songs are equal exactly when their ids are.

#include "core/json.h"

#include <QHash>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace vorela {

struct Song
{
    qint64 id = 0;
    QString title;
    QString uri;
    std::optional<QString> artist;
    std::optional<QString> album;
    qint64 albumId = 0;
    qint64 durationMs = 0;
    qint64 dateAdded = 0; // whole seconds since 1970 UTC
    std::optional<QString> folder;
    std::optional<QString> artUri;
    bool artIsThumbnail = false;

    // Present, not empty and not exactly "<unknown>".
    static bool isKnown(const std::optional<QString> &text);
    QString artistName() const;
    QString albumName() const;

    Json toJson() const;
    // Throws std::runtime_error when a key holds a value of the wrong kind, or `id` or `uri` is missing.
    static Song fromJson(const Json &json);

    // The form QML sees: the stored fields plus artistName and albumName.
    QVariantMap toVariant() const;
    // From a map QML hands back (at least `id` and `uri`); nullopt when those are missing.
    static std::optional<Song> fromVariant(const QVariant &value);

    friend bool operator==(const Song &a, const Song &b) { return a.id == b.id; }
};

inline size_t qHash(const Song &song, size_t seed = 0) { return ::qHash(song.id, seed); }

} // namespace vorela

// Texts and numbers only, nothing that points into the song itself: a list of songs grows by moving its memory
// instead of copying every song (the library's groups put thousands of songs into one list).
Q_DECLARE_TYPEINFO(vorela::Song, Q_RELOCATABLE_TYPE);
