/*
 * Keeps the whole map as one JSON object under a single service and key, each operation being one
 * QtKeychain job. runJob() races the job against a timer, and the callback turns the outcome into
 * a result or an exception on a QPromise whose future the caller already has. The callbacks
 * capture copies and the shared promise, not the store, so the store may be destroyed while a job
 * is pending. Job and timer both need the calling thread's event loop to run.
 */
#include "data/api/keychain_secret_store.h"
#include "core/json_parse.h"

#include "core/errors.h"
#include "core/json.h"

#include <QLoggingCategory>
#include <QPromise>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <memory>

namespace vorela {

Q_LOGGING_CATEGORY(lcKeychain, "vorela.secrets.keychain")

namespace {

// Runs one job with a time limit. `onDone` gets the finished job, or nullptr when the time ran out first; it is
// called exactly once. A job that answers after its time ran out is ignored.
void runJob(QKeychain::Job *job, int timeoutMs, std::function<void(QKeychain::Job *)> onDone)
{
    auto done = std::make_shared<bool>(false);
    // The timer is a child of the job, so it goes when the job deletes itself after finishing. A
    // timeout does not cancel the job, which stays alive until it ends by itself.
    auto *timer = new QTimer(job);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, [done, onDone] {
        if (*done)
            return;
        *done = true;
        onDone(nullptr);
    });
    QObject::connect(job, &QKeychain::Job::finished, [done, onDone](QKeychain::Job *finished) {
        if (*done)
            return;
        *done = true;
        onDone(finished);
    });
    job->setAutoDelete(true);
    timer->start(timeoutMs);
    job->start();
}

Error unavailable(QKeychain::Job *job)
{
    return Error(job ? QStringLiteral("The secret service refused: %1").arg(job->errorString())
                     : QStringLiteral("The secret service did not answer in time"));
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service, QString key, int timeoutMs)
    : m_service(std::move(service)), m_key(std::move(key)), m_timeoutMs(timeoutMs)
{
}

QFuture<SecretMap> KeychainSecretStore::readAll()
{
    auto promise = std::make_shared<QPromise<SecretMap>>();
    promise->start();
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(m_key);
    const QString service = m_service;
    const QString key = m_key;
    runJob(job, m_timeoutMs, [promise, service, key](QKeychain::Job *finished) {
        // A keychain that answers but has no entry is a success with an empty map, unlike one that
        // does not answer.
        if (finished && finished->error() == QKeychain::EntryNotFound) {
            promise->addResult(SecretMap{});
        } else if (finished && finished->error() == QKeychain::NoError) {
            const QByteArray data = static_cast<QKeychain::ReadPasswordJob *>(finished)->binaryData();
            const Json value = parseBoundedJson(data);
            SecretMap map;
            if (value.is_object()) {
                // Members that are not texts are passed over: {"a":"x","b":1} gives a map with
                // only "a".
                for (const auto &[name, member] : value.items()) {
                    if (member.is_string())
                        map.insert(QString::fromStdString(name), QString::fromStdString(member.get<std::string>()));
                }
            } else {
                qCWarning(lcKeychain) << "The stored tokens are damaged; they are removed (signed out)";
                // Nobody waits for this deletion: the read answers with an empty map at once, and
                // if the deletion fails the next read comes here again.
                auto *remove = new QKeychain::DeletePasswordJob(service);
                remove->setKey(key);
                remove->setAutoDelete(true);
                remove->start();
            }
            promise->addResult(map);
        } else {
            promise->setException(std::make_exception_ptr(unavailable(finished)));
        }
        promise->finish();
    });
    return promise->future();
}

QFuture<void> KeychainSecretStore::writeAll(const SecretMap &map)
{
    // Made an object from the start, so that an empty map is stored as {} and not as null, which
    // readAll() would treat as damaged.
    Json object = Json::object();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object[it.key().toStdString()] = it.value().toStdString();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(m_key);
    // With the replace handler, dump() substitutes invalid UTF-8 where its default would throw.
    job->setBinaryData(QByteArray::fromStdString(object.dump(-1, ' ', false, Json::error_handler_t::replace)));
    runJob(job, m_timeoutMs, [promise](QKeychain::Job *finished) {
        if (!finished || finished->error() != QKeychain::NoError)
            promise->setException(std::make_exception_ptr(unavailable(finished)));
        promise->finish();
    });
    return promise->future();
}

QFuture<void> KeychainSecretStore::removeAll()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(m_key);
    runJob(job, m_timeoutMs, [promise](QKeychain::Job *finished) {
        // A missing entry already is the state asked for, so it counts as success.
        if (!finished || (finished->error() != QKeychain::NoError && finished->error() != QKeychain::EntryNotFound))
            promise->setException(std::make_exception_ptr(unavailable(finished)));
        promise->finish();
    });
    return promise->future();
}

} // namespace vorela
