#pragma once

#include "data/api/api_client.h"
#include "data/api/token_storage.h"
#include "data/local/local_store.h"

#include "memory_secret_store.h"

#include <QTemporaryDir>
#include <QUrl>

namespace vorela::test {

// One app's service side for a test: an opened local store in a fresh folder, tokens in memory and an API client
// on `origin` (a test server or the development service).
struct ClientRig
{
    QTemporaryDir dir;
    MemorySecretStore secrets;
    TokenStorage tokens{secrets};
    LocalStore store{dir.path() + QStringLiteral("/Documents")};
    ApiClient api;

    explicit ClientRig(const QString &origin, int timeoutMs = 0) : api(tokens, optionsFor(origin, timeoutMs))
    {
        store.init();
    }

    void signIn(const QString &access = QStringLiteral("a1"), const QString &refresh = QStringLiteral("r1"))
    {
        secrets.map = {{QStringLiteral("access_token"), access}, {QStringLiteral("refresh_token"), refresh}};
    }
    bool hasTokens() const { return secrets.map.contains(QStringLiteral("refresh_token")); }

    static ApiClient::Options optionsFor(const QString &origin, int timeoutMs)
    {
        ApiClient::Options options = ApiClient::defaultOptions();
        options.baseUrl = QUrl(origin);
        if (timeoutMs > 0) {
            options.connectTimeoutMs = timeoutMs;
            options.receiveTimeoutMs = timeoutMs;
            options.streamTimeoutMs = timeoutMs;
        }
        return options;
    }
};

} // namespace vorela::test
