#pragma once

#include "data/api/secret_store.h"

#include <memory>

namespace vorela {

class EncryptedFileSecretStore;

// The protected store of the desktop build: the secret service when one answers, otherwise an encrypted file
// (EncryptedFileSecretStore), with one warning line the first time the file has to be used.
//
// The file, while it exists, is the authority: it is written only when the secret service could not be written
// (or, holding an empty map, when it could not be cleared), and removed once the secret service took the change.
// So a secret service that went away and came back never revives tokens older than the file's.
// - read: the file's map when the file exists, else the secret service's (nothing when it does not answer);
// - write: the secret service, then remove the file; when the service fails, write the file instead;
// - remove: the secret service, then remove the file; when the service fails, write an empty file instead.
class FallbackSecretStore final : public SecretStore
{
public:
    FallbackSecretStore(std::unique_ptr<SecretStore> primary, std::unique_ptr<EncryptedFileSecretStore> file);
    ~FallbackSecretStore() override;

    QFuture<SecretMap> readAll() override;
    QFuture<void> writeAll(const SecretMap &map) override;
    QFuture<void> removeAll() override;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

// The store the application uses: the secret service, falling back to the encrypted file `tokens.bin` in the
// application-support folder (never the Documents folder). `folder` overrides that folder.
std::unique_ptr<SecretStore> makeDesktopSecretStore(const QString &folder = {});

} // namespace vorela
