// One account at a time, tried on the real components: the window closes every page over the gates when the
// service ends the session or an update is forced, and nothing saved after that reaches the store; a store
// remembers whose it is, so that another account signing in after a start without tokens never sends or sees
// the previous account's records, whose unsent work waits in its own archive for that account's next sign-in.

#include "app/gate_router.h"
#include "app/gate_wiring.h"
#include "core/theme/fonts.h"
#include "data/api/api_client.h"
#include "data/api/token_storage.h"
#include "data/local/local_store.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/planner_repository.h"
#include "data/repositories/unsent_archive.h"
#include "services/permission_service.h"
#include "state/auth/login_texts.h"
#include "state/shared/planner_controller.h"
#include "state/shared/session_controller.h"
#include "state/task/task_editor.h"

#include "app_window_rig.h"
#include "dev_service_process.h"
#include "future_wait.h"
#include "memory_secret_store.h"
#include "planner_records.h"
#include "screen_rig.h"
#include "services_rig.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VorelaPlugin)

using namespace vorela;
using namespace vorela::testing;

namespace {

const QString kToday = QStringLiteral("2026-12-15"); // the rig's clock

// The application root over a fresh registry, its gates following the session, shown at 1000 by 860.
struct Interface : AppWindowRig
{
    explicit Interface(const std::function<void(Interface &)> &prepare) : AppWindowRig(false)
    {
        prepare(*this);
        rig.store->set(QStringLiteral("welcome_done"), true);
        load();
        if (window) {
            window->resize(1000, 860);
            window->show();
        }
    }
    QQuickItem *shown(const QString &name) const { return findShown(name).value(0); }
};

// Signs `phone` in to the rig's service before the window loads, with a complete profile.
void signInFirst(Interface &ui, const QString &phone)
{
    Services &services = *ui.rig.services;
    test::signInToDevService(services.api(), services.tokens(), phone);
    test::resultOf(services.api().patch(QStringLiteral("/me"), Json{{"name", "سارا"}, {"age", 29}}));
}

// A task of today with an alarm at 18:00.
Task alarmTask(const QString &id)
{
    Task task = makeTask(id, QStringLiteral("کار با زنگ"), QStringLiteral("18:00"));
    task.date = kToday;
    task.reminderType = ReminderType::alarm;
    return task;
}

// Signed in to the window's service, the shell shown and the task editor open on a task with an alarm.
void openEditorSignedIn(Interface &ui)
{
    QVERIFY(ui.window);
    QTRY_VERIFY(ui.shown(QStringLiteral("mainShell")));
    QTRY_VERIFY(ui.rig.services->session().hasProfile());
    ui.rig.services->planner().saveTask(alarmTask(QStringLiteral("t")));
    QVERIFY(QMetaObject::invokeMethod(ui.window, "openTaskEditor", Q_ARG(QVariant, QStringLiteral("t")),
                                      Q_ARG(QVariant, kToday), Q_ARG(QVariant, QString())));
    QTRY_COMPARE(ui.depth(), 2);
    QVERIFY(ui.page());
    QCOMPARE(ui.page()->objectName(), QStringLiteral("taskEditor"));
    // A dialog of the page is open too.
    ui.click(ui.find(QStringLiteral("editorDelete")));
    QTRY_VERIFY(ui.findAnywhere(QStringLiteral("confirmText")));
}

// What a save through the planner the screens see now does, and the editor's save on a new page's controller.
void trySavingEverywhere(Interface &ui)
{
    Services &services = *ui.rig.services;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused saving a task")));
    services.planner().saveTask(alarmTask(QStringLiteral("late")));
    TaskEditorController editor; // bound to the registry's planner, as a page's is
    QVERIFY(editor.openNew(kToday));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused saving a task")));
    QCOMPARE(editor.save(QStringLiteral("نوشته پس از خروج"), QString()), int(TaskEditorController::Failed));
}

// A fresh registry over the same store, as a start of the program is: no tokens (a lost token file), the gates
// wired to the new session, which has restored signed out.
struct Start
{
    std::unique_ptr<GateRouter> router;

