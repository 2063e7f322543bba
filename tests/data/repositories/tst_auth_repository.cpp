// The auth repository against the development service (sign-in, profile, picture, sign-out) and against a scripted
// server for the answers the service should never give.
#include "data/api/api_errors.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/stale_answer.h"
#include "data/repositories/unsent_archive.h"

#include "client_rig.h"
#include "dev_service_process.h"
#include "future_wait.h"
#include "planner_records.h"
#include "test_http_server.h"

#include <QtTest>

using namespace vorela;
using vorela::test::ClientRig;
using vorela::test::failureOf;
using vorela::test::resultOf;
using vorela::test::TestHttpServer;

namespace {

const QString kCode = QStringLiteral("24680");
const QString kPhone = QStringLiteral("09121234567");
const QString kProfileKey = QStringLiteral("profile");

// The account that the scripted servers answer with. Its id, u1, is what the hand-over test
// compares store owners against.
const QByteArray kProfile = R"({"id":"u1","phone":"09120000000","name":"سارا","birthDate":null,"age":30})";

// Parsing runs with exceptions turned off, so a malformed body gives a discarded value and the
// test fails on its comparisons instead of on a throw.
Json bodyOf(const TestHttpServer::Request &request)
{
    return Json::parse(request.body.constData(), request.body.constData() + request.body.size(), nullptr, false);
}

} // namespace

// Three tests sign in to the shared service with the same phone, so they must not count on a fresh
// account there. Their local side is fresh, since each test builds its own ClientRig with its own
// tokens and store. The other tests use a scripted server or an address where nothing listens.
class TestAuthRepository : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void signInStoresTokensAndProfile();
    void profileAndPicture();
    void signOutTellsTheServiceAndForgets();
    void signOutWithoutNetworkForgetsAll();
    void profileIsReadBeforeItIsStored_data();
    void profileIsReadBeforeItIsStored();
    void cachedProfileThatNoLongerReadsIsDropped();
    void acceptedCodeWithFailedProfileFetch_data();
    void acceptedCodeWithFailedProfileFetch();
    void lateProfileAfterClearingWritesNothing();
    void signInOfAnotherAccountHandsTheStoreOver_data();
    void signInOfAnotherAccountHandsTheStoreOver();

private:
    test::DevServiceProcess m_service;
};

void TestAuthRepository::initTestCase()
{
    QVERIFY2(m_service.start({"--code", kCode, "--resend", "0"}), qPrintable(m_service.error()));
}

void TestAuthRepository::signInStoresTokensAndProfile()
{
    ClientRig rig(m_service.origin());
    AuthRepository auth(rig.api, rig.tokens, rig.store);
    // Starting signed out makes the later isLoggedIn check prove that verifyOtp itself brought the
    // tokens.
    QVERIFY(!resultOf(auth.isLoggedIn()));

    // Persian digits are sent as Latin ones; the service writes the number back.
    const OtpRequestResult requested = resultOf(auth.requestOtp(QStringLiteral("۰۹۱۲۱۲۳۴۵۶۷")));
    QCOMPARE(requested.phone, kPhone);
    QCOMPARE(requested.codeLength, kCode.size());

    const auto wrong = failureOf<ApiException>(auth.verifyOtp(kPhone, QStringLiteral("00000")));
    QVERIFY(wrong);
    QCOMPARE(wrong->statusCode(), 400);
    // A refused code must leave no tokens behind, or the next start would take the user for signed
    // in.
    QVERIFY(!rig.hasTokens());

    resultOf(auth.requestOtp(kPhone));
    // The code is typed in Persian digits here and must match the Latin 24680 the service was
    // started with.
    const std::optional<UserProfile> profile = resultOf(auth.verifyOtp(kPhone, QStringLiteral("۲۴۶۸۰")));
    QVERIFY(profile);
    QCOMPARE(profile->phone, kPhone);
    QVERIFY(resultOf(auth.isLoggedIn()));
    // The cached copy is read from the store, so equality shows that the profile was stored in
    // full, not merely returned.
    QCOMPARE(auth.cachedProfile(), profile);
}

