/*
 * Drives a real ApiClient against scripted local HTTP servers and checks both what the caller gets
 * and what went over the wire. The tests follow a request through token attachment, a 401, the
 * token refresh and the repeat, then through error mapping, time-outs, streams and downloads.
 * Handlers choose their answer by path and bearer token, so the recorded requests and the
 * in-memory token store together show which steps the client took. Handlers and signal spies have
 * to be in place before the request starts, or early events are missed.
 */
#include "data/api/api_client.h"
#include "data/api/api_texts.h"
#include "data/api/token_storage.h"
#include "deployment.h"

#include "future_wait.h"
#include "memory_secret_store.h"
#include "test_http_server.h"

#include <QSslSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace vorela;
using vorela::test::failureOf;
using vorela::test::MemorySecretStore;
using vorela::test::resultOf;
using vorela::test::TestHttpServer;
using vorela::test::waitFor;

namespace {

// One client against one scripted server, with tokens in memory.
struct Rig
{
    TestHttpServer server;
    MemorySecretStore store;
    // Built from the store, so the store must stay declared above it. The client comes last and is
    // destroyed first, while the tokens and the server it works with still exist.
    TokenStorage tokens{store};
    std::unique_ptr<ApiClient> client;

    // The tweak runs after the base address is set and before the client is built, so it can
    // change any option, the address included. A given base replaces the server's origin, for
    // tests that compute addresses without sending anything.
    explicit Rig(const std::function<void(ApiClient::Options &)> &tweak = {}, const QString &base = {})
    {
        ApiClient::Options options = ApiClient::defaultOptions();
        options.baseUrl = QUrl(base.isEmpty() ? server.origin() : base);
        if (tweak)
            tweak(options);
        client = std::make_unique<ApiClient>(tokens, options);
    }

    void signIn(const QString &access = "a1", const QString &refresh = "r1")
    {
        // Fills the map directly instead of going through TokenStorage, so the store's write count
        // stays at zero and later counts show the client's own writes alone.
        store.map = {{"access_token", access}, {"refresh_token", refresh}};
    }
};

Json bodyOf(const TestHttpServer::Request &request)
{
    // The last argument turns exceptions off: a malformed body gives a discarded value, which then
    // fails the comparison in the test instead of throwing through the event loop.
    return Json::parse(request.body.constData(), request.body.constData() + request.body.size(), nullptr, false);
}

QList<TestHttpServer::Request> requestsTo(const TestHttpServer &server, const QByteArray &path)
{
    // Copies in order of arrival; an empty list means the path was not requested.
    QList<TestHttpServer::Request> found;
    for (const auto &request : server.requests) {
        if (request.path == path)
            found << request;
    }
    return found;
}

} // namespace

class TestApiClient : public QObject
{
    Q_OBJECT
private slots:
    void bearerOnlyWhenStored();
    void tokenOnlyForApiOrigin_data();
    void tokenOnlyForApiOrigin();
    void tokenNeverReachesOtherHosts();
    void refreshRepeatsSameRequest_data();
    void refreshRepeatsSameRequest();
    void failureTable_data();
    void failureTable();
    void queuedRefreshesEachUseStoredToken();
    void errorMapping_data();
    void errorMapping();
    void timeouts_data();
    void timeouts();
    void hostileAnswers_data();
    void hostileAnswers();
    void streamReadsLinesAcrossChunks();
    void streamFailures_data();
    void streamFailures();
    void streamCutMidLine();
    void streamEndsOnlyWithItsBody_data();
    void streamEndsOnlyWithItsBody();
    void streamRefreshesAndCancels();
    void downloadGoesThroughPartialFile();
    void downloadFailuresLeaveNothing_data();
    void downloadFailuresLeaveNothing();
    void queryAndPaths();
    void serviceAddressesFollowAMovedOrigin();
};

void TestApiClient::bearerOnlyWhenStored()
{
    Rig rig;
    rig.server.setHandler([](const auto &, const auto &exchange) { exchange->reply(200, R"({"ok":true})"); });

    QCOMPARE(resultOf(rig.client->post("/auth/otp/request", Json{{"phone", "0912"}})), (Json{{"ok", true}}));
    // The store is still empty here. The same client sends the token after signIn below, so the
    // token has to be looked up for each request and not once at construction.
    QVERIFY(!rig.server.requests.last().hasHeader("Authorization"));

    rig.signIn("secret-access");
    resultOf(rig.client->get("/me"));
    QCOMPARE(rig.server.requests.last().header("Authorization"), QByteArray("Bearer secret-access"));
}

void TestApiClient::tokenOnlyForApiOrigin_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("sends");
    QTest::newRow("https, same origin") << "https://api.example.com" << "https://api.example.com/me" << true;
    // A missing port counts as the scheme's default, so :443 is the same origin over https.
    QTest::newRow("https, explicit default port") << "https://api.example.com" << "https://api.example.com:443/x" << true;
    QTest::newRow("https, other host") << "https://api.example.com" << "https://cdn.example.com/a.mp3" << false;
    QTest::newRow("https, other port") << "https://api.example.com" << "https://api.example.com:8443/me" << false;
    // The same host over plain http is another origin; sending the token there would expose it on
    // the network.
    QTest::newRow("http to an https base") << "https://api.example.com" << "http://api.example.com/me" << false;
    // Here the origins match, yet the answer is no: outside loopback the token needs https as
    // well.
    QTest::newRow("plain http, not loopback") << "http://api.example.com" << "http://api.example.com/me" << false;
    QTest::newRow("http, loopback base") << "http://127.0.0.1:8080" << "http://127.0.0.1:8080/me" << true;
    // Host names compare without regard to case.
    QTest::newRow("http, localhost base") << "http://localhost:8080" << "http://LOCALHOST:8080/me" << true;
    QTest::newRow("http, loopback, other port") << "http://127.0.0.1:8080" << "http://127.0.0.1:9000/me" << false;
}

