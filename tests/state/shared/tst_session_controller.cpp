// The session controller over the real auth repository and API client, a scripted server, and hooks that record
// what the rest of the program is asked to do when an account leaves.
#include "data/repositories/auth_repository.h"
#include "data/repositories/unsent_archive.h"
#include "state/shared/session_controller.h"

#include "client_rig.h"
#include "future_wait.h"
#include "test_http_server.h"

#include <QDir>
#include <QPromise>
#include <QtTest>

using namespace vorela;
using vorela::test::ClientRig;
using vorela::test::resultOf;
using vorela::test::TestHttpServer;

namespace {

const QByteArray kCached = R"({"id":"u1","phone":"09120000000","name":"سارا","age":30})";
const QByteArray kFresh = R"({"id":"u1","phone":"09120000000","name":"مریم","age":31})";

struct SessionRig
{
    TestHttpServer server;
    ClientRig rig{server.origin()};
    AuthRepository auth{rig.api, rig.tokens, rig.store};
    QStringList log;

    int meStatus = 200;
    QByteArray meBody = kFresh;
    bool holdMe = false;
    TestHttpServer::ExchangePtr heldMe;
    int syncStatus = 200;
    int refreshStatus = 401;
    bool holdFirstCancel = false;
    std::shared_ptr<QPromise<void>> cancelGate;

    SessionRig()
    {
        server.setHandler([this](const TestHttpServer::Request &request, const TestHttpServer::ExchangePtr &exchange) {
            log << QString::fromLatin1(request.method + ' ' + request.path);
            if (request.path == "/me") {
                if (holdMe)
                    heldMe = exchange;
                else
                    exchange->reply(meStatus, meStatus == 200 ? meBody : QByteArray(R"({"message":"x"})"));
            } else if (request.path == "/sync") {
                exchange->reply(syncStatus, "{}");
            } else if (request.path == "/auth/refresh") {
                exchange->reply(refreshStatus, R"({"message":"refused"})");
            } else {
                exchange->reply(200, "{}");
            }
        });
    }

    void storeSignedIn(bool withProfile = true)
    {
        rig.signIn();
        rig.store.set("theme_choice", "light");
        if (withProfile)
            rig.store.set("profile", Json::parse(kCached.toStdString()));
    }
    void addUnsentTask() { rig.store.saveRecord(RecordBox::Tasks, "t1", Json{{"id", "t1"}, {"title", "نان"}}); }
    QStringList unsentFiles() const { return QDir(rig.store.folder()).entryList({"vorela-unsent-*.json"}); }

    SessionHooks hooks()
    {
        SessionHooks hooks;
        hooks.beforeSignOut = [this](bool lastSync) -> QFuture<void> {
            log << (lastSync ? "stop planner, last sync" : "stop planner");
            if (!lastSync)
                return QtFuture::makeReadyFuture();
            // The planner's last sync: what the service accepted is no longer dirty.
            return rig.api.post("/sync", Json{{"tasks", Json::array()}}).then([this](QFuture<Json> sent) {
                try {
                    sent.result();
                    rig.store.clearDirty("dirty_tasks", rig.store.dirtyIds("dirty_tasks"));
                } catch (...) {
                }
            });
        };
        hooks.cancelAllReminders = [this]() -> QFuture<void> {
            log << "cancel reminders";
            if (holdFirstCancel && !cancelGate) {
                cancelGate = std::make_shared<QPromise<void>>();
                cancelGate->start();
                return cancelGate->future();
            }
            return QtFuture::makeReadyFuture();
        };
        hooks.writeUnsentAside = [this](const QString &reason) {
            log << "keep unsent: " + reason;
            writeUnsentAside(rig.store, QDateTime::currentDateTimeUtc(), reason);
        };
        return hooks;
    }

    std::unique_ptr<SessionController> controller(bool connectExpiry = true)
    {
        auto session = std::make_unique<SessionController>(auth, hooks());
        if (connectExpiry)
            QObject::connect(&rig.api, &ApiClient::sessionExpired, session.get(), &SessionController::onSessionExpired);
        return session;
    }
    bool onlyThemeLeft() const { return rig.store.meta().keys() == QStringList{"theme_choice"}; }

    // Signed in with a cached profile and one task unsent, then a controller over it; the log starts once the
    // service's profile shows. The caller returns when this failed.
    void openSignedInWithUnsentTask(std::unique_ptr<SessionController> &session)
    {
        storeSignedIn();
        addUnsentTask();
        session = controller();
        QTRY_COMPARE(session->name(), QStringLiteral("مریم"));
        log.clear();
    }
};

const QStringList kExpiryCleanUp{"stop planner", "cancel reminders", "keep unsent: session expired",
                                 "cancel reminders"};

} // namespace

