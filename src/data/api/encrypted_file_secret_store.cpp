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

// AES-GCM comes from libgcrypt, which the program has loaded already (the session bus library brings it),
// not from OpenSSL: merely linking OpenSSL's crypto library costs a process about 1.4 MB of relocated pages, and
// its EVP layer sets up its whole algorithm store at the first call (2 MB more) for one small file.
#include <gcrypt.h>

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

// The library is set up once, unless another part of the program (the keyring's client) has done so. Its
// initialisation is not marked finished here, so that such a part can still make its own settings first.
bool cryptoReady()
{
    // Sets the library up when nothing has yet, and checks it is at least the version built against.
    static const bool ready = gcry_check_version(GCRYPT_VERSION) != nullptr;
    return ready;
}

// AES-256-GCM with a 12-byte nonce over `key` (32 bytes), the header as additional data; the library wipes the
// key schedule when the handle closes.
class Gcm
{
public:
    Gcm(const QByteArray &key, const QByteArray &nonce)
    {
        Q_ASSERT(key.size() == 32 && nonce.size() == kNonceSize);
        if (!cryptoReady() || gcry_cipher_open(&m_handle, GCRY_CIPHER_AES256, GCRY_CIPHER_MODE_GCM, 0) != 0) {
            m_handle = nullptr;
            return;
        }
        if (gcry_cipher_setkey(m_handle, key.constData(), size_t(key.size())) != 0
            || gcry_cipher_setiv(m_handle, nonce.constData(), size_t(nonce.size())) != 0) {
            gcry_cipher_close(m_handle);
            m_handle = nullptr;
        }
    }
    ~Gcm()
    {
        if (m_handle)
            gcry_cipher_close(m_handle);
    }
    Gcm(const Gcm &) = delete;
    Gcm &operator=(const Gcm &) = delete;

    bool addData(const QByteArray &data)
    {
        return m_handle && gcry_cipher_authenticate(m_handle, data.constData(), size_t(data.size())) == 0;
    }
    bool encrypt(const QByteArray &in, QByteArray &out)
    {
        out.resize(in.size());
        return m_handle
            && gcry_cipher_encrypt(m_handle, out.data(), size_t(out.size()), in.constData(), size_t(in.size())) == 0;
    }
    bool decrypt(const QByteArray &in, QByteArray &out)
    {
        out.resize(in.size());
        return m_handle
            && gcry_cipher_decrypt(m_handle, out.data(), size_t(out.size()), in.constData(), size_t(in.size())) == 0;
    }
    // Empty when the tag cannot be had.
    QByteArray tag()
    {
        QByteArray t(kTagSize, '\0');
        if (!m_handle || gcry_cipher_gettag(m_handle, t.data(), size_t(t.size())) != 0)
            return {};
        return t;
    }
    // Compares in constant time.
    bool tagMatches(const QByteArray &t)
    {
        return m_handle && t.size() == kTagSize && gcry_cipher_checktag(m_handle, t.constData(), size_t(t.size())) == 0;
    }

private:
    gcry_cipher_hd_t m_handle = nullptr;
};

} // namespace

QByteArray EncryptedFileSecretStore::seal(const QByteArray &plain, const QByteArray &binding)
{
    const QByteArray salt = randomBytes(kSaltSize);
    const QByteArray nonce = randomBytes(kNonceSize);
    const QByteArray header = QByteArray(kMagic, 4) + salt + nonce;
    Gcm gcm(deriveKey(salt, binding), nonce);
    QByteArray cipher;
    const bool encrypted = gcm.addData(header) && gcm.encrypt(plain, cipher);
    const QByteArray tag = encrypted ? gcm.tag() : QByteArray();
    if (tag.isEmpty())
        throw Error(QStringLiteral("The token file could not be encrypted"));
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
