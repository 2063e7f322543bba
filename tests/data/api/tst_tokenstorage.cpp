/*
 * Runs TokenStorage against an in-memory secret store, first directly and then through a
 * FallbackSecretStore that pairs it with an encrypted file. Calls return futures, so resultOf and
 * failureOf wait for each outcome, and several calls may be pending at once. The later tests steer
 * the primary store with its refuse flags and then look at both places, the map and the file, to
 * see where the tokens ended up. Each test builds its own stores and temporary folder, so none
 * depends on another having run.
 */
#include "data/api/token_storage.h"

#include "data/api/encrypted_file_secret_store.h"
#include "data/api/fallback_secret_store.h"

#include "future_wait.h"
#include "memory_secret_store.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vorela;
using vorela::test::failureOf;
using vorela::test::MemorySecretStore;
using vorela::test::resultOf;

class TestTokenStorage : public QObject
{
    Q_OBJECT
private slots:
    void roundTripInCallOrder();
    void bothTokensInOneWrite();
    void failedWriteFailsSave();
    void fileFallbackWhenNoSecretService();
    void fileStaysAuthorityOverStaleSecretService();
    void secretServiceTakesOverFromFile();
};

void TestTokenStorage::roundTripInCallOrder()
{
    MemorySecretStore store;
    TokenStorage tokens(store);
    QCOMPARE(resultOf(tokens.refreshToken()), std::nullopt);

    // Started one after another without waiting: each sees the effect of the ones before it.
    auto saved = tokens.save("a1", "r1");
    auto access = tokens.accessToken();
    auto refresh = tokens.refreshToken();
    auto cleared = tokens.clear();
    auto afterClear = tokens.refreshToken();
    // Waiting starts only after all five calls are made. Waiting after each one would put them in
    // order by itself and prove nothing about the queue.
    resultOf(saved);
    QCOMPARE(resultOf(access), std::optional<QString>("a1"));
    QCOMPARE(resultOf(refresh), std::optional<QString>("r1"));
    resultOf(cleared);
    QCOMPARE(resultOf(afterClear), std::nullopt);

    resultOf(tokens.save("", ""));
    QCOMPARE(resultOf(tokens.refreshToken()), std::optional<QString>("")); // an empty token still counts
}

void TestTokenStorage::bothTokensInOneWrite()
{
    MemorySecretStore store;
    TokenStorage tokens(store);
    resultOf(tokens.save("a1", "r1"));
    resultOf(tokens.save("a2", "r2"));
    // Two saves give a count of 2 because a save hands over both tokens together; a write per
    // token would give 4 and could leave a new access token beside an old refresh token.
    QCOMPARE(store.writes, 2);
    QCOMPARE(store.map, (SecretMap{{"access_token", "a2"}, {"refresh_token", "r2"}}));
}

void TestTokenStorage::failedWriteFailsSave()
{
    MemorySecretStore store;
    store.map = {{"access_token", "a1"}, {"refresh_token", "r1"}};
    store.refuseWrites = true;
    TokenStorage tokens(store);
    QVERIFY(failureOf<Error>(tokens.save("a2", "r2")));
    QCOMPARE(resultOf(tokens.accessToken()), std::optional<QString>("a1")); // the queue goes on
}

// No secret service: the tokens go to the encrypted file, with one warning line.
void TestTokenStorage::fileFallbackWhenNoSecretService()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tokens.bin");
    // The fallback store takes ownership below; the raw pointer is kept to reach the flags and the
    // map, and is valid only while that store lives.
    auto *primary = new MemorySecretStore;
    primary->refuseWrites = true;
    primary->refuseReads = true;
    FallbackSecretStore store(std::unique_ptr<SecretStore>(primary), std::make_unique<EncryptedFileSecretStore>(path));
    TokenStorage tokens(store);

    // Has to be registered before the save that triggers the warning; the test also fails if no
    // such message comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No secret service answered"));
    resultOf(tokens.save("a1", "r1"));
    resultOf(tokens.save("a2", "r2")); // warned once only
    QVERIFY(QFile::exists(path));
    QCOMPARE(resultOf(tokens.accessToken()), std::optional<QString>("a2"));
    // A second store object on the same path reads the tokens back, so they are really on disk and
    // not just remembered by the first one.
    QCOMPARE(EncryptedFileSecretStore(path).readNow().value("refresh_token"), QString("r2"));

    resultOf(tokens.clear());
    QCOMPARE(resultOf(tokens.refreshToken()), std::nullopt);
}

// A secret service that can no longer be written still holds the old tokens; signing out then must not bring
// them back at the next start.
void TestTokenStorage::fileStaysAuthorityOverStaleSecretService()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tokens.bin");
    auto *primary = new MemorySecretStore;
    primary->map = {{"access_token", "old"}, {"refresh_token", "old"}};
    // Only writes are refused: reads still answer "old", which is what makes this store stale
    // rather than absent.
    primary->refuseWrites = true;
    FallbackSecretStore store(std::unique_ptr<SecretStore>(primary), std::make_unique<EncryptedFileSecretStore>(path));
    TokenStorage tokens(store);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No secret service answered"));
    resultOf(tokens.save("new", "new"));
    QCOMPARE(resultOf(tokens.refreshToken()), std::optional<QString>("new"));
    resultOf(tokens.clear());
    // The map still holds "old" here, so an empty answer shows that the read did not go back to it
    // after the clear.
    QCOMPARE(resultOf(tokens.refreshToken()), std::nullopt);
}

void TestTokenStorage::secretServiceTakesOverFromFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tokens.bin");
    // Written before the fallback store is built, as if left by an earlier run; the primary store
    // starts empty but works.
    EncryptedFileSecretStore(path).writeNow({{"access_token", "file"}, {"refresh_token", "file"}});
    auto *primary = new MemorySecretStore;
    FallbackSecretStore store(std::unique_ptr<SecretStore>(primary), std::make_unique<EncryptedFileSecretStore>(path));
    TokenStorage tokens(store);

    QCOMPARE(resultOf(tokens.refreshToken()), std::optional<QString>("file"));
    resultOf(tokens.save("a2", "r2"));
    QVERIFY(!QFile::exists(path)); // no second copy once the secret service holds them
    QCOMPARE(primary->map.value("refresh_token"), QString("r2"));
    QCOMPARE(resultOf(tokens.refreshToken()), std::optional<QString>("r2"));
    resultOf(tokens.clear());
    QVERIFY(primary->map.isEmpty());
}

QTEST_GUILESS_MAIN(TestTokenStorage)
#include "tst_tokenstorage.moc"
