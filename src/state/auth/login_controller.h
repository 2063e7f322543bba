#pragma once

// The login screen's state: the phone step, then the code step, the resend countdown and the busy flag. One
// request runs at a time: a second submit (a button, the Enter key, the code's last digit) while one runs sends
// nothing; a complete code typed meanwhile is sent as soon as the running request has ended.

#include "data/models/user_profile.h"
#include "data/repositories/auth_repository.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace vorela {

class LoginController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool codeStep READ codeStep NOTIFY stepChanged)
    Q_PROPERTY(QString phone READ phone NOTIFY stepChanged)
    Q_PROPERTY(int codeLength READ codeLength NOTIFY codeLengthChanged)
    Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY secondsLeftChanged)
    Q_PROPERTY(bool countdownRunning READ countdownRunning NOTIFY secondsLeftChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool canResend READ canResend NOTIFY canResendChanged)
    Q_PROPERTY(QString title READ title NOTIFY stepChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY subtitleChanged)
    Q_PROPERTY(QString codeHint READ codeHint NOTIFY codeLengthChanged)
    Q_PROPERTY(QString resendLabel READ resendLabel NOTIFY secondsLeftChanged)

public:
    static constexpr int kDefaultCodeLength = 6;

    // What the screen asks of the service and the session.
    struct Backend
    {
        std::function<QFuture<OtpRequestResult>(const QString &phone)> requestOtp;
        std::function<QFuture<std::optional<UserProfile>>(const QString &phone, const QString &code)> verifyOtp;
        std::function<void(const std::optional<UserProfile> &profile)> onLoggedIn;
    };

    // For QML: the registry's auth repository and session.
    explicit LoginController(QObject *parent = nullptr);
    LoginController(Backend backend, QObject *parent = nullptr);
    ~LoginController() override;

    bool codeStep() const { return m_phone.has_value(); }
    QString phone() const { return m_phone.value_or(QString()); }
    int codeLength() const { return m_codeLength; }
    int secondsLeft() const { return m_secondsLeft; }
    bool countdownRunning() const { return m_timer.isActive(); }
    bool busy() const { return m_busy; }
    bool canResend() const { return m_secondsLeft == 0 && !m_busy; }
    QString title() const;
    QString subtitle() const;
    QString codeHint() const;
    QString resendLabel() const;

    // "m:ss" in Persian digits: 90 → ۱:۳۰, 5 → ۰:۰۵.
    static QString clockText(int seconds);
    // The digits of a typed code (ASCII, Persian or Arabic-Indic) as typed, everything else dropped, cut to
    // `maxLength`: what the code field shows.
    static QString filterCode(const QString &typed, int maxLength);
    // The same with ASCII digits: what is sent.
    static QString cleanCode(const QString &typed, int maxLength);

    // The phone step's button and Enter key, and the resend button.
    Q_INVOKABLE void requestCode(const QString &phoneText);
    // The code step's button and Enter key: sends the code when it is complete.
    Q_INVOKABLE void verify(const QString &codeText);
    // After every edit of the code field; answers the text the field should hold (filterCode), and sends the code
    // when it is complete (or holds it until the running request has ended).
    Q_INVOKABLE QString codeEdited(const QString &codeText);
    // Back to the phone step; the countdown keeps running.
    Q_INVOKABLE void changeNumber();

    // One second of the countdown (the timer's tick; tests call it directly).
    void tick();

signals:
    void stepChanged();
    void codeLengthChanged();
    void secondsLeftChanged();
    void busyChanged();
    void canResendChanged();
    void subtitleChanged();
    // The code field is to be emptied (a new code was sent).
    void codeCleared();

private:
    void startCountdown(int seconds);
    void setSecondsLeft(int seconds);
    void setBusy(bool busy);
    void setPhone(std::optional<QString> phone);
    void setCodeLength(int length);
    void showFailure(const std::exception_ptr &failure);
    void sendCode(const QString &code);

    Backend m_backend;
    std::optional<QString> m_phone;
    int m_codeLength = kDefaultCodeLength;
    int m_secondsLeft = 0;
    bool m_busy = false;
    // A complete code that arrived while busy; sent when the running request ends.
    QString m_heldCode;
    QTimer m_timer;
};

} // namespace vorela
