#pragma once

// The files an account leaves on this machine beside its store, removed when the account is deleted for good
// (signing out keeps them): the user's own copies of pictures and sounds (DeviceMedia's four folders), the
// picture cache of the interface (the profile picture among them) and the account's unsent archives.

#include <QString>

namespace vorela {

// Where the interface keeps the pictures it fetched: <cache location>/images.
QString defaultImageCacheFolder();

struct AccountFiles
{
    QString documents;  // the store's folder: own copies and unsent archives
    QString imageCache; // the picture cache's folder
};

// Deletes the own copies (only device_* files directly inside the four folders; a folder left empty goes too),
// every file of the picture cache (its folders stay, for the cache still in use) and the unsent archives that
// name `accountId`. Never throws; a file that cannot be deleted gets one console line.
void eraseAccountFiles(const AccountFiles &where, const QString &accountId);

} // namespace vorela
