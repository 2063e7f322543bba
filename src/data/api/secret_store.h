#pragma once

#include <QFuture>
#include <QMap>
#include <QString>

namespace vorela {

// A small map of texts kept where other users and casual copies cannot read it (the tokens live in one).
using SecretMap = QMap<QString, QString>;

// The protected store. The map is read and written whole, so two values written together can never be found
// half-written. Operations complete on the calling thread's event loop; a caller that needs them in order (as
// TokenStorage does) runs them one after another.
//
// readAll() never fails for a damaged store: it removes what cannot be read, says so on the log, and answers an
// empty map, so a damaged store reads as signed out. It fails only when the store cannot be asked at all
// (for the keychain: no secret service answered), which lets FallbackSecretStore pick its second store.
class SecretStore
{
public:
    virtual ~SecretStore() = default;
    virtual QFuture<SecretMap> readAll() = 0;
    // Replaces the whole map in one step; completes when it is durable.
    virtual QFuture<void> writeAll(const SecretMap &map) = 0;
    // Removes everything; a store that is already empty is no failure.
    virtual QFuture<void> removeAll() = 0;
};

} // namespace vorela