void TestApiClient::tokenOnlyForApiOrigin()
{
    QFETCH(QString, base);
    QFETCH(QString, url);
    QFETCH(bool, sends);
    Rig rig({}, base);
    // Asks for the decision alone; no request goes out, so the example hosts are not contacted.
    QCOMPARE(rig.client->sendsTokenTo(QUrl(url)), sends);
}

// A media address on another host gets neither the token nor a refresh; an API redirect to it is refused.
void TestApiClient::tokenNeverReachesOtherHosts()
{
    Rig rig;
    rig.signIn();
    TestHttpServer other;
    // A 401 is the answer that starts a refresh on the API's own origin, so it is the one to try
    // on a foreign host.
    other.setHandler([](const auto &, const auto &exchange) { exchange->reply(401, R"({"message":"cdn says no"})"); });
    rig.server.setHandler([&](const TestHttpServer::Request &request, const auto &exchange) {
        if (request.path == "/moved")
            exchange->reply(302, {}, {{"Location", other.url("/stolen").toUtf8()}});
        else
            exchange->reply(200, "{}");
    });

    ApiRequest media;
    media.path = other.url("/a.mp3");
    // send() hands out the raw TransportError, whereas get() further down reports its failure as
    // an ApiException.
    const auto failure = failureOf<TransportError>(rig.client->send(media));
    QVERIFY(failure);
    QCOMPARE(failure->status(), 401);
    QCOMPARE(other.requests.size(), 1);
    QVERIFY(!other.requests[0].hasHeader("Authorization"));
    // The foreign 401 must not spend the refresh token, even though one is stored.
    QVERIFY(requestsTo(rig.server, "/auth/refresh").isEmpty());

    const auto redirected = failureOf<ApiException>(rig.client->get("/moved"));
    QVERIFY(redirected);
    QCOMPARE(redirected->message(), api_texts::communicationError());
    // The count is still the one from the media request, so the redirect was reported as an error
    // and not followed.
    QCOMPARE(other.requests.size(), 1);
}

void TestApiClient::refreshRepeatsSameRequest_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("GET") << "get";
    QTest::newRow("POST with JSON") << "json";
    QTest::newRow("POST multipart") << "form";
}

void TestApiClient::refreshRepeatsSameRequest()
{
    QFETCH(QString, kind);
    Rig rig;
    rig.signIn("a1", "r1");
    // The handler accepts the new token alone: a1 gets 401, the refresh hands out a2 and r2, and
    // the repeat with a2 succeeds.
    rig.server.setHandler([](const TestHttpServer::Request &request, const auto &exchange) {
        if (request.path == "/auth/refresh")
            exchange->reply(200, R"({"accessToken":"a2","refreshToken":"r2"})");
        else if (request.header("Authorization") == "Bearer a2")
            exchange->reply(200, R"({"done":1})");
        else
            exchange->reply(401, R"({"message":"expired"})");
    });

    QFuture<Json> answer;
    if (kind == "get")
        answer = rig.client->get("/me");
    else if (kind == "json")
        answer = rig.client->post("/sync", Json{{"since", nullptr}, {"tasks", Json::array()}});
    else
        answer = rig.client->post("/me/avatar", QList<MultipartPart>{{"file", "avatar.jpg", "image/jpeg", "\xFF\xD8jpeg"}});
    QCOMPARE(resultOf(answer), (Json{{"done", 1}}));

    // Exactly three: the original, the refresh and one repeat.
    QCOMPARE(rig.server.requests.size(), 3);
    const auto &first = rig.server.requests[0];
    const auto &refresh = rig.server.requests[1];
    const auto &repeat = rig.server.requests[2];
    QCOMPARE(refresh.path, QByteArray("/auth/refresh"));
    // The refresh identifies itself by the refresh token in its body; the expired access token is
    // not sent along.
    QVERIFY(!refresh.hasHeader("Authorization"));
    QCOMPARE(bodyOf(refresh), (Json{{"refreshToken", "r1"}}));
    QCOMPARE(repeat.method, first.method);
    QCOMPARE(repeat.target, first.target);
    // Byte equality matters most for the multipart form: a repeat that built the form anew with
    // another boundary would differ here and in the Content-Type below.
    QCOMPARE(repeat.body, first.body);
    QCOMPARE(repeat.header("Content-Type"), first.header("Content-Type"));
    if (kind == "form") {
        QVERIFY(first.body.contains("name=\"file\"; filename=\"avatar.jpg\""));
        QVERIFY(first.body.contains("Content-Type: image/jpeg\r\n\r\n\xFF\xD8jpeg\r\n"));
    }
    QCOMPARE(repeat.header("Authorization"), QByteArray("Bearer a2"));
    QCOMPARE(rig.store.map, (SecretMap{{"access_token", "a2"}, {"refresh_token", "r2"}}));
    QCOMPARE(rig.store.writes, 1); // both tokens in one write
}