    explicit Start(test::ServicesRig &rig, PermissionService &permissions)
    {
        if (rig.services)
            Services::setInstance(nullptr);
        rig.services.reset();
        rig.services = std::make_unique<Services>(*rig.store, *rig.reminders, rig.engine, rig.clock);
        rig.services->setSecretStoreForTesting(std::make_unique<test::MemorySecretStore>());
        rig.services->setImageCacheFolder(rig.dir.filePath(QStringLiteral("cache/images")));
        Services::setInstance(rig.services.get());
        router = std::make_unique<GateRouter>(*rig.store, permissions);
        wireGates(*router, *rig.services);
    }
};

// Signs `phone` in as the login page does: code, profile, then the session.
UserProfile signIn(Services &services, const QString &phone)
{
    test::resultOf(services.auth().requestOtp(phone));
    const auto profile =
        test::resultOf(services.auth().verifyOtp(phone, QString::fromLatin1(test::DevServiceProcess::code)));
    if (!profile)
        qFatal("the development service sent no profile");
    services.session().onLoggedIn(profile);
    return *profile;
}

QStringList taskIds(const LocalStore &store)
{
    QStringList ids = store.boxFor(RecordBox::Tasks).keys();
    ids.sort();
    return ids;
}

} // namespace

class TestAccountSeams : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        fonts::load();
        prepareQuickTests();
        QVERIFY2(m_service.start(), qPrintable(m_service.error()));
    }
    void init()
    {
        qputenv("VORELA_API_BASE_URL", m_service.origin().toUtf8());
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/")));
    }

    void sessionEndedWithTheEditorOpen();
    void signOutWithTheEditorOpen();
    void updateForcedWithTheEditorOpen();
    void anotherAccountAfterAStartWithoutTokens();

private:
    QString nextPhone() { return QStringLiteral("0936%1").arg(++m_accounts, 7, 10, QLatin1Char('0')); }
    test::DevServiceProcess m_service;
    int m_accounts = 0;
};

// The task editor is open (with its delete question) when a sync is answered 401 and the refresh is refused:
// the editor and its dialog are gone, the login page says why, and a save tried then stores nothing and arms
// no alarm.
void TestAccountSeams::sessionEndedWithTheEditorOpen()
{
    const QString phone = nextPhone();
    Interface ui([&](Interface &ui) { signInFirst(ui, phone); });
    openEditorSignedIn(ui);
    QPointer<QQuickItem> editorPage = ui.page();
    Services &services = *ui.rig.services;
    QTRY_VERIFY(!ui.rig.engine.pendingAlarms().isEmpty()); // the task's alarm is set

    // Another device of the account signs every other device out.
    test::MemorySecretStore otherStore;
    TokenStorage otherTokens(otherStore);
    ApiClient other(otherTokens, ApiClient::defaultOptions());
    test::signInToDevService(other, otherTokens, phone);
    test::resultOf(other.del(QStringLiteral("/me/sessions")));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("never reached the service were kept in")));
    services.planner().sync();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shown(QStringLiteral("loginScreen")), 10000);
    QCOMPARE(ui.depth(), 1);
    QTRY_VERIFY(!editorPage);
    QVERIFY(!ui.findAnywhere(QStringLiteral("confirmText")));
    QCOMPARE(ui.shown(QStringLiteral("sessionEndedNotice"))->property("text").toString(),
             QString::fromUtf8(logintexts::sessionEnded));

    trySavingEverywhere(ui);
    QTRY_VERIFY(!services.session().isSigningOut());
    QCOMPARE(taskIds(*ui.rig.store), QStringList());
    QVERIFY(!services.plannerRepository().hasUnsentChanges());
    QVERIFY(ui.rig.engine.pendingAlarms().isEmpty());
    QVERIFY(ui.rig.engine.pendingNotifications().isEmpty());
}

// The user signs out with the editor open: the pages close the same way, and nothing is written afterwards.
void TestAccountSeams::signOutWithTheEditorOpen()
{
    const QString phone = nextPhone();
    Interface ui([&](Interface &ui) { signInFirst(ui, phone); });
    openEditorSignedIn(ui);
    QPointer<QQuickItem> editorPage = ui.page();
    Services &services = *ui.rig.services;

    test::resultOf(services.session().logout());
    QTRY_VERIFY(ui.shown(QStringLiteral("loginScreen")));
    QCOMPARE(ui.depth(), 1);
    QTRY_VERIFY(!editorPage);
    QVERIFY(!ui.findAnywhere(QStringLiteral("confirmText")));

    trySavingEverywhere(ui);
    QCOMPARE(taskIds(*ui.rig.store), QStringList());
    QVERIFY(!services.plannerRepository().hasUnsentChanges());
    QVERIFY(ui.rig.engine.pendingAlarms().isEmpty());
}

