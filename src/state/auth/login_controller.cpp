/*
 * Runs the sign-in: requestCode asks for a code, and the number in the answer becomes m_phone,
 * whose presence is what makes codeStep() true. A complete code then goes through sendCode, and
 * success passes the profile to the backend's onLoggedIn. Both requests share m_busy, set before
 * the backend is called and cleared when the request ends; a held code goes out after that
 * clearing, because sendCode returns at once while busy. The small setters own the change signals,
 * so state should be changed through them.
 */
#include "state/auth/login_controller.h"

#include "core/messages.h"
#include "core/utf8_text.h"
#include "core/utils/dates.h"
#include "data/api/api_errors.h"
#include "state/auth/login_texts.h"
#include "state/shared/services.h"
#include "state/shared/session_controller.h"

#include <QPointer>

namespace vorela {

namespace {

// A code length the service may sensibly ask for; anything else keeps the one in force.
bool plausibleCodeLength(int length)
{
    // A length of 0 would make an empty field count as complete in codeEdited, and a huge one
    // would make codeHint build that many dots.
    return length >= 1 && length <= 12;
}

// The lambdas keep the plain Services pointer, so the registry has to outlive the controller.
// Without a registry the functions stay empty, and requestCode and sendCode return before they set
// busy.
LoginController::Backend registryBackend()
{
    LoginController::Backend backend;
    Services *services = Services::instance();
    if (!services)
        return backend;
    backend.requestOtp = [services](const QString &phone) { return services->auth().requestOtp(phone); };
    backend.verifyOtp = [services](const QString &phone, const QString &code) {
        return services->auth().verifyOtp(phone, code);
    };
    backend.onLoggedIn = [services](const std::optional<UserProfile> &profile) {
        services->session().onLoggedIn(profile);
    };
    return backend;
}

} // namespace

LoginController::LoginController(QObject *parent) : LoginController(registryBackend(), parent) {}

LoginController::LoginController(Backend backend, QObject *parent) : QObject(parent), m_backend(std::move(backend))
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &LoginController::tick);
}

LoginController::~LoginController() = default;

QString LoginController::title() const
{
    return utf8Text(codeStep() ? logintexts::codeTitle : logintexts::phoneTitle);
}

QString LoginController::subtitle() const
{
    if (!codeStep())
        return utf8Text(logintexts::phoneLine);
    // Built from both the code length and the number, which is why setPhone and setCodeLength each
    // emit subtitleChanged.
    return utf8Text(logintexts::codeLineStart) + toPersianDigits(QString::number(m_codeLength))
         + utf8Text(logintexts::codeLineMiddle) + toPersianDigits(phone()) + utf8Text(logintexts::codeLineEnd);
}

QString LoginController::codeHint() const
{
    QStringList dots;
    for (int i = 0; i < m_codeLength; ++i)
        dots << QStringLiteral("•");
    return dots.join(QLatin1Char(' '));
}

QString LoginController::resendLabel() const
{
    if (m_secondsLeft <= 0)
        return utf8Text(logintexts::resendNow);
    return utf8Text(logintexts::resendWaitStart) + clockText(m_secondsLeft) + utf8Text(logintexts::resendWaitEnd);
}

QString LoginController::clockText(int seconds)
{
    seconds = std::max(0, seconds);
    // Minutes are not wrapped into hours and seconds are padded to two digits: 75 gives 1:15 and
    // 3600 gives 60:00, before the digits are made Persian.
    return toPersianDigits(QString::number(seconds / 60) + QLatin1Char(':')
                           + QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0')));
}

QString LoginController::filterCode(const QString &typed, int maxLength)
{
    QString digits;
    for (const QChar ch : typed) {
        // The Latin form serves the range test alone; the character itself is appended, so the
        // field keeps the digits as the user typed them.
        const QChar latin = toLatinDigits(QStringView(&ch, 1)).at(0);
        if (latin >= QLatin1Char('0') && latin <= QLatin1Char('9'))
            digits.append(ch);
    }
    // Cut after filtering, so separators use up no room: "12 34 56" with a limit of 6 keeps all
    // six digits, where cutting first would leave four.
    return digits.left(std::max(0, maxLength));
}

QString LoginController::cleanCode(const QString &typed, int maxLength)
{
    return toLatinDigits(filterCode(typed, maxLength));
}

void LoginController::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    // canResend depends on busy and on the count, so it is read before and after. With 30 seconds
    // left, going busy leaves it false and its signal stays silent.
    const bool couldResend = canResend();
    m_busy = busy;
    emit busyChanged();
    if (couldResend != canResend())
        emit canResendChanged();
}

void LoginController::setSecondsLeft(int seconds)
{
    // canResend tests for exactly 0, so a negative count would keep the resend button disabled.
    seconds = std::max(0, seconds);
    const bool couldResend = canResend();
    const bool changed = seconds != m_secondsLeft;
    m_secondsLeft = seconds;
    if (changed)
        emit secondsLeftChanged();
    if (couldResend != canResend())
        emit canResendChanged();
}

void LoginController::setPhone(std::optional<QString> phone)
{
    // A resend to the same number ends here, so the screen gets no step change.
    if (phone == m_phone)
        return;
    m_phone = std::move(phone);
    emit stepChanged();
    emit subtitleChanged();
}