void TestAuthRepository::profileAndPicture()
{
    ClientRig rig(m_service.origin());
    AuthRepository auth(rig.api, rig.tokens, rig.store);
    resultOf(auth.requestOtp(kPhone));
    QVERIFY(resultOf(auth.verifyOtp(kPhone, kCode)));

    // Null is sent on purpose to clear a member. The age goes away, yet the profile is complete
    // because a name and a birth date are enough.
    const UserProfile changed = resultOf(auth.updateProfile(
        Json{{"name", "سارا"}, {"birthDate", "1380-01-01"}, {"age", nullptr}, {"education", nullptr}}));
    QCOMPARE(changed.name, std::optional<QString>("سارا"));
    QVERIFY(changed.isComplete());
    QCOMPARE(auth.cachedProfile(), changed);

    // The space after \xE0 matters: a hex escape takes every hex digit that follows it, and the
    // space ends it.
    const UserProfile pictured = resultOf(auth.uploadAvatar(QByteArray("\xFF\xD8\xFF\xE0 not much of a picture")));
    QVERIFY(pictured.avatarUrl && !pictured.avatarUrl->isEmpty());
    // Uploading must refresh the cached profile too, otherwise the old picture address would come
    // back at the next read.
    QCOMPARE(auth.cachedProfile()->avatarUrl, pictured.avatarUrl);
    QVERIFY(!resultOf(auth.removeAvatar()).avatarUrl);
}

void TestAuthRepository::signOutTellsTheServiceAndForgets()
{
    ClientRig rig(m_service.origin());
    AuthRepository auth(rig.api, rig.tokens, rig.store);
    resultOf(auth.requestOtp(kPhone));
    QVERIFY(resultOf(auth.verifyOtp(kPhone, kCode)));
    // Taken before logout, which empties the secrets; the token is needed below to ask the service
    // whether the session is really closed.
    const QString refreshToken = rig.secrets.map.value("refresh_token");
    // Two settings with different fates: the theme belongs to the device and survives signing out,
    // while welcome_done goes with the account's data.
    rig.store.set("theme_choice", "light");
    rig.store.set("welcome_done", true);

    resultOf(auth.logout());
    QVERIFY(rig.secrets.map.isEmpty());
    QCOMPARE(rig.store.getString("theme_choice"), std::optional<QString>("light"));
    QVERIFY(rig.store.get("welcome_done").is_null());
    QVERIFY(rig.store.get(kProfileKey).is_null());

    // The service closed that session: its refresh token is refused.
    const auto refused =
        failureOf<ApiException>(rig.api.post("/auth/refresh", Json{{"refreshToken", refreshToken.toStdString()}}));
    QVERIFY(refused);
    QCOMPARE(refused->statusCode(), 401);
}

void TestAuthRepository::signOutWithoutNetworkForgetsAll()
{
    ClientRig rig(QStringLiteral("http://127.0.0.1:1"), 2000); // nothing listens there
    AuthRepository auth(rig.api, rig.tokens, rig.store);
    // Puts tokens in place without a server, so logout has something to forget.
    rig.signIn();
    rig.store.set(kProfileKey, Json::parse(kProfile.toStdString()));
    // resultOf expects success: an unreachable service must not turn signing out into a failure or
    // keep the local data alive.
    resultOf(auth.logout());
    QVERIFY(rig.secrets.map.isEmpty());
    QVERIFY(rig.store.get(kProfileKey).is_null());
}

void TestAuthRepository::profileIsReadBeforeItIsStored_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("a list") << QByteArray(R"([{"id":"u2","phone":"0912"}])");
    QTest::newRow("no id") << QByteArray(R"({"phone":"09120000000"})");
    QTest::newRow("a number for the phone") << QByteArray(R"({"id":"u2","phone":9120000000})");
    // Status 200 with an empty body is also a format failure, not an empty profile.
    QTest::newRow("no body") << QByteArray();
}

// A malformed profile never replaces the good cached copy, so the next start still opens signed in.
void TestAuthRepository::profileIsReadBeforeItIsStored()
{
    QFETCH(QByteArray, answer);
    TestHttpServer server;
    server.setHandler([&](const auto &, const auto &exchange) { exchange->reply(200, answer); });
    ClientRig rig(server.origin());
    AuthRepository auth(rig.api, rig.tokens, rig.store);
    rig.signIn();
    const Json good = Json::parse(kProfile.toStdString());
    // The good copy is put there directly, so whatever the store holds at the end shows whether a
    // bad answer touched it.
    rig.store.set(kProfileKey, good);

    QVERIFY(failureOf<FormatError>(auth.fetchProfile()));
    QVERIFY(failureOf<FormatError>(auth.updateProfile(Json{{"name", "x"}})));
    // The raw JSON is compared first, because cachedProfile drops an entry it cannot read and
    // would change the evidence.
    QCOMPARE(rig.store.get(kProfileKey), good);
    QCOMPARE(auth.cachedProfile()->name, std::optional<QString>("سارا"));
}

