#pragma once

#include "data/api/secret_store.h"

#include <QFuture>
#include <QString>

#include <memory>
#include <optional>

namespace vorela {

// The two tokens of the signed-in session, kept in the protected store under `access_token` and `refresh_token`.
// Nothing else holds them: every read asks the store. Operations run one after another in call order (a read
// started after a save sees the saved tokens). Both tokens are written in one write of the store, so a crash can
// never leave a new access token beside an old refresh token. Tokens are never written to the log.
//
// The store must outlive this object and every operation still running.
class TokenStorage
{
public:
    explicit TokenStorage(SecretStore &store);
    ~TokenStorage();
    TokenStorage(const TokenStorage &) = delete;
    TokenStorage &operator=(const TokenStorage &) = delete;

    static constexpr const char *accessTokenKey = "access_token";
    static constexpr const char *refreshTokenKey = "refresh_token";

    QFuture<void> save(const QString &accessToken, const QString &refreshToken);
    QFuture<std::optional<QString>> accessToken();
    // While one is stored (any text, even empty) the user counts as signed in.
    QFuture<std::optional<QString>> refreshToken();
    // Deletes everything in the protected store.
    QFuture<void> clear();

private:
    struct Queue;
    std::shared_ptr<Queue> m_queue;
    SecretStore &m_store;
};

} // namespace vorela
