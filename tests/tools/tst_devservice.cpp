// The API client end to end against the development service, started here on a free loopback port.
#include "data/api/api_client.h"
#include "data/api/api_texts.h"
#include "data/api/encrypted_file_secret_store.h"
#include "data/api/token_storage.h"

#include "future_wait.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace vorela;
using vorela::test::failureOf;
using vorela::test::resultOf;

namespace {

// Handed to the service on its command line, so the tests know the code without receiving it. Its
// five digits match the codeLength the service reports.
const QString kCode = QStringLiteral("24680");
const QString kPhone = QStringLiteral("09121234567");

// Throws when the key is missing or its value is not a string, so fields that may be null are
// checked with is_null() instead.
QString text(const Json &value, const char *key)
{
    return QString::fromStdString(value.at(key).get<std::string>());
}

} // namespace

// Runs the client against one service process that all tests share, with one account, one token
// file and one client. Qt Test runs the slots in the order declared, and state carries over: the
// first test relies on nobody having signed in yet, and the deletion of the account comes last.
// Tests that need a session call signIn(), which does nothing while a refresh token is stored.
class TestDevService : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void signInAndProfile();
    void refreshRotatesTokens();
    void sessionsAndAvatar();
    void catalogAnswers304ForItsTag();
    void syncAnswersChangesSince();
    void chatStreamsDataLines();
    void reportIsWrittenFromTheSummary();
    void mediaDownloadsIntoPlace();
    void signOutEndsTheSession();
    void accountDeletionNeedsTheCode();

private:
    ApiClient &client() { return *m_client; }
    void signIn();

    QTemporaryDir m_dir;
    QProcess m_service;
    QString m_origin;
    // Each of these three is built on the one before it, so this order also makes them go away in
    // the reverse, users first.
    std::unique_ptr<EncryptedFileSecretStore> m_store;
    std::unique_ptr<TokenStorage> m_tokens;
    std::unique_ptr<ApiClient> m_client;
};

void TestDevService::initTestCase()
{
    const QString program = QStringLiteral(VORELA_BINARY_DIR "/vorela-devservice");
    QVERIFY2(QFile::exists(program), "build vorela-devservice first");
    m_service.setProgram(program);
    m_service.setArguments({"--port", "0", "--code", kCode, "--stream-delay", "1", "--resend", "0", "--with-parent", "--data", m_dir.filePath("service")});
    // One merged stream, so the address is found whether the service prints it as output or as an
    // error message.
    m_service.setProcessChannelMode(QProcess::MergedChannels);
    m_service.start();
    QVERIFY(m_service.waitForStarted());
    const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"));
    QByteArray output;
    // The 10 s limit applies to each wait for output, not to the whole loop. A failure here leaves
    // initTestCase(), and Qt Test then runs none of the tests.
    while (m_origin.isEmpty()) {
        QVERIFY2(m_service.waitForReadyRead(10000), "the service printed no address");
        output += m_service.readAll();
        if (const auto match = listening.match(QString::fromUtf8(output)); match.hasMatch())
            m_origin = match.captured(1);
    }

    m_store = std::make_unique<EncryptedFileSecretStore>(m_dir.filePath("app/tokens.bin"));
    m_tokens = std::make_unique<TokenStorage>(*m_store);
    // Only the address differs from the defaults, so the tests exercise the client's usual
    // settings.
    ApiClient::Options options = ApiClient::defaultOptions();
    options.baseUrl = QUrl(m_origin);
    m_client = std::make_unique<ApiClient>(*m_tokens, options);
}

void TestDevService::cleanupTestCase()
{
    // A service that does not end within 5 s of the polite request is killed.
    m_service.terminate();
    if (!m_service.waitForFinished(5000))
        m_service.kill();
}

// Goes through the real request and verify calls once, then lets later tests reuse the stored
// tokens. After a sign-out has emptied the store, the next call signs in anew.
void TestDevService::signIn()
{
    if (m_store->readNow().contains("refresh_token"))
        return;
    const Json requested = resultOf(client().post("/auth/otp/request", Json{{"phone", kPhone.toStdString()}}));
    QCOMPARE(requested.at("codeLength").get<int>(), 5);
    const Json tokens = resultOf(client().post(
        "/auth/otp/verify",
        Json{{"phone", kPhone.toStdString()}, {"code", kCode.toStdString()}, {"device", "کامپیوتر لینوکس"},
             {"platform", "Linux"}}));
    // The client was built on this storage, so saving the pair here is what signs its later calls
    // in.
    resultOf(m_tokens->save(text(tokens, "accessToken"), text(tokens, "refreshToken")));
}

