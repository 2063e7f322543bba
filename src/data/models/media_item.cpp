#include "data/models/media_item.h"

#include "data/models/json_fields.h"

namespace vorela {

MediaItem MediaItem::fromJson(const Json &map)
{
    const FieldReader in(map, "MediaItem");
    MediaItem out{in.requiredText("id"), in.requiredText("title"), in.requiredText("url")};
    if (const Json *size = in.find("sizeBytes"); size && !size->is_number())
        in.refuse("sizeBytes", "not a number");
    return out;
}

} // namespace vorela