class TestSessionController : public QObject
{
    Q_OBJECT
private slots:
    void restore_data();
    void restore();
    void signOutInOrder();
    void refusedLastSyncStartsNoSecondCleanUp();
    void expiryActsOnceAndKeepsUnsentWork();
    void lateProfileAfterSignOutChangesNothing();
    void accountDeletionForgetsWithoutTellingAgain();
};

void TestSessionController::restore_data()
{
    QTest::addColumn<bool>("token");
    QTest::addColumn<QByteArray>("cached");
    QTest::addColumn<int>("meStatus");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("name"); // empty: no profile
    QTest::addColumn<bool>("cleanedUp");
    QTest::newRow("no token, a cached profile") << false << kCached << 200 << false << "" << false;
    QTest::newRow("cached profile, offline") << true << kCached << 500 << true << "سارا" << false;
    QTest::newRow("cached profile, then the service's") << true << kCached << 200 << true << "مریم" << false;
    QTest::newRow("nothing cached, offline") << true << QByteArray() << 500 << true << "" << false;
    QTest::newRow("nothing cached, fetched") << true << QByteArray() << 200 << true << "مریم" << false;
    QTest::newRow("cached copy unreadable, fetched") << true << QByteArray(R"({"id":5})") << 200 << true << "مریم"
                                                     << false;
    // A refused refresh deletes the tokens: the restore must not end signed in without them. The expiry signal is
    // ignored while loading and may come before or after the restore's own decision; in these rows it never comes.
    QTest::newRow("nothing cached, refresh refused") << true << QByteArray() << 401 << false << "" << true;
    QTest::newRow("nothing cached, refresh refused, no expiry") << true << QByteArray() << 401 << false << "" << true;
    QTest::newRow("cached profile, refresh refused") << true << kCached << 401 << false << "" << true;
}

