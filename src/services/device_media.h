#pragma once

// The user's own pictures and sounds. A file the user picked (with the system's dialog, in QML) is copied into
// one of four folders of the Documents folder, so that the choice survives when the picked file is later moved or
// deleted. Copies are named "device_<milliseconds><extension>"; only such files inside those four folders are
// ever deleted.
//
// The copies (and the picture check) run on a worker thread; the futures finish there, so callers continue on
// their own thread with QFuture::then(context, ...).

#include "core/errors.h"

#include <QFuture>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace vorela {

// A pick refused for a reason the user is told (a sound over the size limit, a picture that does not read).
class DeviceMediaException : public Error
{
public:
    using Error::Error;
};

// A picked file's private copy: where it is, and the picked file's name without its last extension.
struct DeviceFile
{
    QString path;
    QString title;

    friend bool operator==(const DeviceFile &, const DeviceFile &) = default;
};

class DeviceMedia
{
public:
    enum class Folder { Backgrounds, Sounds, Azan, Music };
    // 30 MiB; a sound of exactly this size is accepted.
    static constexpr qint64 kSoundLimit = 31457280;
    // Pictures larger than this many pixels are refused: they would not decode within the image reader's
    // memory limit and could not be shown.
    static constexpr qint64 kPictureMaxPixels = 50'000'000;
    // A picture fetched from the network is at most this large: the interface's picture loaders take no more.
    static constexpr qint64 kPictureMaxBytes = 16 * 1024 * 1024;

    // `documents` is the Documents folder; `nowMs` the clock of the copy names (the system clock by default).
    explicit DeviceMedia(QString documents, std::function<qint64()> nowMs = {});

    static QString folderName(Folder folder);
    // The name up to its last "."; unchanged without a dot, or when the only dot is the first character.
    static QString titleOf(const QString &name);
    // The picked picture's extension with its dot (".png"), or ".jpg" when its name has none.
    static QString pictureExtension(const QString &name);
    // The picked sound's extension with its dot, or "" when its name has none.
    static QString soundExtension(const QString &name);

    // The picked picture's copy in `backgrounds`, or none for a picked address that is not a local file. Fails
    // with DeviceMediaException for a file that is not a readable picture (a zero-byte file included) or is too
    // large, and with Error when the copy cannot be made.
    QFuture<std::optional<DeviceFile>> pickWallpaper(const QUrl &picked) const;
    // The picked sound's copy in `folder`, or none for an address that is not a local file. Fails with
    // DeviceMediaException for an empty file or one longer than `maxBytes` (no limit without one), copying
    // nothing, and with Error when the copy cannot be made.
    QFuture<std::optional<DeviceFile>> pickSound(const QUrl &picked, Folder folder,
                                                 std::optional<qint64> maxBytes = kSoundLimit) const;

    // Fails with DeviceMediaException when `bytes` are not a picture that can be drawn: not a picture, cut short,
    // over kPictureMaxBytes or kPictureMaxPixels, or not decodable within the image reader's memory limit. It
    // decodes the picture whole: run it off the interface thread.
    static void checkPicture(const QByteArray &bytes);

    // The same work done at once, on the calling thread (the pickers run these on a worker).
    DeviceFile copyWallpaper(const QString &source) const;
    DeviceFile copySound(const QString &source, Folder folder, std::optional<qint64> maxBytes) const;

    // Creates the folder and answers a free copy path in it: Documents/<folder>/device_<ms><extension>.
    QString newPath(Folder folder, const QString &extension) const;
    // Whether `path` names a copy made here: a device_* file directly inside one of the four folders.
    bool isOwnCopy(const QString &path) const;
    // Deletes `path` when it is such a copy; anything else (downloads, assets, other folders) is left alone.
    // Never fails; a file already gone is fine.
    void deleteCopy(const QString &path) const;

    const QString &documents() const { return m_documents; }

private:
    DeviceFile copyInto(const QString &source, Folder folder, const QString &extension) const;

    QString m_documents;
    std::function<qint64()> m_nowMs;
};

} // namespace vorela
