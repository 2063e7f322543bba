/*
 * Reads a media item from JSON. The id, title and URL are required, while the size is kept only
 * when it is a whole, non-negative number that fits.
 */
#include "data/models/media_item.h"

#include "data/models/json_fields.h"

#include <cstdint>
#include <limits>

namespace vorela {

MediaItem MediaItem::fromJson(const Json &map)
{
    const FieldReader in(map, "MediaItem");
    MediaItem out{in.requiredText("id"), in.requiredText("title"), in.requiredText("url")};
    if (const Json *size = in.find("sizeBytes")) {
        if (!size->is_number())
            in.refuse("sizeBytes", "not a number");
        // An unsigned value above the limit falls to the second test, wraps to a negative number
        // there and is left out. Negative and fractional sizes are also left out without refusing
        // the item.
        if (size->is_number_unsigned() && size->get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<qint64>::max()))
            out.sizeBytes = qint64(size->get<std::uint64_t>());
        else if (size->is_number_integer() && size->get<std::int64_t>() >= 0)
            out.sizeBytes = size->get<std::int64_t>();
    }
    return out;
}

} // namespace vorela
