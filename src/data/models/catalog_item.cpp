/*
 * Converts a suggestion node to and from JSON. Only the id and title must be present; a missing
 * parentId stays absent, which makes the node top-level, and the other fields fall back to
 * defaults.
 */
#include "data/models/catalog_item.h"

#include "data/models/json_fields.h"

namespace vorela {

Json CatalogItem::toJson() const
{
    Json map = Json::object();
    map["id"] = vorela::toJson(id);
    map["parentId"] = vorela::toJson(parentId);
    map["title"] = vorela::toJson(title);
    map["keywords"] = vorela::toJson(keywords);
    map["sortOrder"] = sortOrder;
    map["space"] = vorela::toJson(spaceName(space));
    return map;
}

CatalogItem CatalogItem::fromJson(const Json &map)
{
    const FieldReader in(map, "CatalogItem");
    CatalogItem out;
    out.id = in.requiredText("id");
    out.parentId = in.optionalText("parentId");
    out.title = in.requiredText("title");
    out.keywords = in.text("keywords", QString());
    out.sortOrder = in.integer("sortOrder", 0);
    // Only an absent or null space becomes daily; a value that is present goes to parseSpace.
    const Json *space = in.find("space");
    out.space = space ? parseSpace(*space) : Space::daily;
    return out;
}

} // namespace vorela