void TestApiClient::failureTable_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("refreshStored");
    QTest::addColumn<int>("refreshStatus"); // 0: the refresh never answers
    QTest::addColumn<QByteArray>("refreshBody");
    QTest::addColumn<int>("repeatStatus");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("tokensKept");
    QTest::addColumn<bool>("expired");

    // The tokens of a successful refresh. Rows that use them with a repeat status other than 200
    // test what happens after the refresh has worked.
    const QByteArray tokens = R"({"accessToken":"a2","refreshToken":"r2"})";
    // Without a refresh token the session is over, so expiry is announced, but the stored access
    // token is left in place.
    QTest::newRow("no refresh token") << "/me" << false << 200 << tokens << 200 << "first" << 401 << true << true;
    // A 401 or 403 from the refresh is a definite refusal: the tokens are erased and the session
    // expires. The caller still sees the message of its own request, not that of the refresh.
    QTest::newRow("refresh 401") << "/me" << true << 401 << QByteArray("{}") << 200 << "first" << 401 << false << true;
    QTest::newRow("refresh 403") << "/me" << true << 403 << QByteArray("{}") << 200 << "first" << 401 << false << true;
    // A server error, like the hanging refresh below, says nothing about the refresh token, so the
    // user stays signed in and a later request can try again.
    QTest::newRow("refresh 500") << "/me" << true << 500 << QByteArray("{}") << 200 << "first" << 401 << true << false;
    QTest::newRow("refresh hangs") << "/me" << true << 0 << QByteArray() << 200 << "first" << 401 << true << false;
    // The refresh answered 200 but its tokens can't be read. The caller gets a communication error
    // without a status, and the old tokens stay.
    QTest::newRow("refresh without tokens")
        << "/me" << true << 200 << QByteArray(R"({"accessToken":5})") << 200 << api_texts::communicationError() << -1
        << true << false;
    // A fresh token refused straight away ends the session; there is no second refresh.
    QTest::newRow("repeat 401") << "/me" << true << 200 << tokens << 401 << "first" << 401 << false << true;
    // From here the repeat's own error reaches the caller in place of the first 401, and the new
    // tokens stay stored.
    QTest::newRow("repeat 403 is its own error")
        << "/me" << true << 200 << tokens << 403 << "repeat 403" << 403 << true << false;
    QTest::newRow("repeat 500 is its own error")
        << "/me" << true << 200 << tokens << 500 << "repeat 500" << 500 << true << false;
    // Under /auth/ a 401 is the answer to the sign-in itself, not a sign of an expired session, so
    // it is passed on without touching the tokens, although the scripted refresh would have
    // succeeded.
    QTest::newRow("401 under /auth/") << "/auth/otp/verify" << true << 200 << tokens << 200 << "first" << 401 << true
                                      << false;
}

void TestApiClient::failureTable()
{
    QFETCH(QString, path);
    QFETCH(bool, refreshStored);
    QFETCH(int, refreshStatus);
    QFETCH(QByteArray, refreshBody);
    QFETCH(int, repeatStatus);
    QFETCH(QString, message);
    QFETCH(int, status);
    QFETCH(bool, tokensKept);
    QFETCH(bool, expired);

    // Short enough for the row whose refresh never answers to end soon.
    Rig rig([](ApiClient::Options &options) { options.receiveTimeoutMs = 500; });
    if (refreshStored)
        rig.signIn("a1", "r1");
    else
        rig.store.map = {{"access_token", "a1"}};
    const SecretMap before = rig.store.map;
    QList<TestHttpServer::ExchangePtr> held;
    rig.server.setHandler([&](const TestHttpServer::Request &request, const TestHttpServer::ExchangePtr &exchange) {
        if (request.path == "/auth/refresh") {
            if (refreshStatus == 0)
                held << exchange;
            else
                exchange->reply(refreshStatus, refreshBody);
        } else if (request.header("Authorization") == "Bearer a2") {
            // The status is part of the message, so the row for 403 expects "repeat 403" and can't
            // be satisfied by the first answer's text.
            exchange->reply(repeatStatus, QByteArray(R"({"message":"repeat )") + QByteArray::number(repeatStatus) + "\"}");
        } else {
            exchange->reply(401, R"({"message":"first"})");
        }
    });
    // Created before the request, so a signal sent before the future finishes is counted too.
    QSignalSpy expiry(rig.client.get(), &ApiClient::sessionExpired);

    const auto failure = failureOf<ApiException>(rig.client->post(path, Json::object()));
    QVERIFY(failure);
    QCOMPARE(failure->message(), message);
    QCOMPARE(failure->statusCode().value_or(-1), status);
    if (tokensKept)
        QVERIFY(!rig.store.map.isEmpty());
    else
        QVERIFY(rig.store.map.isEmpty());
    // In the rows that keep the tokens and have repeat status 200, no refresh succeeded, so the
    // map must be untouched. The rows with 403 and 500 have stored a2 and r2 by now and are left
    // out.
    if (tokensKept && repeatStatus == 200)
        QCOMPARE(rig.store.map, before);
    // The signal may come before or after the future's result, so one already caught counts as
    // well as one still to come.
    if (expired)
        QVERIFY(expiry.count() == 1 || expiry.wait(2000));
    else
        QVERIFY(!expiry.wait(50));
    // One expiry per failed session, not one for each step that noticed it.
    QCOMPARE(expiry.count(), expired ? 1 : 0);
}

// Two requests answered 401 together go through the refresh one after the other, each with the refresh token
// stored at its turn, and both are repeated.
void TestApiClient::queuedRefreshesEachUseStoredToken()
{
    Rig rig;
    rig.signIn("a1", "r1");
    QList<TestHttpServer::ExchangePtr> waiting;
    QStringList refreshTokensSeen;
    rig.server.setHandler([&](const TestHttpServer::Request &request, const TestHttpServer::ExchangePtr &exchange) {
        if (request.path == "/auth/refresh") {
            const QString sent = QString::fromStdString(bodyOf(request)["refreshToken"].get<std::string>());
            refreshTokensSeen << sent;
            // The number in the token goes up by one at each refresh: r1 gives a2 and r2, r2 gives
            // a3 and r3.
            const int next = sent.mid(1).toInt() + 1;
            exchange->reply(200, QStringLiteral(R"({"accessToken":"a%1","refreshToken":"r%1"})").arg(next).toUtf8());
        } else if (request.header("Authorization") == "Bearer a1") {
            waiting << exchange; // hold both until both have arrived
            // Answering both together makes sure that both requests carried a1 and both need a
            // refresh; answered singly, the second might already have been sent with a2.
            if (waiting.size() == 2) {
                for (const auto &held : waiting)
                    held->reply(401, R"({"message":"expired"})");
            }
        } else {
            exchange->reply(200, QByteArray(R"({"path":")") + request.path + "\"}");
        }
    });

    auto a = rig.client->get("/a");
    auto b = rig.client->get("/b");
    QCOMPARE(resultOf(a), (Json{{"path", "/a"}}));
    QCOMPARE(resultOf(b), (Json{{"path", "/b"}}));
    // r1 followed by r2 shows that the refreshes did not overlap and that the second read the
    // store at its turn. Two refreshes at once would both have sent r1.
    QCOMPARE(refreshTokensSeen, (QStringList{"r1", "r2"}));
    QCOMPARE(rig.store.map, (SecretMap{{"access_token", "a3"}, {"refresh_token", "r3"}}));
}

