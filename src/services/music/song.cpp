/*
 * Carries a song between the struct, JSON and the variant map that QML sees. Reading JSON is
 * strict: a value of the wrong kind throws, while an optional key that is absent or null takes its
 * default. Reading a map is lenient and refuses only a missing uri or an id that does not convert
 * to a number. The artist and album names shown to the user are worked out on request and not read
 * back, so their placeholders do not end up in the stored fields.
 */
#include "services/music/song.h"

#include <QJSValue>

#include "services/music/music_texts.h"

#include <cmath>
#include <stdexcept>

namespace vorela {

namespace {

std::optional<QString> optionalText(const Json &json, const char *key)
{
    const auto it = json.find(key);
    // Absent and null both mean no text; an empty string is still a text and is kept as one.
    if (it == json.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw std::runtime_error(std::string("song: ") + key + " is not a text");
    return QString::fromStdString(it->get<std::string>());
}

qint64 number(const Json &value, const char *key)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double real = value.get<double>();
        // The limit lies just below 2^63, about 9.22e18, so the cast that follows stays within
        // qint64.
        if (!std::isfinite(real) || std::abs(real) > 9.2e18)
            throw std::runtime_error(std::string("song: ") + key + " is out of range");
        // Drops the fraction towards zero: 3.9 gives 3 and -3.9 gives -3.
        return static_cast<qint64>(std::trunc(real));
    }
    throw std::runtime_error(std::string("song: ") + key + " is not a number");
}

qint64 optionalNumber(const Json &json, const char *key)
{
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return 0;
    return number(*it, key);
}

Json textOrNull(const std::optional<QString> &text)
{
    // A missing text is written as null, which optionalText reads back as missing.
    return text ? Json(text->toStdString()) : Json(nullptr);
}

} // namespace

bool Song::isKnown(const std::optional<QString> &text)
{
    return text && !text->isEmpty() && *text != QLatin1String("<unknown>");
}

QString Song::artistName() const
{
    return isKnown(artist) ? *artist : musictexts::unknownArtist;
}

QString Song::albumName() const
{
    return isKnown(album) ? *album : musictexts::noAlbum;
}

Json Song::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["title"] = title.toStdString();
    json["uri"] = uri.toStdString();
    json["artist"] = textOrNull(artist);
    json["album"] = textOrNull(album);
    json["albumId"] = albumId;
    json["durationMs"] = durationMs;
    json["dateAdded"] = dateAdded;
    json["folder"] = textOrNull(folder);
    json["artUri"] = textOrNull(artUri);
    json["artIsThumbnail"] = artIsThumbnail;
    return json;
}

Song Song::fromJson(const Json &json)
{
    if (!json.is_object())
        throw std::runtime_error("song: not an object");
    Song song;
    const auto id = json.find("id");
    if (id == json.end() || !id->is_number())
        throw std::runtime_error("song: id is missing or not a number");
    // Goes through number, so an id written as 12.0 is read as 12.
    song.id = number(*id, "id");
    const auto uri = json.find("uri");
    if (uri == json.end() || !uri->is_string())
        throw std::runtime_error("song: uri is missing or not a text");
    song.uri = QString::fromStdString(uri->get<std::string>());
    // Only an absent or null title gets the placeholder; an empty one stays empty. Once set,
    // toJson writes the placeholder like any other title.
    song.title = optionalText(json, "title").value_or(musictexts::untitled);
    song.artist = optionalText(json, "artist");
    song.album = optionalText(json, "album");
    song.folder = optionalText(json, "folder");
    song.artUri = optionalText(json, "artUri");
    song.albumId = optionalNumber(json, "albumId");
    song.durationMs = optionalNumber(json, "durationMs");
    song.dateAdded = optionalNumber(json, "dateAdded");
    const auto thumbnail = json.find("artIsThumbnail");
    if (thumbnail != json.end() && !thumbnail->is_null()) {
        if (!thumbnail->is_boolean())
            throw std::runtime_error("song: artIsThumbnail is not a bool");
        song.artIsThumbnail = thumbnail->get<bool>();
    }
    return song;
}

QVariantMap Song::toVariant() const
{
    QVariantMap map;
    map.insert(QStringLiteral("id"), id);
    map.insert(QStringLiteral("title"), title);
    map.insert(QStringLiteral("uri"), uri);
    // An invalid QVariant stands for a missing text, which fromVariant turns back into nullopt, so
    // missing and empty stay apart.
    map.insert(QStringLiteral("artist"), artist ? QVariant(*artist) : QVariant());
    map.insert(QStringLiteral("album"), album ? QVariant(*album) : QVariant());
    map.insert(QStringLiteral("albumId"), albumId);
    map.insert(QStringLiteral("durationMs"), durationMs);
    map.insert(QStringLiteral("dateAdded"), dateAdded);
    map.insert(QStringLiteral("folder"), folder ? QVariant(*folder) : QVariant());
    map.insert(QStringLiteral("artUri"), artUri ? QVariant(*artUri) : QVariant());
    map.insert(QStringLiteral("artIsThumbnail"), artIsThumbnail);
    // Computed for display; fromVariant ignores these two keys, so changing them in QML has no
    // effect on the song.
    map.insert(QStringLiteral("artistName"), artistName());
    map.insert(QStringLiteral("albumName"), albumName());
    return map;
}

std::optional<Song> Song::fromVariant(const QVariant &value)
{
    // A song kept in a QML `var` property arrives as a script value, not as a map.
    const QVariantMap map = value.metaType() == QMetaType::fromType<QJSValue>() ? value.value<QJSValue>().toVariant().toMap()
                                                                                : value.toMap();
    bool idOk = false;
    // idOk is false for an absent id as well as for one that is no number, so one check covers
    // both. A text such as "12" converts and is accepted.
    const qint64 id = map.value(QStringLiteral("id")).toLongLong(&idOk);
    const QVariant uri = map.value(QStringLiteral("uri"));
    if (!idOk || !uri.isValid())
        return std::nullopt;
    // Converts instead of checking the kind: a number 5 becomes the text "5", where fromJson would
    // throw.
    auto text = [&map](const char *key) -> std::optional<QString> {
        const QVariant v = map.value(QLatin1String(key));
        if (!v.isValid() || v.isNull())
            return std::nullopt;
        return v.toString();
    };
    Song song;
    song.id = id;
    song.uri = uri.toString();
    // Unlike in fromJson, a missing title becomes empty and not the placeholder.
    song.title = text("title").value_or(QString());
    song.artist = text("artist");
    song.album = text("album");
    song.folder = text("folder");
    song.artUri = text("artUri");
    // From here on, absent or unconvertible values quietly become 0 or false.
    song.albumId = map.value(QStringLiteral("albumId")).toLongLong();
    song.durationMs = map.value(QStringLiteral("durationMs")).toLongLong();
    song.dateAdded = map.value(QStringLiteral("dateAdded")).toLongLong();
    song.artIsThumbnail = map.value(QStringLiteral("artIsThumbnail")).toBool();
    return song;
}

} // namespace vorela
