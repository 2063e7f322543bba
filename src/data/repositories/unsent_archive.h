#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace vorela {

class LocalStore;

// Keeps the changes that never reached the service before the local data is cleared (a sign-out whose last sync
// failed, an expired session): every record still named in a dirty list is written, as stored, to one JSON file
// beside the store, readable by its owner only, named with the time. Says so in one console line.
//
// The file holds `writtenAt` and `reason`, then the lists `tasks`, `categories`, `notes`, `transactions` and
// `books` (the names the sync uses), deleted records included (an unsent deletion is unsent work too).
//
// Answers the file's path, or none when nothing is unsent (no file is written then). Throws Error when the file
// cannot be written.
std::optional<QString> writeUnsentAside(const LocalStore &store, const QDateTime &now, const QString &reason);

// The archives in `folder` (vorela-unsent-*.json), by name.
QStringList unsentArchives(const QString &folder);
// Deletes the archives in `folder` that name `accountId` as theirs (their text member `account`); an archive
// of another account, one that names none or one that does not read (or is past 64 MiB) stays. Answers how
// many were deleted; never throws (a file that cannot be deleted gets one console line).
int removeUnsentArchives(const QString &folder, const QString &accountId);

} // namespace vorela
