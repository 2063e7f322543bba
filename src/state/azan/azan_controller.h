#pragma once

// The user's azan choices: read from `meta` (azan_settings), changed on the azan screens' requests, stored again,
// and after every change planned anew through the azan scheduler. Recordings come from the service (downloaded)
// or from the user's own files (copied); both are kept in their own folder, apart from the alarm sounds.

#include "data/models/azan_settings.h"
#include "data/models/media_item.h"
#include "services/device_media.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace vorela {

class AzanScheduler;
class LocalStore;

class AzanController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled NOTIFY settingsChanged)
    Q_PROPERTY(bool active READ active NOTIFY settingsChanged)
    Q_PROPERTY(bool hasCity READ hasCity NOTIFY settingsChanged)
    Q_PROPERTY(QString cityName READ cityName NOTIFY settingsChanged)
    Q_PROPERTY(QString provinceName READ provinceName NOTIFY settingsChanged)
    Q_PROPERTY(QStringList prayers READ prayers NOTIFY settingsChanged)
    Q_PROPERTY(QString soundId READ soundId NOTIFY settingsChanged)
    Q_PROPERTY(QString soundTitle READ soundTitle NOTIFY settingsChanged)
    Q_PROPERTY(QString soundPath READ soundPath NOTIFY settingsChanged)
    Q_PROPERTY(bool builtInSound READ builtInSound NOTIFY settingsChanged)
    Q_PROPERTY(bool ownSound READ ownSound NOTIFY settingsChanged)

public:
    // Where downloaded and copied azan recordings go, inside the Documents folder: a folder of their own, so
    // that a recording and an alarm sound with the same service id (or copy name) are never taken for each
    // other.
    static inline const QString kSoundFolder = QStringLiteral("sounds/azan");
    static inline const QString kOwnSoundId = QStringLiteral("device");

    // A copied own file: the copy's path and the picked file's title.
    using PickedSound = DeviceFile;

    // The content repository's media download: fetches `item` into `folder` (inside Documents), reusing a file
    // already there, reports progress (0..1) and answers the local path; fails with the download's failure.
    using DownloadMedia = std::function<QFuture<QString>(const MediaItem &item, const QString &folder,
                                                         std::function<void(double)> onProgress)>;
    // The media service's copy of the audio file the user picked (in the page's file dialog) into the azan
    // recordings' folder: the copy, or nothing when `picked` is no local file; fails (a file over the size limit,
    // one that cannot be read) with the service's failure.
    using PickSound = std::function<QFuture<std::optional<PickedSound>>(const QUrl &picked)>;
    // The media service's removal of an own copy; it ignores its own failures and leaves other paths alone.
    using DeleteCopy = std::function<void(const QString &path)>;

    // Stores the settings under the key; the store's own write when unset. Throws when the write fails.
    using Write = std::function<void(const QString &key, const Json &value)>;

    struct Services
    {
        DownloadMedia downloadMedia;
        PickSound pickSound;
        DeleteCopy deleteCopy;
        Write write;
    };

    // Reads the stored settings at once. The session gate destroys the controller whenever the signed-in status
    // changes; a download or pick still running then completes without changing anything.
    AzanController(LocalStore &store, AzanScheduler &scheduler, Services services, QObject *parent = nullptr);
    ~AzanController() override;

    // The stored settings, or the defaults (off, no city, all three prayers, the built-in recording) when none
    // are stored or what is stored cannot be read (one console line; the stored value is left as it is).
    static AzanSettings build(const LocalStore &store);

    const AzanSettings &settings() const { return m_settings; }

    // Each change stores a copy and then plans the azans again. false when the settings could not be stored
    // (one console line; nothing changed). A failed planning only prints: the settings stand and the next
    // reschedule catches up.
    Q_INVOKABLE bool setEnabled(bool enabled);
    // Also switches the azan on.
    bool setCity(const IranCity &city);
    // Adds the prayer at the end of the set, or removes it.
    bool setPrayer(Prayer prayer, bool on);
    // The same by the prayer's name ("fajr", "dhuhr", "maghrib"); false for another name.
    Q_INVOKABLE bool setPrayer(const QString &prayerName, bool on);

    // A service recording (downloaded first), or nothing for the built-in one. Fails before anything changes
    // when the download or the write fails. The latest choice wins: a download that finishes after a later
    // choice was made changes nothing and answers false; true when this choice was stored.
    QFuture<bool> selectSound(const std::optional<MediaItem> &item, std::function<void(double)> onProgress = {});
    // The user's own file, picked in the file dialog; false when nothing was copied (no local file). Fails
    // before anything changes when the copy or the write fails.
    QFuture<bool> selectSoundFromDevice(const QUrl &picked);

    bool enabled() const { return m_settings.enabled; }
    bool active() const { return m_settings.isActive(); }
    bool hasCity() const { return m_settings.city.has_value(); }
    QString cityName() const;
    QString provinceName() const;
    QStringList prayers() const;
    QString soundId() const { return m_settings.soundId.value_or(QString()); }
    QString soundTitle() const { return m_settings.soundTitle.value_or(QString()); }
    QString soundPath() const { return m_settings.soundPath.value_or(QString()); }
    bool builtInSound() const { return !m_settings.soundId.has_value(); }
    bool ownSound() const { return m_settings.soundId == kOwnSoundId; }

    // The azan screen's check: an azan 10 s from now. false when it could not be set (one console line).
    Q_INVOKABLE bool testAzan();

public slots:
    // Plans the current settings again (the main shell's opening and resume, and each new day). Never throws.
    void reschedule();

signals:
    void settingsChanged();

private:
    // Stores `settings` (throws when the write fails, leaving everything as it was), makes them the state and
    // reschedules.
    void save(const AzanSettings &settings);
    bool trySave(const AzanSettings &settings);
    // Stores the new recording, and only then deletes the previous own copy when it is no longer used.
    void setSound(const std::optional<QString> &id, const std::optional<QString> &path,
                  const std::optional<QString> &title);
    // Never fails the choice: a failure prints one line.
    void deleteCopy(const QString &path);

    LocalStore &m_store;
    AzanScheduler &m_scheduler;
    Services m_services;
    AzanSettings m_settings;
    quint64 m_soundChoice = 0; // bumped by every sound choice; a download answers only its own
};

} // namespace vorela
