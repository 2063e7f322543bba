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
// The file names the account it came from: "vorela-unsent-<account>-<time>.json", the account (the profile's id)
// also under `account` inside; an archive written without a known account is "vorela-unsent-<time>.json".
//
// Answers the file's path, or none when nothing is unsent (no file is written then). Throws Error when the file
// cannot be written.
std::optional<QString> writeUnsentAside(const LocalStore &store, const QDateTime &now, const QString &reason,
                                        const QString &account = {});

// The archives of `account` beside the store, oldest first: the files whose name and `account` member both
// name it. Files of other accounts and files without an account are never among them.
QStringList unsentArchivesOf(const LocalStore &store, const QString &account);

// Brings the archived work of `account` back into the store when that account signs in again: each archived
// record is saved as unsent (the next sync sends it), except where the store already holds an unsent record of
// the same id (newer work of this machine). Each archive that was read whole and merged is removed; one that
// does not read (damaged, over 64 MiB) is left in place and said on the console. Answers how many records came
// back. A store refusal passes on (StoreError); the archive it was merging stays.
int mergeUnsentBack(LocalStore &store, const QString &account);

// Deletes every archive of `account` (its account was deleted); answers how many went.
int removeUnsentArchives(const LocalStore &store, const QString &account);

// The archives in `folder` (vorela-unsent-*.json), by name.
QStringList unsentArchives(const QString &folder);
// Deletes the archives in `folder` that name `accountId` as theirs (their text member `account`); an archive
// of another account, one that names none or one that does not read (or is past 64 MiB) stays. Answers how
// many were deleted; never throws (a file that cannot be deleted gets one console line).
int removeUnsentArchives(const QString &folder, const QString &accountId);

} // namespace vorela
