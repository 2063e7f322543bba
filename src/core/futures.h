#pragma once

// Small helpers for the controllers that chain QFutures on the interface thread.

#include "core/errors.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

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

// Runs `work` on the global pool. Its value, or the failure it threw as it was thrown (not wrapped the way
// QtConcurrent wraps a failure that is not a QException), reaches the future. Take it on the interface thread
// with whenFinished(): Qt 6.4 was seen running a context continuation twice on a future a worker finished.
template<typename F>
auto runOnWorker(F work) -> QFuture<std::invoke_result_t<F &>>
{
    using T = std::invoke_result_t<F &>;
    return QtConcurrent::run([work = std::move(work)](QPromise<T> &promise) mutable {
        try {
            promise.addResult(work());
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
}

// Completes `promise` with what the finished `future` holds: its value, or its failure (a cancelled future fails).
template<typename T>
void settleWith(QPromise<T> &promise, QFuture<T> &future)
{
    if (const std::exception_ptr failure = failureOf(future))
        promise.setException(failure);
    else
        promise.addResult(future.takeResult());
    promise.finish();
}

template<typename T>
QFuture<T> failedFuture(std::exception_ptr failure)
{
    return QtFuture::makeExceptionalFuture<T>(std::move(failure));
}

} // namespace vorela