void TestApiClient::errorMapping_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("statusCode"); // -1: none
    QTest::addColumn<QString>("code");   // empty: none
    QTest::addColumn<int>("wait");       // -1: none

    const QString server = api_texts::serverError();
    const QString other = api_texts::communicationError();
    // The wait is cut to whole seconds: 42.9 becomes 42.
    QTest::newRow("message, code and wait") << 429 << QByteArray(R"({"message":"صبر کنید","code":"otp_wait","waitSeconds":42.9})")
                                            << "صبر کنید" << 429 << "otp_wait" << 42;
    // Several messages are joined into one text with the Persian comma.
    QTest::newRow("message list") << 400 << QByteArray(R"({"message":["نام لازم است","سن نادرست است"]})")
                                  << "نام لازم است، سن نادرست است" << 400 << "" << -1;
    // A JSON object without a usable message (missing, null or blank) gives the server error text;
    // the bodies further down that are no JSON object give the communication error text.
    QTest::newRow("empty object") << 500 << QByteArray("{}") << server << 500 << "" << -1;
    QTest::newRow("null message") << 400 << QByteArray(R"({"message":null})") << server << 400 << "" << -1;
    QTest::newRow("blank message") << 400 << QByteArray(R"({"message":"  "})") << server << 400 << "" << -1;
    QTest::newRow("number message") << 400 << QByteArray(R"({"message":5})") << "5" << 400 << "" << -1;
    // A numeric code is turned into text, as is a numeric message in the row above.
    QTest::newRow("numeric code") << 400 << QByteArray(R"({"message":"x","code":17})") << "x" << 400 << "17" << -1;
    QTest::newRow("wait as text") << 429 << QByteArray(R"({"message":"x","waitSeconds":"30"})") << "x" << 429 << "" << 30;
    QTest::newRow("wait not a number") << 429 << QByteArray(R"({"message":"x","waitSeconds":"soon"})") << "x" << 429
                                       << "" << -1;
    // A negative wait counts as none, so no countdown can start below zero.
    QTest::newRow("negative wait") << 429 << QByteArray(R"({"message":"x","waitSeconds":-3})") << "x" << 429 << ""
                                   << -1;
    QTest::newRow("no body") << 500 << QByteArray() << other << 500 << "" << -1;
    QTest::newRow("HTML body") << 502 << QByteArray("<html><body>Bad gateway</body></html>") << other << 502 << ""
                               << -1;
    QTest::newRow("JSON list body") << 400 << QByteArray(R"(["x"])") << other << 400 << "" << -1;
    // A page from a network portal can arrive with status 200. It still fails, and the exception
    // keeps that status.
    QTest::newRow("success that is not JSON") << 200 << QByteArray("<html>portal</html>") << other << 200 << "" << -1;
}

void TestApiClient::errorMapping()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(int, statusCode);
    QFETCH(QString, code);
    QFETCH(int, wait);

    Rig rig;
    rig.server.setHandler([&](const auto &, const auto &exchange) {
        exchange->reply(status, body, {}, body.startsWith('<') ? "text/html" : "application/json");
    });
    const auto failure = failureOf<ApiException>(rig.client->get("/media/sounds"));
    QVERIFY(failure);
    QCOMPARE(failure->message(), message);
    // An absent optional becomes the value the table uses for none, so one comparison covers both
    // presence and content.
    QCOMPARE(failure->statusCode().value_or(-1), statusCode);
    QCOMPARE(failure->code().value_or(QString()), code);
    QCOMPARE(failure->waitSeconds().value_or(-1), wait);
}

void TestApiClient::timeouts_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("connectMs");
    QTest::addColumn<int>("receiveMs");
    QTest::addColumn<QString>("message");
    QTest::newRow("connection refused") << "refused" << 5000 << 5000 << api_texts::noConnection();
    // TCP connects, but the TLS handshake stays open. That still counts as connecting, so the 200
    // ms limit applies and the user is told there is no connection.
    QTest::newRow("connect time-out") << "handshake never ends" << 200 << 5000 << api_texts::noConnection();
    // Here the connection stands, so the same silence is a receive time-out with the other
    // message.
    QTest::newRow("accepts and never answers") << "silent" << 5000 << 300 << api_texts::communicationError();
    // The answer takes longer than the connect time-out allows, which must not matter once connected.
    QTest::newRow("slow answer") << "slow" << 300 << 5000 << QString();
}

