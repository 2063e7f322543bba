/*
 * Checks how GateRouter picks the route to show from five inputs: a required update, the session
 * status, whether a profile exists, whether it is complete, and the onboarding state. One
 * data-driven test puts combinations of these straight into the static routeFor. The other tests
 * drive a live router through its setters and compare route() after the steps that matter, so they
 * also cover when the router reads welcome_done from the store. Each test starts on an emptied
 * store, so a flag set by one cannot decide the route in the next.
 */
#include "app/gate_router.h"
#include "data/local/local_store.h"
#include "services/permission_service.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace vorela;
using Route = GateRouter::Route;
using Status = GateRouter::SessionStatus;
using Onboarding = GateRouter::Onboarding;

// Lets the enums travel in a QVariant, as the data table's columns and the arguments recorded by
// QSignalSpy do.
Q_DECLARE_METATYPE(GateRouter::Route)
Q_DECLARE_METATYPE(GateRouter::SessionStatus)
Q_DECLARE_METATYPE(GateRouter::Onboarding)

class TestGateRouter : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir and so destroyed before it: the store is gone by the time the temporary
    // folder is removed.
    std::unique_ptr<LocalStore> m_store;
    PermissionService m_permissions;

private slots:
    // Qt Test runs this before each test function and again before each row of a data-driven one.
    void init()
    {
        // The old store is destroyed before its files are deleted, so nothing its destructor might
        // write can reach the next test.
        m_store.reset();
        for (const QString &f : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(f));
        m_store = std::make_unique<LocalStore>(m_dir.path());
        m_store->init();
    }

    // The values of a row are matched to the columns by position. Rows that differ in one input
    // show which input wins: an update beats the status, and an incomplete profile beats any
    // onboarding state tried here.
    void routingTable_data()
    {
        QTest::addColumn<bool>("update");
        QTest::addColumn<Status>("status");
        QTest::addColumn<bool>("hasProfile");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<Onboarding>("onboarding");
        QTest::addColumn<Route>("route");
        QTest::newRow("update over everything") << true << Status::LoggedIn << true << true << Onboarding::Done << Route::ForcedUpdate;
        QTest::newRow("update over the login") << true << Status::LoggedOut << false << false << Onboarding::Pending << Route::ForcedUpdate;
        QTest::newRow("loading") << false << Status::Loading << false << false << Onboarding::Pending << Route::Spinner;
        QTest::newRow("signed out") << false << Status::LoggedOut << false << false << Onboarding::Pending << Route::Login;
        QTest::newRow("incomplete profile before the welcome") << false << Status::LoggedIn << true << false << Onboarding::Done << Route::Profile;
        QTest::newRow("incomplete profile while deciding") << false << Status::LoggedIn << true << false << Onboarding::Pending << Route::Profile;
        // hasProfile and complete are both false here, yet the route is Welcome: completeness
        // counts only once a profile exists.
        QTest::newRow("no profile skips the form") << false << Status::LoggedIn << false << false << Onboarding::NeedsWelcome << Route::Welcome;
        QTest::newRow("deciding") << false << Status::LoggedIn << true << true << Onboarding::Pending << Route::Spinner;
        QTest::newRow("welcome") << false << Status::LoggedIn << true << true << Onboarding::NeedsWelcome << Route::Welcome;
        QTest::newRow("shell") << false << Status::LoggedIn << true << true << Onboarding::Done << Route::Shell;
        QTest::newRow("shell without a profile") << false << Status::LoggedIn << false << false << Onboarding::Done << Route::Shell;
    }
    void routingTable()
    {
        QFETCH(bool, update);
        QFETCH(Status, status);
        QFETCH(bool, hasProfile);
        QFETCH(bool, complete);
        QFETCH(Onboarding, onboarding);
        QFETCH(Route, route);
        // The braces fill the inputs by position; swapping the two neighbouring bools would still
        // compile but test other cases.
        QCOMPARE(GateRouter::routeFor({update, status, hasProfile, complete, onboarding}), route);
    }

    // Signing in decides the onboarding from welcome_done; the welcome screen's done stores it.
    void welcomeOnceThenTheShell()
    {
        GateRouter router(*m_store, m_permissions);
        QCOMPARE(router.route(), Route::Spinner);
        router.setSessionStatus(Status::LoggedIn);
        router.setProfile(true, true);
        QCOMPARE(router.route(), Route::Welcome);
        router.welcomeDone();
        QCOMPARE(router.route(), Route::Shell);
        QCOMPARE(m_store->getBool(QStringLiteral("welcome_done")), true);

        // Out and in again: the store still says done (a sign-out clears it, and then the welcome is back).
        router.setSessionStatus(Status::LoggedOut);
        QCOMPARE(router.route(), Route::Login);
        router.setSessionStatus(Status::LoggedIn);
        QCOMPARE(router.route(), Route::Shell);
        router.setSessionStatus(Status::LoggedOut);
        // Cleared while signed out, so only a fresh read at the next sign-in can give Welcome; an
        // onboarding state kept from before would give Shell.
        m_store->clearAll();
        router.setSessionStatus(Status::LoggedIn);
        QCOMPARE(router.route(), Route::Welcome);
    }

    void profileFormComesFirstEvenAfterTheWelcome()
    {
        m_store->set(QStringLiteral("welcome_done"), true);
        GateRouter router(*m_store, m_permissions);
        router.setSessionStatus(Status::LoggedIn);
        router.setProfile(true, false);
        QCOMPARE(router.route(), Route::Profile);
        router.setProfile(true, true);
        QCOMPARE(router.route(), Route::Shell);
    }

    void storedValueOfAnotherKindMeansNotSeen()
    {
        // Stores a string, not a bool. No profile is set, so the form is skipped and the route
        // shows the onboarding decision alone.
        m_store->set(QStringLiteral("welcome_done"), "true");
        GateRouter router(*m_store, m_permissions);
        router.setSessionStatus(Status::LoggedIn);
        QCOMPARE(router.route(), Route::Welcome);
    }

    void statusSwitchesAreAnnounced()
    {
        GateRouter router(*m_store, m_permissions);
        QSignalSpy switched(&router, &GateRouter::sessionStatusSwitched);
        router.setSessionStatus(Status::LoggedOut);
        router.setSessionStatus(Status::LoggedOut);
        router.setSessionStatus(Status::LoggedIn);
        // Three calls, two signals: the repeated LoggedOut is silent. Each signal carries the old
        // status, then the new one.
        QCOMPARE(switched.count(), 2);
        QCOMPARE(switched.at(1).at(0).value<Status>(), Status::LoggedOut);
        QCOMPARE(switched.at(1).at(1).value<Status>(), Status::LoggedIn);
    }

    // The forced update covers the onboarding gate; when it is lifted the gate decides afresh.
    void forcedUpdateCoversAndLifts()
    {
        GateRouter router(*m_store, m_permissions);
        router.setSessionStatus(Status::LoggedIn);
        router.setUpdateRequired(true);
        QCOMPARE(router.route(), Route::ForcedUpdate);
        // At sign-in the flag was unset, which means Welcome. It changes under the update screen,
        // so reaching Shell proves that lifting the update reads the store again.
        m_store->set(QStringLiteral("welcome_done"), true);
        router.setUpdateRequired(false);
        QCOMPARE(router.route(), Route::Shell);
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestGateRouter)
#include "tst_gate_router.moc"
