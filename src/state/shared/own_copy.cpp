/*
 * Turns the copy of a picked file into a stored choice, or deletes it again. keepOwnCopyOf screens
 * the address, has the choice made and starts the copy; keepOwnCopy then waits for that copy and
 * settles one promise with a yes, a no or the failure. A copy that was made but not stored is
 * handed to the choice's own deleteCopy.
 */
#include "state/shared/own_copy.h"

#include "core/errors.h"
#include "core/futures.h"

#include <QDebug>
#include <QPromise>

#include <memory>

namespace vorela {

QFuture<bool> keepOwnCopy(QObject *context, QFuture<std::optional<DeviceFile>> copy, OwnCopyChoice choice)
{
    // Shared, because the copy's continuation and the later wait on keep both hold it after this
    // function has returned.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    whenFinished(context, copy, [promise, choice = std::move(choice)](QFuture<std::optional<DeviceFile>> finished) {
        if (std::exception_ptr failure = failureOf(finished)) {
            promise->setException(failure);
            promise->finish();
            return;
        }
        const std::optional<DeviceFile> file = finished.result();
        if (!file || !choice.current()) {
            if (file)
                choice.deleteCopy(file->path); // nothing names this copy
            promise->addResult(false);
            promise->finish();
            return;
        }
        QFuture<void> kept;
        // Only a throw from keep itself counts as a failed choice; a failure inside the future it
        // returns still ends in true.
        try {
            kept = choice.keep(*file);
        } catch (...) {
            choice.deleteCopy(file->path);
            promise->setException(std::current_exception());
            promise->finish();
            return;
        }
        // The choice is stored whatever the wait ends in.
        kept.then([promise](QFuture<void>) {
            promise->addResult(true);
            promise->finish();
        });
    });
    return promise->future();
}

QFuture<bool> keepOwnCopyOf(QObject *context, const QUrl &picked,
                            const std::function<QFuture<std::optional<DeviceFile>>(const QUrl &picked)> &pick,
                            const std::function<OwnCopyChoice()> &choose)
{
    if (!picked.isLocalFile())
        return QtFuture::makeReadyFuture(false);
    if (!pick)
        return failedFuture<bool>(std::make_exception_ptr(Error(QStringLiteral("no media service"))));
    OwnCopyChoice choice = choose();
    QFuture<std::optional<DeviceFile>> copy;
    // A pick that throws at once becomes a failed future, so callers meet every failure in the
    // same place.
    try {
        copy = pick(picked);
    } catch (...) {
        return failedFuture<bool>(std::current_exception());
    }
    return keepOwnCopy(context, copy, std::move(choice));
}

void deleteOwnCopy(const std::function<void(const QString &path)> &remove, const QString &path, const char *owner)
{
    if (!remove)
        return;
    try {
        remove(path);
    } catch (...) {
        qWarning().noquote() << QString::fromLatin1(owner) + QStringLiteral(": an old copy was not deleted:")
                             << describeFailure(std::current_exception());
    }
}

} // namespace vorela
