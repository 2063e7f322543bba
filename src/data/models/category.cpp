/*
 * Copies a week-grid column, tests whether a time lies in it and converts it to and from JSON. The
 * band ends are kept as the texts that were read, without a check of their form, and contains()
 * compares them as they stand.
 */
#include "data/models/category.h"

#include "data/models/json_fields.h"

namespace vorela {

Category Category::copyWith(const Changes &c) const
{
    Category out = *this;
    if (c.title)
        out.title = *c.title;
    if (c.sortOrder)
        out.sortOrder = *c.sortOrder;
    // The ends can be replaced but not cleared, as an absent change keeps the current one.
    if (c.startTime)
        out.startTime = c.startTime;
    if (c.endTime)
        out.endTime = c.endTime;
    if (c.deletedAt)
        out.deletedAt = c.deletedAt;
    return out;
}

bool Category::contains(QStringView time) const
{
    // Text order matches clock order only for zero-padded times: "9:00" sorts after "10:00". A
    // band from "22:00" to "06:00" contains nothing, since no text is at or after the first and
    // before the second.
    return startTime && endTime && QStringView(*startTime) <= time && time < QStringView(*endTime);
}

Json Category::toJson() const
{
    Json map = Json::object();
    map["id"] = vorela::toJson(id);
    map["space"] = vorela::toJson(spaceName(space));
    map["title"] = vorela::toJson(title);
    map["icon"] = vorela::toJson(icon);
    map["sortOrder"] = sortOrder;
    map["startTime"] = vorela::toJson(startTime);
    map["endTime"] = vorela::toJson(endTime);
    map["deletedAt"] = toJsonUtc(deletedAt);
    return map;
}

Category Category::fromJson(const Json &map)
{
    const FieldReader in(map, "Category");
    Category out;
    out.id = in.requiredText("id");
    out.title = in.requiredText("title");
    const Json *space = in.find("space");
    out.space = space ? parseSpace(*space) : Space::daily;
    out.icon = in.optionalText("icon");
    out.sortOrder = in.integer("sortOrder", 0);
    out.startTime = in.optionalText("startTime");
    out.endTime = in.optionalText("endTime");
    out.deletedAt = in.optionalDateTime("deletedAt");
    return out;
}

} // namespace vorela