void TestApiClient::timeouts()
{
    QFETCH(QString, situation);
    QFETCH(int, connectMs);
    QFETCH(int, receiveMs);
    QFETCH(QString, message);

    TestHttpServer server;
    QString base = server.origin();
    if (situation == "refused") {
        // Port 0 lets the system pick a free port; the server is destroyed at the end of this
        // block, so connecting to that port is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        base = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    } else if (situation == "handshake never ends") {
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS backend");
        server.setSilent(true); // the TLS handshake is never answered: no connection is made
        base = QStringLiteral("https://127.0.0.1:%1").arg(server.port());
    } else if (situation == "silent") {
        server.setSilent(true); // plain http: connected, request sent, nothing comes back
    }
    QList<TestHttpServer::ExchangePtr> held;
    server.setHandler([&](const auto &, const TestHttpServer::ExchangePtr &exchange) {
        held << exchange;
        // 900 ms lies between the slow row's connect limit of 300 ms and its receive limit of 5000
        // ms: a connect timer left running after the connection was made would end the request.
        QTimer::singleShot(900, [exchange] { exchange->reply(200, R"({"late":true})"); });
    });

    MemorySecretStore store;
    TokenStorage tokens(store);
    ApiClient::Options options = ApiClient::defaultOptions();
    options.baseUrl = QUrl(base);
    options.connectTimeoutMs = connectMs;
    options.receiveTimeoutMs = receiveMs;
    ApiClient client(tokens, options);

    QElapsedTimer clock;
    clock.start();
    auto answer = client.get("/sync");
    if (message.isEmpty()) {
        QCOMPARE(resultOf(answer), (Json{{"late", true}}));
        return;
    }
    const auto failure = failureOf<ApiException>(answer);
    QVERIFY(failure);
    QCOMPARE(failure->message(), message);
    // No HTTP answer was received, so there is no status to report.
    QCOMPARE(failure->statusCode(), std::nullopt);
    // Below the 5000 ms of the other limit in each time-out row, so it must be the short limit
    // that ended the request.
    QVERIFY2(clock.elapsed() < 4000, "the time-out did not end the request");
}

void TestApiClient::hostileAnswers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("not JSON") << "garbage" << api_texts::communicationError();
    QTest::newRow("huge body") << "huge" << api_texts::communicationError();
    QTest::newRow("nested at the limit") << "nested64" << QString();
    QTest::newRow("nested past the limit") << "nested" << api_texts::communicationError();
    QTest::newRow("cut before the head") << "cut" << api_texts::communicationError();
    QTest::newRow("cut inside the body") << "short" << api_texts::communicationError();
}

// Each hostile answer gives a clean failure and leaves the stored tokens as they were.
void TestApiClient::hostileAnswers()
{
    QFETCH(QString, answer);
    QFETCH(QString, message);
    // 65,536 bytes: the huge answer of 204,802 bytes exceeds this, while the 40,000 bytes of
    // brackets stay under it, so that row is refused for its depth and not for its size.
    Rig rig([](ApiClient::Options &options) { options.maxBodyBytes = 64 * 1024; });
    rig.signIn();
    const SecretMap before = rig.store.map;
    rig.server.setHandler([&](const auto &, const TestHttpServer::ExchangePtr &exchange) {
        if (answer == "garbage")
            exchange->reply(200, "{not json", {}, "application/json");
        else if (answer == "huge")
            exchange->reply(200, "[" + QByteArray(200 * 1024, ' ') + "]");
        else if (answer == "nested64")
            exchange->reply(200, QByteArray(64, '[') + QByteArray(64, ']'));
        else if (answer == "nested")
            exchange->reply(200, QByteArray(20000, '[') + QByteArray(20000, ']'));
        else if (answer == "cut")
            exchange->cut();
        else {
            // Announces 100 bytes and sends 5, so the loss shows in the length and not merely in
            // the JSON.
            exchange->writeRaw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"a\":");
            exchange->cut();
        }
    });
    auto result = rig.client->get("/app-config");
    QVERIFY(waitFor(result));
    if (message.isEmpty()) {
        QVERIFY(resultOf(result).is_array());
    } else {
        const auto failure = failureOf<ApiException>(result);
        QVERIFY(failure);
        QCOMPARE(failure->message(), message);
    }
    QCOMPARE(rig.store.map, before);
    // Neither a broken answer nor its failure may lead to a token write.
    QCOMPARE(rig.store.writes, 0);
}

void TestApiClient::streamReadsLinesAcrossChunks()
{
    Rig rig;
    rig.signIn();
    TestHttpServer::ExchangePtr held;
    rig.server.setHandler([&](const auto &, const TestHttpServer::ExchangePtr &exchange) {
        held = exchange;
        exchange->beginStream();
    });
    const QByteArray persian = QStringLiteral("سلام").toUtf8();
    std::unique_ptr<ApiStream> stream(rig.client->stream(ApiRequest::withJson("POST", "/ai/chat", Json{{"message", "hi"}})));
    QSignalSpy lines(stream.get(), &ApiStream::lineReceived);
    QSignalSpy finished(stream.get(), &ApiStream::finished);
    QSignalSpy failed(stream.get(), &ApiStream::failed);
    QCoreApplication::processEvents();
    // The wait for start() gives callers time to connect their slots before any line can arrive.
    QVERIFY(rig.server.requests.isEmpty()); // nothing is sent before start()
    stream->start();
    QTRY_VERIFY(held);
    QCOMPARE(rig.server.requests[0].header("Authorization"), QByteArray("Bearer a1"));

    // Each of these letters takes two bytes in UTF-8, so three bytes end in the middle of the
    // second one. Lines have to be assembled as bytes; decoding each chunk by itself would damage
    // the text.
    held->sendChunk("data: {\"delta\":\"" + persian.left(3));
    held->sendChunk(persian.mid(3) + "\"}\n");
    QVERIFY(lines.wait());
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0][0].toByteArray(), "data: {\"delta\":\"" + persian + "\"}");
    // Holds three cases: an empty line, a line whose carriage return is stripped along with the
    // newline, and a tail without a newline.
    held->sendChunk("\ndata: x\r\nunfinished");
    held->endStream();
    QVERIFY(finished.wait());
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[1][0].toByteArray(), QByteArray());
    QCOMPARE(lines[2][0].toByteArray(), QByteArray("data: x"));
    // The tail is not announced as a line; it is kept here for the caller to judge once the stream
    // has finished.
    QCOMPARE(stream->unfinishedLine(), QByteArray("unfinished"));
    QCOMPARE(failed.size(), 0);
}

