#include "services/device_media.h"

#include "core/display_text.h"
#include "core/utf8_text.h"

#include "services/device_media_texts.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

namespace vorela {

namespace {

constexpr DeviceMedia::Folder kFolders[] = {DeviceMedia::Folder::Backgrounds, DeviceMedia::Folder::Sounds,
                                            DeviceMedia::Folder::Azan, DeviceMedia::Folder::Music};
const QString kCopyPrefix = QStringLiteral("device_");

// The extension of a file name from its last dot, when that dot is not the first character.
QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 1 ? name.mid(dot) : QString();
}

// Runs `work` on the global pool; its failure reaches the future as it was thrown.
template<typename F>
QFuture<std::optional<DeviceFile>> onWorker(F work)
{
    return QtConcurrent::run([work = std::move(work)](QPromise<std::optional<DeviceFile>> &promise) {
        try {
            promise.addResult(work());
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
}

} // namespace

DeviceMedia::DeviceMedia(QString documents, std::function<qint64()> nowMs)
    : m_documents(QDir::cleanPath(QDir::fromNativeSeparators(documents))), m_nowMs(std::move(nowMs))
{
    if (!m_nowMs)
        m_nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

QString DeviceMedia::folderName(Folder folder)
{
    switch (folder) {
    case Folder::Backgrounds:
        return QStringLiteral("backgrounds");
    case Folder::Sounds:
        return QStringLiteral("sounds");
    case Folder::Azan:
        return QStringLiteral("azan");
    case Folder::Music:
        return QStringLiteral("music");
    }
    return QStringLiteral("sounds");
}

QString DeviceMedia::titleOf(const QString &name)
{
    // A file name is outside text: no direction override may turn its letters round on screen.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return displayFileName(dot >= 1 ? name.left(dot) : name);
}

QString DeviceMedia::pictureExtension(const QString &name)
{
    const QString extension = extensionOf(name);
    return extension.isEmpty() ? QStringLiteral(".jpg") : extension;
}

QString DeviceMedia::soundExtension(const QString &name)
{
    return extensionOf(name);
}

QString DeviceMedia::newPath(Folder folder, const QString &extension) const
{
    const QString dir = m_documents + QLatin1Char('/') + folderName(folder);
    if (!QDir().mkpath(dir))
        throw Error(QStringLiteral("The folder %1 cannot be made.").arg(dir));
    qint64 stamp = m_nowMs();
    QString path;
    do {
        path = dir + QLatin1Char('/') + kCopyPrefix + QString::number(stamp++) + extension;
    } while (QFileInfo::exists(path));
    return path;
}

DeviceFile DeviceMedia::copyInto(const QString &source, Folder folder, const QString &extension) const
{
    const QString name = QFileInfo(source).fileName();
    // Two copies made in the same millisecond race for one name: the loser takes the next.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString target = newPath(folder, extension);
        if (QFile::copy(source, target)) {
            // A copy takes its source's mode; an own copy is the owner's alone, as the store's files are.
            if (!QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
                QFile::remove(target);
                break;
            }
            return {target, titleOf(name)};
        }
        if (!QFileInfo::exists(target))
            break; // the copy itself failed, not the name
    }
    throw Error(QStringLiteral("The file %1 could not be copied.").arg(source));
}

namespace {

void checkReadable(QImageReader &reader)
{
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid() || size.isEmpty())
        throw DeviceMediaException(utf8Text(devicemediatexts::pictureUnreadable));
    if (qint64(size.width()) * size.height() > DeviceMedia::kPictureMaxPixels)
        throw DeviceMediaException(utf8Text(devicemediatexts::pictureTooLarge));
    // The header alone says nothing of the data behind it (a cut file, a damaged stream): decode it the way it
    // will be shown, with the reader's own memory limit, so that only a picture that can be drawn is chosen.
    if (reader.read().isNull()) {
        const qint64 limitBytes = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
        if (limitBytes > 0 && qint64(size.width()) * size.height() * 4 > limitBytes)
            throw DeviceMediaException(utf8Text(devicemediatexts::pictureTooLarge));
        throw DeviceMediaException(utf8Text(devicemediatexts::pictureUnreadable));
    }
}

} // namespace

void DeviceMedia::checkPicture(const QByteArray &bytes)
{
    if (bytes.size() > kPictureMaxBytes)
        throw DeviceMediaException(utf8Text(devicemediatexts::pictureTooLarge));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    checkReadable(reader);
}

DeviceFile DeviceMedia::copyWallpaper(const QString &source) const
{
    // Looked at before it is opened: opening a fifo waits for a writer that may never come, a device file never
    // ends, and a huge file would be read in full by the copy.
    const QFileInfo info(source);
    if (!info.isFile())
        throw DeviceMediaException(utf8Text(devicemediatexts::pictureUnreadable));
    if (info.size() > kPictureMaxBytes)
        throw DeviceMediaException(utf8Text(devicemediatexts::pictureTooLarge));
    QImageReader reader(source);
    checkReadable(reader);
    return copyInto(source, Folder::Backgrounds, pictureExtension(QFileInfo(source).fileName()));
}

DeviceFile DeviceMedia::copySound(const QString &source, Folder folder, std::optional<qint64> maxBytes) const
{
    const QFileInfo info(source);
    if (!info.isFile())
        throw Error(QStringLiteral("The file %1 is not there.").arg(source));
    if (maxBytes && info.size() > *maxBytes)
        throw DeviceMediaException(utf8Text(devicemediatexts::soundTooLarge));
    if (info.size() == 0)
        throw DeviceMediaException(utf8Text(devicemediatexts::soundEmpty));
    return copyInto(source, folder, soundExtension(info.fileName()));
}

QFuture<std::optional<DeviceFile>> DeviceMedia::pickWallpaper(const QUrl &picked) const
{
    if (!picked.isLocalFile())
        return QtFuture::makeReadyFuture(std::optional<DeviceFile>());
    const QString source = picked.toLocalFile();
    return onWorker([media = *this, source] { return std::optional<DeviceFile>(media.copyWallpaper(source)); });
}

QFuture<std::optional<DeviceFile>> DeviceMedia::pickSound(const QUrl &picked, Folder folder,
                                                          std::optional<qint64> maxBytes) const
{
    if (!picked.isLocalFile())
        return QtFuture::makeReadyFuture(std::optional<DeviceFile>());
    const QString source = picked.toLocalFile();
    return onWorker([media = *this, source, folder, maxBytes] {
        return std::optional<DeviceFile>(media.copySound(source, folder, maxBytes));
    });
}

bool DeviceMedia::isOwnCopy(const QString &path) const
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(QDir::cleanPath(QDir::fromNativeSeparators(path)));
    if (!info.fileName().startsWith(kCopyPrefix))
        return false;
    // The folder the file is in, compared after resolving links, so "sounds/../tasks" or a link pointing out
    // never qualifies.
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (parent.isEmpty())
        return false;
    for (Folder folder : kFolders) {
        const QString allowed = QFileInfo(m_documents + QLatin1Char('/') + folderName(folder)).canonicalFilePath();
        if (!allowed.isEmpty() && parent == allowed)
            return true;
    }
    return false;
}

void DeviceMedia::deleteCopy(const QString &path) const
{
    try {
        if (isOwnCopy(path))
            QFile::remove(QDir::cleanPath(QDir::fromNativeSeparators(path)));
    } catch (...) {
        // Deleting an old copy never fails the choice that replaced it.
    }
}

} // namespace vorela
