/*
 * Keeps the chosen background track, its switch and its volume in memory and in the store as one
 * JSON record. The record is read once, at construction, and the getters answer from memory after
 * that. A new track first has its file fetched or copied, then must still be the latest choice,
 * and only then is written and shown. The switch and the volume work the other way round: they
 * change in memory first and are written afterwards. Both kinds of change announce themselves with
 * the same signal.
 */
#include "state/music/music_controller.h"

#include "core/futures.h"
#include "data/local/local_store.h"
#include "state/shared/own_copy.h"

#include <QDebug>
#include <QPromise>

#include <cmath>
#include <memory>

namespace vorela {

namespace {

const QString kKey = QStringLiteral("music_settings");

// These words are the stored form that fromJson compares against, and sourceName gives them to QML
// too; changing one here alone would make existing records lose their source.
const char *sourceText(MusicSettings::Source source)
{
    return source == MusicSettings::Source::Server ? "server" : "device";
}

Json textOrNull(const std::optional<QString> &value)
{
    return value ? Json(value->toStdString()) : Json(nullptr);
}

} // namespace

// Keeps only the volume of the old settings. Example: switched off, volume 0.3, track id "7";
// after an own file is passed without an id, the result is switched on, volume 0.3, no track id.
MusicSettings MusicSettings::withTrack(const QString &newPath, Source newSource, const QString &newTitle,
                                       const std::optional<QString> &newTrackId) const
{
    MusicSettings next = *this;
    next.enabled = true;
    next.path = newPath;
    next.source = newSource;
    next.title = newTitle;
    next.trackId = newTrackId;
    return next;
}

Json MusicSettings::toJson() const
{
    Json json = Json::object();
    json["enabled"] = enabled;
    json["source"] = source ? Json(sourceText(*source)) : Json(nullptr);
    json["trackId"] = textOrNull(trackId);
    json["title"] = textOrNull(title);
    json["path"] = textOrNull(path);
    json["volume"] = volume;
    return json;
}

MusicSettings MusicSettings::fromJson(const Json &value)
{
    MusicSettings settings;
    // Null means nothing usable is stored, so the defaults are returned without a warning.
    if (value.is_null())
        return settings;
    if (!value.is_object()) {
        qWarning().noquote() << "BackgroundMusic: the stored settings are not a map; the defaults are used";
        return settings;
    }
    QStringList wrong;
    // A missing key and a null both read as no value, silently; only a value of another kind is
    // noted for the warning.
    const auto text = [&](const char *key) -> std::optional<QString> {
        const auto it = value.find(key);
        if (it == value.end() || it->is_null())
            return std::nullopt;
        if (!it->is_string()) {
            wrong << QString::fromLatin1(key);
            return std::nullopt;
        }
        return QString::fromStdString(it->get<std::string>());
    };
    if (const auto it = value.find("enabled"); it != value.end() && !it->is_null()) {
        if (it->is_boolean())
            settings.enabled = it->get<bool>();
        else
            wrong << QStringLiteral("enabled");
    }
    // A text that is neither known word leaves the source unset and is not listed as a wrong kind.
    if (const std::optional<QString> source = text("source")) {
        if (*source == QLatin1String("server"))
            settings.source = Source::Server;
        else if (*source == QLatin1String("device"))
            settings.source = Source::Device;
    }
    settings.trackId = text("trackId");
    settings.title = text("title");
    settings.path = text("path");
    // isOn and hasTrack only ask whether a path is present, so an empty one must count as none.
    if (settings.path && settings.path->isEmpty())
        settings.path.reset();
    if (const auto it = value.find("volume"); it != value.end() && !it->is_null()) {
        if (it->is_number()) {
            const double volume = it->get<double>();
            // The finite test comes first because NaN compares false with both bounds and would
            // pass through clamp. Examples: 1.7 reads as 1.0 and -0.2 as 0.0.
            settings.volume = std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : 0.5;
        } else {
            wrong << QStringLiteral("volume");
        }
    }
    if (!wrong.isEmpty())
        qWarning().noquote() << "BackgroundMusic: stored fields of the wrong kind read as defaults:"
                             << wrong.join(QStringLiteral(", "));
    return settings;
}

MusicSettings MusicSettings::read(const LocalStore &store)
{
    return fromJson(store.get(kKey));
}

MusicController::MusicController(LocalStore &store, Services services, QObject *parent)
    : QObject(parent), m_store(store), m_services(std::move(services)), m_settings(MusicSettings::read(store))
{
}

MusicController::~MusicController() = default;

QString MusicController::sourceName() const
{
    return m_settings.source ? QString::fromLatin1(sourceText(*m_settings.source)) : QString();
}

// A failed write leaves here as an exception: choose lets it through to the caller's future, while
// the two setters catch and log it.
void MusicController::save(const MusicSettings &settings)
{
    if (m_services.write)
        m_services.write(settings.toJson());
    else
        m_store.set(kKey, settings.toJson());
}

void MusicController::deleteCopy(const QString &path)
{
    deleteOwnCopy(m_services.deleteCopy, path, "BackgroundMusic");
}

void MusicController::choose(const MusicSettings &next)
{
    // Copied because m_settings is overwritten before the old path is compared.
    const MusicSettings previous = m_settings;
    save(next); // throws, leaving everything as it was
    m_settings = next;
    emit settingsChanged();
    // Only now is the old copy no longer named by the store.
    if (previous.source == MusicSettings::Source::Device && previous.path && previous.path != next.path)
        deleteCopy(*previous.path);
}

// The first number changes when a later choice starts, the second guards against the store having
// been emptied meanwhile. Example: choice 3 is still downloading when another starts and makes
// m_choice 4; 3 no longer matches, so its result is dropped.
bool MusicController::current(quint64 choice, quint64 generation) const
{
    return choice == m_choice && generation == m_store.generation();
}

// Does not advance m_choice, so a download under way still counts and switches the music on when
// it ends, even if it was switched off meanwhile.
void MusicController::setEnabled(bool on)
{
    MusicSettings next = m_settings;
    next.enabled = on;
    m_settings = next;
    emit settingsChanged();
    try {
        save(next);
    } catch (...) {
        qWarning().noquote() << "BackgroundMusic: the switch was not saved:" << describeFailure(std::current_exception());
    }
}

void MusicController::setVolume(double volume)
{
    MusicSettings next = m_settings;
    // A value that is not finite keeps the present volume, unlike fromJson, which falls back to
    // 0.5.
    next.volume = std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : next.volume;
    // Compared after clamping: at volume 1.0 a request for 1.2 changes nothing, so there is no
    // signal and no write.
    if (next == m_settings)
        return;
    m_settings = next;
    emit settingsChanged();
    try {
        save(next);
    } catch (...) {
        qWarning().noquote() << "BackgroundMusic: the volume was not saved:" << describeFailure(std::current_exception());
    }
}

QFuture<bool> MusicController::selectTrack(const MediaItem &item, std::function<void(double)> onProgress)
{
    if (!m_services.download)
        return failedFuture<bool>(std::make_exception_ptr(Error(QStringLiteral("no download service"))));
    // Taken before the download starts, so earlier choices are outdated at once and not only when
    // this file arrives.
    const quint64 choice = ++m_choice;
    const quint64 generation = m_store.generation();
    QFuture<QString> download;
    try {
        download = m_services.download(item, std::move(onProgress));
    } catch (...) {
        return failedFuture<bool>(std::current_exception());
    }
    // Shared because a QPromise cannot be copied, while the continuation and this method both need
    // it.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    whenFinished(this, download, [this, promise, item, choice, generation](QFuture<QString> finished) {
        if (std::exception_ptr failure = failureOf(finished)) {
            promise->setException(failure);
        } else if (current(choice, generation)) {
            try {
                // Built from the settings as they are now, not as they were at the start: a volume
                // moved from 0.5 to 0.8 during the download stays 0.8.
                choose(m_settings.withTrack(finished.result(), MusicSettings::Source::Server, item.title, item.id));
                promise->addResult(true);
            } catch (...) {
                promise->setException(std::current_exception());
            }
        } else {
            // A later choice (or the next account) decides; the file stays as a cache.
            promise->addResult(false);
        }
        // Each branch has set a result or an exception by now; the caller's continuation runs only
        // once the promise is finished.
        promise->finish();
    });
    return promise->future();
}

QFuture<bool> MusicController::selectFromDevice(const QUrl &picked)
{
    return keepOwnCopyOf(this, picked, m_services.pickSound, [this] {
        // The number is taken when the helper runs this function, not when selectFromDevice is
        // called. The three functions returned let the helper ask whether the choice still counts,
        // make it, or delete the copy.
        const quint64 choice = ++m_choice;
        const quint64 generation = m_store.generation();
        return OwnCopyChoice{[this, choice, generation] { return current(choice, generation); },
                             [this](const DeviceFile &file) {
                                 // No track id is passed, which clears the one a downloaded track
                                 // left behind.
                                 choose(m_settings.withTrack(file.path, MusicSettings::Source::Device, file.title));
                                 // The write is complete when choose returns, so the future is
                                 // ready from the start.
                                 return QtFuture::makeReadyFuture();
                             },
                             [this](const QString &path) { deleteCopy(path); }};
    });
}

} // namespace vorela

#include "moc_music_controller.cpp"
