#pragma once

// One item of a media list of the service: a background, an alarm sound, an azan recording or a music track.

#include "core/json_fwd.h"

#include <QString>

namespace vorela {

struct MediaItem
{
    QString id;
    QString title;
    QString url;

    // The map's sizeBytes is not kept, but it must be a number when present.
    static MediaItem fromJson(const Json &map);

    friend bool operator==(const MediaItem &, const MediaItem &) = default;
};

} // namespace vorela
