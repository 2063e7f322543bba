#include "data/api/encrypted_file_secret_store.h"
#include "core/json_parse.h"

#include "core/errors.h"
#include "core/json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMessageAuthenticationCode>
#include <QSaveFile>
#include <QThreadPool>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <mutex>
#include <unistd.h>

namespace vorela {

Q_LOGGING_CATEGORY(lcSecretFile, "vorela.secrets.file")

namespace {

constexpr char kMagic[4] = {'V', 'T', 'K', '\x01'};
constexpr int kSaltSize = 16;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
constexpr int kHeaderSize = 4 + kSaltSize + kNonceSize;
constexpr char kInfo[] = "vorela token file v1";

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// RFC 5869 with SHA-256; one block of output is the 32-byte key.
QByteArray deriveKey(const QByteArray &salt, const QByteArray &binding)
{
    const QByteArray prk = QMessageAuthenticationCode::hash(binding, salt, QCryptographicHash::Sha256);
    return QMessageAuthenticationCode::hash(QByteArray(kInfo) + char(1), prk, QCryptographicHash::Sha256);
}

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), size) != 1)
        throw Error(QStringLiteral("No random bytes for the token file"));
    return bytes;
}

} // namespace

QByteArray EncryptedFileSecretStore::seal(const QByteArray &plain, const QByteArray &binding)
{
    const QByteArray salt = randomBytes(kSaltSize);
    const QByteArray nonce = randomBytes(kNonceSize);
    const QByteArray key = deriveKey(salt, binding);
    const QByteArray header = QByteArray(kMagic, 4) + salt + nonce;

    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray cipher(plain.size(), Qt::Uninitialized);
    QByteArray tag(kTagSize, Qt::Uninitialized);
    int written = 0;
    int finalWritten = 0;
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *nonceBytes = reinterpret_cast<const unsigned char *>(nonce.constData());
    const bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1
        && EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, keyBytes, nonceBytes) == 1
        && EVP_EncryptUpdate(ctx.get(), nullptr, &written, reinterpret_cast<const unsigned char *>(header.constData()),
                             int(header.size())) == 1
        && EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(cipher.data()), &written,
                             reinterpret_cast<const unsigned char *>(plain.constData()), int(plain.size())) == 1
        && EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(cipher.data()) + written, &finalWritten) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) == 1;
    if (!ok)
        throw Error(QStringLiteral("The token file could not be encrypted"));
    cipher.truncate(written + finalWritten);
    return header + cipher + tag;
}

std::optional<QByteArray> EncryptedFileSecretStore::unseal(const QByteArray &sealed, const QByteArray &binding)
{
    if (sealed.size() < kHeaderSize + kTagSize || !sealed.startsWith(QByteArrayView(kMagic, 4)))
        return std::nullopt;
    const QByteArray header = sealed.left(kHeaderSize);
    const QByteArray salt = sealed.mid(4, kSaltSize);
    const QByteArray nonce = sealed.mid(4 + kSaltSize, kNonceSize);
    const QByteArray cipher = sealed.mid(kHeaderSize, sealed.size() - kHeaderSize - kTagSize);
    QByteArray tag = sealed.right(kTagSize);
    const QByteArray key = deriveKey(salt, binding);

    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray plain(cipher.size(), Qt::Uninitialized);
    int written = 0;
    int finalWritten = 0;
    const bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1
        && EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                              reinterpret_cast<const unsigned char *>(nonce.constData())) == 1
        && EVP_DecryptUpdate(ctx.get(), nullptr, &written, reinterpret_cast<const unsigned char *>(header.constData()),
                             int(header.size())) == 1
        && EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()), &written,
                             reinterpret_cast<const unsigned char *>(cipher.constData()), int(cipher.size())) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1
        && EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()) + written, &finalWritten) == 1;
    if (!ok)
        return std::nullopt;
    plain.truncate(written + finalWritten);
    return plain;
}

