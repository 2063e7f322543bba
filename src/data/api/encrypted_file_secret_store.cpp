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

// The block cipher and the GCM mode are used directly, not through the EVP layer: the first EVP call sets up the
// library's whole algorithm store and configuration (about 2 MB of the program's memory, and a few milliseconds,
// at every signed-in start), for one small file. These calls are deprecated in OpenSSL 3 but kept; the file's
// format is the same either way. The table-based AES behind them matters not: the file does not, and cannot,
// stand against a program of the same user on the same machine (see the header).
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/aes.h>
#include <openssl/crypto.h>
#include <openssl/modes.h>

#include <cerrno>
#include <sys/random.h>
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

// A token file is a few hundred bytes; anything much larger was not written here.
constexpr qint64 kMaxFileSize = 1 << 20;

// RFC 5869 with SHA-256; one block of output is the 32-byte key.
QByteArray deriveKey(const QByteArray &salt, const QByteArray &binding)
{
    const QByteArray prk = QMessageAuthenticationCode::hash(binding, salt, QCryptographicHash::Sha256);
    return QMessageAuthenticationCode::hash(QByteArray(kInfo) + char(1), prk, QCryptographicHash::Sha256);
}

// From the kernel's generator, which is what OpenSSL's own seeds from.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int filled = 0; filled < size;) {
        const ssize_t got = ::getrandom(bytes.data() + filled, size_t(size - filled), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            throw Error(QStringLiteral("No random bytes for the token file"));
        filled += int(got);
    }
    return bytes;
}

// AES-256-GCM with a 12-byte nonce over `key` (32 bytes), the header as additional data; the key schedule is
// wiped with the object.
class Gcm
{
public:
    Gcm(const QByteArray &key, const QByteArray &nonce)
    {
        Q_ASSERT(key.size() == 32 && nonce.size() == kNonceSize);
        if (AES_set_encrypt_key(reinterpret_cast<const unsigned char *>(key.constData()), 256, &m_key) != 0)
            return;
        m_gcm = CRYPTO_gcm128_new(&m_key, reinterpret_cast<block128_f>(AES_encrypt));
        if (m_gcm)
            CRYPTO_gcm128_setiv(m_gcm, reinterpret_cast<const unsigned char *>(nonce.constData()), size_t(nonce.size()));
    }
    ~Gcm()
    {
        if (m_gcm)
            CRYPTO_gcm128_release(m_gcm);
        OPENSSL_cleanse(&m_key, sizeof m_key);
    }
    Gcm(const Gcm &) = delete;
    Gcm &operator=(const Gcm &) = delete;

    bool addData(const QByteArray &data)
    {
        return m_gcm && CRYPTO_gcm128_aad(m_gcm, bytes(data), size_t(data.size())) == 0;
    }
    bool encrypt(const QByteArray &in, QByteArray &out)
    {
        out.resize(in.size());
        return m_gcm && CRYPTO_gcm128_encrypt(m_gcm, bytes(in), writable(out), size_t(in.size())) == 0;
    }
    bool decrypt(const QByteArray &in, QByteArray &out)
    {
        out.resize(in.size());
        return m_gcm && CRYPTO_gcm128_decrypt(m_gcm, bytes(in), writable(out), size_t(in.size())) == 0;
    }
    QByteArray tag()
    {
        QByteArray t(kTagSize, '\0');
        CRYPTO_gcm128_tag(m_gcm, writable(t), size_t(t.size()));
        return t;
    }
    // Compares in constant time.
    bool tagMatches(const QByteArray &t)
    {
        return m_gcm && t.size() == kTagSize && CRYPTO_gcm128_finish(m_gcm, bytes(t), size_t(t.size())) == 0;
    }

private:
    static const unsigned char *bytes(const QByteArray &a) { return reinterpret_cast<const unsigned char *>(a.constData()); }
    static unsigned char *writable(QByteArray &a) { return reinterpret_cast<unsigned char *>(a.data()); }

    AES_KEY m_key{};
    GCM128_CONTEXT *m_gcm = nullptr;
};

} // namespace

QByteArray EncryptedFileSecretStore::seal(const QByteArray &plain, const QByteArray &binding)
{
    const QByteArray salt = randomBytes(kSaltSize);
    const QByteArray nonce = randomBytes(kNonceSize);
    const QByteArray header = QByteArray(kMagic, 4) + salt + nonce;
    Gcm gcm(deriveKey(salt, binding), nonce);
    QByteArray cipher;
    if (!gcm.addData(header) || !gcm.encrypt(plain, cipher))
        throw Error(QStringLiteral("The token file could not be encrypted"));
    return header + cipher + gcm.tag();
}

std::optional<QByteArray> EncryptedFileSecretStore::unseal(const QByteArray &sealed, const QByteArray &binding)
{
    if (sealed.size() < kHeaderSize + kTagSize || !sealed.startsWith(QByteArrayView(kMagic, 4)))
        return std::nullopt;
    const QByteArray header = sealed.left(kHeaderSize);
    const QByteArray salt = sealed.mid(4, kSaltSize);
    const QByteArray nonce = sealed.mid(4 + kSaltSize, kNonceSize);
    const QByteArray cipher = sealed.mid(kHeaderSize, sealed.size() - kHeaderSize - kTagSize);
    const QByteArray tag = sealed.right(kTagSize);
    Gcm gcm(deriveKey(salt, binding), nonce);
    QByteArray plain;
    if (!gcm.addData(header) || !gcm.decrypt(cipher, plain) || !gcm.tagMatches(tag)) {
        plain.fill('\0');
        return std::nullopt;
    }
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
    const QByteArray sealed = file.read(kMaxFileSize + 1);
    file.close();
    if (const auto plain = sealed.size() <= kMaxFileSize ? unseal(sealed, m_binding) : std::nullopt) {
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