void TestApiClient::streamFailures_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("status"); // -1: no answer
    QTest::newRow("error status with body") << "500" << int(TransportError::Kind::Status) << 500;
    // The status is 200 because the head had arrived before the line grew too long.
    QTest::newRow("line without end") << "long" << int(TransportError::Kind::TooLarge) << 200;
    QTest::newRow("no data for too long") << "idle" << int(TransportError::Kind::ReceiveTimeout) << 200;
}

void TestApiClient::streamFailures()
{
    QFETCH(QString, situation);
    QFETCH(int, kind);
    QFETCH(int, status);
    Rig rig([](ApiClient::Options &options) {
        // The two chunks of 700 bytes each fit, but the line they form has 1400 and passes this
        // limit, so the check has to cover the buffered line and not the single chunk.
        options.maxLineBytes = 1024;
        // Limits the silence between pieces of data; the idle row sends its head and nothing more.
        options.streamTimeoutMs = 300;
        options.connectTimeoutMs = 5000;
    });
    QList<TestHttpServer::ExchangePtr> held;
    rig.server.setHandler([&](const auto &, const TestHttpServer::ExchangePtr &exchange) {
        held << exchange;
        if (situation == "500") {
            exchange->reply(500, R"({"message":"stream refused"})");
            return;
        }
        exchange->beginStream();
        if (situation == "long") {
            exchange->sendChunk(QByteArray(700, 'x'));
            exchange->sendChunk(QByteArray(700, 'y'));
        }
    });
    std::unique_ptr<ApiStream> stream(rig.client->stream(ApiRequest::withJson("POST", "/ai/report", Json::object())));
    QSignalSpy failed(stream.get(), &ApiStream::failed);
    QSignalSpy finished(stream.get(), &ApiStream::finished);
    stream->start();
    QVERIFY(failed.wait(5000));
    QCOMPARE(finished.size(), 0);
    QVERIFY(stream->error());
    QCOMPARE(int(stream->error()->kind()), kind);
    QCOMPARE(stream->error()->status().value_or(-1), status);
    // On an error status the body is collected as the error's response and not split into lines,
    // so its message can still be shown.
    if (situation == "500")
        QCOMPARE(stream->error()->response()->body, QByteArray(R"({"message":"stream refused"})"));
}

// A stream whose connection drops mid-line fails once, with the complete lines delivered and the broken one
// dropped.
void TestApiClient::streamCutMidLine()
{
    Rig rig;
    rig.server.setHandler([&](const auto &, const TestHttpServer::ExchangePtr &exchange) {
        exchange->beginStream();
        // One complete line and the beginning of a second.
        exchange->sendChunk("data: {\"delta\":\"a\"}\ndata: {\"del");
        exchange->cut();
    });
    std::unique_ptr<ApiStream> stream(rig.client->stream(ApiRequest::withJson("POST", "/ai/chat", Json::object())));
    QSignalSpy lines(stream.get(), &ApiStream::lineReceived);
    QSignalSpy failed(stream.get(), &ApiStream::failed);
    QSignalSpy finished(stream.get(), &ApiStream::finished);
    stream->start();
    QTRY_VERIFY(failed.size() + finished.size() > 0);
    // Waits a little longer for a second signal, so that a stream which ends twice is caught by
    // the counts below.
    QVERIFY(!finished.wait(100) && !failed.wait(1));
    QCOMPARE(failed.size(), 1);
    QCOMPARE(finished.size(), 0);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0][0].toByteArray(), QByteArray(R"(data: {"delta":"a"})"));
}