namespace {

std::optional<SecretMap> parseMap(const QByteArray &plain)
{
    const Json value = parseBoundedJson(plain);
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    SecretMap map;
    for (const auto &[key, member] : value.items()) {
        if (member.is_string())
            map.insert(QString::fromStdString(key), QString::fromStdString(member.get<std::string>()));
    }
    return map;
}

} // namespace

EncryptedFileSecretStore::EncryptedFileSecretStore(QString filePath, QByteArray binding)
    : m_filePath(std::move(filePath)), m_binding(std::move(binding))
{
    // The first use of the cipher sets the crypto library up (a few milliseconds); with a file to read at start,
    // that is done on a worker thread while the interface loads, not when the session looks for its token. Only
    // the reading side is set up: a blob of the right shape that fails its check goes through the same cipher
    // calls as the file will, and the random generator (seeded only for a write) stays untouched until a sign-in
    // or a refresh writes the file.
    if (QFile::exists(m_filePath)) {
        static std::once_flag warmed;
        std::call_once(warmed, [] {
            QThreadPool::globalInstance()->start([] {
                const QByteArray blank = QByteArray(kMagic, 4) + QByteArray(kSaltSize + kNonceSize + kTagSize + 2, '\0');
                try {
                    unseal(blank, QByteArrayLiteral("warm-up"));
                } catch (...) {
                    // A failure shows again, where it matters, when the file is read.
                }
            });
        });
    }
}

QByteArray EncryptedFileSecretStore::machineBinding()
{
    QByteArray machineId;
    for (const char *path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly)) {
            machineId = file.readAll().trimmed();
            if (!machineId.isEmpty())
                break;
        }
    }
    return machineId + ':' + QByteArray::number(qulonglong(::getuid()));
}

SecretMap EncryptedFileSecretStore::readNow()
{
    QFile file(m_filePath);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcSecretFile) << "The token file cannot be read; reading it as empty:" << file.errorString();
        return {};
    }
    const QByteArray sealed = file.readAll();
    file.close();
    if (const auto plain = unseal(sealed, m_binding)) {
        if (auto map = parseMap(*plain))
            return *map;
    }
    qCWarning(lcSecretFile) << "The token file is damaged or was written elsewhere; it is removed (signed out)";
    QFile::remove(m_filePath);
    return {};
}

void EncryptedFileSecretStore::writeNow(const SecretMap &map)
{
    Json object = Json::object();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object[it.key().toStdString()] = it.value().toStdString();
    const std::string text = object.dump(-1, ' ', false, Json::error_handler_t::replace);
    const QByteArray sealed = seal(QByteArray::fromStdString(text), m_binding);

    const QFileInfo info(m_filePath);
    QDir folder = info.absoluteDir();
    if (!folder.exists()) {
        if (!folder.mkpath(QStringLiteral(".")))
            throw Error(QStringLiteral("The folder of the token file cannot be made: %1").arg(folder.path()));
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("The token file cannot be written: %1").arg(file.errorString()));
    // The temporary file becomes the real one on commit: restrict it before any byte is in it.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (file.write(sealed) != sealed.size() || !file.commit())
        throw Error(QStringLiteral("The token file cannot be written: %1").arg(file.errorString()));
}

void EncryptedFileSecretStore::removeNow()
{
    QFile file(m_filePath);
    if (file.exists() && !file.remove())
        throw Error(QStringLiteral("The token file cannot be removed: %1").arg(file.errorString()));
}

QFuture<SecretMap> EncryptedFileSecretStore::readAll()
{
    return QtFuture::makeReadyFuture(readNow());
}

QFuture<void> EncryptedFileSecretStore::writeAll(const SecretMap &map)
{
    try {
        writeNow(map);
        return QtFuture::makeReadyFuture();
    } catch (...) {
        return QtFuture::makeExceptionalFuture(std::current_exception());
    }
}

QFuture<void> EncryptedFileSecretStore::removeAll()
{
    try {
        removeNow();
        return QtFuture::makeReadyFuture();
    } catch (...) {
        return QtFuture::makeExceptionalFuture(std::current_exception());
    }
}

} // namespace vorela
