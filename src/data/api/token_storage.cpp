/*
 * Turns each token request into a job on one serial queue and hands the caller a future at once. A
 * job starts the store call, waits for its future through a continuation, lets the operation's own
 * finish step translate the outcome, and only then releases the queue. Reads load the whole secret
 * map and pick one key from it. A failure in the store travels through the same path and reaches
 * the caller as an exception in the returned future.
 */
#include "data/api/token_storage.h"

#include "core/serial_queue.h"

#include <QPromise>

namespace vorela {

// The store's operations, one at a time in call order.
struct TokenStorage::Queue
{
    SerialQueue jobs;

    // Starts `operation` (answering QFuture<S>) when the queue reaches it, and completes the answered future
    // through `finish`, which may throw.
    template<typename T, typename S, typename Operation, typename Finish>
    QFuture<T> enqueue(Operation operation, Finish finish)
    {
        // Shared because the queued job and the continuation both hold the promise, and QPromise
        // itself cannot be copied.
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        QFuture<T> answer = promise->future();
        jobs.push([promise, operation, finish](SerialQueue::Done done) {
            QFuture<S> started = operation();
            started.then([promise, finish, done](QFuture<S> completed) {
                try {
                    finish(*promise, completed);
                } catch (...) {
                    promise->setException(std::current_exception());
                }
                promise->finish();
                // Called last, and after a failed finish too, so the caller's future is complete
                // before the queue moves on and one error does not block later jobs.
                done();
            });
        });
        return answer;
    }
};

TokenStorage::TokenStorage(SecretStore &store) : m_queue(std::make_shared<Queue>()), m_store(store) {}

TokenStorage::~TokenStorage() = default;

QFuture<void> TokenStorage::save(const QString &accessToken, const QString &refreshToken)
{
    // The job captures the store's address rather than this, so running it does not touch the
    // TokenStorage object.
    SecretStore *store = &m_store;
    const SecretMap map{{QString::fromLatin1(accessTokenKey), accessToken},
                        {QString::fromLatin1(refreshTokenKey), refreshToken}};
    return m_queue->enqueue<void, void>(
        [store, map] { return store->writeAll(map); },
        [](QPromise<void> &, QFuture<void> written) { written.waitForFinished(); });
}

QFuture<void> TokenStorage::clear()
{
    SecretStore *store = &m_store;
    return m_queue->enqueue<void, void>(
        [store] { return store->removeAll(); },
        [](QPromise<void> &, QFuture<void> removed) { removed.waitForFinished(); });
}

QFuture<std::optional<QString>> TokenStorage::accessToken()
{
    SecretStore *store = &m_store;
    return m_queue->enqueue<std::optional<QString>, SecretMap>(
        [store] { return store->readAll(); },
        [](QPromise<std::optional<QString>> &promise, QFuture<SecretMap> read) {
            // result() rethrows a failed read, so the caller gets an exception and not the nullopt
            // that means no token is stored.
            const SecretMap map = read.result();
            const auto it = map.constFind(QString::fromLatin1(accessTokenKey));
            promise.addResult(it == map.cend() ? std::nullopt : std::optional<QString>(*it));
        });
}

QFuture<std::optional<QString>> TokenStorage::refreshToken()
{
    SecretStore *store = &m_store;
    return m_queue->enqueue<std::optional<QString>, SecretMap>(
        [store] { return store->readAll(); },
        [](QPromise<std::optional<QString>> &promise, QFuture<SecretMap> read) {
            const SecretMap map = read.result();
            const auto it = map.constFind(QString::fromLatin1(refreshTokenKey));
            promise.addResult(it == map.cend() ? std::nullopt : std::optional<QString>(*it));
        });
}

} // namespace vorela