void TestDevService::signInAndProfile()
{
    // Holds only while no tokens are stored, which is why this comes before signIn().
    const auto refused = failureOf<ApiException>(client().get("/me"));
    QVERIFY(refused);
    QCOMPARE(refused->statusCode(), 401);

    const auto wrongCode = failureOf<ApiException>(
        client().post("/auth/otp/verify", Json{{"phone", kPhone.toStdString()}, {"code", "00000"}}));
    QVERIFY(wrongCode);
    QVERIFY(!wrongCode->message().isEmpty());

    signIn();
    const Json profile = resultOf(client().get("/me"));
    QCOMPARE(text(profile, "phone"), kPhone);
    // The name is still null because the service started with a fresh data folder and the change
    // below has not been made yet.
    QVERIFY(profile.at("name").is_null());

    // Both fields have the wrong type. The separator in the message shows that more than one
    // complaint was joined, not just the first one reported.
    const auto invalid = failureOf<ApiException>(client().patch("/me", Json{{"name", 5}, {"age", "old"}}));
    QVERIFY(invalid);
    QCOMPARE(invalid->statusCode(), 400);
    QVERIFY(invalid->message().contains(api_texts::messageSeparator()));

    // nullptr is sent as an explicit JSON null, which is not the same as leaving the field out.
    const Json changed = resultOf(client().patch(
        "/me", Json{{"name", "سارا"}, {"birthDate", "1380-01-01"}, {"age", nullptr}, {"education", nullptr}}));
    QCOMPARE(text(changed, "name"), QString("سارا"));
    QCOMPARE(text(changed, "birthDate"), QString("1380-01-01"));
}

// A refused access token is refreshed once (the service rotates the refresh token) and the call repeated.
void TestDevService::refreshRotatesTokens()
{
    signIn();
    const SecretMap before = m_store->readNow();
    // Spoils only the access token; with the true refresh token still there, the client has what
    // it needs to recover.
    m_store->writeNow({{"access_token", "no-longer-valid"}, {"refresh_token", before.value("refresh_token")}});
    QSignalSpy expired(&client(), &ApiClient::sessionExpired);

    QCOMPARE(text(resultOf(client().get("/me")), "phone"), kPhone);
    const SecretMap after = m_store->readNow();
    QVERIFY(after.value("access_token") != "no-longer-valid");
    QVERIFY(after.value("refresh_token") != before.value("refresh_token"));

    // The used refresh token no longer works.
    const auto reused = failureOf<ApiException>(client().post("/auth/refresh",
        Json{{"refreshToken", before.value("refresh_token").toStdString()}}));
    QVERIFY(reused);
    QCOMPARE(reused->statusCode(), 401);
    // Neither the renewal nor the 401 for the reused token, which was sent by hand, may announce
    // an expired session.
    QCOMPARE(expired.size(), 0);
}

void TestDevService::sessionsAndAvatar()
{
    signIn();
    const Json sessions = resultOf(client().get("/me/sessions"));
    QVERIFY(sessions.is_array());
    int current = 0;
    // Adds one for each session marked current: none or two would both fail the comparison below.
    for (const Json &session : sessions)
        current += session.at("isCurrent").get<bool>() ? 1 : 0;
    QCOMPARE(current, 1);
    // The last session listed is expected to be the one signIn() opened, with the platform it
    // sent.
    QCOMPARE(text(sessions.back(), "platform"), QString("Linux"));

    // The length is given because the bytes are not text: 4 at the front, 17 of words, 2 at the
    // end and the literal's closing zero make 24. The picture that comes back must hold that zero
    // byte too.
    const QByteArray jpeg("\xFF\xD8\xFF\xE0 a small picture \xFF\xD9", 24);
    resultOf(client().post("/me/avatar", QList<MultipartPart>{{"file", "avatar.jpg", "image/jpeg", jpeg}}));
    const Json profile = resultOf(client().get("/me"));
    QVERIFY(profile.at("avatarUrl").is_string());
    const QString saved = resultOf(client().download(text(profile, "avatarUrl"), m_dir.filePath("avatar.jpg")));
    QFile picture(saved);
    QVERIFY(picture.open(QIODevice::ReadOnly));
    QCOMPARE(picture.readAll(), jpeg);

    resultOf(client().del("/me/avatar"));
    QVERIFY(resultOf(client().get("/me")).at("avatarUrl").is_null());

    // Encoded, the id becomes "no%2Fsuch%20id", so its slash does not split the path and the
    // service gets to look the id up.
    const auto unknown = failureOf<ApiException>(client().del("/me/sessions/" + QUrl::toPercentEncoding("no/such id")));
    QVERIFY(unknown);
    QCOMPARE(unknown->statusCode(), 404);
}

