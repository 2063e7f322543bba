/*
 * Converts a city to and from JSON. The two helpers look up one member each and throw a
 * FormatError that names it, so a city is either read whole or refused.
 */
#include "data/models/iran_city.h"

#include "core/errors.h"
#include "core/json.h"

namespace vorela {

namespace {

QString requiredText(const Json &map, const char *key)
{
    const auto it = map.find(key);
    // A null is not a text, so it is refused just like an absent key.
    if (it == map.end() || !it->is_string())
        throw FormatError(QStringLiteral("City: \"%1\" must be a text").arg(QLatin1String(key)));
    return QString::fromStdString(it->get_ref<const std::string &>());
}

double requiredNumber(const Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || !it->is_number())
        throw FormatError(QStringLiteral("City: \"%1\" must be a number").arg(QLatin1String(key)));
    return it->get<double>();
}

} // namespace

Json IranCity::toJson() const
{
    return Json{{"name", name.toStdString()}, {"province", province.toStdString()}, {"lat", lat}, {"lng", lng}};
}

IranCity IranCity::fromJson(const Json &map)
{
    if (!map.is_object())
        throw FormatError(QStringLiteral("City: not a map"));
    // The values fill the members in declaration order. Swapping lat and lng would still compile,
    // as both are doubles.
    return {requiredText(map, "name"), requiredText(map, "province"), requiredNumber(map, "lat"),
            requiredNumber(map, "lng")};
}

} // namespace vorela