void TestAuthRepository::cachedProfileThatNoLongerReadsIsDropped()
{
    ClientRig rig(QStringLiteral("http://127.0.0.1:1"));
    AuthRepository auth(rig.api, rig.tokens, rig.store);
    // A phone given as a number is refused by UserProfile::fromJson, which makes this stored entry
    // unreadable.
    rig.store.set(kProfileKey, Json{{"phone", 912}});
    // Has to be registered before the call that warns. Qt Test also fails the test if the message
    // never comes, so the warning is part of what is checked.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stored profile no longer reads"));
    QVERIFY(!auth.cachedProfile());
    // The bad entry is removed and not just skipped, so it is not met again on the next read.
    QVERIFY(rig.store.get(kProfileKey).is_null());
}

void TestAuthRepository::acceptedCodeWithFailedProfileFetch_data()
{
    QTest::addColumn<int>("refreshStatus"); // 0: /me answers 500 and no refresh happens
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("profile answer 500: signed in without a profile") << 0 << true;
    QTest::newRow("refresh refused: tokens gone, the failure passed on") << 401 << false;
}

// The code is accepted in both rows and the trouble starts at /me. With 0, /me answers 500, which
// says nothing about the tokens, so the sign-in stands. With 401, /me answers 401, the client
// tries to refresh, that is refused with 401 as well, and the tokens are dropped.
void TestAuthRepository::acceptedCodeWithFailedProfileFetch()
{
    QFETCH(int, refreshStatus);
    QFETCH(bool, signedIn);
    TestHttpServer server;
    // The handler captures the row's values by reference; they are declared before the server and
    // so outlive it.
    server.setHandler([&](const TestHttpServer::Request &request, const auto &exchange) {
        if (request.path == "/auth/otp/verify")
            exchange->reply(200, R"({"accessToken":"a1","refreshToken":"r1"})");
        else if (request.path == "/me")
            exchange->reply(refreshStatus ? 401 : 500, R"({"message":"نه"})");
        else
            exchange->reply(refreshStatus, R"({"message":"refused"})");
    });
    ClientRig rig(server.origin());
    AuthRepository auth(rig.api, rig.tokens, rig.store);

    // The device description rides on the code: this build names a Linux computer.
    QFuture<std::optional<UserProfile>> verified = auth.verifyOtp(kPhone, kCode);
    if (signedIn) {
        // Registered after verifyOtp has started but still in time, because the network answers
        // are handled only while resultOf waits.
        QTest::ignoreMessage(QtWarningMsg, "Signed in, but the profile could not be fetched yet");
        QCOMPARE(resultOf(verified), std::optional<UserProfile>());
        QVERIFY(rig.hasTokens());
    } else {
        const auto failure = failureOf<ApiException>(verified);
        QVERIFY(failure);
        QCOMPARE(failure->statusCode(), 401);
        QVERIFY(!rig.hasTokens());
    }
    // The verify call is the first request to arrive, before /me and any refresh, so its body is
    // the one with the device description.
    const Json sent = bodyOf(server.requests.first());
    QCOMPARE(sent.value("device", ""), std::string("کامپیوتر لینوکس"));
    QCOMPARE(sent.value("platform", ""), std::string("Linux"));
    QVERIFY(sent.contains("appVersion"));
    // Holds for both rows: a profile that was not received must leave no entry in the store.
    QVERIFY(rig.store.get(kProfileKey).is_null());
}

// A profile that answers after the account signed out (the store was cleared) must not land in the next
// account's store.
void TestAuthRepository::lateProfileAfterClearingWritesNothing()
{
    TestHttpServer server;
    TestHttpServer::ExchangePtr held;
    // Keeps the exchange without replying, which leaves the request open until the test decides to
    // answer it.
    server.setHandler([&](const auto &, const auto &exchange) { held = exchange; });
    ClientRig rig(server.origin());
    AuthRepository auth(rig.api, rig.tokens, rig.store);
    rig.signIn();

    QFuture<UserProfile> fetched = auth.fetchProfile();
    // The spy may be created after fetchProfile because the server sees the request only once the
    // event loop runs, inside wait().
    QSignalSpy arrived(&server, &TestHttpServer::requestArrived);
    QVERIFY(arrived.wait());
    // The order is the point of the test: the request has reached the server, the store is
    // cleared, and only then does the answer go out. Clearing earlier or replying sooner would not
    // produce a late answer.
    resultOf(auth.forgetLocally());
    held->reply(200, kProfile);
    // The answer itself is a valid 200 profile, so the failure comes from the clearing in between
    // and has its own type, StaleAnswer.
    QVERIFY(failureOf<StaleAnswer>(fetched));
    QVERIFY(rig.store.get(kProfileKey).is_null());
}