// The same editor when the service asks for a newer version: the update page shows over nothing.
void TestAccountSeams::updateForcedWithTheEditorOpen()
{
    const QString phone = nextPhone();
    Interface ui([&](Interface &ui) { signInFirst(ui, phone); });
    openEditorSignedIn(ui);
    QPointer<QQuickItem> editorPage = ui.page();

    ui.router->setUpdateRequired(true);
    QTRY_VERIFY(ui.shown(QStringLiteral("forceUpdateScreen")));
    QCOMPARE(ui.depth(), 1);
    QTRY_VERIFY(!editorPage);
    QVERIFY(!ui.findAnywhere(QStringLiteral("confirmText")));
    QVERIFY(ui.rig.store->task(QStringLiteral("t")));
}

// Account A leaves work unsent and the program starts without its tokens: the store stays A's (A signing in
// again finds it whole). Then B signs in: A's unsent work goes to A's archive, B's first sync is a full one over
// an empty store and sends nothing of A; when A signs in again, A's work comes back and B's waits in B's archive.
void TestAccountSeams::anotherAccountAfterAStartWithoutTokens()
{
    const QString phoneA = nextPhone();
    const QString phoneB = nextPhone();
    test::ServicesRig rig;
    PermissionService permissions;
    auto start = std::make_unique<Start>(rig, permissions);
    QTRY_VERIFY(rig.services->session().isLoggedOut());

    const UserProfile a = signIn(*rig.services, phoneA);
    QCOMPARE(rig.services->auth().storeOwner(), a.id);
    rig.services->planner().saveTask(makeTask(QStringLiteral("a-synced"), QStringLiteral("کار الف")));
    test::resultOf(rig.services->planner().sync());
    rig.services->planner().saveTask(makeTask(QStringLiteral("a-unsent"), QStringLiteral("کار نفرستاده‌ی الف")));

    // A start without tokens, then A again: the store is A's, kept whole.
    start = std::make_unique<Start>(rig, permissions);
    QTRY_VERIFY(rig.services->session().isLoggedOut());
    QCOMPARE(taskIds(*rig.store), (QStringList{"a-synced", "a-unsent"}));
    signIn(*rig.services, phoneA);
    QCOMPARE(taskIds(*rig.store), (QStringList{"a-synced", "a-unsent"}));
    QCOMPARE(rig.services->plannerRepository().unsentIds(storekeys::dirtyTasks), QStringList{"a-unsent"});
    QVERIFY(unsentArchivesOf(*rig.store, a.id).isEmpty());

    // Another start without tokens, and B signs in.
    start = std::make_unique<Start>(rig, permissions);
    QTRY_VERIFY(rig.services->session().isLoggedOut());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("never reached the service were kept in")));
    const UserProfile b = signIn(*rig.services, phoneB);
    QVERIFY(a.id != b.id);
    QCOMPARE(rig.services->auth().storeOwner(), b.id);
    QCOMPARE(taskIds(*rig.store), QStringList());
    QVERIFY(rig.store->get(QString::fromLatin1(storekeys::lastSync)).is_null()); // a full sync
    QCOMPARE(unsentArchivesOf(*rig.store, a.id).size(), 1);
    rig.services->planner().saveTask(makeTask(QStringLiteral("b-unsent"), QStringLiteral("کار ب")));
    test::resultOf(rig.services->planner().sync());

    // B's account holds none of A's records: a fresh device of B finds only B's.
    {
        QTemporaryDir dir;
        LocalStore store(dir.path());
        store.init();
        test::MemorySecretStore secrets;
        TokenStorage tokens(secrets);
        ApiClient client(tokens, ApiClient::defaultOptions());
        test::signInToDevService(client, tokens, phoneB);
        PlannerRepository repository(client, store);
        test::resultOf(repository.sync());
        QCOMPARE(taskIds(store), QStringList{"b-unsent"});
    }
    rig.services->planner().saveTask(makeTask(QStringLiteral("b-later"), QStringLiteral("بعدی ب")));

    // A signs in again after a start without tokens: A's work is back and sent, B's is in B's archive.
    start = std::make_unique<Start>(rig, permissions);
    QTRY_VERIFY(rig.services->session().isLoggedOut());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("never reached the service were kept in")));
    signIn(*rig.services, phoneA);
    QVERIFY(unsentArchivesOf(*rig.store, a.id).isEmpty());
    QCOMPARE(unsentArchivesOf(*rig.store, b.id).size(), 1);
    QVERIFY(rig.store->task(QStringLiteral("a-unsent")));
    test::resultOf(rig.services->planner().sync());
    QCOMPARE(taskIds(*rig.store), (QStringList{"a-synced", "a-unsent"}));
    QVERIFY(!rig.services->plannerRepository().hasUnsentChanges());
}

QTEST_MAIN(TestAccountSeams)
#include "tst_account_seams.moc"
