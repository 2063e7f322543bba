// The privacy page's device list and the account-deletion steps over the real account repository: against the
// development service (list, close one, close the others, request a code) and against a scripted server for
// the answers that go wrong (a record that does not read, a list that is not one, a broken connection, a code
// length the page cannot take). A deletion the service confirms signs this device out even when its page was
// closed before the answer came.

#include "core/messages.h"
#include "data/api/token_storage.h"
#include "data/repositories/auth_repository.h"
#include "state/settings/account_pages.h"
#include "state/shared/session_controller.h"

#include "client_rig.h"
#include "dev_service_process.h"
#include "future_wait.h"
#include "services_rig.h"
#include "test_http_server.h"

#include <QtTest>

using namespace vorela;
using vorela::test::ClientRig;
using vorela::test::resultOf;
using vorela::test::TestHttpServer;

namespace {

const QString kCode = QStringLiteral("13579");
const QString kPhone = QStringLiteral("09350000002");

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QString sessionRecord(const char *id, bool current, bool withCreatedAt = true)
{
    return QStringLiteral(R"({"id":"%1","device":"Pixel","platform":"Android","appVersion":"1.2.0","ip":"10.0.0.7",%2"lastSeenAt":"2026-12-15T08:30:00Z","isCurrent":%3})")
        .arg(QLatin1String(id),
             withCreatedAt ? QStringLiteral(R"("createdAt":"2026-12-01T10:00:00Z",)") : QString(),
             current ? QStringLiteral("true") : QStringLiteral("false"));
}

// A registry on `origin`, signed in with stored tokens (the session restores them from the event loop).
struct SignedInRig
{
    std::unique_ptr<test::ServicesRig> rig;

    explicit SignedInRig(const QString &origin)
    {
        qputenv("VORELA_API_BASE_URL", origin.toUtf8());
        rig = std::make_unique<test::ServicesRig>();
        auto secrets = std::make_unique<test::MemorySecretStore>();
        secrets->map = {{QStringLiteral("access_token"), QStringLiteral("a1")},
                        {QStringLiteral("refresh_token"), QStringLiteral("r1")}};
        rig->services->setSecretStoreForTesting(std::move(secrets));
    }
    Services &services() { return *rig->services; }
};

} // namespace

class TestAccountPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.start({"--code", kCode, "--resend", "0"}), qPrintable(m_service.error()));
    }
    void cleanup() { qunsetenv("VORELA_API_BASE_URL"); }

    // Three devices of one account: the list marks this one, closing another leaves two, closing the others one.
    void devicesAgainstTheService()
    {
        qputenv("VORELA_API_BASE_URL", m_service.origin().toUtf8());
        test::ServicesRig rig;
        AuthRepository auth(rig.services->api(), rig.services->tokens(), *rig.store);
        resultOf(auth.requestOtp(kPhone));
        QVERIFY(resultOf(auth.verifyOtp(kPhone, kCode)));
        ClientRig second(m_service.origin());
        ClientRig third(m_service.origin());
        for (ClientRig *other : {&second, &third}) {
            AuthRepository otherAuth(other->api, other->tokens, other->store);
            resultOf(otherAuth.requestOtp(kPhone));
            QVERIFY(resultOf(otherAuth.verifyOtp(kPhone, kCode)));
        }

        QSignalSpy messages(&Messages::instance(), &Messages::messageRequested);
        SessionList list(*rig.services);
        list.load();
        QVERIFY(list.loading());
        QTRY_VERIFY(list.loaded());
        QVERIFY(!list.loading());
        QCOMPARE(list.list().size(), 3);
        QVERIFY(list.hasOthers());
        const QVariantList tiles = list.sessions();
        const auto current = std::find_if(tiles.cbegin(), tiles.cend(),
                                          [](const QVariant &t) { return t.toMap().value("current").toBool(); });
        QVERIFY(current != tiles.cend());
        QCOMPARE(current->toMap().value("activity").toString(), u("همین گوشی — فعال"));
        QVERIFY(current->toMap().value("details").toString().startsWith(u("\u2068Linux\u2069 • نسخه ")));
        QVERIFY(current->toMap().value("signedIn").toString().startsWith(u("ورود: ")));

        const auto other = std::find_if(list.list().cbegin(), list.list().cend(),
                                        [](const SessionInfo &s) { return !s.isCurrent; });
        list.close(other->id);
        QTRY_COMPARE(list.list().size(), 2);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.takeFirst().at(0).toString(), u("دستگاه از حساب خارج شد"));

        list.closeOthers();
        QTRY_COMPARE(list.list().size(), 1);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.takeFirst().at(0).toString(), u("۱ دستگاه از حساب خارج شد"));
        QVERIFY(!list.hasOthers());
        QVERIFY(list.error().isEmpty());
    }

    // Every failed load ends with the error line and no spinner; the last good list stays, and a later good
    // answer clears the line.
    void failedLoadsSayWhy_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("error");
        const QString general = boundary::generalFailureText();
        QTest::newRow("a record without createdAt") << 200 << "[" + sessionRecord("s1", true, false) + "]" << general;
        QTest::newRow("not a list") << 200 << R"({"sessions":[]})" << general;
        QTest::newRow("not JSON") << 200 << "<html>" << u("خطا در ارتباط با سرور"); // the client's own text
        QTest::newRow("the service refuses")
            << 403 << QString::fromUtf8(R"({"message":"دسترسی نداری"})") << u("دسترسی نداری");
    }
    void failedLoadsSayWhy()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, error);
        TestHttpServer server;
        bool good = true;
        server.setHandler([&](const TestHttpServer::Request &, const TestHttpServer::ExchangePtr &exchange) {
            if (good)
                exchange->reply(200, ("[" + sessionRecord("s1", true) + "," + sessionRecord("s2", false) + "]").toUtf8());
            else
                exchange->reply(status, body.toUtf8());
        });
        SignedInRig rig(server.origin());
        SessionList list(rig.services());
        list.load();
        QTRY_VERIFY(list.loaded());
        QCOMPARE(list.list().size(), 2);

        good = false;
        list.load();
        QTRY_VERIFY(!list.loading());
        QCOMPARE(list.error(), error);
        QCOMPARE(list.list().size(), 2);
        QVERIFY(list.hasOthers());

        good = true;
        list.load();
        QTRY_VERIFY(list.error().isEmpty());
    }

    // A first load that fails leaves no spinner: the page shows the line instead.
    void firstLoadFailing()
    {
        TestHttpServer server;
        server.setHandler([](const TestHttpServer::Request &, const TestHttpServer::ExchangePtr &exchange) {
            exchange->reply(200, ("[" + sessionRecord("s1", true, false) + "]").toUtf8());
        });
        SignedInRig rig(server.origin());
        SessionList list(rig.services());
        list.load();
        QTRY_VERIFY(!list.error().isEmpty());
        QVERIFY(!list.loaded());
        QVERIFY(!list.loading());
    }

    // A close the service refuses, or whose connection breaks, shows a message and asks for the list again.
    void failedClosesReload()
    {
        TestHttpServer server;
        int lists = 0;
        server.setHandler([&](const TestHttpServer::Request &request, const TestHttpServer::ExchangePtr &exchange) {
            if (request.method == "GET") {
                ++lists;
                exchange->reply(200, ("[" + sessionRecord("s1", true) + "," + sessionRecord("s2", false) + "]").toUtf8());
            } else if (request.path == "/me/sessions/s2") {
                exchange->reply(404, QString::fromUtf8(R"({"message":"این دستگاه دیگر نیست"})").toUtf8());
            } else {
                exchange->cut();
            }
        });
        SignedInRig rig(server.origin());
        QSignalSpy messages(&Messages::instance(), &Messages::messageRequested);
        SessionList list(rig.services());
        list.load();
        QTRY_VERIFY(list.loaded());

        list.close(QStringLiteral("s2"));
        QTRY_COMPARE(lists, 2);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.takeFirst().at(0).toString(), u("این دستگاه دیگر نیست"));

        list.closeOthers();
        QTRY_COMPARE(lists, 3);
        QCOMPARE(messages.size(), 1);
        QVERIFY(boundary::writtenForTheUser(messages.takeFirst().at(0).toString()));
        QTRY_VERIFY(!list.loading());
    }

    // The code field keeps digits of any script, at most the code's length.
    void codeField()
    {
        qputenv("VORELA_API_BASE_URL", m_service.origin().toUtf8());
        test::ServicesRig rig;
        AuthRepository auth(rig.services->api(), rig.services->tokens(), *rig.store);
        resultOf(auth.requestOtp(kPhone));
        QVERIFY(resultOf(auth.verifyOtp(kPhone, kCode)));
        AccountDeletion deletion(*rig.services);
        QCOMPARE(deletion.filterCode(QStringLiteral("123")), QString()); // no code sent yet
        deletion.sendCode();
        QVERIFY(!deletion.busy()); // not understood yet: nothing is sent
        deletion.setUnderstood(true);
        deletion.sendCode();
        QVERIFY(deletion.busy());
        QTRY_VERIFY(deletion.codeSent());
        QVERIFY(!deletion.busy());
        QCOMPARE(deletion.codeLength(), kCode.size());
        QCOMPARE(deletion.codeHint(), u("کد ۵ رقمی"));
        deletion.setUnderstood(false);
        QVERIFY(deletion.understood()); // locked once the code was sent
        QCOMPARE(deletion.filterCode(u("۱a2٣ 4-56789")), QStringLiteral("12345"));
        QCOMPARE(deletion.filterCode(u("abc")), QString());

        QSignalSpy messages(&Messages::instance(), &Messages::messageRequested);
        deletion.deleteAccount(u("۱۲۳۴"));
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.takeFirst().at(0).toString(), u("کد ۵ رقمی را کامل وارد کن"));
        QVERIFY(!deletion.busy()); // nothing was sent
    }

    // Whatever goes wrong with a request, the page ends not busy and says so; a code length the page cannot
    // take opens no code field.
    void failuresEndBusy_data()
    {
        QTest::addColumn<QByteArray>("step"); // "request" or "delete"
        QTest::addColumn<int>("status");      // 0: the connection is cut
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("request: connection cut") << QByteArray("request") << 0 << QByteArray();
        QTest::newRow("request: codeLength is text") << QByteArray("request") << 200 << QByteArray(R"({"codeLength":"6"})");
        QTest::newRow("request: no codeLength") << QByteArray("request") << 200 << QByteArray("{}");
        QTest::newRow("request: codeLength 0") << QByteArray("request") << 200 << QByteArray(R"({"codeLength":0})");
        QTest::newRow("request: codeLength -4") << QByteArray("request") << 200 << QByteArray(R"({"codeLength":-4})");
        QTest::newRow("request: codeLength 13") << QByteArray("request") << 200 << QByteArray(R"({"codeLength":13})");
        QTest::newRow("delete: connection cut") << QByteArray("delete") << 0 << QByteArray();
        QTest::newRow("delete: not JSON") << QByteArray("delete") << 200 << QByteArray("<html>");
        QTest::newRow("delete: wrong code") << QByteArray("delete") << 400
                                            << QString::fromUtf8(R"({"message":"کد اشتباه است"})").toUtf8();
    }
    void failuresEndBusy()
    {
        QFETCH(QByteArray, step);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        TestHttpServer server;
        server.setHandler([&](const TestHttpServer::Request &request, const TestHttpServer::ExchangePtr &exchange) {
            const bool failing = request.path == (step == "request" ? "/me/account/delete/request" : "/me/account/delete");
            if (!failing)
                exchange->reply(200, R"({"codeLength":6})");
            else if (status == 0)
                exchange->cut();
            else
                exchange->reply(status, body);
        });
        SignedInRig rig(server.origin());
        QTRY_VERIFY(rig.services().session().isLoggedIn());
        QSignalSpy messages(&Messages::instance(), &Messages::messageRequested);
        AccountDeletion deletion(rig.services());
        deletion.setUnderstood(true);
        deletion.sendCode();
        QTRY_VERIFY(!deletion.busy());
        if (step == "request") {
            QVERIFY(!deletion.codeSent());
            QCOMPARE(messages.size(), 1);
            QVERIFY(boundary::writtenForTheUser(messages.takeFirst().at(0).toString()));
            return;
        }
        QVERIFY(deletion.codeSent());
        messages.clear();
        QSignalSpy deleted(&deletion, &AccountDeletion::accountDeleted);
        deletion.deleteAccount(QStringLiteral("123456"));
        QVERIFY(deletion.busy());
        QTRY_VERIFY(!deletion.busy());
        QCOMPARE(messages.size(), 1);
        QVERIFY(boundary::writtenForTheUser(messages.takeFirst().at(0).toString()));
        QCOMPARE(deleted.size(), 0);
        QVERIFY(rig.services().session().isLoggedIn());
    }

    // The page is closed while the service still holds the deletion; when it confirms, this device forgets the
    // account all the same: signed out, tokens gone, no reminder left.
    void deletionCompletesWithoutThePage()
    {
        TestHttpServer server;
        TestHttpServer::ExchangePtr held;
        QByteArray sentBody;
        server.setHandler([&](const TestHttpServer::Request &request, const TestHttpServer::ExchangePtr &exchange) {
            if (request.path == "/me/account/delete") {
                sentBody = request.body;
                held = exchange;
            } else if (request.path == "/me/account/delete/request") {
                exchange->reply(200, R"({"codeLength":6})");
            } else {
                exchange->reply(200, "{}");
            }
        });
        SignedInRig rig(server.origin());
        Services &services = rig.services();
        QTRY_VERIFY(services.session().isLoggedIn());
        rig.rig->reminders->testAlarm();
        QCOMPARE(rig.rig->engine.pendingAlarms().size(), 1);

        auto deletion = std::make_unique<AccountDeletion>(services);
        deletion->setUnderstood(true);
        deletion->sendCode();
        QTRY_VERIFY(deletion->codeSent());
        deletion->deleteAccount(u(" ۱۲۳۴۵۶ "));
        QTRY_VERIFY(held);
        QCOMPARE(sentBody, QByteArray(R"({"code":"123456"})"));
        deletion.reset(); // the user left the page

        QSignalSpy messages(&Messages::instance(), &Messages::messageRequested);
        held->reply(200, "{}");
        QTRY_VERIFY(services.session().isLoggedOut());
        QTRY_VERIFY(rig.rig->engine.pendingAlarms().isEmpty());
        QVERIFY(!resultOf(services.tokens().refreshToken()));
        QCOMPARE(messages.size(), 0); // the goodbye belongs to the page
    }

private:
    test::DevServiceProcess m_service;
};

QTEST_MAIN(TestAccountPages)
#include "tst_account_pages.moc"