// A sign-in finds a store with unsent work in it: it keeps it when the store is the signing account's (or
// nobody's), and otherwise puts the work into the owner's archive and clears the store before the profile is
// stored. A sign-in whose profile is not known cannot be told from another account's.
void TestAuthRepository::signInOfAnotherAccountHandsTheStoreOver_data()
{
    QTest::addColumn<QString>("owner");         // under store_account; empty: none
    QTest::addColumn<QString>("cachedProfile"); // the id of the cached profile; empty: none
    QTest::addColumn<bool>("profileAnswers");
    QTest::addColumn<QString>("archivedFor");   // empty: the store is kept
    // Here the owner u1 equals the id in kProfile, so the unsent work stays where it is.
    QTest::newRow("the same account") << "u1" << "u1" << true << "";
    // Without store_account the id of the cached profile decides who owns the store: u1 keeps it,
    // while u9 further down hands it over.
    QTest::newRow("the same account, an older store") << "" << "u1" << true << "";
    QTest::newRow("nobody's store") << "" << "" << true << "";
    QTest::newRow("another account") << "u9" << "u9" << true << "u9";
    QTest::newRow("another account, an older store") << "" << "u9" << true << "u9";
    // The owner is u1, the same id the other rows sign in with, but the profile request fails.
    // With nothing to compare, the work is archived for u1 instead of being left to an account
    // that may be someone else.
    QTest::newRow("an unknown account") << "u1" << "u1" << false << "u1";
}

// Each row prepares a store with an owner, a cached profile, settings and one unsent task, then
// signs in and looks at where the task ended up.
void TestAuthRepository::signInOfAnotherAccountHandsTheStoreOver()
{
    QFETCH(QString, owner);
    QFETCH(QString, cachedProfile);
    QFETCH(bool, profileAnswers);
    QFETCH(QString, archivedFor);
    TestHttpServer server;
    server.setHandler([&](const TestHttpServer::Request &request, const auto &exchange) {
        if (request.path == "/auth/otp/verify")
            exchange->reply(200, R"({"accessToken":"a1","refreshToken":"r1"})");
        else if (profileAnswers)
            exchange->reply(200, kProfile);
        else
            exchange->reply(500, R"({"message":"نه"})");
    });
    ClientRig rig(server.origin());
    AuthRepository auth(rig.api, rig.tokens, rig.store);
    if (!owner.isEmpty())
        rig.store.set(QStringLiteral("store_account"), owner.toStdString());
    // The phone differs from the one in kProfile on purpose: with id u1 the store is still kept,
    // so accounts are matched by id and not by number.
    if (!cachedProfile.isEmpty())
        rig.store.set(kProfileKey, Json{{"id", cachedProfile.toStdString()}, {"phone", "09120000009"}});
    rig.store.set(QStringLiteral("last_sync"), "2025-03-21T08:00:00.000Z");
    rig.store.set(QStringLiteral("theme_choice"), "dark");
    // The unsent work itself. It is what the archive has to preserve when the store changes hands.
    rig.store.saveTask(testing::makeTask(QStringLiteral("unsent")));

    // In the unknown-account row both warnings are expected from the same sign-in, one for the
    // archive and one for the missing profile.
    if (!archivedFor.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("never reached the service were kept in"));
    if (!profileAnswers)
        QTest::ignoreMessage(QtWarningMsg, "Signed in, but the profile could not be fetched yet");
    const auto profile = resultOf(auth.verifyOtp(kPhone, kCode));
    QCOMPARE(profile.has_value(), profileAnswers);
    // The theme outlives the hand-over in every row, whether the store was kept or cleared.
    QCOMPARE(rig.store.get(QStringLiteral("theme_choice")), Json("dark"));
    if (archivedFor.isEmpty()) {
        QVERIFY(rig.store.task(QStringLiteral("unsent")));
        QCOMPARE(rig.store.get(QStringLiteral("last_sync")), Json("2025-03-21T08:00:00.000Z"));
    } else {
        // The task must be gone from the live store as well as present in the archive, or it could
        // be sent under the new account.
        QVERIFY(!rig.store.task(QStringLiteral("unsent")));
        QVERIFY(rig.store.get(QStringLiteral("last_sync")).is_null());
        // Exactly one archive, filed under the previous owner's id, so that account can be matched
        // with its work again.
        QCOMPARE(unsentArchivesOf(rig.store, archivedFor).size(), 1);
    }
    // After a known sign-in the store belongs to u1. After an unknown one it has no owner, and the
    // previous owner's id must not linger.
    QCOMPARE(auth.storeOwner(), profileAnswers ? QStringLiteral("u1") : QString());
}

QTEST_GUILESS_MAIN(TestAuthRepository)
#include "tst_auth_repository.moc"
