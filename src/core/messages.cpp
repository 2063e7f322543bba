/*
 * Turns requests and caught exceptions into signals for whatever view is connected. Nothing is
 * stored, so a message emitted before a view connects is lost. The two report functions write to
 * stderr first and then show their text through the same shared instance.
 */
#include "core/messages.h"

#include "core/errors.h"
#include "core/messages_texts.h"

#include <QJSEngine>

#include <algorithm>
#include <cstdio>

namespace vorela {

Messages &Messages::instance()
{
    static Messages messages;
    return messages;
}

Messages *Messages::create(QQmlEngine *, QJSEngine *)
{
    Messages *m = &instance();
    // Without this the QML engine would own the singleton and delete an object that has static
    // storage.
    QJSEngine::setObjectOwnership(m, QJSEngine::CppOwnership);
    return m;
}

void Messages::showMessage(const QString &text, int durationMs)
{
    // A negative duration becomes 0, which asks for the standard time.
    emit messageRequested(text, std::max(durationMs, 0));
}

void Messages::showActionMessage(const QString &text, const QString &actionLabel, const QJSValue &action)
{
    emit actionMessageRequested(text, actionLabel, action);
}

void Messages::hideMessage()
{
    emit hideRequested();
}

namespace boundary {

bool writtenForTheUser(const QString &text)
{
    // One Arabic-script character is enough, so a Persian sentence containing a Latin name still
    // counts; empty text does not.
    for (const QChar ch : text) {
        if (ch.script() == QChar::Script_Arabic)
            return true;
    }
    return false;
}

QString userText(const std::exception &error, const QString &fallback)
{
    const auto *own = dynamic_cast<const Error *>(&error);
    const QString text = own ? own->message() : QString::fromLocal8Bit(error.what());
    if (writtenForTheUser(text))
        return text;
    return fallback.isEmpty() ? generalFailureText() : fallback;
}

QString generalFailureText()
{
    return QString::fromUtf8(messagetexts::generalFailure);
}

void report(const char *where, const std::exception &error)
{
    const auto *own = dynamic_cast<const Error *>(&error);
    const QString text = own ? own->message() : QString::fromLocal8Bit(error.what());
    std::fprintf(stderr, "Vorela: %s failed: %s\n", where, text.toLocal8Bit().constData());
    // A non-empty userText() of the Error is shown without the script check; the free function
    // userText() does not consult it.
    const QString ownText = own ? own->userText() : QString();
    if (!ownText.isEmpty())
        Messages::instance().showMessage(ownText);
    else
        Messages::instance().showMessage(writtenForTheUser(text) ? text : generalFailureText());
}

void reportUnknown(const char *where)
{
    std::fprintf(stderr, "Vorela: %s failed\n", where);
    Messages::instance().showMessage(generalFailureText());
}

} // namespace boundary
} // namespace vorela

#include "moc_messages.cpp"
