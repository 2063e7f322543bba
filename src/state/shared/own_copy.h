#pragma once

// Keeping a copy of the user's own file as a choice, for the controllers that store one (the background
// picture, the alarm sound, the background music): the copy is made first, and only the latest choice keeps
// its copy; one that nothing names is deleted.

#include "services/device_media.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace vorela {

struct OwnCopyChoice
{
    // Whether this choice is still the latest once its copy is made.
    std::function<bool()> current;
    // Stores the choice of `file`; throws when the write fails. The pick answers true once what it returns has
    // finished (the alarms set again for a sound; a ready future when there is nothing to wait for).
    std::function<QFuture<void>(const DeviceFile &file)> keep;
    // Deletes a copy that nothing names; never throws.
    std::function<void(const QString &path)> deleteCopy;
};

// Waits, while `context` exists, for `copy` and answers: the copy's failure; false when nothing was chosen;
// false, with the copy deleted, when a later choice came first; true once the choice is kept; keep's failure,
// with the copy deleted, when the choice could not be stored.
QFuture<bool> keepOwnCopy(QObject *context, QFuture<std::optional<DeviceFile>> copy, OwnCopyChoice choice);

// The user's own file at `picked` as a choice: false at once for an address that is not a local file; the failure
// when there is no `pick` or it throws; else `choose` makes the choice (taking its number) just before `pick`
// copies the file, and keepOwnCopy answers.
QFuture<bool> keepOwnCopyOf(QObject *context, const QUrl &picked,
                            const std::function<QFuture<std::optional<DeviceFile>>(const QUrl &picked)> &pick,
                            const std::function<OwnCopyChoice()> &choose);

// Deletes the copy at `path` with `remove`, when there is one to delete with; a failure is only logged, under
// `owner`'s name.
void deleteOwnCopy(const std::function<void(const QString &path)> &remove, const QString &path, const char *owner);

} // namespace vorela
