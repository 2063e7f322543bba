/*
 * Routes each operation on a secret map between a primary store and a file. Writes and removals
 * try the primary first, and a continuation then settles the file according to how that went;
 * reads look only at whether the file exists, so its presence is the record of which store counts.
 * Those continuations capture the shared state itself, so the file step still runs when the store
 * object was destroyed in the meantime.
 */
#include "data/api/fallback_secret_store.h"

#include "data/api/encrypted_file_secret_store.h"
#include "data/api/keychain_secret_store.h"

#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>

namespace vorela {

Q_LOGGING_CATEGORY(lcSecrets, "vorela.secrets")

struct FallbackSecretStore::Shared
{
    std::unique_ptr<SecretStore> primary;
    std::unique_ptr<EncryptedFileSecretStore> file;
    bool warned = false;

    void warnOnce(const QString &why)
    {
        if (warned)
            return;
        warned = true;
        qCWarning(lcSecrets).noquote() << "No secret service answered (" + why
                + "); the sign-in is kept in a file instead, protected only by its owner-only mode: its key comes "
                  "from the machine and user ids, which are not secret, so anyone who can read the file can use it";
    }
};

namespace {

// The failure text of a finished future, or an empty text when it succeeded.
QString failureText(QFuture<void> future)
{
    // The callers pass a future that has already finished, so this does not block; it serves to
    // rethrow the exception the future holds.
    try {
        future.waitForFinished();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
    return {};
}

} // namespace

FallbackSecretStore::FallbackSecretStore(std::unique_ptr<SecretStore> primary,
                                         std::unique_ptr<EncryptedFileSecretStore> file)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->primary = std::move(primary);
    m_shared->file = std::move(file);
}

FallbackSecretStore::~FallbackSecretStore() = default;

QFuture<SecretMap> FallbackSecretStore::readAll()
{
    auto shared = m_shared;
    if (QFile::exists(shared->file->filePath()))
        return shared->file->readAll();
    // Taking the future instead of its map makes this run after a failure too, which then becomes
    // an empty map.
    return shared->primary->readAll().then([](QFuture<SecretMap> answered) {
        try {
            return answered.result();
        } catch (...) {
            return SecretMap{};
        }
    });
}

QFuture<void> FallbackSecretStore::writeAll(const SecretMap &map)
{
    auto shared = m_shared;
    // The continuation returns a future of its own; unwrap() flattens the two, so the caller also
    // waits for the file step and gets its failure.
    return shared->primary->writeAll(map)
        .then([shared, map](QFuture<void> written) {
            const QString failure = failureText(written);
            if (failure.isEmpty())
                return shared->file->removeAll();
            shared->warnOnce(failure);
            return shared->file->writeAll(map);
        })
        .unwrap();
}

QFuture<void> FallbackSecretStore::removeAll()
{
    auto shared = m_shared;
    return shared->primary->removeAll()
        .then([shared](QFuture<void> removed) {
            if (failureText(removed).isEmpty())
                return shared->file->removeAll();
            // Deleting the file here would send the next read to the primary, which may still hold
            // the old tokens.
            return shared->file->writeAll({});
        })
        .unwrap();
}

std::unique_ptr<SecretStore> makeDesktopSecretStore(const QString &folder)
{
    const QString base = folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : folder;
    return std::make_unique<FallbackSecretStore>(std::make_unique<KeychainSecretStore>(),
                                                 std::make_unique<EncryptedFileSecretStore>(base + "/tokens.bin"));
}

} // namespace vorela