void TestSessionController::restore()
{
    QFETCH(bool, token);
    QFETCH(QByteArray, cached);
    QFETCH(int, meStatus);
    QFETCH(bool, signedIn);
    QFETCH(QString, name);
    QFETCH(bool, cleanedUp);
    SessionRig s;
    s.meStatus = meStatus;
    if (token)
        s.rig.signIn();
    s.rig.store.set("theme_choice", "light");
    if (!cached.isEmpty())
        s.rig.store.set("profile", Json::parse(cached.toStdString()));
    s.addUnsentTask();
    if (cached.startsWith(R"({"id":5)"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stored profile no longer reads"));
    if (cleanedUp)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("changes that never reached the service were kept"));

    auto session = s.controller(!QByteArray(QTest::currentDataTag()).endsWith("no expiry"));
    QVERIFY(session->isLoading()); // the first frame shows the spinner
    const auto settled = [&] {
        return !session->isLoading() && !session->isSigningOut() && session->isLoggedIn() == signedIn
            && session->name() == name && (!signedIn || session->hasProfile() == !name.isEmpty());
    };
    QTRY_VERIFY(settled());
    QVERIFY(test::waitFor(session->refreshProfile())); // nothing in flight changes it later
    QTRY_VERIFY(settled());

    QCOMPARE(s.rig.hasTokens(), signedIn);
    if (cleanedUp) {
        QCOMPARE(s.log.filter(QRegularExpression("^(stop|cancel|keep)")), kExpiryCleanUp);
        QVERIFY(s.onlyThemeLeft());
        QCOMPARE(s.unsentFiles().size(), 1);
    } else {
        QVERIFY(!s.log.contains("cancel reminders"));
        QCOMPARE(s.rig.store.dirtyIds("dirty_tasks"), QStringList{"t1"});
    }
}

void TestSessionController::signOutInOrder()
{
    SessionRig s;
    std::unique_ptr<SessionController> session;
    s.openSignedInWithUnsentTask(session);
    if (QTest::currentTestFailed())
        return;
    QSignalSpy changed(session.get(), &SessionController::stateChanged);

    QFuture<void> done = session->logout();
    session->logout(); // a second press joins the first
    QVERIFY(test::waitFor(done));
    QCOMPARE(s.log, (QStringList{"stop planner, last sync", "POST /sync", "cancel reminders", "keep unsent: sign-out",
                                 "POST /auth/logout", "cancel reminders"}));
    QCOMPARE(Json::parse(s.server.requests.last().body.toStdString()), (Json{{"refreshToken", "r1"}}));
    QCOMPARE(changed.size(), 1); // signed in on screen until the clean-up was done
    QVERIFY(session->isLoggedOut() && !session->hasProfile());
    QVERIFY(!s.rig.hasTokens());
    QVERIFY(s.onlyThemeLeft());
    QVERIFY(s.unsentFiles().isEmpty()); // the last sync sent everything
}

// The last sync meets a refused session: its expiry must not start a second clean-up, and what it could not send
// is kept.
void TestSessionController::refusedLastSyncStartsNoSecondCleanUp()
{
    SessionRig s;
    s.storeSignedIn();
    s.meStatus = 500;
    s.addUnsentTask();
    auto session = s.controller();
    QTRY_VERIFY(session->isLoggedIn());
    QTRY_VERIFY(s.log.contains("GET /me"));
    s.log.clear();
    s.syncStatus = 401;
    s.holdFirstCancel = true;
    QSignalSpy expired(&s.rig.api, &ApiClient::sessionExpired);

    QFuture<void> done = session->logout();
    QVERIFY(expired.wait());
    // The sync's failure reaches the sign-out once its answer is read, on a worker: a few turns later.
    QTRY_COMPARE(s.log, (QStringList{"stop planner, last sync", "POST /sync", "POST /auth/refresh", "cancel reminders"}));
    QVERIFY(session->isLoggedIn() && session->isSigningOut()); // still leaving, held at the reminders

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^1 changes that never reached the service were kept"));
    s.cancelGate->finish();
    QVERIFY(test::waitFor(done));
    // No refresh token any more: the service is not told, and the clean-up ran once.
    QCOMPARE(s.log, (QStringList{"stop planner, last sync", "POST /sync", "POST /auth/refresh", "cancel reminders",
                                 "keep unsent: sign-out", "cancel reminders"}));
    QVERIFY(session->isLoggedOut());
    QVERIFY(s.onlyThemeLeft());
    QCOMPARE(s.unsentFiles().size(), 1);
}

void TestSessionController::expiryActsOnceAndKeepsUnsentWork()
{
    SessionRig s;
    std::unique_ptr<SessionController> session;
    s.openSignedInWithUnsentTask(session);
    if (QTest::currentTestFailed())
        return;

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^1 changes that never reached the service were kept"));
    QFuture<void> done = session->onSessionExpired();
    QVERIFY(session->isLoggedOut()); // the login screen comes first
    session->onSessionExpired();
    QVERIFY(test::waitFor(done));
    session->onSessionExpired();
    QCOMPARE(s.log, kExpiryCleanUp);
    QVERIFY(!s.rig.hasTokens());
    QVERIFY(s.onlyThemeLeft());
    QCOMPARE(s.unsentFiles().size(), 1);
}

// A profile that answers after the sign-out neither signs the user back in nor lands in the cleared store.
void TestSessionController::lateProfileAfterSignOutChangesNothing()
{
    SessionRig s;
    s.storeSignedIn();
    s.holdMe = true;
    auto session = s.controller();
    QTRY_VERIFY(s.heldMe);
    QVERIFY(session->isLoggedIn());

    QVERIFY(test::waitFor(session->logout()));
    QVERIFY(session->isLoggedOut());
    QSignalSpy answered(&s.rig.api.network(), &QNetworkAccessManager::finished);
    s.heldMe->reply(200, kFresh);
    QVERIFY(answered.wait());
    QCoreApplication::processEvents();
    QVERIFY(session->isLoggedOut());
    QVERIFY(test::waitFor(session->refreshProfile())); // signed out: asks nothing
    QCOMPARE(s.log.count("GET /me"), 1);
    QVERIFY(s.rig.store.get("profile").is_null());
}

void TestSessionController::accountDeletionForgetsWithoutTellingAgain()
{
    SessionRig s;
    std::unique_ptr<SessionController> session;
    s.openSignedInWithUnsentTask(session);
    if (QTest::currentTestFailed())
        return;

    QVERIFY(test::waitFor(session->onAccountDeleted()));
    QCOMPARE(s.log, (QStringList{"stop planner", "cancel reminders", "cancel reminders"}));
    QVERIFY(session->isLoggedOut());
    QVERIFY(!s.rig.hasTokens());
    QVERIFY(s.onlyThemeLeft());
    QVERIFY(s.unsentFiles().isEmpty());
}

QTEST_GUILESS_MAIN(TestSessionController)
#include "tst_session_controller.moc"