void TestDevService::catalogAnswers304ForItsTag()
{
    ApiRequest request;
    request.path = "/catalog";
    request.query = {{"spaces", "daily,study"}};
    // Names 304 as an answer to be returned, so that the second request below can be examined as a
    // response.
    request.acceptedStatuses = {304};
    const HttpResponse first = resultOf(client().send(request));
    QCOMPARE(first.status, 200);
    const QByteArray tag = first.header("etag");
    QVERIFY(!tag.isEmpty());
    const Json items = ApiClient::decodeBody(first);
    QVERIFY(items.is_array() && !items.empty());

    request.headers = {{"If-None-Match", tag}};
    const HttpResponse second = resultOf(client().send(request));
    QCOMPARE(second.status, 304);
    QVERIFY(second.body.isEmpty());

    // The tag header is still on the request, but it belongs to the answer for both spaces, so
    // this narrower query is expected to bring a body.
    request.query = {{"spaces", "study"}};
    const Json study = ApiClient::decodeBody(resultOf(client().send(request)));
    for (const Json &item : study)
        QCOMPARE(text(item, "space"), QString("study"));
}

void TestDevService::syncAnswersChangesSince()
{
    signIn();
    const Json task{{"id", "task-1"}, {"space", "daily"}, {"title", "ورزش صبح"}, {"date", "2025-03-21"}};
    const Json note{{"id", "note-1"}, {"date", "2025-03-21"}, {"text", "یادداشت"}};
    // A null `since` stands for a first sync. The answer must hold the records just sent, and its
    // serverTime is the mark for the next call.
    Json body{{"since", nullptr}, {"spaces", {"daily", "study"}}, {"tasks", {task}}, {"categories", Json::array()},
              {"notes", {note}}, {"transactions", Json::array()}, {"books", Json::array()}};
    const Json first = resultOf(client().post("/sync", body));
    // Braces around a single value make a one-element array here, so whole lists are compared, not
    // one record.
    QCOMPARE(first.at("tasks"), (Json{task}));
    QCOMPARE(first.at("notes"), (Json{note}));
    QVERIFY(first.at("serverTime").is_string());

    // Asks from the first answer's time and sends nothing new, so neither record may come back.
    body["since"] = first["serverTime"];
    body["tasks"] = Json::array();
    body["notes"] = Json::array();
    const Json second = resultOf(client().post("/sync", body));
    QVERIFY(second.at("tasks").empty());
    QVERIFY(second.at("notes").empty());
    // Compared as text, which follows time as long as both stamps are written in the same
    // fixed-width form.
    QVERIFY(text(second, "serverTime") > text(first, "serverTime"));

    // The innermost braces are one task with a title and no id, which the service must refuse as a
    // whole request.
    const auto malformed = failureOf<ApiException>(client().post("/sync", Json{{"tasks", {{{"title", "no id"}}}}}));
    QVERIFY(malformed);
    QCOMPARE(malformed->statusCode(), 400);
}

void TestDevService::chatStreamsDataLines()
{
    signIn();
    std::unique_ptr<ApiStream> stream(
        client().stream(ApiRequest::withJson("POST", "/ai/chat", Json{{"message", "سلام"}, {"space", "daily"}})));
    QStringList deltas;
    // Connected before start(), as is the spy below, so no line and no end of the stream can be
    // missed.
    connect(stream.get(), &ApiStream::lineReceived, this, [&](const QByteArray &line) {
        if (!line.startsWith("data:"))
            return;
        // Skips the 5 characters of "data:"; a space after them does no harm, since the JSON
        // parser ignores leading blanks.
        const Json event = Json::parse(line.mid(5).toStdString());
        deltas << text(event, "delta");
    });
    QSignalSpy finished(stream.get(), &ApiStream::finished);
    stream->start();
    QVERIFY(finished.wait(10000));
    // The pieces are joined first because the quoted greeting may be split between two of them.
    QVERIFY(deltas.join(QString()).contains(QStringLiteral("«سلام»")));

    const Json history = resultOf(client().get("/ai/history"));
    // The question is expected one before the last entry, with the reply after it.
    QCOMPARE(text(history[history.size() - 2], "content"), QString("سلام"));
    resultOf(client().del("/ai/history"));
    QVERIFY(resultOf(client().get("/ai/history")).empty());
}