void LoginController::setCodeLength(int length)
{
    if (!plausibleCodeLength(length) || length == m_codeLength)
        return;
    m_codeLength = length;
    emit codeLengthChanged();
    emit subtitleChanged();
}

void LoginController::startCountdown(int seconds)
{
    // A running countdown is stopped first, because with 0 seconds nothing below would restart or
    // stop it.
    m_timer.stop();
    // A service that says 0 (or less) leaves nothing to wait for: no timer, and the resend button is enabled.
    setSecondsLeft(seconds);
    if (m_secondsLeft > 0)
        m_timer.start();
    // setSecondsLeft signalled while the timer was still stopped; this second signal lets
    // countdownRunning be read again as true.
    emit secondsLeftChanged(); // countdownRunning
}

void LoginController::tick()
{
    // Stopped before the count changes, so whoever reads countdownRunning on the signal for 0
    // already finds it false.
    if (m_secondsLeft <= 1)
        m_timer.stop();
    setSecondsLeft(m_secondsLeft - 1);
    emit secondsLeftChanged(); // countdownRunning may have changed with the same count
}

void LoginController::showFailure(const std::exception_ptr &failure)
{
    // Rethrown to sort it by type, so the pointer must hold an exception; the callers pass the one
    // they are handling. An ApiException shows its own message, while other details go to the log
    // at most.
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &e) {
        Messages::instance().showMessage(e.message());
    } catch (const std::exception &e) {
        qWarning("Login: the request failed (%s)", e.what());
        Messages::instance().showMessage(utf8Text(logintexts::otherFailure));
    } catch (...) {
        Messages::instance().showMessage(utf8Text(logintexts::otherFailure));
    }
}

void LoginController::requestCode(const QString &phoneText)
{
    if (m_busy || !m_backend.requestOtp)
        return;
    setBusy(true);
    QFuture<OtpRequestResult> request;
    try {
        request = m_backend.requestOtp(phoneText);
    } catch (...) {
        // The backend threw instead of returning a future, so no continuation will run and busy
        // has to be cleared here.
        showFailure(std::current_exception());
        setBusy(false);
        return;
    }
    // Taking the future rather than its value lets the continuation see failures too: result()
    // rethrows them. The context argument runs it in the controller's thread.
    request.then(this, [this, phoneText](QFuture<OtpRequestResult> done) {
        try {
            const OtpRequestResult answer = done.result();
            setPhone(answer.phone);
            setCodeLength(answer.codeLength);
            // A code held during this request was typed before the new one was announced, so it
            // must not be sent below.
            m_heldCode.clear();
            emit codeCleared();
            startCountdown(answer.resendIn);
        } catch (const ApiException &e) {
            const QString typed = phoneText.trimmed();
            // A refusal with a wait of 40 seconds still opens the code step, with the typed number
            // in Latin digits and 0:40 on the clock. A number already set is kept.
            if (e.waitSeconds() && !typed.isEmpty()) {
                // A code was sent a moment ago: the user may type it, or wait for the resend button.
                if (!m_phone)
                    setPhone(toLatinDigits(typed));
                startCountdown(*e.waitSeconds());
            } else {
                showFailure(std::current_exception());
            }
        } catch (...) {
            showFailure(std::current_exception());
        }
        setBusy(false);
        if (!m_heldCode.isEmpty()) {
            // Emptied before sending, so the same code is not sent again when the next request
            // ends.
            const QString held = std::exchange(m_heldCode, QString());
            sendCode(held);
        }
    });
}

void LoginController::verify(const QString &codeText)
{
    sendCode(cleanCode(codeText, m_codeLength));
}

QString LoginController::codeEdited(const QString &codeText)
{
    const QString shown = filterCode(codeText, m_codeLength);
    const QString code = toLatinDigits(shown);
    // With a length of 6, a fifth digit, or deleting back to five, drops the held code; the sixth
    // sends the code, or replaces the held one while busy.
    if (code.size() < m_codeLength) {
        m_heldCode.clear();
    } else if (m_busy) {
        m_heldCode = code;
    } else {
        sendCode(code);
    }
    return shown;
}

void LoginController::changeNumber()
{
    setPhone(std::nullopt);
}

void LoginController::sendCode(const QString &code)
{
    // A submit while a request runs is dropped (the code in flight is the one in the field).
    if (m_busy || !m_phone || code.size() < m_codeLength || !m_backend.verifyOtp)
        return;
    setBusy(true);
    QFuture<std::optional<UserProfile>> request;
    try {
        request = m_backend.verifyOtp(*m_phone, code);
    } catch (...) {
        showFailure(std::current_exception());
        setBusy(false);
        return;
    }
    request.then(this, [this](QFuture<std::optional<UserProfile>> done) {
        std::optional<UserProfile> profile;
        try {
            profile = done.result();
        } catch (...) {
            showFailure(std::current_exception());
            setBusy(false);
            // The refused code may have been corrected while it was being checked; the correction
            // is tried now.
            if (!m_heldCode.isEmpty()) {
                const QString held = std::exchange(m_heldCode, QString());
                sendCode(held);
            }
            return;
        }
        m_heldCode.clear();
        setBusy(false);
        // Signing in replaces the screen, and this controller with it: nothing may touch it afterwards.
        if (m_backend.onLoggedIn)
            m_backend.onLoggedIn(profile);
    });
}

} // namespace vorela

#include "moc_login_controller.cpp"
