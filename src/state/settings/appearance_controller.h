#pragma once

// The user's alarm sound and background picture: each the built-in one, an item of the service's lists, or a file
// of the user's own (copied into the Documents folder). Kept under six `meta` keys; a new sound sets every task
// alarm again. Account-bound: the registry makes it afresh for each account.
//
// Each choice supersedes every earlier choice of the same kind (a generation counter): a download, a picture check
// or a copy that ends after a later choice changes nothing (a downloaded file stays as a cache, a fresh own copy is deleted).
// The new keys are written before the copy they replace is deleted, so the store never names a deleted file.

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

struct AppearanceState
{
    std::optional<QString> soundId;        // none: built-in; a media id; or "device"
    std::optional<QString> soundPath;      // the downloaded file or the own copy
    std::optional<QString> soundTitle;     // the own file's title
    std::optional<QString> backgroundId;   // none: built-in; a media id; or "device"
    std::optional<QString> backgroundUrl;  // a service background's address
    std::optional<QString> backgroundPath; // the own picture's copy

    bool ownSound() const;
    bool ownBackground() const;
    // The six keys as stored; a stored value that is not text reads as none.
    static AppearanceState read(const LocalStore &store);

    friend bool operator==(const AppearanceState &, const AppearanceState &) = default;
};

// What to draw: the own copy, else the service picture (through the network image cache), else the built-in one.
QUrl appearanceImage(const AppearanceState &state);

class AppearanceController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString soundId READ soundId NOTIFY stateChanged)
    Q_PROPERTY(QString soundTitle READ soundTitle NOTIFY stateChanged)
    Q_PROPERTY(QString soundPath READ soundPath NOTIFY stateChanged)
    Q_PROPERTY(bool builtInSound READ builtInSound NOTIFY stateChanged)
    Q_PROPERTY(bool ownSound READ ownSound NOTIFY stateChanged)
    Q_PROPERTY(QString backgroundId READ backgroundId NOTIFY stateChanged)
    Q_PROPERTY(bool builtInBackground READ builtInBackground NOTIFY stateChanged)
    Q_PROPERTY(bool ownBackground READ ownBackground NOTIFY stateChanged)
    Q_PROPERTY(QUrl backgroundSource READ backgroundSource NOTIFY stateChanged)

public:
    static inline const QString kOwn = QStringLiteral("device");
    static inline const QUrl kBuiltInBackground = QUrl(QStringLiteral("qrc:/assets/images/bg.jpg"));

    struct Services
    {
        // ContentRepository::downloadSound: the item's file in `sounds`, downloaded once.
        std::function<QFuture<QString>(const MediaItem &item, std::function<void(double)> onProgress)> downloadSound;
        // ContentRepository::fetchPicture: the bytes at a service background's address, at most `maxBytes`.
        std::function<QFuture<QByteArray>(const QUrl &address, qint64 maxBytes)> fetchPicture;
        // DeviceMedia's copies of a picked picture and a picked sound (none: not a local file).
        std::function<QFuture<std::optional<DeviceFile>>(const QUrl &picked)> pickWallpaper;
        std::function<QFuture<std::optional<DeviceFile>>(const QUrl &picked)> pickSound;
        // DeviceMedia::deleteCopy; never fails.
        std::function<void(const QString &path)> deleteCopy;
        // PlannerController::rescheduleReminders.
        std::function<QFuture<void>()> rescheduleReminders;
        // Writes one key (null deletes it); the store's own write when unset. Throws when the write fails.
        std::function<void(const QString &key, const Json &value)> write;
    };

    AppearanceController(LocalStore &store, Services services, QObject *parent = nullptr);
    ~AppearanceController() override;

    const AppearanceState &state() const { return m_state; }

    // A service background, or the built-in one for none. The picture is fetched and decoded first (off the
    // interface thread), and only one that can be drawn is chosen: it fails with DeviceMediaException for one that
    // is not a picture, is cut short or is too large, with the transport's failure when it does not come, and with
    // StoreError when a key cannot be written; the previous choice stays in each case.
    QFuture<void> selectBackground(const std::optional<MediaItem> &item);
    // A service sound (downloaded first), or the built-in one for none; every alarm is then set again. Fails with
    // the download's or the write's failure, changing nothing that was not written.
    QFuture<void> selectSound(const std::optional<MediaItem> &item, std::function<void(double)> onProgress = {});
    // The user's own picture or sound: true when it was copied and chosen; false when the address is not a local
    // file or a later choice came first. Fails with the copy's failure (DeviceMediaException for the user).
    QFuture<bool> selectBackgroundFromDevice(const QUrl &picked);
    QFuture<bool> selectSoundFromDevice(const QUrl &picked);

    QString soundId() const { return m_state.soundId.value_or(QString()); }
    QString soundTitle() const { return m_state.soundTitle.value_or(QString()); }
    QString soundPath() const { return m_state.soundPath.value_or(QString()); }
    bool builtInSound() const { return !m_state.soundId; }
    bool ownSound() const { return m_state.ownSound(); }
    QString backgroundId() const { return m_state.backgroundId.value_or(QString()); }
    bool builtInBackground() const { return !m_state.backgroundId; }
    bool ownBackground() const { return m_state.ownBackground(); }
    QUrl backgroundSource() const { return appearanceImage(m_state); }

signals:
    void stateChanged();

private:
    using Value = std::optional<QString>;
    // Writes the keys in order; when one fails, puts back the ones already written (as far as the store lets)
    // and rethrows.
    void writeKeys(const std::vector<std::pair<const char *, Value>> &keys,
                   const std::vector<std::pair<const char *, Value>> &previous);
    void writeKey(const char *key, const Value &value);
    void setBackground(const Value &id, const Value &path, const Value &url);
    // Answers when the alarms have been set again.
    QFuture<void> setSound(const Value &id, const Value &path, const Value &title);
    void deleteCopy(const QString &path);
    QFuture<void> reschedule();

    LocalStore &m_store;
    Services m_services;
    AppearanceState m_state;
    quint64 m_soundChoice = 0;
    quint64 m_backgroundChoice = 0;
};

} // namespace vorela
