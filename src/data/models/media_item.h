#pragma once

// One item of a media list of the service: a background, an alarm sound, an azan recording or a music track.

#include "core/json_fwd.h"

#include <QString>

#include <optional>

namespace vorela {

struct MediaItem
{
    QString id;
    QString title;
    QString url;
    // The file's size as the list announces it; a download of another size is refused. Kept only when it is a
    // whole number of bytes (not negative): any other number means no check.
    std::optional<qint64> sizeBytes;

    // The map's sizeBytes must be a number when present.
    static MediaItem fromJson(const Json &map);

    friend bool operator==(const MediaItem &, const MediaItem &) = default;
};

} // namespace vorela
