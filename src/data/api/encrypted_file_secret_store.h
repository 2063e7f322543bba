#pragma once

#include "data/api/secret_store.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace vorela {

// The protected store as one encrypted, owner-only file: used where no secret service answers (a desktop without a
// keyring, CI). The file is written whole through QSaveFile (never half-written) with mode 0600, in a folder made
// with mode 0700.
//
// Format: "VTK" 0x01 | 16-byte salt | 12-byte nonce | AES-256-GCM ciphertext | 16-byte tag. The plaintext is the
// compact UTF-8 JSON object of the map. The key is derived with HKDF-SHA256 from the salt and a binding of this
// machine and user (the machine id and the numeric user id) and is never written anywhere. So the file is useless
// on another machine or to another user, and the tokens never lie on disk in the clear; it does not, and cannot
// without a keyring, stop a program that already runs as the same user on the same machine.
//
// A file that fails any check (header, length, tag, UTF-8, JSON, not an object) is deleted and reads as empty.
// Members whose value is not a text are dropped.
class EncryptedFileSecretStore final : public SecretStore
{
public:
    // `binding` replaces the machine-and-user binding (tests use it to play "another machine").
    explicit EncryptedFileSecretStore(QString filePath, QByteArray binding = machineBinding());

    QFuture<SecretMap> readAll() override;
    QFuture<void> writeAll(const SecretMap &map) override;
    QFuture<void> removeAll() override;

    const QString &filePath() const { return m_filePath; }

    // The machine id (from /etc/machine-id, else /var/lib/dbus/machine-id, else empty) and the user id.
    static QByteArray machineBinding();

    // The file's whole content for `plain`, and back (nothing when the bytes were not sealed for `binding`).
    static QByteArray seal(const QByteArray &plain, const QByteArray &binding);
    static std::optional<QByteArray> unseal(const QByteArray &sealed, const QByteArray &binding);

    // The synchronous forms, for tests and for callers off the event loop. writeNow throws Error on failure.
    SecretMap readNow();
    void writeNow(const SecretMap &map);
    void removeNow();

private:
    QString m_filePath;
    QByteArray m_binding;
};

} // namespace vorela
