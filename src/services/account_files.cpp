/*
 * Clears an account's files in a fixed order: own copies in the media folders, then unsent
 * archives, then the picture cache. An empty path in AccountFiles skips its part. A file that
 * cannot be deleted is logged and the walk goes on, while a std::exception skips the steps that
 * remain. The account id selects only archives; copies and cached pictures go without regard to
 * it.
 */
#include "services/account_files.h"

#include "data/repositories/unsent_archive.h"
#include "services/device_media.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>

namespace vorela {

namespace {

void removeFile(const QString &path)
{
    // remove() also fails when the file is already gone, which is the result wanted, so only one
    // still there is reported.
    if (!QFile::remove(path) && QFileInfo::exists(path))
        qWarning().noquote() << "Account deletion: cannot delete" << QDir::toNativeSeparators(path);
}

} // namespace

QString defaultImageCacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images");
}

void eraseAccountFiles(const AccountFiles &where, const QString &accountId)
{
    try {
        if (!where.documents.isEmpty()) {
            const DeviceMedia media(where.documents);
            for (DeviceMedia::Folder folder : {DeviceMedia::Folder::Backgrounds, DeviceMedia::Folder::Sounds,
                                               DeviceMedia::Folder::Azan, DeviceMedia::Folder::Music}) {
                QDir dir(media.documents() + QLatin1Char('/') + DeviceMedia::folderName(folder));
                if (!dir.exists())
                    continue;
                // The names are listed before the first deletion, so removing files does not
                // disturb the loop.
                for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
                    const QString path = dir.absoluteFilePath(name);
                    if (media.isOwnCopy(path))
                        removeFile(path);
                }
                // Hidden and system entries count as well: a folder with one foreign dotfile left
                // in it stays.
                if (dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
                    QDir().rmdir(dir.absolutePath());
            }
            removeUnsentArchives(where.documents, accountId);
        }
        if (!where.imageCache.isEmpty()) {
            // Files only, links not followed: the cache in use keeps its folders to write into.
            QDirIterator files(where.imageCache, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (files.hasNext())
                removeFile(files.next());
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << "Account deletion: the account's files were not all deleted -" << e.what();
    }
}

} // namespace vorela