// The report is written from the summary sent, and streams in pieces that break inside words and lines.
void TestDevService::reportIsWrittenFromTheSummary()
{
    signIn();
    // The figures are chosen to be recognised in the text: 66.4 must appear as 66, done as 15 and
    // notDone as 7. The second task, with 1 of 5 done, is the one the numbered advice must name.
    const Json summary{{"space", "daily"}, {"period", "week"}, {"rangeLabel", "هفته ۱۹ مهر تا ۲۵ مهر"},
                       {"percent", 66.4}, {"previousPercent", nullptr}, {"done", 15}, {"inProgress", 2},
                       {"notDone", 7}, {"activeDays", 5}, {"countedDays", 5}, {"bestStreak", 2},
                       {"spentMinutes", 0}, {"bestWeekday", "شنبه (90٪)"}, {"weakWeekday", "جمعه (40٪)"},
                       {"tasks", Json::array({Json{{"title", "نماز صبح"}, {"planned", 5}, {"done", 4}},
                                              Json{{"title", "مطالعه کتاب"}, {"planned", 5}, {"done", 1}}})}};
    std::unique_ptr<ApiStream> stream(client().stream(ApiRequest::withJson("POST", "/ai/report", summary)));
    QStringList deltas;
    connect(stream.get(), &ApiStream::lineReceived, this, [&](const QByteArray &line) {
        if (line.startsWith("data:"))
            deltas << text(Json::parse(line.mid(5).toStdString()), "delta");
    });
    QSignalSpy finished(stream.get(), &ApiStream::finished);
    stream->start();
    QVERIFY(finished.wait(10000));
    // Nothing may be left over, so the stream has to end on a complete line.
    QCOMPARE(stream->unfinishedLine(), QByteArray());
    const QString report = deltas.join(QString());
    for (const char *part : {"## گزارش پیشرفت هفته ۱۹ مهر تا ۲۵ مهر", "سرویس توسعه", "66٪", "15 کار", "7 کار",
                             "شنبه (90٪)", "جمعه (40٪)", "- نماز صبح: 4 از 5", "1. برای «مطالعه کتاب»"})
        QVERIFY2(report.contains(QString::fromUtf8(part)), part);
    // Some piece ends inside a word, and some inside a line.
    const bool midWord = std::any_of(deltas.cbegin(), deltas.cend() - 1, [](const QString &piece) {
        // The range stops before the last piece, whose end is the end of the report and not a
        // break. It needs at least one piece, which the text checks above have already shown.
        return piece.back().isLetter();
    });
    // A line break inside a piece that does not end with one means the piece carries the beginning
    // of a further line: "one\ntw" counts, "one\n" does not.
    const bool midLine = std::any_of(deltas.cbegin(), deltas.cend(), [](const QString &piece) {
        return piece.contains(QLatin1Char('\n')) && !piece.endsWith(QLatin1Char('\n'));
    });
    QVERIFY(midWord && midLine);
}

void TestDevService::mediaDownloadsIntoPlace()
{
    const Json sounds = resultOf(client().get("/media/sounds"));
    QVERIFY(!sounds.empty());
    const QString url = text(sounds[0], "url");
    // Nothing in this test creates Documents/sounds, so the download has to make the folders
    // itself.
    const QString target = m_dir.filePath("Documents/sounds/" + text(sounds[0], "id") + ".wav");
    double last = -1;
    QCOMPARE(resultOf(client().download(url, target, [&](double part) { last = part; })),
             QFileInfo(target).absoluteFilePath());
    QCOMPARE(QFileInfo(target).size(), qint64(sounds[0].at("sizeBytes").get<qint64>()));
    // The partial file must be gone once the finished one is in place, and the last progress
    // reported must be exactly 1.
    QVERIFY(!QFile::exists(target + ".part"));
    QCOMPARE(last, 1.0);
}

void TestDevService::signOutEndsTheSession()
{
    signIn();
    const QString refresh = m_store->readNow().value("refresh_token");
    // Posted by hand, so the service ends the session while the client's store still holds both
    // tokens. The next call is therefore refused, and so is the refresh that follows it.
    resultOf(client().post("/auth/logout", Json{{"refreshToken", refresh.toStdString()}}));
    QSignalSpy expired(&client(), &ApiClient::sessionExpired);
    const auto refused = failureOf<ApiException>(client().get("/me"));
    QVERIFY(refused);
    QCOMPARE(refused->statusCode(), 401);
    // The signal may come before the failed call is seen or shortly after, so both orders are
    // accepted.
    QVERIFY(expired.size() == 1 || expired.wait());
    QVERIFY(m_store->readNow().isEmpty()); // the refused refresh deleted the tokens
}

void TestDevService::accountDeletionNeedsTheCode()
{
    signIn();
    const Json requested = resultOf(client().post("/me/account/delete/request")); // no body at all
    QCOMPARE(requested.at("codeLength").get<int>(), 5);
    const auto wrong = failureOf<ApiException>(client().post("/me/account/delete", Json{{"code", "99999"}}));
    QVERIFY(wrong);
    // A wrong code gives 400, not the 401 of a missing session, and leaves the account in place
    // for the right code below.
    QCOMPARE(wrong->statusCode(), 400);
    resultOf(client().post("/me/account/delete", Json{{"code", kCode.toStdString()}}));

    // The store has not been cleared by this test, so the 401 shows that the service no longer
    // honours the deleted account's tokens.
    const auto gone = failureOf<ApiException>(client().get("/me/sessions"));
    QVERIFY(gone);
    QCOMPARE(gone->statusCode(), 401);
}

// Runs with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TestDevService)
#include "tst_devservice.moc"
