/*
 * Reads one signed-in device from JSON and picks the title to show for it, with a fixed text for a
 * device without a usable name.
 */
#include "data/models/session_info.h"

#include "data/models/json_fields.h"
#include "data/repositories/repository_texts.h"

namespace vorela {

QString SessionInfo::title() const
{
    // Trimming serves the test only: " Phone " is returned with its blanks, while "  " gets the
    // fallback.
    if (device && !device->trimmed().isEmpty())
        return *device;
    return repository_texts::unknownDevice();
}

SessionInfo SessionInfo::fromJson(const Json &map)
{
    const FieldReader in(map, "SessionInfo");
    SessionInfo out;
    out.id = in.requiredText("id");
    out.device = in.optionalText("device");
    out.platform = in.optionalText("platform");
    out.appVersion = in.optionalText("appVersion");
    out.ip = in.optionalText("ip");
    out.createdAt = in.requiredDateTime("createdAt");
    out.lastSeenAt = in.requiredDateTime("lastSeenAt");
    out.isCurrent = in.boolean("isCurrent", false);
    return out;
}

} // namespace vorela
