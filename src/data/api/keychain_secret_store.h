#pragma once

#include "data/api/secret_store.h"

namespace vorela {

// The protected store in the desktop's secret service (through QtKeychain): the whole map is one secret, so both
// tokens are always replaced together. Every operation fails (with Error) when no secret service answers within
// `timeoutMs`, which is how FallbackSecretStore knows to use its file instead. An entry that is not a JSON object
// of texts is deleted and reads as empty.
class KeychainSecretStore final : public SecretStore
{
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("Vorela"), QString key = QStringLiteral("tokens"),
                                 int timeoutMs = 25000);

    QFuture<SecretMap> readAll() override;
    QFuture<void> writeAll(const SecretMap &map) override;
    QFuture<void> removeAll() override;

private:
    QString m_service;
    QString m_key;
    int m_timeoutMs;
};

} // namespace vorela
