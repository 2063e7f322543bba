/*
 * Runs a RemoteConfigController against a scripted local HTTP server and compares what it reports
 * before and after the server answers. Each test decides what the store holds under
 * "remote_config" before the controller is built, because the cached values are expected right
 * after construction. A good answer must replace them and be signalled once; a failed one must
 * leave both the config in force and the stored copy as they were.
 */
#include "data/repositories/content_repository.h"
#include "state/shared/remote_config_controller.h"

#include "client_rig.h"
#include "future_wait.h"
#include "test_http_server.h"

#include <QtTest>

using namespace vorela;
using vorela::test::ClientRig;
using vorela::test::resultOf;
using vorela::test::TestHttpServer;

class TestRemoteConfigController : public QObject
{
    Q_OBJECT
private slots:
    void startsFromCacheAndTakesTheAnswer();
    void failedRefreshKeepsWhatIsInForce_data();
    void failedRefreshKeepsWhatIsInForce();
};

void TestRemoteConfigController::startsFromCacheAndTakesTheAnswer()
{
    TestHttpServer server;
    server.setHandler([](const auto &, const auto &exchange) {
        // The quote text has spaces at both ends; the comparison further down expects them
        // trimmed.
        exchange->reply(200, R"({"aiEnabled":false,"supportPhone":"021-1234","minVersion":"1.4.0",)"
                             R"("yearQuote":{"text":"  سال خوبی باشد ","author":"کسی"}})");
    });
    ClientRig rig(server.origin());
    rig.store.set("remote_config", Json{{"minVersion", "1.1.0"}});
    ContentRepository content(rig.api, rig.store);
    RemoteConfigController controller(content);
    // Attached before the event loop first runs, so the signal for the first answer cannot be
    // missed.
    QSignalSpy changed(&controller, &RemoteConfigController::configChanged);

    // The cached copy is in force at once; the service's answer follows from the event loop by itself.
    QCOMPARE(controller.minVersion(), QStringLiteral("1.1.0"));
    // The cached copy has no aiEnabled, so true is what a missing key gives.
    QVERIFY(controller.aiEnabled());
    QVERIFY(changed.wait());
    QVERIFY(!controller.aiEnabled());
    QCOMPARE(controller.supportPhone(), QStringLiteral("021-1234"));
    QCOMPARE(controller.minVersion(), QStringLiteral("1.4.0"));
    QCOMPARE(controller.yearQuoteText(), QStringLiteral("سال خوبی باشد"));
    QCOMPARE(controller.yearQuoteAuthor(), QStringLiteral("کسی"));
    QCOMPARE(server.requests.size(), 1);

    // The same answer again replaces nothing.
    resultOf(controller.refresh());
    // Still the one signal from the first answer.
    QCOMPARE(changed.size(), 1);
}

void TestRemoteConfigController::failedRefreshKeepsWhatIsInForce_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("cached");
    QTest::newRow("first start offline: the default") << 503 << QByteArray("<html>") << false;
    QTest::newRow("offline: the cached copy") << 503 << QByteArray("{}") << true;
    // Status 200, but aiEnabled is a string where a boolean is expected.
    QTest::newRow("an answer that does not read") << 200 << QByteArray(R"({"aiEnabled":"nope"})") << true;
    QTest::newRow("refresh refused") << 401 << QByteArray(R"({"message":"x"})") << true;
}

void TestRemoteConfigController::failedRefreshKeepsWhatIsInForce()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(bool, cached);
    TestHttpServer server;
    // Holds status and answer by reference; both are declared before the server and so outlive it.
    server.setHandler([&](const auto &, const auto &exchange) { exchange->reply(status, answer); });
    ClientRig rig(server.origin());
    // Both values differ from the defaults, true and "0.0.0", so a fall back to those would show.
    const Json stored{{"aiEnabled", false}, {"minVersion", "2.0.0"}};
    if (cached)
        rig.store.set("remote_config", stored);
    ContentRepository content(rig.api, rig.store);
    RemoteConfigController controller(content);
    const RemoteConfig before = controller.config();
    QCOMPARE(before.minVersion, cached ? QStringLiteral("2.0.0") : QStringLiteral("0.0.0"));

    resultOf(controller.refresh());
    QCOMPARE(controller.config(), before);
    if (cached)
        QCOMPARE(rig.store.get("remote_config"), stored);
}

QTEST_GUILESS_MAIN(TestRemoteConfigController)
#include "tst_remote_config_controller.moc"
