// The login screen's state over a scripted backend: the two steps, the countdown (and its edges), one request at
// a time, and the code typed in any digits.
#include "state/auth/login_controller.h"

#include "core/messages.h"
#include "data/api/api_errors.h"

#include "held_future.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace vorela;

namespace {

template<typename T>
using Pending = vorela::testing::HeldFuture<T>;

// Records every request and holds its answer until the test gives it.
struct Backend
{
    QStringList requested;                      // phone texts
    QList<QPair<QString, QString>> verified;    // (phone, code)
    QList<Pending<OtpRequestResult>> requests;
    QList<Pending<std::optional<UserProfile>>> verifies;
    int signedIn = 0;

    LoginController::Backend make()
    {
        LoginController::Backend backend;
        backend.requestOtp = [this](const QString &phone) {
            requested << phone;
            requests.append(Pending<OtpRequestResult>());
            return requests.last().start();
        };
        backend.verifyOtp = [this](const QString &phone, const QString &code) {
            verified.append({phone, code});
            verifies.append(Pending<std::optional<UserProfile>>());
            return verifies.last().start();
        };
        backend.onLoggedIn = [this](const std::optional<UserProfile> &) { ++signedIn; };
        return backend;
    }
};

OtpRequestResult sent(int resendIn, int codeLength = 6, const QString &phone = QStringLiteral("09121234567"))
{
    return {phone, resendIn, codeLength};
}

// Lets queued continuations run.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// The first code asked for 09121234567 and sent by the service, with its wait and length.
void firstCodeSent(Backend &backend, LoginController &login, int resendIn, int codeLength = 6)
{
    login.requestCode("09121234567");
    backend.requests[0].answer(sent(resendIn, codeLength));
    settle();
}

} // namespace

class TestLoginController : public QObject
{
    Q_OBJECT
private slots:
    void codeStepAfterACodeWasSent()
    {
        Backend backend;
        LoginController login(backend.make());
        QVERIFY(!login.codeStep());
        QCOMPARE(login.title(), QString::fromUtf8("ورود به Vorela"));
        QVERIFY(login.canResend());

        login.requestCode(QString::fromUtf8("۰۹۱۲ ۱۲۳ ۴۵۶۷"));
        QCOMPARE(backend.requested, QStringList{QString::fromUtf8("۰۹۱۲ ۱۲۳ ۴۵۶۷")}); // as typed
        QVERIFY(login.busy());
        QSignalSpy cleared(&login, &LoginController::codeCleared);
        backend.requests[0].answer(sent(120, 4));
        settle();
        QVERIFY(login.codeStep());
        QVERIFY(!login.busy());
        QCOMPARE(cleared.count(), 1);
        QCOMPARE(login.title(), QString::fromUtf8("کد تأیید را وارد کنید"));
        QCOMPARE(login.subtitle(), QString::fromUtf8("کد ۴ رقمی به ۰۹۱۲۱۲۳۴۵۶۷ ارسال شد."));
        QCOMPARE(login.codeHint(), QString::fromUtf8("• • • •"));
        QCOMPARE(login.resendLabel(), QString::fromUtf8("ارسال دوباره (۲:۰۰)"));
        QVERIFY(!login.canResend());
        login.tick();
        QCOMPARE(login.resendLabel(), QString::fromUtf8("ارسال دوباره (۱:۵۹)"));
    }

