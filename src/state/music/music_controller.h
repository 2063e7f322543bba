#pragma once

// Background music: one chosen track (an item of the service's music list, downloaded into the `music` folder,
// or a copy of the user's own file) that loops softly while the application is in use. The whole choice is one
// record under the `meta` key `music_settings`. Account-bound: the registry makes it afresh for each account.
//
// Each choice supersedes every earlier one (a generation counter): a download or a copy that ends after a later
// choice changes nothing (a download stays as a cache, a fresh own copy is deleted). The record is written before
// the own copy it replaces is deleted, so the store never names a deleted file; a choice that ends after the
// account's store was emptied (sign-out) is dropped.

#include "core/json.h"
#include "data/models/media_item.h"
#include "services/device_media.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace vorela {

class LocalStore;

struct MusicSettings
{
    enum class Source { Server, Device };

    bool enabled = false;
    std::optional<Source> source;
    std::optional<QString> trackId;
    std::optional<QString> title;
    std::optional<QString> path;
    double volume = 0.5;

    bool isOn() const { return enabled && path.has_value(); }
    MusicSettings withTrack(const QString &path, Source source, const QString &title,
                            const std::optional<QString> &trackId = std::nullopt) const;

    // Exactly six keys: enabled, source (its name or null), trackId, title, path (texts or null), volume.
    Json toJson() const;
    // Field by field: a field of the wrong kind reads as its default (one line for the record); a volume that is
    // not finite reads 0.5, any other is clamped to 0..1. A value that is not a map reads as the defaults.
    static MusicSettings fromJson(const Json &value);
    static MusicSettings read(const LocalStore &store);

    friend bool operator==(const MusicSettings &, const MusicSettings &) = default;
};

class MusicController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled NOTIFY settingsChanged)
    Q_PROPERTY(bool isOn READ isOn NOTIFY settingsChanged)
    Q_PROPERTY(bool hasTrack READ hasTrack NOTIFY settingsChanged)
    Q_PROPERTY(QString source READ sourceName NOTIFY settingsChanged)
    Q_PROPERTY(QString trackId READ trackId NOTIFY settingsChanged)
    Q_PROPERTY(QString title READ title NOTIFY settingsChanged)
    Q_PROPERTY(QString path READ path NOTIFY settingsChanged)
    Q_PROPERTY(double volume READ volume NOTIFY settingsChanged)

public:
    struct Services
    {
        // ContentRepository::downloadMedia into `music`.
        std::function<QFuture<QString>(const MediaItem &item, std::function<void(double)> onProgress)> download;
        // DeviceMedia::pickSound into `music`, with no size limit (none: not a local file).
        std::function<QFuture<std::optional<DeviceFile>>(const QUrl &picked)> pickSound;
        // DeviceMedia::deleteCopy; never fails.
        std::function<void(const QString &path)> deleteCopy;
        // Writes the record; the store's own write when unset. Throws when the write fails.
        std::function<void(const Json &value)> write;
    };

    MusicController(LocalStore &store, Services services, QObject *parent = nullptr);
    ~MusicController() override;

    const MusicSettings &settings() const { return m_settings; }

    // The item's file (downloaded once), then the chosen track, switched on: true when it was chosen, false when
    // a later choice (or the next account) came first. Fails with the download's or the write's failure,
    // changing nothing then.
    QFuture<bool> selectTrack(const MediaItem &item, std::function<void(double)> onProgress = {});
    // The user's own file: true when it was copied and chosen; false when the address is not a local file or a
    // later choice came first. Fails with the copy's failure (DeviceMediaException for the user) or the write's.
    QFuture<bool> selectFromDevice(const QUrl &picked);
    // Both keep the new value in the state when the write fails (the host follows it), and print the failure.
    Q_INVOKABLE void setEnabled(bool on);
    Q_INVOKABLE void setVolume(double volume);

    bool enabled() const { return m_settings.enabled; }
    bool isOn() const { return m_settings.isOn(); }
    bool hasTrack() const { return m_settings.path.has_value(); }
    QString sourceName() const;
    QString trackId() const { return m_settings.trackId.value_or(QString()); }
    QString title() const { return m_settings.title.value_or(QString()); }
    QString path() const { return m_settings.path.value_or(QString()); }
    double volume() const { return m_settings.volume; }

signals:
    void settingsChanged();

private:
    void save(const MusicSettings &settings);
    // Writes `next` and only then deletes the own copy it replaces; on a failed write the state is unchanged.
    void choose(const MusicSettings &next);
    void deleteCopy(const QString &path);
    bool current(quint64 choice, quint64 generation) const;

    LocalStore &m_store;
    Services m_services;
    MusicSettings m_settings;
    quint64 m_choice = 0;
};

} // namespace vorela
