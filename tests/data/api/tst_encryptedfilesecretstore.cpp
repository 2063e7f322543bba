/*
 * Tests an encrypted token store from two sides: its static seal and unseal against a second
 * implementation of the same format built on OpenSSL, and its instance calls against real files in
 * temporary directories. The reference functions derive a key from salt and binding, then seal or
 * open a byte array, so each side's output can be fed to the other. The file tests cover
 * persistence, permissions, damaged content and removal. Each test slot makes its own temporary
 * directory when it needs files, so the slots do not depend on each other's order.
 */
#include "data/api/encrypted_file_secret_store.h"

#include <QMessageAuthenticationCode>
#include <QTemporaryDir>
#include <QtTest>

#include <openssl/evp.h>

#include <memory>
#include <sys/stat.h>

using namespace vorela;

namespace {

const QByteArray kBinding = "machine-a:1000";
const SecretMap kTokens{{"access_token", "acc.ess.TOKEN"}, {"refresh_token", "refresh-TOKEN-42"}};

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    // QVERIFY returns from the enclosing function when it fails, which is why this helper has to
    // return void.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

mode_t modeOf(const QString &path)
{
    // Zeroed first, so a path that cannot be examined gives mode 0, which matches neither 0600 nor
    // 0700.
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

// The file's format written out through OpenSSL's EVP interface, independent of the store's own code: the header,
// HKDF-SHA256 of the salt and binding, AES-256-GCM with the header as additional data, the tag at the end.
QByteArray referenceKey(const QByteArray &salt, const QByteArray &binding)
{
    // The arguments are message first, then key: the salt keys the HMAC and the binding is the
    // message. Swapping them would give another key and break the match with the store.
    const QByteArray prk = QMessageAuthenticationCode::hash(binding, salt, QCryptographicHash::Sha256);
    // One expand round is enough, because SHA-256 yields 32 bytes, exactly an AES-256 key. The
    // trailing byte 1 is the HKDF block counter and belongs to the hashed text.
    return QMessageAuthenticationCode::hash(QByteArray("vorela token file v1") + char(1), prk,
                                            QCryptographicHash::Sha256);
}

using Ctx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;
const auto *u8(const QByteArray &a) { return reinterpret_cast<const unsigned char *>(a.constData()); }
auto *u8(QByteArray &a) { return reinterpret_cast<unsigned char *>(a.data()); }

QByteArray referenceSeal(const QByteArray &plain, const QByteArray &binding, const QByteArray &salt,
                         const QByteArray &nonce)
{
    // 4 bytes of magic, 16 of salt and 12 of nonce make a 32-byte header. The nonce length is the
    // GCM default, so no call sets it.
    const QByteArray header = QByteArray("VTK\x01", 4) + salt + nonce;
    const QByteArray key = referenceKey(salt, binding);
    Ctx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray cipher(plain.size() + 16, '\0'), tag(16, '\0');
    int n = 0, m = 0;
    // The header goes in first with a null output, so it is authenticated but not encrypted. The
    // second update overwrites n, leaving only the ciphertext length, and the tag can be fetched
    // only after the final call.
    const bool ok = EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, u8(key), u8(nonce)) == 1
        && EVP_EncryptUpdate(ctx.get(), nullptr, &n, u8(header), int(header.size())) == 1
        && EVP_EncryptUpdate(ctx.get(), u8(cipher), &n, u8(plain), int(plain.size())) == 1
        && EVP_EncryptFinal_ex(ctx.get(), u8(cipher) + n, &m) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, 16, u8(tag)) == 1;
    if (!ok)
        return {};
    return header + cipher.left(n + m) + tag;
}

// Opens with the header as found and does not compare the magic itself. Sealing again with
// referenceSeal, which writes its own magic, is what pins those four bytes.
std::optional<QByteArray> referenceUnseal(const QByteArray &sealed, const QByteArray &binding)
{
    // 32 bytes of header plus 16 of tag. Exactly 48 is valid and means an empty plaintext.
    if (sealed.size() < 48)
        return std::nullopt;
    const QByteArray header = sealed.left(32), salt = sealed.mid(4, 16), nonce = sealed.mid(20, 12);
    const QByteArray cipher = sealed.mid(32, sealed.size() - 48);
    QByteArray tag = sealed.right(16), plain(cipher.size() + 16, '\0');
    const QByteArray key = referenceKey(salt, binding);
    Ctx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int n = 0, m = 0;
    // The tag must be set before the final call, which is where it is checked. Bytes decrypted
    // before that are unverified, so a failure drops them and returns nullopt.
    const bool ok = EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, u8(key), u8(nonce)) == 1
        && EVP_DecryptUpdate(ctx.get(), nullptr, &n, u8(header), int(header.size())) == 1
        && EVP_DecryptUpdate(ctx.get(), u8(plain), &n, u8(cipher), int(cipher.size())) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, 16, u8(tag)) == 1
        && EVP_DecryptFinal_ex(ctx.get(), u8(plain) + n, &m) == 1;
    if (!ok)
        return std::nullopt;
    return plain.left(n + m);
}

} // namespace