    // The countdown from what the service said: it ends at 0 (never below), the resend button comes back then,
    // and 0 or less starts no timer.
    void countdownEdges_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("ticksToZero");
        QTest::newRow("0: nothing to wait") << 0 << false << 0;
        QTest::newRow("negative: nothing to wait") << -3 << false << 0;
        QTest::newRow("1 second") << 1 << true << 1;
        QTest::newRow("the service's wait") << 60 << true << 60;
    }
    void countdownEdges()
    {
        QFETCH(int, seconds);
        QFETCH(bool, running);
        QFETCH(int, ticksToZero);
        Backend backend;
        LoginController login(backend.make());
        firstCodeSent(backend, login, seconds);
        QCOMPARE(login.secondsLeft(), std::max(0, seconds));
        QCOMPARE(login.countdownRunning(), running);
        for (int i = 0; i < ticksToZero; ++i) {
            QVERIFY(!login.canResend());
            login.tick();
        }
        QCOMPARE(login.secondsLeft(), 0);
        QVERIFY(!login.countdownRunning());
        QVERIFY(login.canResend());
        QCOMPARE(login.resendLabel(), QString::fromUtf8("ارسال دوباره کد"));
        login.tick(); // a stray tick stays at 0
        QCOMPARE(login.secondsLeft(), 0);
    }

    void clockTexts()
    {
        QCOMPARE(LoginController::clockText(90), QString::fromUtf8("۱:۳۰"));
        QCOMPARE(LoginController::clockText(5), QString::fromUtf8("۰:۰۵"));
        QCOMPARE(LoginController::clockText(-1), QString::fromUtf8("۰:۰۰"));
    }

    // A refusal that says how long to wait shows the code step for the typed number, with no message.
    void waitSecondsLeadsToTheCodeStep()
    {
        Backend backend;
        LoginController login(backend.make());
        QSignalSpy messages(&Messages::instance(), &Messages::messageRequested);
        login.requestCode(QString::fromUtf8(" ۰۹۱۲۱۲۳۴۵۶۷ "));
        backend.requests[0].fail(ApiException(QString::fromUtf8("کمی صبر کن"), 429, QStringLiteral("otp_too_soon"), 60));
        settle();
        QVERIFY(login.codeStep());
        QCOMPARE(login.phone(), "09121234567");
        QCOMPARE(login.codeLength(), 6);
        QCOMPARE(login.resendLabel(), QString::fromUtf8("ارسال دوباره (۱:۰۰)"));
        QCOMPARE(messages.count(), 0);

        // The same refusal for an empty field is shown as it is.
        login.changeNumber();
        login.requestCode("  ");
        backend.requests[1].fail(ApiException(QString::fromUtf8("کمی صبر کن"), 429, std::nullopt, 30));
        settle();
        QVERIFY(!login.codeStep());
        QCOMPARE(messages.count(), 1);
    }

    void refusalsAreShownAndTheStepStays()
    {
        Backend backend;
        LoginController login(backend.make());
        QSignalSpy messages(&Messages::instance(), &Messages::messageRequested);
        login.requestCode("0912");
        backend.requests[0].fail(ApiException(QString::fromUtf8("شماره موبایل معتبر نیست"), 400));
        settle();
        QVERIFY(!login.codeStep());
        QVERIFY(!login.busy());
        QCOMPARE(messages.takeFirst().at(0).toString(), QString::fromUtf8("شماره موبایل معتبر نیست"));
        // A failure that is not the service's refusal still tells the user something.
        login.requestCode("0912");
        backend.requests[1].fail(std::runtime_error("broken"));
        settle();
        QCOMPARE(messages.takeFirst().at(0).toString(), QString::fromUtf8("خطا در ارتباط با سرور"));
    }

    // The last digit sends the code, with Latin digits; a shorter code sends nothing; the button and Enter do
    // nothing more while the code is on its way.
    void oneVerifyAtATime()
    {
        Backend backend;
        LoginController login(backend.make());
        firstCodeSent(backend, login, 60, 5);

        QCOMPARE(login.codeEdited(QString::fromUtf8("۲ ۴٦")), QString::fromUtf8("۲۴٦"));
        login.verify(QString::fromUtf8("۲۴٦")); // short: nothing
        QVERIFY(backend.verified.isEmpty());
        QCOMPARE(login.codeEdited(QString::fromUtf8("۲۴٦۸۰۹")), QString::fromUtf8("۲۴٦۸۰")); // cut to 5
        QCOMPARE(backend.verified.size(), 1);
        QCOMPARE(backend.verified[0], qMakePair(QStringLiteral("09121234567"), QStringLiteral("24680")));
        QVERIFY(login.busy());
        login.verify(QString::fromUtf8("۲۴٦۸۰"));  // the button
        login.verify(QString::fromUtf8("۲۴٦۸۰"));  // Enter
        login.requestCode("09121234567");          // the resend button
        QCOMPARE(backend.verified.size(), 1);
        QCOMPARE(backend.requested.size(), 1);

        backend.verifies[0].answer(UserProfile{});
        settle();
        QCOMPARE(backend.signedIn, 1);
        QCOMPARE(backend.verified.size(), 1); // nothing was held back to send again
    }

    // A complete code typed while another request runs is sent as soon as that one has ended, unless a new
    // code was sent meanwhile (the field is cleared then).
    void codeHeldBackWhileBusy()
    {
        Backend backend;
        LoginController login(backend.make());
        firstCodeSent(backend, login, 0, 4);

        login.requestCode("09121234567"); // resend
        login.codeEdited("1234");
        QVERIFY(backend.verified.isEmpty());
        backend.requests[1].fail(ApiException(QString::fromUtf8("خطای سرور"), 500));
        settle();
        QCOMPARE(backend.verified.size(), 1);
        QCOMPARE(backend.verified[0].second, "1234");

        // A wrong code: the user corrects it while the check runs; the corrected one follows.
        login.codeEdited("123");
        login.codeEdited("1235");
        backend.verifies[0].fail(ApiException(QString::fromUtf8("کد اشتباه است"), 400));
        settle();
        QCOMPARE(backend.verified.size(), 2);
        QCOMPARE(backend.verified[1].second, "1235");
        backend.verifies[1].fail(ApiException(QString::fromUtf8("کد اشتباه است"), 400));
        settle();

        login.requestCode("09121234567");
        login.codeEdited("9999");
        backend.requests[2].answer(sent(60, 4)); // a new code: the held one is dropped with the field
        settle();
        QCOMPARE(backend.verified.size(), 2);
        QVERIFY(!login.busy());
    }

    // Back to the phone step: the countdown keeps running, and a new request can be sent at once.
    void changeNumberKeepsTheCountdown()
    {
        Backend backend;
        LoginController login(backend.make());
        firstCodeSent(backend, login, 60);
        login.tick();
        login.changeNumber();
        QVERIFY(!login.codeStep());
        QCOMPARE(login.secondsLeft(), 59);
        QVERIFY(login.countdownRunning());
        login.requestCode("09351234567");
        QCOMPARE(backend.requested.size(), 2);
        backend.requests[1].answer(sent(120, 6, "09351234567"));
        settle();
        QCOMPARE(login.secondsLeft(), 120);
        QCOMPARE(login.phone(), "09351234567");
    }

    void implausibleCodeLengthKeepsTheLastOne()
    {
        Backend backend;
        LoginController login(backend.make());
        firstCodeSent(backend, login, 60, 0);
        QCOMPARE(login.codeLength(), 6);
    }
};

QTEST_GUILESS_MAIN(TestLoginController)
#include "tst_login_controller.moc"
