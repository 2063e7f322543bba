#include "state/shared/own_copy.h"

#include "core/futures.h"

#include <QPromise>

#include <memory>

namespace vorela {

QFuture<bool> keepOwnCopy(QObject *context, QFuture<std::optional<DeviceFile>> copy, OwnCopyChoice choice)
{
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

} // namespace vorela
