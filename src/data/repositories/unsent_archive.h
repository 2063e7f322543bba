#pragma once

#include <QDateTime>
#include <QString>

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

} // namespace vorela