// Qt Test runs each slot ending in _data first to build the rows, then calls the slot of the same
// name once per row.
class TestEncryptedFileSecretStore : public QObject
{
    Q_OBJECT
private slots:
    void roundTripAcrossInstances();
    void sameFormatAsTheReferenceCipher_data();
    void sameFormatAsTheReferenceCipher();
    void ownerOnlyAndNeverInTheClear();
    void damagedFileReadsAsSignedOut_data();
    void damagedFileReadsAsSignedOut();
    void dropsMembersThatAreNotTexts();
    void removeAllOfMissingFileIsNoFailure();
};

void TestEncryptedFileSecretStore::roundTripAcrossInstances()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("support/tokens.bin");
    // The writer is a temporary that is gone before the next line builds a reader. The support
    // directory does not exist yet, so the write has to create it.
    EncryptedFileSecretStore(path, kBinding).writeNow(kTokens);
    QCOMPARE(EncryptedFileSecretStore(path, kBinding).readNow(), kTokens);

    EncryptedFileSecretStore store(path, kBinding);
    store.writeNow({{"access_token", "a2"}, {"refresh_token", "r2"}});
    // The extra parentheses keep the commas inside the braces from being taken as macro argument
    // separators.
    QCOMPARE(store.readNow(), (SecretMap{{"access_token", "a2"}, {"refresh_token", "r2"}}));
    store.removeNow();
    QVERIFY(!QFile::exists(path));
    QCOMPARE(store.readNow(), SecretMap());
}

void TestEncryptedFileSecretStore::sameFormatAsTheReferenceCipher_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::newRow("tokens") << QByteArray(R"({"access_token":"acc.ess.TOKEN","refresh_token":"refresh-TOKEN-42"})");
    QTest::newRow("empty object") << QByteArray("{}");
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("one byte") << QByteArray("x");
    // 16 and 17 bytes sit on either side of the AES block boundary; 4099 is 256 full blocks and 3
    // bytes.
    QTest::newRow("exactly one block") << QByteArray(16, 'b');
    QTest::newRow("a block and a byte") << QByteArray(17, 'c');
    QTest::newRow("4 kB and a bit") << QByteArray(4099, 'd');
}

// Files written before the store used the cipher directly must still open, and files it writes must open
// with any other correct AES-256-GCM, bit for bit the same.
void TestEncryptedFileSecretStore::sameFormatAsTheReferenceCipher()
{
    QFETCH(QByteArray, plain);
    const QByteArray salt = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
    const QByteArray nonce = QByteArray::fromHex("cafebabefacedbaddecaf888");
    const QByteArray old = referenceSeal(plain, kBinding, salt, nonce);
    QVERIFY(!old.isEmpty());
    // Comparing optionals keeps a successfully opened empty plaintext apart from a failed open.
    QCOMPARE(EncryptedFileSecretStore::unseal(old, kBinding), std::optional<QByteArray>(plain));
    QVERIFY(!EncryptedFileSecretStore::unseal(old, "machine-b:1000"));
    QByteArray changed = old;
    // The middle byte falls in different fields: with no plaintext it is index 24 of 48, inside
    // the nonce, and with 16 bytes it is index 32 of 64, the first ciphertext byte. Either change
    // must be refused.
    changed[changed.size() / 2] = char(changed[changed.size() / 2] ^ 0x10);
    QVERIFY(!EncryptedFileSecretStore::unseal(changed, kBinding));

    const QByteArray sealed = EncryptedFileSecretStore::seal(plain, kBinding);
    QCOMPARE(sealed.size(), plain.size() + 48);
    QCOMPARE(referenceUnseal(sealed, kBinding), std::optional<QByteArray>(plain));
    // The same salt and nonce give the same bytes as the reference: nothing differs but the random parts.
    QCOMPARE(referenceSeal(plain, kBinding, sealed.mid(4, 16), sealed.mid(20, 12)), sealed);
}

