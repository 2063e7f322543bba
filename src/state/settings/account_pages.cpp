/*
 * Holds the state of two settings pages: the signed-in devices, and the deletion of the account by
 * a code. Both keep a services pointer that may be null, and then their requests do nothing. In
 * the device list every closing request ends in another load(), so the tiles follow the service's
 * answer and not a local edit. Deletion goes in order: setUnderstood(), then sendCode(), which
 * stores the code's length, then deleteAccount(); one busy flag keeps the last two from
 * overlapping. A failed request is logged with its description, while the user gets a text made
 * for them.
 */
#include "state/settings/account_pages.h"

#include "core/display_text.h"
#include "core/futures.h"
#include "core/messages.h"
#include "core/utf8_text.h"
#include "core/utils/dates.h"
#include "data/api/api_errors.h"
#include "data/repositories/account_repository.h"
#include "state/settings/settings_texts.h"
#include "state/shared/services.h"
#include "state/shared/session_controller.h"

#include <QPointer>

namespace vorela {

namespace {

// What the user is told of a failed request: the service's (Persian) message, else the general text.
QString failureText(const std::exception_ptr &failure)
{
    // The failure's type can only be told apart by throwing it again. It must not be null, since
    // rethrowing a null pointer is undefined; the callers test it first.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return boundary::userText(e);
    } catch (...) {
        return boundary::generalFailureText();
    }
}

void logFailure(const char *where, const std::exception_ptr &failure)
{
    qWarning("%s: %s", where, qPrintable(describeFailure(failure)));
}

// Builds what QML reads for one device. The keys are looked up by name there, so a renamed key
// breaks the page without a compile error.
QVariantMap tile(const SessionInfo &session, const Clock &clock)
{
    // Platform, version and address are each optional, and a blank one counts as missing. It is
    // left out with its label, so a device with only a platform and an address gets two parts and
    // one separator.
    QStringList details;
    if (session.platform && !session.platform->trimmed().isEmpty())
        details << isolated(session.platform->trimmed());
    if (session.appVersion && !session.appVersion->trimmed().isEmpty())
        details << utf8Text(settingstexts::sessionVersion) + session.appVersion->trimmed();
    if (session.ip && !session.ip->trimmed().isEmpty())
        details << utf8Text(settingstexts::sessionIp) + session.ip->trimmed();
    const QString activity = session.isCurrent
        ? utf8Text(settingstexts::sessionCurrent)
        : utf8Text(settingstexts::sessionLastSeen) + timeAgo(session.lastSeenAt.toLocalTime(), clock);
    // The digits are converted after the join, so those inside the version and the address change
    // too. A missing platform counts as not web.
    return {{QStringLiteral("id"), session.id},
            {QStringLiteral("title"), session.title()},
            {QStringLiteral("details"), toPersianDigits(details.join(utf8Text(settingstexts::sessionJoin)))},
            {QStringLiteral("activity"), activity},
            {QStringLiteral("signedIn"),
             utf8Text(settingstexts::sessionSignedIn) + jalaliFull(session.createdAt.toLocalTime())},
            {QStringLiteral("current"), session.isCurrent},
            {QStringLiteral("web"), session.platform.value_or(QString()) == QLatin1String("Web")}};
}

} // namespace

// ---- Signed-in devices

SessionList::SessionList(QObject *parent) : QObject(parent), m_services(Services::instance()) {}

// Keeps only the address of the services, which must therefore outlive this object.
SessionList::SessionList(Services &services, QObject *parent) : QObject(parent), m_services(&services) {}

// The tiles are built anew at each read, so the "time ago" texts are as old as the last read and
// move on only when changed() makes QML read again.
QVariantList SessionList::sessions() const
{
    QVariantList tiles;
    if (!m_services)
        return tiles;
    for (const SessionInfo &session : m_sessions)
        tiles << tile(session, m_services->clock());
    return tiles;
}