// A streamed body ends only where its framing says: a chunked one with its last chunk, one with a length after
// that many bytes, one with neither at the peer's orderly close. Every cut before that (closed in order or
// reset, between two lines or inside one) fails the stream, and so do malformed framing and an answer that
// comes compressed although it was asked for without.
void TestApiClient::streamEndsOnlyWithItsBody_data()
{
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n\r\n";
    const QByteArray line = "data: {\"delta\":\"a\"}\n\n"; // 21 bytes
    // 15 is hexadecimal for the 21 bytes of the line.
    const QByteArray chunk = "15\r\n" + line + "\r\n";
    // Sends the same 21 bytes whatever length it announces: 21 makes a whole body, 100 leaves 79
    // bytes missing.
    auto withLength = [&](int length) {
        return "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nContent-Length: " + QByteArray::number(length)
            + "\r\n\r\n" + line;
    };
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("ending"); // "close" in order, "reset", or "keep" (the connection stays open)
    QTest::addColumn<bool>("whole");
    // The connection stays open, so the last chunk alone must end the stream; waiting for the
    // close would hang.
    QTest::newRow("chunked, last chunk") << chunked + chunk + "0\r\n\r\n" << "keep" << true;
    // The chunk extension and the trailer field are read past and do not appear as lines.
    QTest::newRow("chunked, last chunk with a trailer") << chunked + chunk + "0;x=1\r\nX-End: 1\r\n\r\n" << "close" << true;
    QTest::newRow("chunked, no last chunk, closed") << chunked + chunk << "close" << false;
    QTest::newRow("chunked, no last chunk, reset") << chunked + chunk << "reset" << false;
    // 30 is hexadecimal for 48, and 21 bytes follow before the close.
    QTest::newRow("chunked, closed inside a chunk") << chunked + "30\r\n" + line << "close" << false;
    // The zero chunk alone is not enough; the body ends with the empty line after it.
    QTest::newRow("chunked, last chunk without its empty line") << chunked + chunk + "0\r\n" << "close" << false;
    QTest::newRow("length, whole") << withLength(line.size()) << "keep" << true;
    QTest::newRow("length, short, closed") << withLength(100) << "close" << false;
    QTest::newRow("length, short, reset") << withLength(100) << "reset" << false;
    // With neither a length nor chunks, the orderly close is the end of the body, the one case
    // here where closing makes it whole.
    QTest::newRow("no length, closed in order") << QByteArray("HTTP/1.0 200 OK\r\n\r\n") + line << "close" << true;
    QTest::newRow("chunk size not hexadecimal") << chunked + chunk + "1g\r\nx\r\n0\r\n\r\n" << "keep" << false;
    // After the two bytes "ab" a line break is due, but "c" follows.
    QTest::newRow("chunk longer than its size") << chunked + "2\r\nabc\r\n0\r\n\r\n" << "keep" << false;
    // The body has 21 bytes and would satisfy the first header, but the contradiction alone makes
    // the answer fail.
    QTest::newRow("two lengths that disagree")
        << "HTTP/1.1 200 OK\r\nContent-Length: 21\r\nContent-Length: 22\r\n\r\n" + line << "keep" << false;
    QTest::newRow("other transfer coding") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n")
                                                  + chunk + "0\r\n\r\n"
                                           << "keep" << false;
    // The body is plain text in fact; the header is enough to refuse it, since lines can't be
    // split from data said to be compressed.
    QTest::newRow("compressed all the same")
        << "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n" + chunk + "0\r\n\r\n"
        << "keep" << false;
    // The head never ends and the connection stays open, so a limit on the head's size has to stop
    // the read.
    QTest::newRow("head without end") << "HTTP/1.1 200 OK\r\nX-Pad: " + QByteArray(70 * 1024, 'x') << "keep" << false;
    QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n") << "keep" << false;
}

void TestApiClient::streamEndsOnlyWithItsBody()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, ending);
    QFETCH(bool, whole);
    Rig rig;
    QList<TestHttpServer::ExchangePtr> held;
    rig.server.setHandler([&](const auto &, const TestHttpServer::ExchangePtr &exchange) {
        held << exchange;
        exchange->writeRaw(answer);
        // The 50 ms let the answer reach the client first, so the test meets an end after data and
        // not a connection lost at once.
        if (ending == "close")
            QTimer::singleShot(50, [exchange] { exchange->close(); });
        else if (ending == "reset")
            QTimer::singleShot(50, [exchange] { exchange->cut(); });
    });
    std::unique_ptr<ApiStream> stream(rig.client->stream(ApiRequest::withJson("POST", "/ai/report", Json::object())));
    QSignalSpy lines(stream.get(), &ApiStream::lineReceived);
    QSignalSpy failed(stream.get(), &ApiStream::failed);
    QSignalSpy finished(stream.get(), &ApiStream::finished);
    stream->start();
    QTRY_VERIFY_WITH_TIMEOUT(failed.size() + finished.size() > 0, 5000);
    QVERIFY(!finished.wait(100) && !failed.wait(1));
    QCOMPARE(finished.size(), whole ? 1 : 0);
    QCOMPARE(failed.size(), whole ? 0 : 1);
    if (whole) {
        // The line with data and the empty line after it.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0][0].toByteArray(), QByteArray(R"(data: {"delta":"a"})"));
    } else {
        QVERIFY(stream->error());
        QCOMPARE(int(stream->error()->kind()), int(TransportError::Kind::Other));
        // The user is told what any broken connection tells.
        QCOMPARE(ApiClient::toApiException(*stream->error()).message(), api_texts::communicationError());
    }
    // Asked for without compression, so that each piece arrives as it is written.
    QCOMPARE(rig.server.requests.value(0).header("Accept-Encoding"), QByteArray("identity"));
}

void TestApiClient::streamRefreshesAndCancels()
{
    Rig rig;
    rig.signIn("a1", "r1");
    TestHttpServer::ExchangePtr live;
    rig.server.setHandler([&](const TestHttpServer::Request &request, const TestHttpServer::ExchangePtr &exchange) {
        if (request.path == "/auth/refresh") {
            exchange->reply(200, R"({"accessToken":"a2","refreshToken":"r2"})");
        } else if (request.header("Authorization") != "Bearer a2") {
            exchange->reply(401, R"({"message":"expired"})");
        } else {
            live = exchange;
            exchange->beginStream();
            exchange->sendChunk("data: one\n");
        }
    });
    std::unique_ptr<ApiStream> stream(rig.client->stream(ApiRequest::withJson("POST", "/ai/chat", Json::object())));
    QSignalSpy lines(stream.get(), &ApiStream::lineReceived);
    QSignalSpy ended(stream.get(), &ApiStream::finished);
    QSignalSpy failed(stream.get(), &ApiStream::failed);
    stream->start();
    QVERIFY(lines.wait());
    QCOMPARE(lines[0][0].toByteArray(), QByteArray("data: one"));
    // The 401, the refresh and the repeat: a stream goes through the same token renewal as a plain
    // request, and the caller sees nothing of it but the lines of the repeat.
    QCOMPARE(rig.server.requests.size(), 3);
    QCOMPARE(rig.server.requests[2].body, rig.server.requests[0].body);

    // After a cancel the stream stays silent: the server's later line and its orderly end bring
    // neither a line nor finished nor failed, so a caller must not wait for a closing signal.
    stream->cancel();
    live->sendChunk("data: two\n");
    live->endStream();
    QVERIFY(!lines.wait(200));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(ended.size() + failed.size(), 0);
}