void TestEncryptedFileSecretStore::ownerOnlyAndNeverInTheClear()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("fresh/tokens.bin");
    EncryptedFileSecretStore store(path, kBinding);
    store.writeNow(kTokens);
    QCOMPARE(modeOf(path), mode_t(0600));
    QCOMPARE(modeOf(dir.filePath("fresh")), mode_t(0700));
    store.writeNow(kTokens); // a rewrite keeps the mode
    QCOMPARE(modeOf(path), mode_t(0600));

    const QByteArray bytes = readBytes(path);
    // The search is case-sensitive, so this looks for the token values, while the next check looks
    // for a member name.
    QVERIFY(!bytes.contains("TOKEN"));
    QVERIFY(!bytes.contains("access_token"));
    store.writeNow(kTokens);
    QVERIFY(readBytes(path) != bytes); // a fresh salt and nonce on every write
}

void TestEncryptedFileSecretStore::damagedFileReadsAsSignedOut_data()
{
    QTest::addColumn<QByteArray>("content");
    const QByteArray good = EncryptedFileSecretStore::seal(R"({"access_token":"a","refresh_token":"r"})", kBinding);
    QByteArray flippedBody = good;
    // The plaintext is 40 bytes, so the ciphertext spans indexes 32 to 71 and this flips a bit in
    // its ninth byte.
    flippedBody[40] = char(flippedBody[40] ^ 0x01);
    QByteArray flippedTag = good;
    flippedTag[flippedTag.size() - 1] = char(flippedTag[flippedTag.size() - 1] ^ 0x80);
    QByteArray otherMagic = good;
    otherMagic[3] = '\x02';

    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("shorter than a header") << good.left(10);
    // 83 of 88 bytes remain, still above the 48-byte minimum, but the last 16 no longer line up
    // with the real tag.
    QTest::newRow("cut in the middle") << good.left(good.size() - 5);
    QTest::newRow("a changed byte") << flippedBody;
    QTest::newRow("a changed tag") << flippedTag;
    QTest::newRow("another version") << otherMagic;
    QTest::newRow("plain JSON") << QByteArray(R"({"access_token":"a","refresh_token":"r"})");
    QTest::newRow("another machine") << EncryptedFileSecretStore::seal(R"({"refresh_token":"r"})", "machine-b:1000");
    // From here some rows carry a valid tag, so decryption succeeds and only the parsing of the
    // content can reject them.
    QTest::newRow("sealed, not JSON") << EncryptedFileSecretStore::seal("not json", kBinding);
    QTest::newRow("sealed, a JSON list") << EncryptedFileSecretStore::seal(R"(["a","r"])", kBinding);
    QTest::newRow("far larger than a token file") << good + QByteArray(2 << 20, 'x');
    // C3 opens a two-byte UTF-8 sequence, but 28 is not a continuation byte.
    QTest::newRow("sealed, bad UTF-8") << EncryptedFileSecretStore::seal("{\"refresh_token\":\"\xC3\x28\"}", kBinding);
}

void TestEncryptedFileSecretStore::damagedFileReadsAsSignedOut()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath("tokens.bin");
    writeBytes(path, content);
    EncryptedFileSecretStore store(path, kBinding);
    // Must be registered before the read. The test fails if no matching warning arrives, so every
    // row has to be reported, even the empty file.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("damaged"));
    QCOMPARE(store.readNow(), SecretMap());
    // Reading a damaged file also deletes it.
    QVERIFY(!QFile::exists(path));
    store.writeNow(kTokens); // signing in again works
    QCOMPARE(store.readNow(), kTokens);
}

void TestEncryptedFileSecretStore::dropsMembersThatAreNotTexts()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tokens.bin");
    // A number or null costs only its own member, unlike a list at the top level, which makes the
    // whole file count as damaged.
    writeBytes(path, EncryptedFileSecretStore::seal(R"({"access_token":7,"refresh_token":"r","x":null})", kBinding));
    QCOMPARE(EncryptedFileSecretStore(path, kBinding).readNow(), (SecretMap{{"refresh_token", "r"}}));
}

void TestEncryptedFileSecretStore::removeAllOfMissingFileIsNoFailure()
{
    QTemporaryDir dir;
    EncryptedFileSecretStore store(dir.filePath("none.bin"), kBinding);
    store.removeNow();
    // The result has to be finished already when the call returns, since no event loop runs here
    // to complete it later.
    QVERIFY(store.removeAll().isFinished());
}

QTEST_GUILESS_MAIN(TestEncryptedFileSecretStore)
#include "tst_encryptedfilesecretstore.moc"