// An empty list gives false, as does one holding just the current device.
bool SessionList::hasOthers() const
{
    return std::any_of(m_sessions.cbegin(), m_sessions.cend(), [](const SessionInfo &s) { return !s.isCurrent; });
}

QString SessionList::titleOf(const QString &id) const
{
    for (const SessionInfo &session : m_sessions) {
        if (session.id == id)
            return session.title();
    }
    // An id that is no longer listed, such as one a reload dropped, gives an empty title.
    return {};
}

void SessionList::load()
{
    if (!m_services)
        return;
    // A count and not a flag, because loads can overlap: a second load() before the first answer
    // takes it 0, 1, 2, 1, 0, and loadingChanged() is emitted only on leaving and on reaching 0.
    if (m_loading++ == 0)
        emit loadingChanged();
    whenFinished(this, m_services->account().sessions(), [this](QFuture<QList<SessionInfo>> answer) {
        if (const std::exception_ptr failure = failureOf(answer)) {
            // The earlier list stays; the line says why this one did not come.
            logFailure("Sessions: the list did not load", failure);
            m_error = failureText(failure);
        } else {
            // An answer of 130 devices keeps its first 100; a shorter one stays whole. m_loaded is
            // not reset by a later failure, so it tells a list that never came from one that is
            // merely old.
            m_sessions = answer.result().mid(0, kMaxSessions);
            m_loaded = true;
            m_error.clear();
        }
        // Emitted for both outcomes, since the error line is announced by the same signal as the
        // list.
        emit changed();
        if (--m_loading == 0)
            emit loadingChanged();
    });
}

void SessionList::close(const QString &id)
{
    if (!m_services)
        return;
    whenFinished(this, m_services->account().closeSession(id), [this](QFuture<void> done) {
        if (const std::exception_ptr failure = failureOf(done)) {
            logFailure("Sessions: a device was not signed out", failure);
            Messages::instance().showMessage(failureText(failure));
        } else {
            Messages::instance().showMessage(utf8Text(settingstexts::closedOne));
        }
        // Loads after a failure as well, so that the page shows what the service now holds
        // whichever way the request ended.
        load();
    });
}

void SessionList::closeOthers()
{
    if (!m_services)
        return;
    whenFinished(this, m_services->account().closeOtherSessions(), [this](QFuture<int> done) {
        if (const std::exception_ptr failure = failureOf(done)) {
            logFailure("Sessions: the other devices were not signed out", failure);
            Messages::instance().showMessage(failureText(failure));
        } else {
            // The answer is the number of devices signed out, put in front of the suffix.
            Messages::instance().showMessage(toPersianDigits(QString::number(done.result()))
                                             + utf8Text(settingstexts::closedSuffix));
        }
        load();
    });
}

// ---- Account deletion

AccountDeletion::AccountDeletion(QObject *parent) : QObject(parent), m_services(Services::instance()) {}

AccountDeletion::AccountDeletion(Services &services, QObject *parent) : QObject(parent), m_services(&services) {}

void AccountDeletion::setUnderstood(bool understood)
{
    // After a code was sent the tick can no longer be taken back. Writing the value it already has
    // emits nothing.
    if (codeSent() || understood == m_understood)
        return;
    m_understood = understood;
    emit changed();
}

void AccountDeletion::setBusy(bool busy)
{
    if (busy != m_busy) {
        m_busy = busy;
        emit changed();
    }
}

QString AccountDeletion::phoneLine() const
{
    const QString phone = m_services ? m_services->session().phone() : QString();
    return utf8Text(settingstexts::codeLineOpen) + toPersianDigits(phone) + utf8Text(settingstexts::codeLineClose);
}

// Follows the length of the latest code; before one was sent the number in it is 0.
QString AccountDeletion::codeHint() const
{
    return utf8Text(settingstexts::codeHintOpen) + toPersianDigits(QString::number(m_codeLength))
        + utf8Text(settingstexts::codeHintClose);
}

