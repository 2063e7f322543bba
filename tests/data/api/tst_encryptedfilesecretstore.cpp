#include "data/api/encrypted_file_secret_store.h"

#include <QTemporaryDir>
#include <QtTest>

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
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

mode_t modeOf(const QString &path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

} // namespace

class TestEncryptedFileSecretStore : public QObject
{
    Q_OBJECT
private slots:
    void roundTripAcrossInstances();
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
    EncryptedFileSecretStore(path, kBinding).writeNow(kTokens);
    QCOMPARE(EncryptedFileSecretStore(path, kBinding).readNow(), kTokens);

    EncryptedFileSecretStore store(path, kBinding);
    store.writeNow({{"access_token", "a2"}, {"refresh_token", "r2"}});
    QCOMPARE(store.readNow(), (SecretMap{{"access_token", "a2"}, {"refresh_token", "r2"}}));
    store.removeNow();
    QVERIFY(!QFile::exists(path));
    QCOMPARE(store.readNow(), SecretMap());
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
    flippedBody[40] = char(flippedBody[40] ^ 0x01);
    QByteArray flippedTag = good;
    flippedTag[flippedTag.size() - 1] = char(flippedTag[flippedTag.size() - 1] ^ 0x80);
    QByteArray otherMagic = good;
    otherMagic[3] = '\x02';

    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("shorter than a header") << good.left(10);
    QTest::newRow("cut in the middle") << good.left(good.size() - 5);
    QTest::newRow("a changed byte") << flippedBody;
    QTest::newRow("a changed tag") << flippedTag;
    QTest::newRow("another version") << otherMagic;
    QTest::newRow("plain JSON") << QByteArray(R"({"access_token":"a","refresh_token":"r"})");
    QTest::newRow("another machine") << EncryptedFileSecretStore::seal(R"({"refresh_token":"r"})", "machine-b:1000");
    QTest::newRow("sealed, not JSON") << EncryptedFileSecretStore::seal("not json", kBinding);
    QTest::newRow("sealed, a JSON list") << EncryptedFileSecretStore::seal(R"(["a","r"])", kBinding);
    QTest::newRow("sealed, bad UTF-8") << EncryptedFileSecretStore::seal("{\"refresh_token\":\"\xC3\x28\"}", kBinding);
}

void TestEncryptedFileSecretStore::damagedFileReadsAsSignedOut()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath("tokens.bin");
    writeBytes(path, content);
    EncryptedFileSecretStore store(path, kBinding);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("damaged"));
    QCOMPARE(store.readNow(), SecretMap());
    QVERIFY(!QFile::exists(path));
    store.writeNow(kTokens); // signing in again works
    QCOMPARE(store.readNow(), kTokens);
}

void TestEncryptedFileSecretStore::dropsMembersThatAreNotTexts()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tokens.bin");
    writeBytes(path, EncryptedFileSecretStore::seal(R"({"access_token":7,"refresh_token":"r","x":null})", kBinding));
    QCOMPARE(EncryptedFileSecretStore(path, kBinding).readNow(), (SecretMap{{"refresh_token", "r"}}));
}

void TestEncryptedFileSecretStore::removeAllOfMissingFileIsNoFailure()
{
    QTemporaryDir dir;
    EncryptedFileSecretStore store(dir.filePath("none.bin"), kBinding);
    store.removeNow();
    QVERIFY(store.removeAll().isFinished());
}

QTEST_GUILESS_MAIN(TestEncryptedFileSecretStore)
#include "tst_encryptedfilesecretstore.moc"
