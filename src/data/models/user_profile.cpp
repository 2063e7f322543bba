/*
 * Turns a profile into its JSON map and back. Reading runs through one FieldReader that demands id
 * and phone and lets the other members be absent, while the two moments pass through lenientMoment
 * and end in local time. Writing puts every member in the map, with null for an age that is none.
 */
#include "data/models/user_profile.h"

#include "core/utils/iso_time.h"
#include "data/models/json_fields.h"

namespace vorela {
namespace {

// An absent member, a value that is not text and a text that does not parse all give none, so a
// bad moment costs one field and not the whole profile.
std::optional<QDateTime> lenientMoment(const FieldReader &in, const char *key)
{
    const Json *value = in.find(key);
    if (!value || !value->is_string())
        return std::nullopt;
    const std::optional<QDateTime> moment = parseIsoDateTime(jsonText(*value));
    if (!moment)
        return std::nullopt;
    return moment->toLocalTime();
}

} // namespace

bool UserProfile::isComplete() const
{
    // A name of blanks trims to nothing and counts as missing; an age of 0 counts as given, since
    // presence is tested and not the value.
    return name && !name->trimmed().isEmpty() && (birthDate || age);
}

Json UserProfile::toJson() const
{
    Json map = Json::object();
    map["id"] = vorela::toJson(id);
    map["phone"] = vorela::toJson(phone);
    map["name"] = vorela::toJson(name);
    map["birthDate"] = vorela::toJson(birthDate);
    map["age"] = age ? Json(*age) : Json(nullptr);
    map["education"] = vorela::toJson(education);
    map["avatarUrl"] = vorela::toJson(avatarUrl);
    map["createdAt"] = toJsonUtc(createdAt);
    map["previousVisitAt"] = toJsonUtc(previousVisitAt);
    return map;
}

UserProfile UserProfile::fromJson(const Json &map)
{
    const FieldReader in(map, "UserProfile");
    UserProfile out;
    out.id = in.requiredText("id");
    out.phone = in.requiredText("phone");
    out.name = in.optionalText("name");
    out.birthDate = in.optionalDateKey("birthDate");
    out.age = in.optionalInteger("age");
    out.education = in.optionalText("education");
    out.avatarUrl = in.optionalText("avatarUrl");
    out.createdAt = lenientMoment(in, "createdAt");
    out.previousVisitAt = lenientMoment(in, "previousVisitAt");
    return out;
}

} // namespace vorela
