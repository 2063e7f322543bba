#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QSignalSpy>
#include <QTest>

#include <exception>
#include <optional>

namespace vorela::test {

// Lets the event loop run until `future` finishes (at most `timeoutMs`); true when it finished.
template<typename T>
bool waitFor(const QFuture<T> &future, int timeoutMs = 10000)
{
    if (future.isFinished())
        return true;
    QFutureWatcher<T> watcher;
    QSignalSpy finished(&watcher, &QFutureWatcherBase::finished);
    watcher.setFuture(future);
    if (future.isFinished())
        return true;
    return finished.wait(timeoutMs) || future.isFinished();
}

// The result of a finished future, or its failure rethrown.
template<typename T>
T resultOf(QFuture<T> future, int timeoutMs = 10000)
{
    if (!waitFor(future, timeoutMs))
        throw std::runtime_error("the future did not finish in time");
    if constexpr (std::is_void_v<T>)
        future.waitForFinished();
    else
        return future.result();
}

// The failure of `future` as E, or nothing when it succeeded or failed otherwise.
template<typename E, typename T>
std::optional<E> failureOf(QFuture<T> future, int timeoutMs = 10000)
{
    if (!waitFor(future, timeoutMs))
        return std::nullopt;
    try {
        if constexpr (std::is_void_v<T>)
            future.waitForFinished();
        else
            future.result();
    } catch (const E &e) {
        return e;
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace vorela::test
