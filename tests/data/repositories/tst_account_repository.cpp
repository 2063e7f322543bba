// The account repository against the development service (the device list and closing devices) and against a
// scripted server for the address of a single session.
#include "data/api/api_errors.h"
#include "data/repositories/account_repository.h"
#include "data/repositories/auth_repository.h"
#include "deployment.h"

#include "client_rig.h"
#include "dev_service_process.h"
#include "future_wait.h"
#include "test_http_server.h"

#include <QtTest>

using namespace vorela;
using vorela::test::ClientRig;
using vorela::test::failureOf;
using vorela::test::resultOf;
using vorela::test::TestHttpServer;

namespace {

// Handed to the service at start, so the tests know in advance which code will be accepted.
const QString kCode = QStringLiteral("13579");
const QString kPhone = QStringLiteral("09350000001");

} // namespace

// One service process is started in initTestCase and serves the whole class, so sessions opened by
// one test stay there for the next. The device test expects exactly three sessions for kPhone, so
// another test signing in with that number before it would break its counts. The remaining tests
// use their own scripted server.
class TestAccountRepository : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void devicesAreListedAndClosed();
    void sessionIdIsOneEncodedSegment_data();
    void sessionIdIsOneEncodedSegment();
    void answersWithoutRequiredMembersFail();

private:
    void signIn(ClientRig &rig);
    test::DevServiceProcess m_service;
};

void TestAccountRepository::initTestCase()
{
    QVERIFY2(m_service.start({"--code", kCode, "--resend", "0"}), qPrintable(m_service.error()));
}

void TestAccountRepository::signIn(ClientRig &rig)
{
    // The repository can go away after the sign-in, because the tokens live in the rig and later
    // calls through rig.api use them.
    AuthRepository auth(rig.api, rig.tokens, rig.store);
    resultOf(auth.requestOtp(kPhone));
    QVERIFY(resultOf(auth.verifyOtp(kPhone, kCode)));
}

void TestAccountRepository::devicesAreListedAndClosed()
{
    // Three rigs stand for three devices of one account. The list is later read through the first
    // rig, so its session is the one marked as current.
    ClientRig first(m_service.origin());
    ClientRig second(m_service.origin());
    ClientRig third(m_service.origin());
    signIn(first);
    signIn(second);
    signIn(third);
    AccountRepository account(first.api);

    QList<SessionInfo> sessions = resultOf(account.sessions());
    QCOMPARE(sessions.size(), 3);
    const auto current = std::find_if(sessions.cbegin(), sessions.cend(), [](const auto &s) { return s.isCurrent; });
    QVERIFY(current != sessions.cend());
    QCOMPARE(current->title(), QStringLiteral("کامپیوتر لینوکس"));
    QCOMPARE(current->platform, std::optional<QString>("Linux"));
    QCOMPARE(current->appVersion, std::optional<QString>(QString::fromUtf8(deployment::version)));

    // The iterator points into the local list, which the calls below do not change, so other->id
    // stays valid after the session is closed.
    const auto other = std::find_if(sessions.cbegin(), sessions.cend(), [](const auto &s) { return !s.isCurrent; });
    resultOf(account.closeSession(other->id));
    QCOMPARE(resultOf(account.sessions()).size(), 2);
    // Of three sessions one was closed by id, which leaves two. Closing the others therefore
    // reports 1, and the calling session remains.
    QCOMPARE(resultOf(account.closeOtherSessions()), 1);
    QCOMPARE(resultOf(account.sessions()).size(), 1);

    // A well-formed but unknown id does reach the service and fails with its 404, unlike the ids
    // that are refused locally with a FormatError.
    const auto unknown = failureOf<ApiException>(account.closeSession(QStringLiteral("s_nope")));
    QVERIFY(unknown);
    QCOMPARE(unknown->statusCode(), 404);
}

void TestAccountRepository::sessionIdIsOneEncodedSegment_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("target"); // empty: refused without a request
    QTest::newRow("plain") << "s_1f" << QByteArray("/me/sessions/s_1f");
    // With the slashes encoded, the dots in the middle stay plain text inside one segment and
    // cannot climb to another path.
    QTest::newRow("a slash") << "a/../b" << QByteArray("/me/sessions/a%2F..%2Fb");
    QTest::newRow("query and fragment") << "x?y#z" << QByteArray("/me/sessions/x%3Fy%23z");
    // Encoding works on UTF-8 bytes: four letters become eight escapes.
    QTest::newRow("Persian") << "نشست" << QByteArray("/me/sessions/%D9%86%D8%B4%D8%B3%D8%AA");
    // A percent sign in the id is itself encoded, so %2F goes out as %252F and decodes back to the
    // same id, not to a slash.
    QTest::newRow("a space and a percent") << "a b%2F" << QByteArray("/me/sessions/a%20b%252F");
    QTest::newRow("empty") << "" << QByteArray();
    // Percent-encoding leaves dots as they are, so "." and ".." would still act as path steps:
    // /me/sessions/.. resolves to /me. Refusing them is the only way to keep the address.
    QTest::newRow("dot") << "." << QByteArray();
    QTest::newRow("dots") << ".." << QByteArray();
}

// DELETE /me/sessions/ with an id must close that one session, never another address (DELETE /me/sessions
// closes every other device).
void TestAccountRepository::sessionIdIsOneEncodedSegment()
{
    QFETCH(QString, id);
    QFETCH(QByteArray, target);
    TestHttpServer server;
    server.setHandler([](const auto &, const auto &exchange) { exchange->reply(200, "{}"); });
    ClientRig rig(server.origin());
    AccountRepository account(rig.api);

    QFuture<void> closed = account.closeSession(id);
    if (target.isEmpty()) {
        // failureOf comes first because it waits for the call to end; only then does an empty
        // request list prove that nothing was sent.
        QVERIFY(failureOf<FormatError>(closed));
        QVERIFY(server.requests.isEmpty());
        return;
    }
    resultOf(closed);
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(server.requests.first().method, QByteArray("DELETE"));
    // The target is compared in its encoded form, since a decoded path would hide the difference
    // between a slash and %2F.
    QCOMPARE(server.requests.first().target, target);
}

void TestAccountRepository::answersWithoutRequiredMembersFail()
{
    TestHttpServer server;
    // One body answers both calls that are not the list: "closed" is a text where a count is
    // needed, and "codeLength" is null. Status 200 alone must not make such an answer a success.
    server.setHandler([](const TestHttpServer::Request &request, const auto &exchange) {
        if (request.path == "/me/sessions" && request.method == "GET")
            exchange->reply(200, R"([{"id":"s1","createdAt":"2024-01-01T00:00:00Z"}])");
        else
            exchange->reply(200, R"({"closed":"two","codeLength":null})");
    });
    ClientRig rig(server.origin());
    AccountRepository account(rig.api);
    QVERIFY(failureOf<FormatError>(account.sessions()));
    QVERIFY(failureOf<FormatError>(account.closeOtherSessions()));
    QVERIFY(failureOf<FormatError>(account.requestAccountDeletion()));
    QVERIFY(!server.requests.last().hasHeader("Content-Type")); // the deletion request has no body at all
}

QTEST_GUILESS_MAIN(TestAccountRepository)
#include "tst_account_repository.moc"
