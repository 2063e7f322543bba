#pragma once

// Small helpers for the controllers that chain QFutures on the interface thread.

#include "core/errors.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <exception>
#include <type_traits>
#include <utility>

namespace vorela {

// A failure's message for the log.
inline QString describeFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

// Runs `onFinished(future)` on `owner`'s thread once `future` has finished, unless `owner` is gone by then.
template<typename T, typename F>
void whenFinished(QObject *owner, const QFuture<T> &future, F onFinished)
{
    auto *watcher = new QFutureWatcher<T>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner,
                     [watcher, onFinished = std::move(onFinished)]() mutable {
                         watcher->deleteLater();
                         onFinished(watcher->future());
                     });
    watcher->setFuture(future);
}

// The failure a finished future carries, or null. A cancelled future, or one without its result, counts as failed.
template<typename T>
std::exception_ptr failureOf(QFuture<T> &future)
{
    try {
        future.waitForFinished();
    } catch (...) {
        return std::current_exception();
    }
    if (future.isCanceled() || (!std::is_void_v<T> && future.resultCount() == 0))
        return std::make_exception_ptr(Error(QStringLiteral("cancelled")));
    return nullptr;
}

template<typename T>
QFuture<T> failedFuture(std::exception_ptr failure)
{
    return QtFuture::makeExceptionalFuture<T>(std::move(failure));
}

} // namespace vorela
