/*
 * Copies azan settings with changes applied and moves them to and from JSON. Reading looks up each
 * key through member(), so an absent key and a null take the same path, and a value of the wrong
 * kind ends in a FormatError before any settings are returned. Writing puts null where a value is
 * absent, which the reader turns back into an absent value.
 */
#include "data/models/azan_settings.h"

#include "core/errors.h"
#include "core/json.h"

namespace vorela {

namespace {

// The member `key`, or nullptr when it is absent or null.
const Json *member(const Json &map, const char *key)
{
    const auto it = map.find(key);
    return it == map.end() || it->is_null() ? nullptr : &*it;
}

[[noreturn]] void refuseAzanSettings(const QString &what)
{
    throw FormatError(QStringLiteral("Azan settings: ") + what);
}

std::optional<QString> optionalText(const Json &map, const char *key)
{
    const Json *value = member(map, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        refuseAzanSettings(QStringLiteral("\"%1\" must be a text or null").arg(QLatin1String(key)));
    return QString::fromStdString(value->get_ref<const std::string &>());
}

Json textOrNull(const std::optional<QString> &text)
{
    return text ? Json(text->toStdString()) : Json(nullptr);
}

} // namespace

AzanSettings AzanSettings::copyWith(const AzanSettingsChange &change) const
{
    AzanSettings copy = *this;
    if (change.enabled)
        copy.enabled = *change.enabled;
    if (change.city)
        copy.city = *change.city;
    if (change.prayers)
        copy.prayers = *change.prayers;
    // The three sound fields are copied independently. A change that gives only soundId leaves the
    // old title and path in place, so switching sounds takes all three.
    if (change.soundId)
        copy.soundId = *change.soundId;
    if (change.soundTitle)
        copy.soundTitle = *change.soundTitle;
    if (change.soundPath)
        copy.soundPath = *change.soundPath;
    return copy;
}

Json AzanSettings::toJson() const
{
    // The names follow the list's order, which matters because operator== compares the lists in
    // order. prayerFromName must know each name written here, or the stored settings are refused
    // when read.
    Json names = Json::array();
    for (Prayer prayer : prayers)
        names.push_back(prayerName(prayer).toStdString());
    Json map = Json::object();
    map["enabled"] = enabled;
    map["city"] = city ? city->toJson() : Json(nullptr);
    map["prayers"] = std::move(names);
    map["soundId"] = textOrNull(soundId);
    map["soundTitle"] = textOrNull(soundTitle);
    map["soundPath"] = textOrNull(soundPath);
    return map;
}

AzanSettings AzanSettings::fromJson(const Json &map)
{
    if (!map.is_object())
        refuseAzanSettings(QStringLiteral("not a map"));

    AzanSettings settings;
    if (const Json *enabled = member(map, "enabled")) {
        if (!enabled->is_boolean())
            refuseAzanSettings(QStringLiteral("\"enabled\" must be true, false or null"));
        settings.enabled = enabled->get<bool>();
    }
    if (const Json *city = member(map, "city"))
        settings.city = IranCity::fromJson(*city);

    // A new AzanSettings already holds fajr, dhuhr and maghrib. Without the clear, absent prayers
    // would read as those three instead of none.
    settings.prayers.clear();
    if (const Json *names = member(map, "prayers")) {
        if (!names->is_array())
            refuseAzanSettings(QStringLiteral("\"prayers\" must be a list"));
        for (const Json &name : *names) {
            // An entry that is not a text becomes nullopt and meets the same refusal as an unknown
            // name; dump() can print either kind for the message.
            const std::optional<Prayer> prayer =
                name.is_string() ? prayerFromName(QString::fromStdString(name.get_ref<const std::string &>()))
                                 : std::nullopt;
            if (!prayer)
                refuseAzanSettings(QStringLiteral("unknown prayer %1").arg(QString::fromStdString(name.dump())));
            // This check keeps the list free of duplicates: fajr, dhuhr, fajr is read as fajr,
            // dhuhr.
            if (!settings.prayers.contains(*prayer))
                settings.prayers.append(*prayer);
        }
    }
    settings.soundId = optionalText(map, "soundId");
    settings.soundTitle = optionalText(map, "soundTitle");
    settings.soundPath = optionalText(map, "soundPath");
    return settings;
}

} // namespace vorela