void TestApiClient::downloadGoesThroughPartialFile()
{
    QTemporaryDir dir;
    Rig rig;
    rig.signIn();
    TestHttpServer::ExchangePtr held;
    rig.server.setHandler([&](const auto &, const TestHttpServer::ExchangePtr &exchange) {
        held = exchange;
        // Announces 8 bytes and sends 4, which holds the download half done until the test sends
        // the rest.
        exchange->writeRaw("HTTP/1.1 200 OK\r\nContent-Type: audio/ogg\r\nContent-Length: 8\r\n\r\nabcd");
    });
    // The temporary directory is new and has no "sounds" folder, so the download has to create it.
    const QString target = dir.filePath("sounds/s1.ogg");
    QList<double> progress;
    auto done = rig.client->download(rig.server.url("/files/s1.ogg"), target, [&](double part) { progress << part; });
    // Asked for while the first is still running, it joins that download: both futures get the
    // same path, and the server sees a single request.
    auto again = rig.client->download(rig.server.url("/files/s1.ogg"), target); // one download per target

    QTRY_VERIFY(QFileInfo(target + ".part").size() == 4);
    // The target name appears once the file is complete, so whoever finds it can rely on having
    // the whole file.
    QVERIFY(!QFile::exists(target));
    held->writeRaw("efgh");
    QCOMPARE(resultOf(done), QFileInfo(target).absoluteFilePath());
    QCOMPARE(resultOf(again), QFileInfo(target).absoluteFilePath());
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("abcdefgh"));
    QVERIFY(!QFile::exists(target + ".part"));
    QCOMPARE(progress.last(), 1.0);
    QCOMPARE(rig.server.requests.size(), 1);
    QCOMPARE(rig.server.requests[0].header("Authorization"), QByteArray("Bearer a1")); // the API origin
}

void TestApiClient::downloadFailuresLeaveNothing_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("not found") << "404";
    QTest::newRow("reset mid-body") << "cut";
    QTest::newRow("closed mid-body") << "close";
}

void TestApiClient::downloadFailuresLeaveNothing()
{
    QFETCH(QString, situation);
    QTemporaryDir dir;
    Rig rig;
    rig.server.setHandler([&](const auto &, const TestHttpServer::ExchangePtr &exchange) {
        if (situation == "404") {
            exchange->reply(404, R"({"message":"gone"})");
        } else {
            // 4 of 100 bytes are sent before the connection ends, so a partial file may exist by
            // then and must be removed.
            exchange->writeRaw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabcd");
            // The orderly close has to fail just as the reset does, because the announced length
            // was not reached.
            if (situation == "cut")
                exchange->cut();
            else
                exchange->close();
        }
    });
    const QString target = dir.filePath("music/m.mp3");
    const auto failure = failureOf<TransportError>(rig.client->download("/files/m.mp3", target));
    QVERIFY(failure);
    QVERIFY(!QFile::exists(target));
    QVERIFY(!QFile::exists(target + ".part"));
}

void TestApiClient::queryAndPaths()
{
    // An encoded path segment reaches the service as it was encoded (a session id with "/" in it).
    Rig local;
    local.server.setHandler([](const auto &, const auto &exchange) { exchange->reply(200, "{}"); });
    resultOf(local.client->del("/me/sessions/" + QString::fromLatin1(QUrl::toPercentEncoding("a/b c?"))));
    // The encoded slash must stay %2F: decoded, it would split the id into two path segments, and
    // encoding the percent sign again would give %252F.
    QCOMPARE(local.server.requests.last().target, QByteArray("/me/sessions/a%2Fb%20c%3F"));
    QCOMPARE(local.server.requests.last().header("Content-Length"), QByteArray("0")); // no body, and it says so

    Rig rig({}, "https://api.example.com");
    // The comma inside a value is encoded as well.
    QCOMPARE(rig.client->urlFor("/catalog", {{"spaces", "daily,study"}}).toString(QUrl::FullyEncoded),
             QString("https://api.example.com/catalog?spaces=daily%2Cstudy"));
    // A complete address ignores the base, and the new parameter is added to the query it already
    // has.
    QCOMPARE(rig.client->urlFor("https://cdn.example.com/a.mp3?x=1", {{"k", "a b"}}).toString(QUrl::FullyEncoded),
             QString("https://cdn.example.com/a.mp3?x=1&k=a%20b"));
}

// The service's own pages (privacy, installer) follow a development service moved to another port; an address of
// any other origin stays as the deployment set it.
void TestApiClient::serviceAddressesFollowAMovedOrigin()
{
    const QUrl built(QString::fromUtf8(deployment::apiBaseUrl));
    // Addresses move for an http base alone, so there is nothing to test with any other scheme.
    if (built.scheme() != QLatin1String("http"))
        QSKIP("a release build: its addresses are never moved");
    // The environment belongs to the whole process, so the value is kept and put back at the end.
    const QByteArray saved = qgetenv("VORELA_API_BASE_URL");
    QUrl page = built;
    page.setPath(QStringLiteral("/privacy"));
    qputenv("VORELA_API_BASE_URL", "http://127.0.0.1:9555");
    // Scheme, host and port change while the path stays: /privacy now points to port 9555.
    QCOMPARE(ApiClient::serviceAddress(page.toString()), QUrl(QStringLiteral("http://127.0.0.1:9555/privacy")));
    QCOMPARE(ApiClient::serviceAddress(QStringLiteral("https://example.org/privacy")), QUrl("https://example.org/privacy"));
    // An override equal to the built-in base must leave the address as it was.
    qputenv("VORELA_API_BASE_URL", built.toString().toUtf8());
    QCOMPARE(ApiClient::serviceAddress(page.toString()), page);
    qputenv("VORELA_API_BASE_URL", saved);
}

QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_apiclient.moc"