// Digits are made Latin before the test, and other characters are skipped without ending the scan:
// with a length of 5, "12-3456" gives "12345". Before a code was sent the length is 0 and nothing
// is kept.
QString AccountDeletion::filterCode(const QString &typed) const
{
    QString digits;
    for (const QChar ch : toLatinDigits(typed)) {
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9') && digits.size() < m_codeLength)
            digits += ch;
    }
    return digits;
}

void AccountDeletion::sendCode()
{
    // The tick is needed only for the first code. Once one was sent, the same call asks for
    // another.
    if (!m_services || m_busy || (!codeSent() && !m_understood))
        return;
    setBusy(true);
    whenFinished(this, m_services->account().requestAccountDeletion(), [this](QFuture<int> answer) {
        // The failure is tested before result() is read, because result() on a failed future
        // throws the stored exception.
        if (const std::exception_ptr failure = failureOf(answer)) {
            logFailure("Account deletion: no code was sent", failure);
            Messages::instance().showMessage(failureText(failure));
        } else if (const int length = answer.result(); length < 1 || length > kMaxCodeLength) {
            // A code that cannot be typed here: the field does not open.
            qWarning("Account deletion: the service answered a code length of %d", length);
            // m_codeLength is left alone, so a refused answer to a repeated request keeps the
            // field open for the earlier length.
            Messages::instance().showMessage(boundary::generalFailureText());
        } else {
            // A length above 0 is what makes codeSent() true: it locks the tick and lets
            // deleteAccount() through.
            m_codeLength = length;
            emit changed();
            Messages::instance().showMessage(utf8Text(settingstexts::codeSent));
        }
        // Reached after all three outcomes; a busy flag left set would make sendCode() and
        // deleteAccount() refuse every later call.
        setBusy(false);
    });
}

void AccountDeletion::deleteAccount(const QString &typed)
{
    if (!m_services || m_busy || !codeSent())
        return;
    // Cleaned again here, since the text need not have passed through filterCode().
    const QString code = toLatinDigits(typed.trimmed());
    const bool digitsOnly =
        std::all_of(code.cbegin(), code.cend(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    // With a length of 5, both "1234" and "12a45" stop here. Busy is not set yet, so the user can
    // correct the code and try at once.
    if (code.size() != m_codeLength || !digitsOnly) {
        Messages::instance().showMessage(utf8Text(settingstexts::codeHintOpen) + toPersianDigits(QString::number(m_codeLength))
                                         + utf8Text(settingstexts::codeIncomplete));
        return;
    }
    setBusy(true);
    // Becomes null when the page is destroyed. The callback may outlive the page, so it captures
    // this pointer and not "this".
    QPointer<AccountDeletion> page(this);
    SessionController &session = m_services->session();
    // The clean-up belongs to the session, not to the page: it runs even when the page was closed meanwhile.
    whenFinished(&session, m_services->account().deleteAccount(code), [page, &session](QFuture<void> done) {
        if (const std::exception_ptr failure = failureOf(done)) {
            logFailure("Account deletion: the account was not deleted", failure);
            // Busy is cleared only on failure. After a confirmed deletion it stays set, so the
            // page cannot send a second one while the sign-out runs.
            if (page) {
                Messages::instance().showMessage(failureText(failure));
                page->setBusy(false);
            }
            return;
        }
        // Back to the first page first (the page's listener), then the sign-out, awaited, and only then the
        // goodbye, which the sign-in page shows for 4 s. A page the user had left says nothing.
        const bool shown = !page.isNull();
        // The listener may destroy the page during this signal, so whether it was there is read
        // before; asked afterwards, the pointer could be null and the goodbye would be lost.
        if (page)
            emit page->accountDeleted();
        whenFinished(&session, session.onAccountDeleted(), [shown](QFuture<void>) {
            if (shown)
                Messages::instance().showMessage(utf8Text(settingstexts::goodbye), kGoodbyeMs);
        });
    });
}

} // namespace vorela

#include "moc_account_pages.cpp"
